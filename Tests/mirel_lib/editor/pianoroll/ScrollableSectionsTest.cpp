/*
 * Drives a zoomable note editor, the sections that follow it and a draggable bar, and checks the
 * pixel bounds that result. The editor view is the master: its zoom factors are plain fields that
 * take effect at updateZoom(), and its scroll position then places the content of the sections
 * built on it. Rows count upwards from the bottom, so a higher row has a smaller y. The bar
 * instead moves itself and makes its owner lay out again.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Every note starts at tick 0, as only the rows matter to the tests. The notes are added straight
// to the list, so sortAndUpdate() has to run before the phrase is used. An empty list gives a
// phrase without notes.
mirel::MidiSequence phraseWithNotesOnRows (std::initializer_list<int> rows)
{
    mirel::MidiSequence phrase;

    for (auto row : rows)
    {
        mirel::SequenceNote note;
        note.number = row;
        note.timestamp = 0;
        note.length = 240;
        phrase.getNotes().add (note);
    }

    phrase.sortAndUpdate();
    return phrase;
}

/** The row shown in the middle of the view. */
int middleRow (mirel::ScrollableNoteEditor& view)
{
    // The area is in the editor's coordinates, so its y already includes the scroll offset that
    // yToRow() needs.
    const auto area = view.getViewArea();
    return view.noteEditor.yToRow (area.getY() + area.getHeight() / 2);
}

/** A music grid showing one quarter note, to stand in a section. */
struct Ruler : public mirel::MusicGridBase
{
};

/** Counts its layouts; owns a bar. */
struct BarOwner : public juce::Component
{
    // Here the bar is already constructed, because members are initialised before the constructor
    // body runs.
    BarOwner() { addAndMakeVisible (bar); }
    void resized() override { ++layouts; }
    mirel::ResizableBar bar{*this};
    int layouts = 0;
};

// Builds the event by hand so that the click count can be chosen. The press position equals the
// current position and the last flag is false, so it reads as a press without a drag.
juce::MouseEvent pressWithClicks (juce::Component& c, int x, int y, int clicks)
{
    const juce::Point<float> p ((float)x, (float)y);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, p, now, clicks, false);
}
} // namespace

//==============================================================================
TEST (ScrollableNoteEditor, ZoomFactorsNeverDropBelowOneAndScaleTheEditor)
{
    mirel::ScrollableNoteEditor view;
    view.setSize (400, 300);

    // Both factors are out of range; updateZoom() must write the corrected value back to the
    // fields as well as use it for the bounds.
    view.horizontalZoom = 0.25f;
    view.verticalZoom = -3.0f;
    view.setViewPosition (0, 0);
    view.updateZoom();
    EXPECT_EQ (view.horizontalZoom, 1.0f);
    EXPECT_EQ (view.verticalZoom, 1.0f);
    EXPECT_EQ (view.noteEditor.getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
    EXPECT_EQ (view.getViewPosition(), juce::Point<int> (0, 0));

    // Each step adds 1 to its factor: one step gives 2 x 400 = 800 wide, two give 3 x 300 = 900
    // high. The old centre (200, 150) becomes (400, 450), and taking off half the view leaves
    // (200, 300).
    view.zoomInHorizontally();
    view.zoomInVertically();
    view.zoomInVertically();
    EXPECT_EQ (view.noteEditor.getBounds().getWidth(), 800);
    EXPECT_EQ (view.noteEditor.getBounds().getHeight(), 900);
    EXPECT_EQ (view.getViewPosition(), juce::Point<int> (200, 300)) << "the centre stays in the middle";
    EXPECT_EQ (view.getVisibleTickRange(), juce::Range<int> (0, 1920)) << "half of the 3840-tick phrase";

    // One step already returns from 2 to 1; the other three must stop at the lower limit.
    for (int i = 0; i < 4; ++i)
        view.zoomOutHorizontally();

    EXPECT_EQ (view.horizontalZoom, 1.0f);
    EXPECT_EQ (view.noteEditor.getWidth(), 400);
}

TEST (ScrollableNoteEditor, ZoomToFitFitsTheUsedRowsAndNeverDividesByZero)
{
    // The expected zoom is the row count divided by the used span plus 6. Rows 2 and 9 of 16 give
    // 16 / (9 - 2 + 6) = 16 / 13, while a single row gives a span of 0 and so 128 / 6.
    struct Case
    {
        const char* what;
        juce::Range<int> rows;
        int viewHeight;
        std::initializer_list<int> noteRows;
        float zoom;
    };

    // In the second case 2688 / 128 makes each row 21 pixels high, so no zoom is added. The last
    // two cases have a zero row count and a zero height, which must not end up as a divisor.
    const Case cases[] = {
        {"empty phrase: rows 45 .. 75 plus 6", {0, 128}, 300, {}, 128.0f / 36.0f},
        {"rows already taller than 20 pixels", {0, 128}, 2688, {}, 1.0f},
        {"notes on one row", {0, 128}, 300, {60}, 128.0f / 6.0f},
        {"notes on rows 2 .. 9 of 16", {0, 16}, 100, {2, 9}, 16.0f / 13.0f},
        {"no rows at all", {0, 0}, 300, {}, 1.0f},
        {"a view without height", {0, 128}, 0, {60}, 128.0f / 6.0f},
    };

    for (const auto& c : cases)
    {
        mirel::ScrollableNoteEditor view;
        view.setSize (400, c.viewHeight);
        view.noteEditor.setRowRange (c.rows);
        view.noteEditor.setSequence (phraseWithNotesOnRows (c.noteRows));
        view.horizontalZoom = 3.0f;

        view.zoomToFit();
        EXPECT_FLOAT_EQ (view.verticalZoom, juce::jmax (1.0f, c.zoom)) << c.what;
        EXPECT_EQ (view.horizontalZoom, 3.0f) << c.what << ": zoom to fit leaves the width alone";
        EXPECT_GE (view.getViewPositionY(), 0) << c.what;
    }

    // The highest used row ends up near the top of the view.
    mirel::ScrollableNoteEditor view;
    // The view keeps its initial rows and phrase, so rows 45 to 75 are fitted: 300 x 128 / 36
    // rounds to 1067.
    view.setSize (400, 300);
    view.zoomToFit();
    EXPECT_EQ (view.noteEditor.getHeight(), 1067);
    EXPECT_EQ (view.getViewPositionY(), 388) << "((1067 / 128 - 1) / 1067) x (128 - 75) x 1067";
    EXPECT_EQ (view.noteEditor.yToRow (view.getViewPositionY() + 50), 75) << "row 75 sits 45 pixels down";

    view.resetZoomAndFit();
    EXPECT_EQ (view.horizontalZoom, 1.0f);
}

TEST (ScrollableNoteEditor, ResizeKeepsTheMiddleRowOfTheActualRowRange)
{
    mirel::ScrollableNoteEditor view;
    // With 16 rows instead of 128, a middle row worked out from a fixed 128 would miss row 10
    // after the resize.
    view.noteEditor.setRowRange ({0, 16});
    view.setSize (400, 200);
    view.verticalZoom = 4.0f;
    view.updateZoom();
    ASSERT_EQ (view.noteEditor.getHeight(), 800);

    // Row 10 of 16 in the middle: its 50-pixel band spans 250 .. 300.
    view.setViewPosition (0, 175);
    ASSERT_EQ (middleRow (view), 10);

    // Rows become 1200 / 16 = 75 pixels high, so row 10 spans 375 to 450 and has to contain the
    // view's centre.
    view.setSize (400, 300);
    EXPECT_EQ (view.noteEditor.getHeight(), 1200);
    EXPECT_EQ (middleRow (view), 10);

    // The editor shrinks to 4 x 120 = 480, or 30 pixels a row, which puts row 10 at 150 to 180.
    view.setSize (300, 120);
    EXPECT_EQ (middleRow (view), 10);
}

TEST (ScrollableNoteEditor, ReportsMovesAndZoomsToItsListeners)
{
    // Declared before the view, so it outlives the view that holds a pointer to it.
    struct Counter : public mirel::ScrollableNoteEditor::Listener
    {
        void viewChanged (mirel::ScrollableNoteEditor*) override { ++calls; }
        int calls = 0;
    } counter;

    mirel::ScrollableNoteEditor view;
    view.setSize (400, 300);
    view.addListener (&counter);

    // Nothing has changed since the view was sized, yet one call is still expected.
    view.updateZoom();
    EXPECT_EQ (counter.calls, 1);

    view.horizontalZoom = 2.0f;
    view.updateZoom();
    // Only a lower bound is checked, as one zoom may report more than once; the count is kept to
    // detect the later move.
    const auto afterZoom = counter.calls;
    EXPECT_GE (afterZoom, 2);

    view.setViewPosition (50, 0);
    EXPECT_GT (counter.calls, afterZoom);

    view.removeListener (&counter);
    view.setViewPosition (0, 0);
    EXPECT_FALSE (view.getWantsKeyboardFocus());
}

//==============================================================================
TEST (ScrollableSection, ContentFollowsTheMasterAlongItsAxis)
{
    mirel::ScrollableNoteEditor view;
    view.setSize (400, 300);
    mirel::ScrollableSection horizontal (view, false), vertical (view, true);
    // These live on the stack, so a section must not delete the content it is given.
    Ruler top, side;
    horizontal.setSize (400, 30);
    vertical.setSize (30, 300);
    horizontal.setContent (&top);
    vertical.setContent (&side);

    view.horizontalZoom = 2.0f;
    view.verticalZoom = 3.0f;
    view.updateZoom();
    view.setViewPosition (100, 250);

    // Along its own axis the content takes the editor's zoomed length and negated scroll offset,
    // here 2 x 400 and -100. Across it, it fills the section's 30 pixels.
    EXPECT_EQ (top.getBounds(), juce::Rectangle<int> (-100, 0, 800, 30));
    EXPECT_EQ (side.getBounds(), juce::Rectangle<int> (0, -250, 30, 900));
    EXPECT_EQ (top.getParentComponent(), &horizontal);

    horizontal.setContent (nullptr);
    EXPECT_EQ (horizontal.getContent(), &top) << "a null content is refused";
}

TEST (ScrollableSection, PlayheadLandsOnTheContentAndStopsAtItsRightEdge)
{
    mirel::ScrollableNoteEditor view;
    view.setSize (400, 300);
    mirel::ScrollableSection section (view, false);
    Ruler ruler; // 960 ticks wide
    section.setSize (400, 30);
    section.setContent (&ruler);
    view.horizontalZoom = 2.0f;
    view.updateZoom();
    view.setViewPosition (100, 0);

    auto& line = section.getPlayheadLine();
    EXPECT_TRUE (line.getBounds().isEmpty()) << "the initial tick places nothing";

    section.setPlayheadPosition (480);
    // Tick 480 of 960 is halfway along the 800-pixel ruler, at 400; the ruler starts at -100,
    // which gives 300.
    EXPECT_EQ (line.getBounds(), juce::Rectangle<int> (300, 0, 1, 30));

    section.setPlayheadPosition (5000);
    EXPECT_EQ (line.getX(), ruler.getRight()) << "beyond the content's length: its right edge";

    section.setPlayheadPosition (-1);
    EXPECT_EQ (line.getX(), ruler.getRight()) << "negative ticks are ignored";

    // Tick 0 would put the line at -100, so an unchanged position shows that the call was ignored.
    section.setEnabled (false);
    section.setPlayheadPosition (0);
    EXPECT_EQ (line.getX(), ruler.getRight()) << "a disabled section does not move its line";

    section.setEnabled (true);
    view.setViewPosition (0, 0);
    // The remembered tick is still 5000, since neither -1 nor the 0 sent while disabled replaced
    // it. It is held to the right edge, now 0 + 800.
    EXPECT_EQ (line.getX(), 800) << "a re-layout puts the line back at the last tick";
}

//==============================================================================
TEST (ResizableBar, DragStaysWithinItsLimitsAndDoubleClickResets)
{
    BarOwner owner;
    owner.setSize (200, 600);
    owner.bar.setBounds (10, 200, 100, 5);
    owner.bar.setLimits (100, 300);
    // Sizing the owner has already counted a layout, so the count restarts here.
    owner.layouts = 0;

    // Points are relative to the bar: 50 pixels up moves y from 200 to 150, and x and the size
    // stay as they were.
    riffloom::test::drag (owner.bar, {50, 2}, {50, -48});
    EXPECT_EQ (owner.bar.getBounds(), juce::Rectangle<int> (10, 150, 100, 5));
    EXPECT_EQ (owner.layouts, 1);

    riffloom::test::drag (owner.bar, {50, 2}, {50, -500});
    EXPECT_EQ (owner.bar.getY(), 100) << "stops at the smallest y";

    riffloom::test::drag (owner.bar, {50, 2}, {50, 900});
    EXPECT_EQ (owner.bar.getY(), 300) << "stops at the largest y";

    owner.bar.mouseDown (pressWithClicks (owner.bar, 50, 2, 2));
    EXPECT_EQ (owner.bar.getBounds(), juce::Rectangle<int>());
    // Three drags and the double click each cause one layout. The owner's resized() places
    // nothing, so the bounds checked are those the bar set itself.
    EXPECT_EQ (owner.layouts, 4);
    EXPECT_EQ (owner.bar.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
}

TEST (ResizableBar, PaintsOnlyACentredGrip)
{
    riffloom::test::TestLookAndFeel lf;
    lf.setColour (mirel::ResizableBar::lineColourId, juce::Colours::orange);
    BarOwner owner;
    owner.bar.setLookAndFeel (&lf);
    owner.bar.setBounds (0, 0, 200, 5);

    const auto image = riffloom::test::renderToImage (owner.bar);
    // The grip is 50 pixels wide: (200 - 50) / 2 = 75 is its first column and 124 its last. The
    // columns next to it must stay transparent.
    EXPECT_EQ (image.getPixelAt (75, 2), juce::Colours::orange);
    EXPECT_EQ (image.getPixelAt (124, 2), juce::Colours::orange);
    EXPECT_EQ (image.getPixelAt (74, 2).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (125, 2).getAlpha(), 0);
    owner.bar.setLookAndFeel (nullptr);
}
