/*
 * Checks how toasts react to clicks, how they are painted, and how one raised on another thread
 * reaches the message thread. The first two tests use ToastFixture, which puts a ToastManager into
 * an 800 x 600 window, so toast positions are known pixels; they pump messages after clicks before
 * counting toasts. The last test needs no window and reads the log and the manager's counters
 * instead.
 */
#include "GuiTestSupport.h"

#include <tarnwick_module/tarnwick_module.h>

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
// The look-and-feel is declared first, so it outlives both its registration as default and the
// toasts. Members die in reverse order, window first; the destructor body takes the manager out
// while both still exist.
struct ToastFixture : public ::testing::Test
{
    tarnwick::TarnwickLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel defaultLookAndFeel{lookAndFeel};
    tarnwick::ToastManager toasts;
    juce::Component window;

    ToastFixture()
    {
        lookAndFeel.setTheme ("Default");
        window.setSize (800, 600);
        window.addChildComponent (toasts);
        toasts.setBounds (window.getLocalBounds());
    }

    ~ToastFixture() override { window.removeChildComponent (&toasts); }
};
} // namespace

TEST_F (ToastFixture, ClicksInTheRightStripDismissAndTheRestMoveUp)
{
    toasts.showError ("one");
    toasts.showSuccess ("two");
    toasts.showToast ("fixed", tarnwick::ToastLevel::message, false);

    auto* first = toasts.getToast (0);
    // 800 less a margin of 10 pixels on each side; the click positions below are counted from this
    // width.
    ASSERT_EQ (first->getWidth(), 780);

    // Exactly at w - 70 is still outside the strip.
    click (*first, 780 - 70, 25);
    pumpMessages();
    EXPECT_EQ (toasts.getNumToasts(), 3);

    // 65 pixels from the right edge lies outside the label but inside the strip.
    click (*first, 780 - 65, 25);
    // Both clicks reach the same toast before messages are pumped, so first has to stay valid
    // until then, and the pair removes one toast rather than two.
    click (*first, 780 - 60, 25);
    pumpMessages();
    ASSERT_EQ (toasts.getNumToasts(), 2);
    EXPECT_EQ (toasts.getToast (0)->getText(), "two");
    // The survivors move up one place: 50 pixels of toast and a gap of 10 put the second at 20 +
    // 60 = 80.
    EXPECT_EQ (toasts.getToast (0)->getBounds(), juce::Rectangle<int> (10, 20, 780, 50));
    EXPECT_EQ (toasts.getToast (1)->getBounds(), juce::Rectangle<int> (10, 80, 780, 50));

    // A toast that cannot be dismissed ignores every click.
    click (*toasts.getToast (1), 775, 25);
    pumpMessages();
    EXPECT_EQ (toasts.getNumToasts(), 2);
}

TEST_F (ToastFixture, DimsTheWindowAndDrawsLevelColoursAndDismiss)
{
    toasts.showError ("A text long enough to run all the way under the dismiss label at the right edge of "
                      "the toast and further still, so it has to end with an ellipsis");
    toasts.showToast ("fixed", tarnwick::ToastLevel::success, false);
    toasts.showMessage ("note");

    const auto image = renderToImage (toasts);

    // Outside the toasts: black at alpha 0xCC.
    EXPECT_EQ (image.getPixelAt (400, 500).getARGB(), 0xcc000000u);
    EXPECT_EQ (image.getPixelAt (5, 30).getARGB(), 0xcc000000u);

    const auto background = [&] (int id) { return lookAndFeel.findColour (id).getARGB(); };
    // The sampled rows 22, 82 and 142 lie two pixels below the tops of the toasts at 20, 80 and
    // 140.
    EXPECT_EQ (image.getPixelAt (400, 22).getARGB(),
               background (tarnwick::ToastColourIds::errorBackgroundColourId));
    EXPECT_EQ (image.getPixelAt (400, 82).getARGB(),
               background (tarnwick::ToastColourIds::successBackgroundColourId));
    EXPECT_EQ (image.getPixelAt (400, 142).getARGB(),
               background (tarnwick::ToastColourIds::messageBackgroundColourId));

    // "DISMISS" puts text pixels into its label area only on dismissable toasts.
    const auto hasTextIn = [&] (juce::Rectangle<int> area)
    {
        // Only brightness is compared, with 0.1 of slack for glyph edges blended into the
        // background, so this works while text is clearly brighter than the toast behind it.
        const auto text = lookAndFeel.findColour (tarnwick::ToastColourIds::textColourId);

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > text.getBrightness() - 0.1f)
                    return true;

        return false;
    };
    EXPECT_TRUE (hasTextIn ({10 + 780 - 70, 20, 60, 50}));
    EXPECT_FALSE (hasTextIn ({10 + 780 - 70, 80, 60, 50}));
    EXPECT_TRUE (hasTextIn ({10 + 780 - 70, 140, 60, 50}));
}

TEST (ToastThreads, AToastRaisedOnAWorkerIsLoggedAtOnceAndAdoptedOnTheMessageThread)
{
    tarnwick::ToastManager toasts;
    LogCapture log;

    struct Worker : public juce::Thread
    {
        explicit Worker (tarnwick::ToastManager& t)
            : juce::Thread ("toast worker")
            , manager (t)
        {
        }
        void run() override { manager.showError ("from a worker"); }
        tarnwick::ToastManager& manager;
    } worker (toasts);

    // Waiting for the thread without pumping messages keeps the toast pending, so the counts below
    // do not depend on timing.
    worker.startThread();
    ASSERT_TRUE (worker.waitForThreadToExit (5000));

    EXPECT_TRUE (log.lines.contains ("ERROR: from a worker"));
    EXPECT_EQ (toasts.getNumToasts(), 0);
    EXPECT_EQ (toasts.getNumPendingToasts(), 1);

    // One raised on the message thread meanwhile goes after the waiting one.
    toasts.showMessage ("here");
    ASSERT_EQ (toasts.getNumToasts(), 2);
    EXPECT_EQ (toasts.getToast (0)->getText(), "ERROR: from a worker");
    EXPECT_EQ (toasts.getToast (1)->getText(), "here");
    EXPECT_EQ (toasts.getNumPendingToasts(), 0);

    // This time no show call follows, so pumping messages alone has to bring the waiting toast in.
    worker.startThread();
    ASSERT_TRUE (worker.waitForThreadToExit (5000));
    pumpMessages();
    EXPECT_EQ (toasts.getNumToasts(), 3);
}
