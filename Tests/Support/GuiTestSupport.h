#pragma once

// Helpers for GUI tests: rendering components to images and PNG files, synthetic mouse
// events, modifier keys, a look-and-feel with a distinct colour for every id the in-house
// widgets read, and a logger that captures lines.

#include <juce_gui_basics/juce_gui_basics.h>
#include <mirel_lib/mirel_lib.h>

namespace juce
{
// The framework's own step of its message loop (defined in juce_events for every platform).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace riffloom::test
{
/** Delivers every message already posted to the message thread (async callbacks, command
    messages of text editors, change messages), then returns. Message thread only. */
inline void pumpMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** Paints a component (and its children) into an ARGB image of its own size. */
inline juce::Image renderToImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()),
                       juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** The pixel of an image of `root` (as renderToImage paints it) that shows a point of one of its
    descendants, given in that descendant's coordinates. */
inline juce::Colour pixelOf (const juce::Image& rootImage, juce::Component& root, juce::Component& part,
                             juce::Point<int> inPart)
{
    const auto p = root.getLocalPoint (&part, inPart);
    return rootImage.getPixelAt (p.x, p.y);
}

/** The folder under the build tree where tests leave pictures for people to look at. */
inline juce::File getScreenshotFolder()
{
    return juce::File (RIFFLOOM_BUILD_DIR).getChildFile ("screenshots");
}

/** Renders a component into build/screenshots/<name>.png and returns the file. */
inline juce::File renderToPng (juce::Component& component, const juce::String& name)
{
    auto folder = getScreenshotFolder();
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    const auto image = renderToImage (component);
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return file;
}

/** A mouse event at (x, y) of the component, with the given buttons and keys held. */
inline juce::MouseEvent makeMouseEvent (juce::Component& component, int x, int y,
                                        juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const juce::Point<float> position ((float)x, (float)y);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (
        juce::Desktop::getInstance().getMainMouseSource(), position, mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
}

/** A left-button drag from one point to another: press, one move, release. */
inline void drag (juce::Component& component, juce::Point<int> from, juce::Point<int> to)
{
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto start = from.toFloat();
    const auto now = juce::Time::getCurrentTime();
    const auto event = [&] (juce::Point<int> p, bool dragged)
    {
        return juce::MouseEvent (
            juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY, &component, &component, now, start, now, 1, dragged);
    };
    component.mouseDown (event (from, false));
    component.mouseDrag (event (to, true));
    component.mouseUp (event (to, true));
}

/** A press and release at (x, y), with the modifiers also set as the current ones. */
inline void click (juce::Component& component, int x, int y,
                   juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto saved = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = mods;
    component.mouseDown (makeMouseEvent (component, x, y, mods));
    component.mouseUp (makeMouseEvent (component, x, y, mods));
    juce::ModifierKeys::currentModifiers = saved;
}

/** Holds keys in juce::ModifierKeys::currentModifiers for the life of the object. */
struct ScopedModifiers
{
    explicit ScopedModifiers (juce::ModifierKeys mods)
        : saved (juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = mods;
    }
    ~ScopedModifiers() { juce::ModifierKeys::currentModifiers = saved; }
    juce::ModifierKeys saved;
};

/** Makes a look-and-feel the framework's default (so fonts resolve through it) for the
    life of the object. */
struct ScopedDefaultLookAndFeel
{
    explicit ScopedDefaultLookAndFeel (juce::LookAndFeel& lf)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lf);
    }
    ~ScopedDefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};

/** The in-house look-and-feel with a distinct opaque colour for every theme id and every
    framework id it draws with, so pixel probes can tell them apart. */
struct TestLookAndFeel : public mirel::MirelLibLookAndFeel
{
    static constexpr juce::uint32 primary = 0xff2040c0, element = 0xff303030, border = 0xff808080,
                                  disabledElement = 0xff505050, disabledBorder = 0xff606060,
                                  text = 0xffc0c0c0, highlightedText = 0xffffffff, disabledText = 0xff707070,
                                  background = 0xff101010, panel = 0xff202020, gridLine = 0xffe0e000;

    TestLookAndFeel()
    {
        const std::pair<int, juce::uint32> table[] = {
            {ThemeColourIds::primaryColourId, primary},
            {ThemeColourIds::elementColourId, element},
            {ThemeColourIds::elementBorderColourId, border},
            {ThemeColourIds::disabledElementColourId, disabledElement},
            {ThemeColourIds::disabledElementBorderColourId, disabledBorder},
            {ThemeColourIds::textColourId, text},
            {ThemeColourIds::highlightedTextColourId, highlightedText},
            {ThemeColourIds::disabledTextColourId, disabledText},
            {ThemeColourIds::backgroundColourId, background},
            {ThemeColourIds::panelColourId, panel},
            {mirel::Panel::backgroundColourId, background},
            {mirel::Panel::panelColourId, panel},
            {0x2000100, gridLine},
            {juce::TextButton::buttonColourId, element},
            {juce::TextButton::buttonOnColourId, primary},
            {juce::TextButton::textColourOffId, text},
            {juce::TextButton::textColourOnId, highlightedText},
            {juce::Label::textColourId, text},
            {juce::PopupMenu::backgroundColourId, element},
            {juce::PopupMenu::textColourId, text},
            {juce::PopupMenu::highlightedTextColourId, highlightedText},
            {juce::PopupMenu::highlightedBackgroundColourId, background},
            {juce::ScrollBar::thumbColourId, primary},
            {juce::ScrollBar::trackColourId, border},
        };

        for (const auto& [id, colour] : table)
            setColour (id, juce::Colour (colour));
    }
};

/** Captures every line written to juce::Logger while it exists. */
struct LogCapture : public juce::Logger
{
    LogCapture()
        : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::StringArray lines;
    juce::Logger* previous;
};
} // namespace riffloom::test
