/*
 * Checks the toast list itself: what is stored and logged per call, how toasts wait, stack and get
 * removed, and where they are placed. The first test takes its ToastManager from a processor and
 * reads that processor's log file; the others build one directly and add it to a component. Toasts
 * shown before there is a window stay in the list and are laid out once the manager has a parent
 * and bounds.
 */
#include "../FrameTestSupport.h"

#include <gtest/gtest.h>

using riffloom::test::FrameTestProcessor;

TEST (ToastManager, ErrorsGetThePrefixAndEveryToastIsLoggedAtOnce)
{
    const auto locations = riffloom::test::makeFrameLocations ("toasts");
    riffloom::test::writePresetFile (locations.getCommonProductFolder().getChildFile ("Presets/A.tpre"));
    FrameTestProcessor processor (locations);
    auto& toasts = processor.getToastManager();

    toasts.showError ("x");
    toasts.showSuccess ("y");
    toasts.showMessage ("z");
    toasts.showToast ("w", tarnwick::ToastLevel::message, false);

    const struct
    {
        const char* text;
        tarnwick::ToastLevel level;
        bool dismissable;
    } expected[] = {
        {"ERROR: x", tarnwick::ToastLevel::error, true},
        {"y", tarnwick::ToastLevel::success, true},
        {"z", tarnwick::ToastLevel::message, true},
        {"w", tarnwick::ToastLevel::message, false},
    };

    ASSERT_EQ (toasts.getNumToasts(), 4);
    // The file is read with no message pumping in between, so a line written later from the
    // message loop would be missed and fail the count.
    const auto lines = riffloom::test::readLines (locations.getLogFile());
    ASSERT_EQ (lines.size(), 4);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (toasts.getToast (i)->getText(), expected[i].text);
        EXPECT_EQ (toasts.getToast (i)->getLevel(), expected[i].level);
        EXPECT_EQ (toasts.getToast (i)->isDismissable(), expected[i].dismissable);
        // Each log line has 20 characters ahead of the toast's text; skip them to compare the text
        // alone.
        EXPECT_EQ (lines[i].substring (20), expected[i].text);
    }
}

TEST (ToastManager, ToastsWaitWithoutAWindowAndStackOnceAdopted)
{
    tarnwick::ToastManager toasts;
    toasts.showError ("one");
    toasts.showError ("two");
    toasts.showError ("three");

    EXPECT_FALSE (toasts.isVisible());
    EXPECT_EQ (toasts.getToast (0)->getParentComponent(), nullptr);

    juce::Component window;
    window.setSize (800, 600);
    window.addChildComponent (toasts);
    toasts.setBounds (window.getLocalBounds());

    EXPECT_TRUE (toasts.isVisible());

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (toasts.getToast (i)->getBounds(), juce::Rectangle<int> (10, 20 + 60 * i, 780, 50));

    toasts.removeToast (-1);
    toasts.removeToast (3);
    EXPECT_EQ (toasts.getNumToasts(), 3);

    // A toast asks to be dismissed through its change message; other broadcasters are ignored.
    juce::ChangeBroadcaster stranger;
    toasts.changeListenerCallback (&stranger);
    EXPECT_EQ (toasts.getNumToasts(), 3);

    // The synchronous message removes the toast within this call, so no pumping is needed and
    // index 0 already names the next toast.
    toasts.getToast (0)->sendSynchronousChangeMessage();
    EXPECT_EQ (toasts.getToast (0)->getText(), "ERROR: two");
    EXPECT_EQ (toasts.getToast (0)->getY(), 20);
    EXPECT_EQ (toasts.getToast (1)->getY(), 80);

    // Index 0 twice, because the list closes up after each removal; the manager hides itself once
    // it is empty.
    toasts.removeToast (0);
    toasts.removeToast (0);
    EXPECT_FALSE (toasts.isVisible());

    // The window closes: the toasts survive for the next one.
    toasts.showMessage ("later");
    window.removeChildComponent (&toasts);
    EXPECT_EQ (toasts.getNumToasts(), 1);
}

// In a frame that scrolls a scaled editor (as the standalone window does where the editor does not
// fit the display), every toast lies whole in what the frame shows, and follows scrolls and resizes.
TEST (ToastManager, ToastsStayInsideWhatAScrollingFrameShows)
{
    juce::Component editor, holder;
    // Scaled by two, 1244 x 935 becomes the holder's 2488 x 1870, so the holder wraps the editor
    // exactly.
    editor.setSize (1244, 935);
    editor.setTransform (juce::AffineTransform::scale (2.0f));
    holder.setSize (2488, 1870);
    holder.addAndMakeVisible (editor);
    juce::Viewport frame;
    frame.setViewedComponent (&holder, false);
    frame.setSize (1300, 700);

    tarnwick::ToastManager toasts;
    editor.addChildComponent (toasts);
    toasts.setBounds (editor.getLocalBounds());
    toasts.showError ("one");
    toasts.showSuccess ("two");

    const auto expectInsideTheView = [&] (const char* what)
    {
        SCOPED_TRACE (what);
        // The view area is in the holder's pixels, the toasts in the editor's unscaled ones: a
        // view position of (300, 200) becomes (150, 100), which puts the first toast at y = 120.
        const auto shown = toasts.getLocalArea (&holder, frame.getViewArea());

        for (int i = 0; i < toasts.getNumToasts(); ++i)
        {
            const auto toast = toasts.getToast (i)->getBounds();
            EXPECT_TRUE (shown.contains (toast)) << toast.toString() << " in " << shown.toString();
            EXPECT_EQ (toast.getY(), shown.getY() + 20 + 60 * i);
        }
    };

    expectInsideTheView ("at the top left");
    // Both values lie beyond the last possible scroll position; the viewport limits them to the
    // far corner.
    frame.setViewPosition (holder.getWidth(), holder.getHeight());
    expectInsideTheView ("scrolled to the far corner");
    frame.setSize (900, 500);
    expectInsideTheView ("in a smaller frame");
    frame.setViewPosition (300, 200);
    expectInsideTheView ("scrolled back a little");
}
