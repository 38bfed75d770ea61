#include "ProductWindow.h"
#include "ScopedDesktopOpener.h"
#include "ScreenCapture.h"
#include "editor/Riffloom2AudioProcessorEditor.h"

namespace riffloom::test
{
namespace
{
    juce::String sizeText (juce::Rectangle<int> area)
    {
        return juce::String (area.getWidth()) + "x" + juce::String (area.getHeight());
    }

    /** An area of a component, checked to lie on the screen inside the work area and inside every
        ancestor, which would clip it: so the user sees it. */
    void expectOnScreen (juce::Component& part, juce::Rectangle<int> inPart, juce::Rectangle<int> workArea,
                         const juce::String& what)
    {
        SCOPED_TRACE (what);
        const auto onScreen = part.localAreaToGlobal (inPart);
        EXPECT_TRUE (workArea.contains (onScreen)) << onScreen.toString() << " in " << workArea.toString();

        for (auto* parent = part.getParentComponent(); parent != nullptr;
             parent = parent->getParentComponent())
            EXPECT_TRUE (parent->getScreenBounds().contains (onScreen))
                << onScreen.toString() << " outside " << parent->getName() << " "
                << parent->getScreenBounds().toString();
    }

    /** The size of the X server this process has to itself, as the test list names it when it
        starts one; empty otherwise. These tests read the screen back, so they run only there:
        on a display shared with other tests' windows those could show in the pictures. */
    juce::String ownDisplaySize()
    {
        return juce::SystemStats::getEnvironmentVariable ("RIFFLOOM_OWN_DISPLAY", {});
    }

    struct StandaloneWindowOnScreen : ::testing::Test
    {
        void SetUp() override
        {
            if (ownDisplaySize().isEmpty())
                GTEST_SKIP() << "needs an X server of its own (RIFFLOOM_OWN_DISPLAY)";
        }
    };

    /** The editor is laid out whole: never below its least size, the note grid has room, and
        no two of its small controls (the tool row's, the import and view buttons) lie on each other. */
    void expectWholeEditor (ProductWindow& w, const juce::String& what)
    {
        SCOPED_TRACE (what);
        auto& editor = dynamic_cast<Riffloom2AudioProcessorEditor&> (w.editor());
        ASSERT_NE (editor.getConstrainer(), nullptr);
        EXPECT_GE (editor.getWidth(), editor.getConstrainer()->getMinimumWidth());
        EXPECT_GE (editor.getHeight(), editor.getConstrainer()->getMinimumHeight());
        EXPECT_GT (editor.pianoRoll.getNoteEditorView().getHeight(), 100);

        juce::Array<juce::Component*> controls;
        for (auto* child : editor.getChildren())
            if (child->isVisible() && child->getHeight() <= 20 && !child->getBounds().isEmpty())
                controls.add (child);

        juce::StringArray overlapping;
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j)
                if (controls[i]->getBounds().intersects (controls[j]->getBounds()))
                    overlapping.add (controls[i]->getBounds().toString() + " and "
                                     + controls[j]->getBounds().toString());

        EXPECT_TRUE (overlapping.isEmpty()) << overlapping.joinIntoString ("; ");
    }

    juce::ResizableBorderComponent& windowBorder (ProductWindow& w)
    {
        for (auto* child : w.window->getChildren())
            if (auto* found = dynamic_cast<juce::ResizableBorderComponent*> (child))
                return *found;

        throw std::runtime_error ("the window has no border to drag");
    }

    /** A left click at a point of the screen, handed to the window as the display delivers it. */
    void clickOnScreen (ProductWindow& w, juce::Point<int> at)
    {
        auto* peer = w.window->getPeer();
        ASSERT_NE (peer, nullptr);
        juce::Desktop::setMousePosition (at);
        const auto inPeer = peer->globalToLocal (at.toFloat());
        const auto now = juce::Time::currentTimeMillis();

        for (const auto& [buttons, time] :
             {std::pair (juce::ModifierKeys(), now),
              std::pair (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), now + 20),
              std::pair (juce::ModifierKeys(), now + 70)})
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, buttons, 0.0f,
                                    0.0f, time);
    }

    /** Every toast lies whole, its DISMISS with it, on the screen inside the window and the frame. */
    void expectToastsOnScreen (ProductWindow& w, juce::Rectangle<int> workArea, const juce::String& what)
    {
        SCOPED_TRACE (what);
        auto& toasts = w.processor().getToastManager();
        EXPECT_TRUE (toasts.isShowing());

        for (int i = 0; i < toasts.getNumToasts(); ++i)
            expectOnScreen (*toasts.getToast (i), toasts.getToast (i)->getLocalBounds(), workArea,
                            toasts.getToast (i)->getText());
    }

    /** Clicks each toast's DISMISS where the screen shows it, oldest first: each goes at once. */
    void dismissToastsOnScreen (ProductWindow& w)
    {
        auto& toasts = w.processor().getToastManager();

        while (toasts.getNumToasts() > 0)
        {
            auto& toast = *toasts.getToast (0);
            const auto left = toasts.getNumToasts() - 1;
            clickOnScreen (w, toast.localPointToGlobal (
                                  juce::Point<int> (toast.getWidth() - 40, toast.getHeight() / 2)));
            runMessageLoopFor (50);
            ASSERT_EQ (toasts.getNumToasts(), left) << "a click on DISMISS left the toast";
        }

        EXPECT_FALSE (toasts.isVisible()) << "the window is dimmed without a toast";
    }

    /** Lets the playhead run (as the audio callback would) while the window repaints itself. */
    void runPlaying (ProductWindow& w, int milliseconds)
    {
        auto& playhead = w.window->getHolder().getPlayhead();
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
        {
            playhead.advance (441);
            runMessageLoopFor (10);
        }
    }
} // namespace

// The window, its title bar and the editor stay on the display at every GUI scale; where the
// editor does not fit, it keeps the chosen scale and scrolls inside the window. Run on displays
// of several sizes (see the test list); the screenshots show each scale on each display.
TEST_F (StandaloneWindowOnScreen, StaysInsideTheWorkAreaAtEveryScale)
{
    ProductWindow w (true);
    const auto& display = w.display();
    ASSERT_EQ (sizeText (display.totalArea), ownDisplaySize());

    const auto area = display.userArea;

    for (const auto& [scale, name] : guiScales)
    {
        SCOPED_TRACE (juce::String (name) + " on " + sizeText (area));
        w.setScale (scale);
        runMessageLoopFor (100);

        // The chosen scale is what the editor shows, whatever the display.
        EXPECT_FLOAT_EQ (w.editor().getTransform().mat00, (float)scale);

        EXPECT_TRUE (area.contains (w.window->getScreenBounds()))
            << w.window->getScreenBounds().toString() << " in " << area.toString();
        ASSERT_NE (w.window->getCloseButton(), nullptr);
        expectOnScreen (*w.window->getCloseButton(), w.window->getCloseButton()->getLocalBounds(), area,
                        "close button");

        // The editor can be reached whole: its first and its last pixel, scrolled to where needed.
        auto* viewport = w.editor().findParentComponentOfClass<juce::Viewport>();
        const auto fits = area.contains (w.editor().getScreenBounds());
        EXPECT_TRUE (fits || viewport != nullptr);

        if (viewport != nullptr)
        {
            // The user has a scroll bar wherever the editor goes past the frame.
            const auto view = viewport->getViewArea();
            EXPECT_EQ (viewport->getVerticalScrollBar().isVisible(),
                       viewport->getViewedComponent()->getHeight() > view.getHeight());
            EXPECT_EQ (viewport->getHorizontalScrollBar().isVisible(),
                       viewport->getViewedComponent()->getWidth() > view.getWidth());
            viewport->setViewPosition (0, 0);
        }

        expectOnScreen (w.editor(), {0, 0, 1, 1}, area, "top left of the editor");
        captureScreenToPng (display.totalArea,
                            "standalone-on-" + ownDisplaySize() + "-" + juce::String (name));

        if (viewport != nullptr)
            viewport->setViewPosition (viewport->getViewedComponent()->getWidth(),
                                       viewport->getViewedComponent()->getHeight());

        expectOnScreen (w.editor(), {w.editor().getWidth() - 1, w.editor().getHeight() - 1, 1, 1}, area,
                        "bottom right of the editor");

        if (viewport != nullptr)
            viewport->setViewPosition (0, 0);
    }

    // "Size" and "Centre" still act, and keep the window on the display.
    for (const auto& [scale, name] : {guiScales[2], guiScales[5]})
    {
        SCOPED_TRACE (juce::String (name) + " on " + sizeText (area));
        w.setScale (scale);
        w.window->setTopLeftPosition (area.getPosition());
        w.transportButton ("Size").triggerClick();
        runMessageLoopFor (50);
        EXPECT_TRUE (area.contains (w.window->getScreenBounds())) << w.window->getScreenBounds().toString();

        // Where the display has room the window takes that size at its place (the editor wraps it
        // to the nearest pixel of its scale); "Massive" needs more for the editor's least size.
        if (scale == 1.0 && area.getWidth() >= 1434 && area.getHeight() >= 1044)
        {
            EXPECT_EQ (w.window->getPosition(), area.getPosition());
            EXPECT_NEAR (w.window->getWidth(), 1434, 2);
            EXPECT_NEAR (w.window->getHeight(), 1044, 2);
        }

        w.transportButton ("Centre").triggerClick();
        runMessageLoopFor (50);
        EXPECT_TRUE (area.contains (w.window->getScreenBounds())) << w.window->getScreenBounds().toString();
        EXPECT_LE (w.window->getBounds().getCentre().getDistanceFrom (display.totalArea.getCentre()), 1);
    }
}

// "Size" at every scale and a border dragged smaller never lay the editor out below its least
// size (the frame scrolls instead), and every scale change afterwards leaves it whole too.
TEST_F (StandaloneWindowOnScreen, SizeAndBorderDragsLeaveTheEditorWholeAtEveryScale)
{
    ProductWindow w (true);
    const auto area = w.display().userArea;

    for (const auto& [scale, name] : guiScales)
    {
        SCOPED_TRACE (juce::String (name) + " on " + sizeText (area));
        w.setScale (scale);
        w.transportButton ("Size").triggerClick();
        runMessageLoopFor (100);
        EXPECT_TRUE (area.contains (w.window->getScreenBounds())) << w.window->getScreenBounds().toString();
        expectWholeEditor (w, "after Size");
        captureScreenToPng (area, "standalone-on-" + ownDisplaySize() + "-" + name + "-after-size");

        for (const auto& [other, otherName] : guiScales)
        {
            w.setScale (other);
            expectWholeEditor (w, juce::String ("then ") + otherName);
        }
    }

    for (const auto& [scale, name] : {guiScales[2], guiScales[5]})
    {
        SCOPED_TRACE (juce::String (name) + " on " + sizeText (area));
        w.setScale (scale);
        auto& border = windowBorder (w);
        const juce::Point<int> corner (border.getWidth() - 2, border.getHeight() - 2);
        drag (border, corner, corner - juce::Point<int> (500, 400));
        runMessageLoopFor (100);
        EXPECT_TRUE (area.contains (w.window->getScreenBounds())) << w.window->getScreenBounds().toString();
        expectWholeEditor (w, "after a border drag");
        captureScreenToPng (area, "standalone-on-" + ownDisplaySize() + "-" + name + "-after-border-drag");

        w.setScale (1.0);
        expectWholeEditor (w, "then Normal");
    }
}

// At the first start and after a restart the whole window lies inside the work area, and a size
// the user dragged the window to comes back with it.
TEST_F (StandaloneWindowOnScreen, StartsInsideTheWorkAreaAndComesBackAtTheChosenSize)
{
    ProductWindow w (true);
    const auto area = w.display().userArea;
    runMessageLoopFor (100);
    EXPECT_TRUE (area.contains (w.window->getScreenBounds()))
        << "first start: " << w.window->getScreenBounds().toString() << " in " << area.toString();
    captureScreenToPng (area, "standalone-on-" + ownDisplaySize() + "-first-start");

    w.restart();
    runMessageLoopFor (100);
    EXPECT_TRUE (area.contains (w.window->getScreenBounds()))
        << "restart: " << w.window->getScreenBounds().toString() << " in " << area.toString();

    // A size that fits: the window's corner dragged up and left by 100 pixels.
    auto& border = windowBorder (w);
    const juce::Point<int> corner (border.getWidth() - 2, border.getHeight() - 2);
    drag (border, corner, corner - juce::Point<int> (100, 100));
    runMessageLoopFor (100);
    const auto chosen = w.window->getScreenBounds();
    ASSERT_TRUE (area.contains (chosen)) << chosen.toString();

    w.restart();
    runMessageLoopFor (100);
    EXPECT_EQ (w.window->getScreenBounds(), chosen)
        << w.window->getScreenBounds().toString() << " after choosing " << chosen.toString();
    captureScreenToPng (area, "standalone-on-" + ownDisplaySize() + "-restarted-at-the-chosen-size");
}

// The settings window opens inside the part of the editor the window shows, wherever the frame
// is scrolled, and stays there when the scale is changed in it: its GUI Scale box is on screen.
TEST_F (StandaloneWindowOnScreen, SettingsOpenInsideWhatTheWindowShows)
{
    ProductWindow w (true);
    const auto area = w.display().userArea;
    auto& editor = w.editor();
    auto& settings = editor.settingsWindow;
    auto* viewport = editor.findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE (viewport, nullptr);

    const auto openSettings = [&]
    {
        editor.topBar.buttonClicked (&editor.topBar.settingsButton);
        runMessageLoopFor (50);
        ASSERT_TRUE (settings.isVisible());
    };

    // Massive chosen in the settings window itself, as the user does.
    openSettings();
    settings.getScaleBox().setSelectedId (6);
    runMessageLoopFor (100);
    ASSERT_FLOAT_EQ (editor.getTransform().mat00, 2.0f);
    expectOnScreen (settings.getScaleBox(), settings.getScaleBox().getLocalBounds(), area,
                    "GUI Scale box after choosing Massive");
    captureScreenToPng (area, "standalone-on-" + ownDisplaySize() + "-settings-after-choosing-Massive");
    settings.setVisible (false);

    // Opened again with the frame scrolled to the editor's far corner.
    viewport->setViewPosition (viewport->getViewedComponent()->getWidth(),
                               viewport->getViewedComponent()->getHeight());
    openSettings();
    expectOnScreen (settings.getScaleBox(), settings.getScaleBox().getLocalBounds(), area,
                    "GUI Scale box opened on the scrolled editor");
    captureScreenToPng (area, "standalone-on-" + ownDisplaySize() + "-settings-on-the-scrolled-editor");

    settings.getScaleBox().setSelectedId (3);
    runMessageLoopFor (100);
    expectOnScreen (settings.getScaleBox(), settings.getScaleBox().getLocalBounds(), area,
                    "GUI Scale box after choosing Normal");
}

// The bar repaints in the new colours, every child of it, also behind the position digits that
// repaint themselves while the position runs: the display shows what a full repaint gives.
TEST_F (StandaloneWindowOnScreen, ShowsTheTransportBarInTheNewThemeAfterAThemeChange)
{
    ProductWindow w (true);
    w.setScale (0.5);
    w.window->getHolder().getPlayhead().prepare (44100.0);
    auto& content = w.content();
    runPlaying (w, 300);

    for (const auto* theme : {"Ice", "Night", "TwentyTwenty", "Default"})
    {
        SCOPED_TRACE (theme);
        w.setTheme (theme);
        runPlaying (w, 300);
        runMessageLoopFor (100);

        const auto bar =
            content.getLocalBounds().removeFromTop (tarnwick::StandaloneContentComponent::border);
        const auto shown = captureScreen (content.localAreaToGlobal (bar));
        const auto repainted = renderToImage (content).getClippedImage (bar);
        ASSERT_TRUE (shown.isValid());

        // Edges drawn through the window's clip may round a shade apart; stale pixels are far off.
        auto stale = 0;
        for (int y = 0; y < bar.getHeight(); ++y)
            for (int x = 0; x < bar.getWidth(); ++x)
            {
                const auto a = shown.getPixelAt (x, y);
                const auto b = repainted.getPixelAt (x, y);
                if (std::abs (a.getRed() - b.getRed()) > 8 || std::abs (a.getGreen() - b.getGreen()) > 8
                    || std::abs (a.getBlue() - b.getBlue()) > 8)
                    ++stale;
            }

        EXPECT_EQ (stale, 0);
        captureScreenToPng (w.window->getScreenBounds(),
                            "standalone-on-" + ownDisplaySize() + "-after-theme-change-to-" + theme);
    }
}

// "Centre" is a one-shot button: after a click (here right after a theme change) it looks as
// the idle "Size" does, on the display, and nothing toggles it.
TEST_F (StandaloneWindowOnScreen, CentreIsNotLeftLitAfterAClick)
{
    ProductWindow w (true);
    w.setScale (0.5);
    w.window->setTopLeftPosition (w.display().userArea.getPosition());
    runMessageLoopFor (100);
    w.setTheme ("Ice");
    runMessageLoopFor (100);

    // The real pointer goes there, and the framework hears of it as from the display.
    auto& centre = w.transportButton ("Centre");
    clickOnScreen (w, centre.getScreenBounds().getCentre());

    // The window went to the middle of the display, away from the pointer.
    const auto before = w.window->getPosition();
    runMessageLoopFor (300);
    ASSERT_NE (w.window->getPosition(), w.display().userArea.getPosition()) << before.toString();
    EXPECT_FALSE (centre.getToggleState());
    EXPECT_EQ (centre.getState(), juce::Button::buttonNormal);

    const auto corner = juce::Rectangle<int> (2, 2, 6, 6);
    const auto centreShown = captureScreen (centre.localAreaToGlobal (corner));
    const auto sizeShown = captureScreen (w.transportButton ("Size").localAreaToGlobal (corner));
    ASSERT_TRUE (centreShown.isValid());
    EXPECT_EQ (centreShown.getPixelAt (3, 3).toString(), sizeShown.getPixelAt (3, 3).toString());
    captureScreenToPng (w.window->getScreenBounds(), "standalone-on-" + ownDisplaySize() + "-after-centre");
}
} // namespace riffloom::test

namespace riffloom::test
{
// Every toast lies, whole with its DISMISS, in the part of the editor the window shows: at every
// scale, wherever the frame is scrolled and after the window is made smaller; DISMISS clicked
// there takes the toast away and the window is usable again.
TEST_F (StandaloneWindowOnScreen, ToastsCanBeDismissedInWhatTheWindowShowsAtEveryScale)
{
    ProductWindow w (true);
    const auto area = w.display().userArea;
    auto& toasts = w.processor().getToastManager();
    auto* viewport = w.editor().findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE (viewport, nullptr);
    const auto scrollToTheFarCorner = [viewport]
    {
        viewport->setViewPosition (viewport->getViewedComponent()->getWidth(),
                                   viewport->getViewedComponent()->getHeight());
        runMessageLoopFor (100);
    };

    for (const auto& [scale, name] : guiScales)
    {
        SCOPED_TRACE (juce::String (name) + " on " + sizeText (area));
        w.setScale (scale);
        viewport->setViewPosition (0, 0);
        toasts.showError ("The settings file could not be read: starting with the default devices.");
        toasts.showSuccess ("Preset saved");
        runMessageLoopFor (100);
        expectToastsOnScreen (w, area, "at the top left");
        captureScreenToPng (area, "standalone-on-" + ownDisplaySize() + "-toasts-" + name);

        scrollToTheFarCorner();
        expectToastsOnScreen (w, area, "scrolled to the far corner");
        captureScreenToPng (area, "standalone-on-" + ownDisplaySize() + "-toasts-" + name + "-scrolled");
        dismissToastsOnScreen (w);
    }

    // Made smaller by its border than the editor's least size, so the frame scrolls: the toast
    // follows the frame's new size, then its scroll.
    w.setScale (1.0);
    viewport->setViewPosition (0, 0);
    toasts.showMessage ("Preset saved");
    runMessageLoopFor (100);
    const auto before = w.window->getBounds();
    auto& border = windowBorder (w);
    const juce::Point<int> corner (border.getWidth() - 2, border.getHeight() - 2);
    drag (border, corner, corner - juce::Point<int> (500, 400));
    runMessageLoopFor (100);
    ASSERT_LT (w.window->getWidth(), before.getWidth());
    expectToastsOnScreen (w, area, "after a border drag");
    scrollToTheFarCorner();
    expectToastsOnScreen (w, area, "after a border drag, scrolled");
    captureScreenToPng (area,
                        "standalone-on-" + ownDisplaySize() + "-toasts-Normal-after-border-drag-scrolled");
    dismissToastsOnScreen (w);
}

// "Show Log File" where no program can show the folder (the opener fails, or there is none): an
// error and the log file's path, both on the screen, in the scrolled editor at Massive too.
TEST_F (StandaloneWindowOnScreen, ShowLogFileWithoutAFileBrowserSaysWhereTheLogIs)
{
    ProductWindow w (true);
    const auto area = w.display().userArea;
    auto& editor = w.editor();
    auto& toasts = w.processor().getToastManager();
    const auto logFile = w.processor().getFrameLocations().getLogFile();
    ASSERT_TRUE (logFile.existsAsFile() || logFile.create().wasOk());
    auto* viewport = editor.findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE (viewport, nullptr);

    const struct
    {
        int opener;
        double scale;
        const char* name;
    } cases[] = {{3, 1.0, "failing-opener"}, {ScopedDesktopOpener::none, 2.0, "no-opener"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        w.setScale (c.scale);
        viewport->setViewPosition (viewport->getViewedComponent()->getWidth(),
                                   viewport->getViewedComponent()->getHeight());
        ScopedDesktopOpener opener (c.opener);
        editor.topBar.buttonClicked (&editor.topBar.settingsButton);
        runMessageLoopFor (50);
        ASSERT_TRUE (editor.settingsWindow.isVisible());

        const auto& button = editor.settingsWindow.showLogButton;
        clickOnScreen (w, button.localPointToGlobal (button.getLocalBounds().getCentre()));

        for (int waited = 0; waited < 2000 && toasts.getNumToasts() < 2; waited += 50)
            runMessageLoopFor (50);

        ASSERT_EQ (toasts.getNumToasts(), 2);
        EXPECT_EQ (toasts.getToast (0)->getText(),
                   "ERROR: Sorry, no program could show the log file. Please open "
                   "its folder with a file manager.");
        EXPECT_EQ (toasts.getToast (1)->getText(), logFile.getFullPathName());
        runMessageLoopFor (100);
        expectToastsOnScreen (w, area, "the error and the path");
        captureScreenToPng (area, "standalone-on-" + ownDisplaySize() + "-show-log-file-" + c.name);
        dismissToastsOnScreen (w);
        editor.settingsWindow.setVisible (false);
    }
}
} // namespace riffloom::test
