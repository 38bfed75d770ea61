/*
 * Checks the window as a whole: where the bars and the content area lie, how the scale is worked
 * out, how windows share one look-and-feel, and how toasts and settings changes reach the window.
 * Each test makes the fixture before the editor, so the editor is destroyed first and the
 * processor it refers to outlives it. State comes from the processor, whose settings file, preset
 * manager and toast manager remain when a window closes. Some changes are applied by a direct
 * call, while others arrive as change messages and need pumpMessages before they can be checked.
 * The last test also renders pictures for each theme.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
// Each name is handed to setTheme and also ends the picture's file name, so the themes don't
// overwrite each other's pictures.
const char* const themes[] = {"Default", "Ice", "Night", "TwentyTwenty"};
}

TEST (FrameEditor, BarsAndContentAreaFollowTheWindowSize)
{
    EditorFixture fixture ({"Alpha", "Beta"});
    FrameTestEditor editor (*fixture.processor);
    editor.setSize (1244, 935);

    // The heights add up to the window: 38 for the top bar, 867 for the content and 30 for the
    // tooltip bar make 935.
    EXPECT_EQ (editor.topBar.getBounds(), juce::Rectangle<int> (0, 0, 1244, 38));
    EXPECT_EQ (editor.tooltipBar.getBounds(), juce::Rectangle<int> (0, 905, 1244, 30));
    EXPECT_EQ (editor.contentBounds, juce::Rectangle<int> (0, 38, 1244, 867));
    // The browser gets its bounds while still hidden, so it can be shown later without a new
    // layout.
    EXPECT_EQ (editor.presetBrowser.getBounds(), editor.contentBounds);
    EXPECT_FALSE (editor.presetBrowser.isVisible());
    EXPECT_FALSE (editor.settingsWindow.isVisible());
    EXPECT_FALSE (editor.savePresetWindow.isVisible());
    // False tells JUCE that the key was not used, so it can be passed on, for example to the host.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('a')));
}

TEST (FrameEditor, GuiScaleTimesHostScale)
{
    EditorFixture fixture;
    auto& settings = fixture.processor->getSettingsFile();
    // Set before the editor exists, so this checks that the constructor reads the scale from the
    // settings.
    settings.setScale (1.25);
    settings.saveNow();

    FrameTestEditor editor (*fixture.processor);
    EXPECT_FLOAT_EQ (editor.getTransform().mat00, 1.25f);

    // The two scales multiply: 1.25 from the settings times 2.0 from the host gives 2.5 on both
    // axes.
    editor.setScaleFactor (2.0f);
    EXPECT_FLOAT_EQ (editor.getTransform().mat00, 2.5f);
    EXPECT_FLOAT_EQ (editor.getTransform().mat11, 2.5f);

    // An unusable host scale is ignored rather than replaced by 1: the host scale stays 2.0 and
    // the transform stays 2.5, not 1.25.
    for (const auto hostCall : {-1.0f, 0.0f, -3.0f, std::numeric_limits<float>::infinity()})
    {
        editor.setScaleFactor (hostCall);
        EXPECT_FLOAT_EQ (editor.getHostScale(), 2.0f) << hostCall;
        EXPECT_FLOAT_EQ (editor.getTransform().mat00, 2.5f) << hostCall;
    }
}

TEST (FrameEditor, AScaleThatIsNotPositiveAndFiniteCountsAsOne)
{
    EditorFixture fixture;
    auto& settings = fixture.processor->getSettingsFile();
    FrameTestEditor editor (*fixture.processor);

    // The raw text goes in through setValue, as it might stand in an edited file. "abc" reads as
    // 0, and 1e40 is finite as a double but beyond the float range of about 3.4e38, so it has to
    // be caught as well.
    for (const auto* text : {"0", "-1.5", "inf", "nan", "abc", "1e40"})
    {
        settings.setValue (tarnwick::ids::scale, text);
        editor.refreshScale();
        EXPECT_FLOAT_EQ (editor.getTransform().mat00, 1.0f) << text;
    }

    // The fallback doesn't stick: the next usable value is taken as it is.
    settings.setValue (tarnwick::ids::scale, "0.5");
    editor.refreshScale();
    EXPECT_FLOAT_EQ (editor.getTransform().mat00, 0.5f);
}

TEST (FrameEditor, EditorsShareOneLookAndFeel)
{
    // Two processors with separate settings files, so what the windows share can't come from
    // common settings.
    EditorFixture first ({}, "laf-a"), second ({}, "laf-b");

    {
        auto a = std::make_unique<FrameTestEditor> (*first.processor);
        auto b = std::make_unique<FrameTestEditor> (*second.processor);
        EXPECT_EQ (&a->getTarnwickLookAndFeel(), &b->getTarnwickLookAndFeel());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &a->getTarnwickLookAndFeel());

        // A theme chosen in one window holds for both.
        first.processor->getSettingsFile().setTheme ("Night");
        // Only the first processor's settings hold "Night", yet the second window shows it,
        // because the theme is set on the shared object.
        a->applyThemeFromSettings();
        EXPECT_EQ (b->getTarnwickLookAndFeel().getThemeName(), "Night");

        // Closing one window must leave the shared look-and-feel as JUCE's default, since the
        // other window still draws with it.
        a.reset();
        EXPECT_NE (dynamic_cast<tarnwick::TarnwickLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()),
                   nullptr);
    }

    // With the last window gone the default is of another type again, so nothing draws with the
    // frame's look-and-feel after its users have closed.
    EXPECT_EQ (dynamic_cast<tarnwick::TarnwickLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()),
               nullptr);
}

TEST (FrameEditor, ToastsWaitForTheWindowAndShowAboveTheBrowser)
{
    EditorFixture fixture ({"Alpha"});
    auto& toasts = fixture.processor->getToastManager();
    // No window exists yet. The manager belongs to the processor and holds the toast until an
    // editor shows it.
    toasts.showError ("before the window");

    {
        FrameTestEditor editor (*fixture.processor);
        editor.setSize (800, 600);
        editor.setVisible (true);
        EXPECT_TRUE (toasts.isVisible());
        EXPECT_EQ (toasts.getBounds(), editor.getLocalBounds());
        // A toast is inset by 10 on each side, so a window 800 wide leaves 780.
        EXPECT_EQ (toasts.getToast (0)->getBounds(), juce::Rectangle<int> (10, 20, 780, 50));

        // Opening the browser and adding a toast could both change the child order, so the order
        // is checked after both.
        editor.togglePresetBrowser();
        toasts.showMessage ("while browsing");

        // In JUCE a higher child index is nearer the front, so "greater" below means "drawn
        // above".
        const auto indexOf = [&editor] (juce::Component& c) { return editor.getIndexOfChildComponent (&c); };
        EXPECT_GT (indexOf (toasts), indexOf (editor.presetBrowser));
        // A new layout must not disturb the order either.
        editor.resized();
        EXPECT_GT (indexOf (toasts), indexOf (editor.presetBrowser));
        EXPECT_GT (indexOf (editor.presetBrowser), indexOf (editor.savePresetWindow));

        // The top child under a point inside a toast is the toast.
        EXPECT_EQ (editor.getComponentAt (400, 40), toasts.getToast (0));
    }

    // Closing the editor detaches the manager but drops no toast: both are still there for the
    // next window.
    EXPECT_EQ (toasts.getParentComponent(), nullptr);
    EXPECT_EQ (toasts.getNumToasts(), 2);

    FrameTestEditor again (*fixture.processor);
    again.setSize (800, 600);
    EXPECT_EQ (toasts.getParentComponent(), &again);
    EXPECT_TRUE (toasts.getToast (1)->isVisible());
}

TEST (FrameEditor, SettingsFileChangesReachTheWindow)
{
    EditorFixture fixture;
    FrameTestEditor editor (*fixture.processor);
    auto& settings = fixture.processor->getSettingsFile();

    // Written straight to the settings without telling the editor. The change message is delivered
    // by the message loop, so the window follows after pumpMessages.
    settings.setValue (tarnwick::ids::theme, "Ice");
    settings.setValue (tarnwick::ids::scale, 1.5);
    pumpMessages();

    EXPECT_EQ (editor.getTarnwickLookAndFeel().getThemeName(), "Ice");
    EXPECT_FLOAT_EQ (editor.getTransform().mat00, 1.5f);

    // Other broadcasters go to the product's hook.
    struct Product : public FrameTestEditor
    {
        using FrameTestEditor::FrameTestEditor;
        // Receives sources that the frame doesn't handle itself; the test keeps the last one to
        // compare it with the sender.
        void handleChangeBroadcast (juce::ChangeBroadcaster* source) override { last = source; }
        juce::ChangeBroadcaster* last = nullptr;
    } product (*fixture.processor);
    juce::ChangeBroadcaster other;
    other.addChangeListener (&product);
    // Sent synchronously, so the hook has run by the next line and no messages need pumping.
    other.sendSynchronousChangeMessage();
    EXPECT_EQ (product.last, &other);
    other.removeChangeListener (&product);
}

TEST (FrameEditor, ScreenshotsWithEachWindowAndThreeToasts)
{
    EditorFixture fixture ({"Alpha:Bass", "Beta:Lead"});
    auto& presets = fixture.processor->getPresetManager();
    // Index 0 is "Initial Patch", so 1 is Alpha, which gives the save window a name and a category
    // to show.
    presets.loadPreset (1);

    for (const auto* theme : themes)
    {
        // Set before the editor is made, so its constructor already applies this theme.
        fixture.processor->getSettingsFile().setTheme (theme);
        FrameTestEditor editor (*fixture.processor);
        editor.setSize (1000, 600);

        const juce::String suffix = juce::String ("-") + theme;

        editor.settingsWindow.setVisible (true);
        renderToPng (editor, "frame-settings" + suffix);
        editor.settingsWindow.setVisible (false);

        editor.savePresetWindow.setVisible (true);
        editor.savePresetWindow.authorEditor.setText ("Ann");
        renderToPng (editor, "frame-savepreset" + suffix);
        editor.savePresetWindow.setVisible (false);

        auto& toasts = fixture.processor->getToastManager();
        toasts.showError ("The preset file could not be read");
        toasts.showSuccess ("Preset saved");
        toasts.showMessage ("/opt/Tarnwick/Riffloom 2/Riffloom 2 Manual 2.0.2.pdf");
        const auto file = renderToPng (editor, "frame-toasts" + suffix);
        EXPECT_TRUE (file.existsAsFile());

        // Each toast shows the colour of its level in this theme.
        const auto image = renderToImage (editor);
        auto& lf = editor.getTarnwickLookAndFeel();
        // In the order the toasts were added above, because the loop below pairs them by index.
        const int backgrounds[] = {tarnwick::ToastColourIds::errorBackgroundColourId,
                                   tarnwick::ToastColourIds::successBackgroundColourId,
                                   tarnwick::ToastColourIds::messageBackgroundColourId};
        // Fatal on a wrong count, since the loop dereferences getToast for indices 0 to 2.
        ASSERT_EQ (toasts.getNumToasts(), 3);

        for (int i = 0; i < 3; ++i)
        {
            auto& toast = *toasts.getToast (i);
            // Two pixels in from the left edge at half the height, to hit the background rather
            // than the text.
            EXPECT_EQ (pixelOf (image, editor, toast, {2, toast.getHeight() / 2}),
                       lf.findColour (backgrounds[i]))
                << theme << ": toast " << i;
        }

        // The toasts outlive this turn's editor. Left in place, they would make the next theme
        // start with three and end with six; removing them also gives a picture of the bare frame.
        while (toasts.getNumToasts() > 0)
            toasts.removeToast (0);

        renderToPng (editor, "frame" + suffix);
    }
}
