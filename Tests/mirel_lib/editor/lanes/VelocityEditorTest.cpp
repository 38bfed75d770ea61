/*
 * Tests a lane of per-note sliders that edits the notes of an attached note editor. A change made
 * by slider, pencil, line, wheel or menu is written to the notes, and the note editor reports it
 * to its listeners with a kind number; the tests read the notes back and check the recorded kinds.
 * The lane and the note editor share the selection, which decides which notes a gesture changes.
 * Sliders are built from the notes, so notes altered directly show up only after a rebuild, a mode
 * change or a reload. Some tests call the slider handlers directly, others send real mouse
 * gestures.
 */
#include "LaneTestSupport.h"

#include <gtest/gtest.h>

using riffloom::test::gesture;

namespace
{
using Mode = mirel::VelocityEditor::Mode;

// Keeps the kinds in order of arrival, so a test can check how often a gesture committed as well
// as with what. A complete slider drag is expected to leave exactly one entry, 1.
struct CommitCounter : public mirel::NoteEditor::Listener
{
    void noteEditorChanged (mirel::NoteEditor*, int kind) override { kinds.add (kind); }
    juce::Array<int> kinds;
};

/** A one-bar phrase with four notes at x 120, 360, 600 and 840 of a 960-pixel note editor, and a
    100-pixel value lane under it. */
struct VelocityEditorTest : public ::testing::Test
{
    VelocityEditorTest()
    {
        mirel::MidiSequence phrase;
        phrase.setLength (3840);

        for (int i = 0; i < 4; ++i)
        {
            // 3840 ticks over 960 pixels are 4 ticks a pixel, so the starts at 480, 1440, 2400 and
            // 3360 fall on x 120, 360, 600 and 840.
            mirel::SequenceNote note (60 + i, {100, 100}, 480 + 960 * i, 240, 1);
            phrase.getNotes().add (note);
        }

        phrase.sortAndUpdate();
        notes.setSize (960, 400);
        notes.setSequence (phrase);
        lane.setNoteEditor (&notes);
        lane.setSize (960, 100);
        notes.addListener (&commits);
    }

    // `commits` is declared after `notes` and so is destroyed before it. Unregistering here keeps
    // the note editor from holding a pointer to a dead listener.
    ~VelocityEditorTest() override { notes.removeListener (&commits); }

    // Looks the note up on each call. A reference kept from here should not be used after the
    // phrase is reloaded, since the components may have been replaced; the same goes for slider().
    mirel::SequenceNote& note (int i) { return *notes.getNoteComponents()[i]->note; }
    mirel::NoteSlider& slider (int i) { return *lane.getSliders()[i]; }

    void select (std::initializer_list<int> indices)
    {
        // A null component with false clears the selection. Passing true afterwards adds to it, so
        // the indices build up one group.
        notes.setSelection (nullptr, false);

        for (auto i : indices)
            notes.setSelection (notes.getNoteComponents()[i], true);
    }

    std::vector<int> velocities()
    {
        std::vector<int> result;

        for (int i = 0; i < 4; ++i)
            result.push_back (note (i).velocityMin);

        return result;
    }

    mirel::NoteEditor notes;
    mirel::VelocityEditor lane;
    CommitCounter commits;
};
} // namespace

TEST_F (VelocityEditorTest, OneSliderPerNoteCentredOnItsStart)
{
    ASSERT_EQ (lane.getSliders().size(), 4);

    for (int i = 0; i < 4; ++i)
    {
        // The sliders are 20 wide and centred on the note's start, so the first one begins at 120
        // - 10 = 110 and the others follow 240 apart.
        EXPECT_EQ (slider (i).getBounds(), juce::Rectangle<int> (110 + 240 * i, 0, 20, 100)) << i;
        EXPECT_EQ (slider (i).getValue(), 100.0);
        EXPECT_TRUE ((bool)slider (i).getProperties()["mirel_velocity_slider"]);
    }

    EXPECT_EQ (lane.getRowRange(), juce::Range<int> (1, 127));
    EXPECT_EQ (lane.getLengthInTicks(), 3840);
}

TEST_F (VelocityEditorTest, PencilTruncatesAndLineRoundsTheValueAtAHeight)
{
    struct Case
    {
        // The value at a height is 127 - 126 * y / 100. At y 97 that is 4.78, which the pencil
        // cuts to 4 and the line rounds to 5; at y 99 it is 2.26, so both give 2. Heights outside
        // the lane are clamped first, so 180 counts as 100 and gives 1.
        int y, pencil, line;
    };

    // 1 .. 127 over 100 pixels; below the lane counts as its bottom edge.
    const Case cases[] = {{0, 127, 127}, {50, 64, 64}, {99, 2, 2}, {97, 4, 5}, {-20, 127, 127}, {180, 1, 1}};

    for (const auto& c : cases)
    {
        lane.setCursorMode (2);
        gesture (lane.getPencilOverlay(), {{121, c.y}});
        EXPECT_EQ (velocities(), (std::vector<int>{c.pencil, 100, 100, 100})) << "pencil at y " << c.y;
        // Outside range mode an edit writes both ends of the pair, so minimum and maximum stay
        // equal.
        EXPECT_EQ (note (0).velocityMax, c.pencil);

        if (c.y < 0 || c.y > 100)
            continue;

        lane.setCursorMode (3);
        // A level line across x 120, the centre of the first slider. It ends at x 140, well before
        // the second slider, so the other three notes keep 100.
        gesture (lane.getLineOverlay(), {{100, c.y}, {120, c.y}, {140, c.y}});
        EXPECT_EQ (velocities(), (std::vector<int>{c.line, 100, 100, 100})) << "line at y " << c.y;
    }

    EXPECT_FALSE (commits.kinds.isEmpty());
    EXPECT_FALSE (commits.kinds.contains (3)) << "value edits commit as kind 1 only";
}

TEST_F (VelocityEditorTest, PencilStrokesAndLinesReachEverySliderOnTheirWay)
{
    // One fast pencil stroke across the lane at y 50: the pixels it jumps over are filled in.
    lane.setCursorMode (2);
    // Just two events 800 pixels apart. The four slider centres lie between them, so the notes
    // change only if the stroke is filled in between the events.
    gesture (lane.getPencilOverlay(), {{100, 50}, {900, 50}});
    EXPECT_EQ (velocities(), (std::vector<int>{64, 64, 64, 64}));

    // A sloped line from the top left: rounds at each crossing.
    lane.setCursorMode (3);
    // The line drops 1 pixel in 10, so it crosses the slider centres at y 12, 36, 60 and 84. The
    // values there are 111.88, 81.64, 51.4 and 21.16, which round to the expected ones.
    gesture (lane.getLineOverlay(), {{0, 0}, {960, 96}});
    EXPECT_EQ (velocities(), (std::vector<int>{112, 82, 51, 21}));

    // With notes selected in the grid, only they change.
    select ({1, 3});
    gesture (lane.getLineOverlay(), {{0, 0}, {960, 0}});
    EXPECT_EQ (velocities(), (std::vector<int>{112, 127, 51, 127}));

    lane.setCursorMode (2);
    gesture (lane.getPencilOverlay(), {{100, 99}, {900, 99}});
    EXPECT_EQ (velocities(), (std::vector<int>{112, 2, 51, 2}));
}

TEST_F (VelocityEditorTest, DraggingOneSliderMovesTheSelectionEachWithinTheRange)
{
    note (1).velocityMin = note (1).velocityMax = 120;
    note (2).velocityMin = note (2).velocityMax = 127;
    // The notes were changed behind the lane's back, so the sliders still show 100 until they are
    // rebuilt.
    lane.rebuildSliders();
    select ({0, 1, 2});

    lane.sliderDragStarted (&slider (0));
    // The synchronous notification runs the lane's handler before setValue returns. The slider
    // moves by 10, and that difference is added to the other selected notes, each clamped by
    // itself: 120 + 10 stops at 127 and 127 stays, without holding back the dragged note.
    slider (0).setValue (110.0, juce::sendNotificationSync);
    lane.sliderDragEnded (&slider (0));

    EXPECT_EQ (velocities(), (std::vector<int>{110, 127, 127, 100})) << "the unselected note stays";
    EXPECT_EQ (slider (0).getTooltip(), "Velocity: 110");
    EXPECT_EQ (commits.kinds, juce::Array<int> ({1}));

    // Dragging an unselected note's slider makes it the only selected one.
    lane.sliderDragStarted (&slider (3));
    slider (3).setValue (1.0, juce::sendNotificationSync);
    lane.sliderDragEnded (&slider (3));
    EXPECT_EQ (velocities(), (std::vector<int>{110, 127, 127, 1}));
    ASSERT_EQ (notes.getSelectedNotes().size(), 1);
    EXPECT_EQ (notes.getSelectedNotes()[0], notes.getNoteComponents()[3]);
}

TEST_F (VelocityEditorTest, RangeModeDragsPairsAndCollapsesThemWhenTurnedOff)
{
    note (0).velocityMin = 60;
    note (1).velocityMin = 20;
    note (1).velocityMax = 120;
    // Done after the notes are set up, as switching the mode rebuilds the sliders from them.
    lane.setSliderRangeMode (Mode::Velocity, true);
    ASSERT_TRUE (slider (0).isTwoValue());
    select ({0, 1});

    lane.sliderDragStarted (&slider (0));
    // Each end moves by its own amount. The minimum goes from 60 to 90 (+30) and the maximum from
    // 100 to 127 (+27), so the other note goes from 20 to 50 and from 120 to 147, which is cut to
    // 127.
    slider (0).setMinAndMaxValues (90.0, 127.0, juce::sendNotificationSync);
    lane.sliderDragEnded (&slider (0));

    EXPECT_EQ (std::pair (note (0).velocityMin, note (0).velocityMax), std::pair (90, 127));
    EXPECT_EQ (std::pair (note (1).velocityMin, note (1).velocityMax), std::pair (50, 127))
        << "max stops at 127";
    EXPECT_EQ (slider (0).getTooltip(), "Velocity: 90 : 127");

    // Menu: "Range mode" is ticked; choosing it turns range mode off and collapses every pair.
    juce::Array<std::pair<bool, int>> reported;
    lane.onRangeModeChanged = [&] (bool on, Mode mode) { reported.add ({on, (int)mode}); };

    const auto menu = lane.createMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().itemID, 101);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().itemID, 201);
    EXPECT_TRUE (items.getItem().isTicked);

    commits.kinds.clear();
    // The same id toggles in both directions. Turning range mode off rewrites the notes and
    // commits once, while turning it on further down has to leave them as they are.
    lane.handleMenuResult (mirel::VelocityEditor::rangeModeId);
    EXPECT_FALSE (lane.isRangeMode());
    EXPECT_EQ (reported, (juce::Array<std::pair<bool, int>>{{false, 0}}));
    EXPECT_EQ (commits.kinds, juce::Array<int> ({1}));

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (note (i).velocityMax, note (i).velocityMin) << i;

    // Turning it on again changes no note.
    const auto before = notes.getSequence();
    lane.handleMenuResult (mirel::VelocityEditor::rangeModeId);
    EXPECT_TRUE (lane.isRangeMode());
    EXPECT_EQ (reported.getLast(), (std::pair<bool, int>{true, 0}));

    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (before.getNotes()[i].isNotEqualTo (notes.getSequence().getNotes()[i])) << i;
}

TEST_F (VelocityEditorTest, EachModeEditsAndResetsItsOwnFields)
{
    struct Case
    {
        Mode mode;
        juce::Range<int> range;
        bool rangeAllowed;
        const char* tooltip;
    };

    const Case cases[] = {
        {Mode::Velocity, {1, 127}, true, "Velocity: 64"},
        {Mode::Chance, {1, 100}, false, "Chance: 64%"},
        {Mode::Transpose, {-24, 24}, true, "Transpose: 24"},
        {Mode::Octave, {-4, 4}, true, "Octave: 4"},
    };

    for (const auto& c : cases)
    {
        // Every field gets a value that differs from its reset value, so a reset that touched a
        // field of another mode would show. It also wipes out what the previous case left behind.
        for (int i = 0; i < 4; ++i)
        {
            auto& n = note (i);
            n.velocityMin = n.velocityMax = 30;
            n.chance = 40;
            n.transposeMin = -5, n.transposeMax = 7;
            n.octaveMin = -1, n.octaveMax = 2;
        }

        lane.setSliderRangeMode (c.mode, false);
        EXPECT_EQ (lane.getRowRange(), c.range);
        EXPECT_EQ (lane.isRangeModeAllowed(), c.rangeAllowed);
        EXPECT_EQ (lane.createMenu().getNumItems(), c.rangeAllowed ? 2 : 1);

        // 64 fits the velocity and chance ranges but is clamped to 24 for transpose and 4 for
        // octave, which is what the tooltips show.
        slider (0).setValue (64.0, juce::sendNotificationSync); // a user's drag, clamped to the range
        EXPECT_EQ (slider (0).getTooltip(), c.tooltip);

        lane.handleMenuResult (mirel::VelocityEditor::resetAllId);
        // Note 2 is not the one whose slider was moved, so its values show that the reset reaches
        // other notes too.
        const auto& n = note (2);

        // Each branch checks the mode's own fields against their defaults (100 for velocity and
        // chance, 0 for transpose and octave) and at least one field of another mode against the
        // value set above.
        if (c.mode == Mode::Velocity)
            EXPECT_EQ (std::tuple (n.velocityMin, n.velocityMax, n.chance, n.transposeMin),
                       std::tuple (100, 100, 40, -5));
        else if (c.mode == Mode::Chance)
            EXPECT_EQ (std::tuple (n.chance, n.velocityMin, n.transposeMax), std::tuple (100, 30, 7));
        else if (c.mode == Mode::Transpose)
            EXPECT_EQ (std::tuple (n.transposeMin, n.transposeMax, n.octaveMin), std::tuple (0, 0, -1));
        else
            EXPECT_EQ (std::tuple (n.octaveMin, n.octaveMax, n.transposeMin), std::tuple (0, 0, -5));

        EXPECT_EQ (commits.kinds.getLast(), 1);
        EXPECT_EQ (slider (2).getValue(), c.mode == Mode::Velocity || c.mode == Mode::Chance ? 100.0 : 0.0)
            << "rebuilt from the reset notes";
    }

    // A range pair's tooltip.
    lane.setSliderRangeMode (Mode::Transpose, true);
    slider (1).setMinAndMaxValues (-12.0, 7.0, juce::sendNotificationSync);
    EXPECT_EQ (slider (1).getTooltip(), "Transpose: -12 : 7");
}

TEST_F (VelocityEditorTest, ClickingTheLaneDeselectsAndAPhraseWithoutNotesShowsNoSliders)
{
    select ({0, 2});
    // x 500 lies between the second slider, which ends at 370, and the third, which begins at 590,
    // so the press lands on the lane itself.
    lane.mouseDown (riffloom::test::makeMouseEvent (lane, 500, 50));
    EXPECT_TRUE (notes.getSelectedNotes().isEmpty());

    mirel::MidiSequence empty;
    empty.setLength (3840);
    notes.setSequence (empty);
    EXPECT_TRUE (lane.getSliders().isEmpty()) << "rebuilt when the phrase is loaded";

    commits.kinds.clear();
    // Resetting a phrase without notes still commits once, so listeners cannot assume that a
    // commit changed a note.
    lane.resetAll();
    EXPECT_EQ (commits.kinds, juce::Array<int> ({1}));
}

TEST_F (VelocityEditorTest, ZeroLinesOfTransposeAndOctaveLanes)
{
    riffloom::test::TestLookAndFeel lf;
    lf.setColour (mirel::NoteGridColourIds::backgroundColourId, juce::Colour (0xff000000));
    lf.setColour (mirel::NoteGridColourIds::lineColourId, juce::Colour (0xffffffff));
    lf.setColour (mirel::MusicGridBase::gridLineColourId, juce::Colour (0xff000000));
    lane.setLookAndFeel (&lf);

    // Both ranges are symmetric, so zero falls on the middle row, 50 of 100. For velocity, -1
    // matches no row and the check demands that no line is drawn.
    for (auto [mode, zeroY] : {std::pair{Mode::Transpose, 50}, {Mode::Octave, 50}, {Mode::Velocity, -1}})
    {
        lane.setSliderRangeMode (mode, false);
        mirel::SliderSectionBackground background (lane);
        // The look-and-feel is set on the background itself because it is rendered alone, not as a
        // child of the lane. Grid and ground are black, so any red in the sampled column comes
        // from the zero line.
        background.setLookAndFeel (&lf);
        background.setSize (960, 100);
        const auto image = riffloom::test::renderToImage (background);

        for (int y = 0; y < 100; ++y)
            EXPECT_EQ (image.getPixelAt (30, y).getRed() > 0, y == zeroY) << (int)mode << " y " << y;

        background.setLookAndFeel (nullptr);
    }

    lane.setLookAndFeel (nullptr);
}

TEST (NoteSliderBar, IsCentredAndStaysInsideTheSlider)
{
    struct Case
    {
        // A single-value slider uses `low` only. When the range crosses zero, the bar grows from
        // the zero line: 24 fills y 0 to 50 and -24 fills 50 to 100. Otherwise a single value
        // fills up from the bottom, and a pair spans its two ends: 95 is at y 25 and 32 at y 75. A
        // bar that would be too short is widened to 7 pixels and kept inside, so value 1 gives 93
        // to 100.
        double start, end, low, high;
        bool twoValue;
        juce::Rectangle<int> bar;
    };

    // A 20 x 100 slider; bars are 8 wide on its middle and at least 7 tall.
    const Case cases[] = {
        {1, 127, 64, 64, false, {6, 50, 8, 50}}, {1, 127, 127, 127, false, {6, 0, 8, 100}},
        {1, 127, 1, 1, false, {6, 93, 8, 7}},    {1, 127, 1, 1, true, {6, 93, 8, 7}},
        {1, 127, 127, 127, true, {6, 0, 8, 7}},  {1, 127, 32, 95, true, {6, 25, 8, 50}},
        {-24, 24, 0, 0, false, {6, 47, 8, 7}},   {-24, 24, -24, -24, false, {6, 50, 8, 50}},
        {-24, 24, 24, 24, false, {6, 0, 8, 50}},
    };

    for (const auto& c : cases)
    {
        juce::Slider slider (c.twoValue ? juce::Slider::TwoValueVertical : juce::Slider::LinearBarVertical,
                             juce::Slider::NoTextBox);
        // The range has to be set before the values, because a slider clamps a value to the range
        // it has at that moment.
        slider.setRange (c.start, c.end, 1.0);
        slider.setSize (20, 100);

        if (c.twoValue)
            slider.setMinAndMaxValues (c.low, c.high, juce::dontSendNotification);
        else
            slider.setValue (c.low, juce::dontSendNotification);

        EXPECT_EQ (mirel::NoteSlider::getBarBounds (slider), c.bar)
            << c.start << ".." << c.end << " at " << c.low;
    }
}

TEST_F (VelocityEditorTest, ASizelessLaneNeverDividesByZero)
{
    lane.setSize (0, 0);
    lane.setCursorMode (2);
    gesture (lane.getPencilOverlay(), {{0, 0}, {5, 5}});
    lane.setCursorMode (3);
    gesture (lane.getLineOverlay(), {{0, 0}, {5, 5}});
    // With no height to divide by, the result is the low end of the range and not 0, which is no
    // valid velocity.
    EXPECT_EQ (lane.pencilValueAt (0, 0), 1);

    // Going through a height of 1 makes both calls real size changes, with a nonzero width, so the
    // layout runs once for the smallest height and once for none.
    lane.setSize (960, 1);
    lane.setSize (960, 0);
    riffloom::test::renderToImage (lane);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_GE (note (i).velocityMin, 1);
        EXPECT_LE (note (i).velocityMin, 127);
    }
}

TEST_F (VelocityEditorTest, AReloadInsideASlidersOwnDragKeepsThatSliderAliveUntilItReturns)
{
    // A listener that reloads the notes on every value commit, as a host taking the phrase back
    // would, with the first note changed on the way so that its slider is replaced.
    struct Reloader : public mirel::NoteEditor::Listener
    {
        void noteEditorChanged (mirel::NoteEditor* editor, int kind) override
        {
            if (kind != 1)
                return;

            auto phrase = editor->getSequence();
            // The change has to make the note differ from the one its slider was built for; a
            // reload that matched could leave the old slider in place and the test would prove
            // nothing.
            phrase.getNotes().getReference (0).channel = 2;
            editor->setSequence (phrase);
        }
    } reloader;

    notes.addListener (&reloader);
    auto* dragged = &slider (0);
    // Turns null when the component is deleted, so the test can observe the slider's lifetime
    // without touching freed memory.
    const juce::Component::SafePointer<juce::Component> alive (dragged);

    lane.sliderDragStarted (dragged);
    dragged->setValue (90.0, juce::sendNotificationSync);
    // The commit at the end of the drag calls the listener, which reloads the phrase while this
    // call is still running. The lane must therefore take the slider out of its list at once but
    // put off deleting it.
    lane.sliderDragEnded (dragged);

    ASSERT_NE (alive, nullptr) << "still inside its own handler";
    EXPECT_NE (lane.getSliders()[0], dragged) << "a new slider shows the reloaded note";
    dragged->setValue (10.0, juce::sendNotificationSync); // the rest of its drag writes nothing
    EXPECT_EQ (note (0).velocityMin, 90);
    EXPECT_EQ (lane.getSliders()[0]->getValue(), 90.0);

    // The put-off deletion happens on the message loop, so the slider goes away only once that has
    // run.
    riffloom::test::pumpMessages();
    EXPECT_EQ (alive, nullptr) << "deleted once the handler has returned";
    notes.removeListener (&reloader);
}

TEST_F (VelocityEditorTest, AMouseDragOnASliderMovesTheWholeSelection)
{
    select ({0, 2});
    auto& grabbed = slider (2);

    // The grabbed bar follows the pointer (y 40 of 100 is 77); the other selected note moves as far.
    gesture (grabbed, {{10, 60}, {10, 50}, {10, 40}});
    EXPECT_EQ (velocities(), (std::vector<int>{77, 100, 77, 100}));
    EXPECT_EQ (note (0).velocityMax, note (0).velocityMin);
    EXPECT_EQ (commits.kinds, juce::Array<int> ({1})) << "one commit, when the drag ends";
}

TEST_F (VelocityEditorTest, MouseDragsOnARangePairMoveTheNearerHandleAndReachTheNotesAtOnce)
{
    note (0).velocityMin = 40, note (0).velocityMax = 90;
    note (1).velocityMin = 50, note (1).velocityMax = 60;
    lane.setSliderRangeMode (Mode::Velocity, true);
    select ({0, 1});
    const auto pair = [&] (int i) { return std::pair (note (i).velocityMin, note (i).velocityMax); };

    struct Case
    {
        int from, to;
        juce::ModifierKeys keys;
        // Expected pairs of the two selected notes. In the first case y 20 gives 102, so the
        // maximum moves by 12 and the other note's 60 becomes 72. In the last, y 5 gives 121: the
        // minimum moves by 83 and the maximum is pushed from 114 to 121, so the other note's
        // minimum goes from 48 to 131, is cut to 127, and lifts its maximum with it.
        std::pair<int, int> first, second;
    };

    // 1 .. 127 over 100 pixels: 90 sits at y 29, 40 at y 69. A handle goes where the pointer is.
    const Case cases[] = {
        {35, 20, {}, {40, 102}, {50, 72}},                                // the maximum, nearer
        {65, 80, {}, {26, 102}, {36, 72}},                                // the minimum, nearer
        {20, 10, juce::ModifierKeys::shiftModifier, {38, 114}, {48, 84}}, // Shift keeps the span
        {70, 5, {}, {121, 121}, {127, 127}}, // a minimum pushed past the maximum takes it along
    };

    // The cases build on each other: each gesture starts from the pairs the one before it left, so
    // reordering or removing a case changes the expectations after it.
    for (const auto& c : cases)
    {
        commits.kinds.clear();
        gesture (slider (0), {{10, c.from}, {10, c.to}}, c.keys);
        EXPECT_EQ (pair (0), c.first) << "from y " << c.from;
        EXPECT_EQ (pair (1), c.second) << "from y " << c.from;
        EXPECT_EQ (commits.kinds, juce::Array<int> ({1})) << "the moved values are in the one commit";
    }

    EXPECT_EQ (slider (0).getTooltip(), "Velocity: 121 : 121");
}

TEST_F (VelocityEditorTest, TheWheelStepsASingleValueAndLeavesAPairAlone)
{
    // The empty braces zero the remaining fields, so the wheel event carries nothing but the
    // vertical movement set next.
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.1f;
    const auto turn = [&] (mirel::NoteSlider& s)
    { s.mouseWheelMove (riffloom::test::makeMouseEvent (s, 10, 50, {}), wheel); };

    turn (slider (0));
    EXPECT_EQ (note (0).velocityMin, 102);
    EXPECT_EQ (commits.kinds, juce::Array<int> ({1}));

    lane.setSliderRangeMode (Mode::Velocity, true);
    // Cleared after the mode switch, so that a commit made by the switch itself could not be
    // mistaken for one caused by the wheel.
    commits.kinds.clear();
    turn (slider (1));
    EXPECT_EQ (std::pair (note (1).velocityMin, note (1).velocityMax), std::pair (100, 100));
    EXPECT_TRUE (commits.kinds.isEmpty());
}
