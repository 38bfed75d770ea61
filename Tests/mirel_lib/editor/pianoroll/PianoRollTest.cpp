/*
 * Tests a piano roll from the outside: layout, settings kept in a ValueTree, phrase edits, lane
 * switching, zoom, scrolling and the controller lane menus. Most tests share a fixture with one
 * 800 by 600 roll and a listener that counts reported edits and collects MIDI messages. Much of
 * the input is given by calling click handlers, menu-result handlers and callbacks directly; the
 * tests then read back the roll, its sub-editors, the tree and the listener. A lane's place in the
 * phrase, its button and the number in a name such as "controller_1" are the same zero-based
 * index.
 */
#include "GuiTestSupport.h"
#include "editor/lanes/LaneTestSupport.h"

#include <gtest/gtest.h>

using LaneType = mirel::ControllerLane::LaneType;
using riffloom::test::pumpMessages;

namespace
{
namespace pr = mirel::pianoRollIds;

// The change count separates edits, which are reported, from settings and plain setSequence calls,
// which are not. The phrase is copied at the moment of the report, so a test can check what a
// listener would have read then.
struct Recorder : public mirel::PianoRoll::Listener
{
    void sequenceChanged (mirel::PianoRoll* roll) override
    {
        ++changes;
        last = roll->getSequence();
    }

    void sendMidiMessage (juce::MidiMessage message) override { sent.add (message); }

    int changes = 0;
    mirel::MidiSequence last;
    juce::Array<juce::MidiMessage> sent;
};

// Channels count from 1. The arguments are passed on unchecked, so a test can also ask for an
// impossible type such as cc (200, 0).
LaneType cc (int number, int channel) { return {mirel::ControllerLane::ControllerChange, number, channel}; }
LaneType pitchBend (int channel) { return {mirel::ControllerLane::PitchBend, 0, channel}; }

// Lanes are added in the order given, duplicates included, and tests address them by that index.
// Each lane starts with exactly one default point, so a count of 1 later means untouched and 2
// means that one point was added.
mirel::MidiSequence phraseWithLanes (std::initializer_list<LaneType> types)
{
    mirel::MidiSequence phrase;

    for (const auto& type : types)
    {
        mirel::ControllerLane lane (type);
        lane.getPoints().add (mirel::ControllerPoint());
        phrase.getLanes().add (lane);
    }

    phrase.sortAndUpdate();
    return phrase;
}

// The notes share one row and last 240 ticks each. The phrase length is left at its default of
// 3840 ticks, which the speed, legato and playhead expectations build on.
mirel::MidiSequence phraseWithNotesAt (std::initializer_list<int> starts)
{
    mirel::MidiSequence phrase;

    for (auto start : starts)
        phrase.getNotes().add (mirel::SequenceNote (60, {100, 100}, start, 240, 1));

    phrase.sortAndUpdate();
    return phrase;
}

/** The top-level items of a menu, in order. */
std::vector<juce::PopupMenu::Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<juce::PopupMenu::Item> items;

    // Without its recursive flag the iterator stays on the top level. Items are copied out, so the
    // list can be used after a temporary menu is gone.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (it.getItem());

    return items;
}

// Returns the first item with this text, or null if there is none. The pointer leads into the
// caller's vector, so that vector must outlive its use; a temporary list is enough only when the
// item is used within the same expression.
const juce::PopupMenu::Item* findItem (const std::vector<juce::PopupMenu::Item>& items,
                                       const juce::String& text)
{
    for (const auto& item : items)
        if (item.text == text)
            return &item;

    return nullptr;
}

/** Every item reachable from a menu, submenus included. */
void collectAll (const juce::PopupMenu& menu, std::vector<juce::PopupMenu::Item>& out)
{
    for (const auto& item : itemsOf (menu))
    {
        // A parent goes in ahead of the contents of its submenu, so the result also holds the
        // items that merely open submenus, not just the selectable ones.
        out.push_back (item);

        if (item.subMenu != nullptr)
            collectAll (*item.subMenu, out);
    }
}

// Each test gets a fresh roll of 800 by 600 pixels, and the pixel values in the tests depend on
// that size. A test that needs stored settings attaches its own tree with setState.
struct PianoRollTest : public ::testing::Test
{
    PianoRollTest()
    {
        roll.setSize (800, 600);
        roll.addListener (&recorder);
    }

    ~PianoRollTest() override
    {
        // The listener goes first, so nothing that the message pump still delivers is recorded.
        // Pumping here, in the destructor body, lets pending messages run while the roll and the
        // recorder still exist, since members are destroyed only afterwards.
        roll.removeListener (&recorder);
        pumpMessages();
    }

    mirel::PianoRoll roll;
    Recorder recorder;
};
} // namespace

//==============================================================================
TEST_F (PianoRollTest, LaysOutAn800By600RollWithoutLanes)
{
    // Rectangles are x, y, width, height. Down the main column, the ruler ends at 30, the grid
    // runs from 31 to 388, the bar to 393, the lane from 394 to 524, and the scroll bar starts at
    // 525. The slider and curve sections have the same rectangle because they take turns in the
    // lane area.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        {&roll.timelineSection, {31, 0, 748, 30}},
        {&roll.getNoteEditorView(), {31, 31, 748, 357}},
        {&roll.sliderSection, {31, 394, 748, 130}},
        {&roll.curveSection, {31, 394, 748, 130}},
        {&roll.horizontalScrollBar, {30, 525, 710, 20}},
        {&roll.zoomOutHorizontalButton, {740, 525, 20, 20}},
        {&roll.zoomInHorizontalButton, {760, 525, 20, 20}},
        {&roll.newControllerButton, {30, 580, 20, 20}},
        {&roll.verticalScrollBar, {780, 31, 20, 454}},
        {&roll.zoomOutVerticalButton, {780, 485, 20, 20}},
        {&roll.zoomInVerticalButton, {780, 505, 20, 20}},
        {&roll.zoomToFitButton, {780, 525, 20, 20}},
        {&roll.resizableBar, {31, 388, 748, 5}},
        {&roll.rowHeaderSection, {0, 31, 30, 357}},
        {&roll.valueScale, {0, 393, 30, 132}},
        {&roll.toolsLabel, {0, 394, 80, 20}},
        {&roll.sliderCursorButton, {0, 414, 20, 20}},
        {&roll.sliderPencilButton, {20, 414, 20, 20}},
        {&roll.curveStepsButton, {40, 414, 20, 20}},
    };

    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();

    // The width is what remains of 800 after the row header (30), the scroll bar column (20) and
    // one pixel on either side: 800 - 30 - 20 - 2 = 748.
    EXPECT_EQ (roll.getNoteEditorViewWidth(), 748);
    EXPECT_EQ (roll.velocityButton.getY(), 550);
    EXPECT_EQ (roll.velocityButton.getX(), 30);
    EXPECT_EQ (roll.octaveButton.getRight(), 780);
    EXPECT_EQ (roll.getRowHeaderWidth(), 30);
    EXPECT_EQ (roll.getNoteEditorView().noteEditor.getBounds(), juce::Rectangle<int> (0, 0, 748, 357));

    // The same sum with a header of 100 gives 800 - 100 - 20 - 2 = 678, and the grid starts one
    // pixel after the header.
    roll.setWideRowHeader();
    EXPECT_EQ (roll.getNoteEditorView().getBounds(), juce::Rectangle<int> (101, 31, 678, 357));
    EXPECT_EQ (roll.rowHeaderSection.getWidth(), 100);
}

// The cells divide the space between the row header and the scroll bar column: (800 - 30 - 20) / 4
// = 187.5 pixels. Component bounds are whole numbers, hence the tolerance of 1 on widths and
// positions.
TEST_F (PianoRollTest, ControllerButtonsFillAGridOfFourColumns)
{
    roll.setSequence (phraseWithLanes ({cc (1, 1), cc (7, 1), pitchBend (1)}));
    ASSERT_EQ (roll.getNumControllerButtons(), 3);

    EXPECT_EQ (roll.getNoteEditorView().getHeight(), 357) << "one row of buttons";
    EXPECT_EQ (roll.getControllerButton (0)->getBounds().getY(), 580);
    EXPECT_EQ (roll.getControllerButton (0)->getX(), 30);
    EXPECT_NEAR (roll.getControllerButton (0)->getWidth(), 187.5, 1.0);
    EXPECT_EQ (roll.newControllerButton.getY(), 580);
    EXPECT_NEAR (roll.newControllerButton.getX(), 30 + 3 * 187.5, 1.0) << "the fourth cell";
    EXPECT_EQ (roll.newControllerButton.getWidth(), 20);
    EXPECT_EQ (roll.getControllerButton (1)->getButtonText(),
               mirel::ControllerLane (cc (7, 1)).getDisplayName());

    // Four lanes and the new-controller button need five cells, so a second row opens. The last
    // row stays at 580 and the first moves up to 560, which takes 20 pixels from the grid (357 to
    // 337) and lifts the lane's bottom edge from 524 to 504.
    roll.setSequence (phraseWithLanes ({cc (1, 1), cc (7, 1), cc (10, 1), pitchBend (1)}));
    EXPECT_EQ (roll.getNoteEditorView().getHeight(), 337) << "a second row takes 20 pixels from the column";
    EXPECT_EQ (roll.getControllerButton (3)->getY(), 560);
    EXPECT_EQ (roll.newControllerButton.getBounds(), juce::Rectangle<int> (30, 580, 20, 20))
        << "alone at the start of the second row";
    EXPECT_EQ (roll.sliderSection.getBottom(), 504);

    roll.setSequence ({});
    EXPECT_EQ (roll.getNumControllerButtons(), 0);
    EXPECT_EQ (roll.newControllerButton.getBounds(), juce::Rectangle<int> (30, 580, 20, 20));
}

TEST_F (PianoRollTest, TheBarSharesTheHeightBetweenGridAndLane)
{
    ASSERT_EQ (roll.sliderSection.getHeight(), 130);
    // The minimum stays at 100 while the maximum depends on the roll's height: 430 at 600 pixels,
    // which is 170 less. At 270 that difference reaches 100, and at the 250 tried below it would
    // be 80, so the maximum is held at the minimum instead of falling under it.
    EXPECT_EQ (roll.resizableBar.getMinY(), 100);
    EXPECT_EQ (roll.resizableBar.getMaxY(), 430);

    // Dragging up by 50 moves height from the grid to the lane: 130 becomes 180 and 357 becomes
    // 307, so their sum stays 487.
    riffloom::test::drag (roll.resizableBar, {10, 2}, {10, -48});
    EXPECT_EQ (roll.sliderSection.getHeight(), 180) << "50 pixels taller";
    EXPECT_EQ (roll.sliderSection.getBottom(), 524) << "same bottom edge";
    EXPECT_EQ (roll.getNoteEditorView().getHeight(), 307);
    EXPECT_EQ (roll.resizableBar.getY(), roll.getNoteEditorView().getBottom());

    roll.setSize (800, 700);
    EXPECT_EQ (roll.sliderSection.getHeight(), 180) << "a plain resize keeps the lane height";

    const auto now = juce::Time::getCurrentTime();
    // The event is built by hand because the click count has to be 2; that is the last number
    // before the flag saying the mouse was not dragged. The bar reacts in mouseDown, so no release
    // is needed.
    const juce::MouseEvent doubleClick (juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 2.0f},
                                        juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                        &roll.resizableBar, &roll.resizableBar, now, {10.0f, 2.0f}, now, 2,
                                        false);
    roll.resizableBar.mouseDown (doubleClick);
    EXPECT_EQ (roll.sliderSection.getHeight(), 130) << "a double-click restores the default";

    roll.setSize (800, 250);
    EXPECT_EQ (roll.resizableBar.getMinY(), 100);
    EXPECT_EQ (roll.resizableBar.getMaxY(), 100) << "at 270 pixels or less the bar's range collapses";
}

// Value lane parts and controller buttons are treated differently: hiding the lane area takes away
// the four value lane buttons, yet the controller buttons and the new-controller button stay.
TEST_F (PianoRollTest, VisiblePartsHideTheLaneAreaButKeepTheControllerButtons)
{
    roll.setSequence (phraseWithLanes ({cc (1, 1)}));
    roll.setVisibleParts (1);

    for (juce::Component* hidden : std::initializer_list<juce::Component*>{
             &roll.sliderSection, &roll.resizableBar, &roll.valueScale, &roll.velocityButton,
             &roll.chanceButton, &roll.transposeButton, &roll.octaveButton, &roll.curveSection})
        EXPECT_FALSE (hidden->isVisible()) << hidden->getName();

    EXPECT_TRUE (roll.getControllerButton (0)->isVisible());
    EXPECT_TRUE (roll.newControllerButton.isVisible());
    EXPECT_TRUE (roll.timelineSection.isVisible());
    // With one row of controller buttons the full layout gives the grid 357 pixels, so hiding the
    // lane area adds 155.
    EXPECT_EQ (roll.getNoteEditorView().getHeight(), 512) << "timeline, grid and scroll bar share the column";

    roll.setVisibleParts (2);
    EXPECT_FALSE (roll.timelineSection.isVisible());
    EXPECT_TRUE (roll.sliderSection.isVisible());
    EXPECT_EQ (roll.getNoteEditorView().getY(), 31) << "the hidden ruler keeps its place";
}

//==============================================================================
TEST_F (PianoRollTest, SetStateWritesTheDefaultsIntoAnEmptyTree)
{
    juce::ValueTree tree (pr::pianoRoll);
    roll.setState (tree);

    EXPECT_EQ (tree[pr::activeEditor].toString(), "velocity");
    EXPECT_EQ ((int)tree[pr::cursorMode], 1);
    EXPECT_EQ ((int)tree[pr::sliderCursorMode], 1);
    EXPECT_EQ ((int)tree[pr::controllerCursorMode], 1);

    // These keys stay absent until their setting is first changed. Writing defaults for them too
    // would break the count of four below.
    for (const auto& absent : {pr::gridSize, pr::velocityRange, pr::transposeRange, pr::octaveRange})
        EXPECT_FALSE (tree.hasProperty (absent)) << absent.toString();

    EXPECT_EQ (tree.getNumProperties(), 4);
    // ValueTree equality asks whether both handles refer to the same underlying node, not whether
    // their contents match. An equal copy would fail here, and a caller holding the tree would
    // then miss later changes.
    EXPECT_EQ (roll.getState(), tree) << "shared, not copied";
}

TEST_F (PianoRollTest, SetStateRestoresLaneToolsAndGrid)
{
    const auto triplet = mirel::NoteLength (8, mirel::NoteLength::Triplet);
    juce::ValueTree tree (pr::pianoRoll);
    // The tree is filled before the roll sees it, so each value has to be read and applied rather
    // than overwritten by a default. Slider mode 2 is the pencil with its overlay, controller mode
    // 3 is the steps tool, and a range flag is stored as 1.
    tree.setProperty (pr::activeEditor, "transpose", nullptr)
        .setProperty (pr::cursorMode, 4, nullptr)
        .setProperty (pr::sliderCursorMode, 2, nullptr)
        .setProperty (pr::controllerCursorMode, 3, nullptr)
        .setProperty (pr::gridSize, triplet.getId(), nullptr)
        .setProperty (pr::transposeRange, 1, nullptr);

    roll.setState (tree);
    roll.setSequence ({});

    EXPECT_EQ (roll.getActiveEditor(), "transpose");
    EXPECT_TRUE (roll.transposeButton.getToggleState());
    EXPECT_EQ (roll.velocityEditor.getMode(), mirel::VelocityEditor::Transpose);
    EXPECT_TRUE (roll.velocityEditor.isRangeMode());
    EXPECT_EQ (roll.valueScale.valueRange, juce::Range<int> (-24, 24));
    EXPECT_EQ (roll.getCursorMode(), 4);
    EXPECT_TRUE (roll.sliderPencilButton.getToggleState());
    EXPECT_FALSE (roll.sliderCursorButton.getToggleState());
    EXPECT_TRUE (roll.velocityEditor.getPencilOverlay().isVisible());
    EXPECT_TRUE (roll.curveStepsButton.getToggleState());
    EXPECT_EQ (roll.curveEditor.getDrawMode(), 3);
    EXPECT_EQ (roll.getNoteEditor().getGridLength(), triplet);
    EXPECT_EQ (roll.curveEditor.getGridLength(), triplet);
    EXPECT_EQ (roll.velocityEditor.getGridLength(), triplet) << "the value lane follows the restored grid";

    // The value is changed behind the roll's back and the tree is then attached again, so that the
    // grid is read anew. An id that matches no note length must fall back to the default length,
    // and the lanes must follow the grid there as well.
    tree.setProperty (pr::gridSize, 12345, nullptr);
    roll.setState (tree);
    EXPECT_EQ (roll.getNoteEditor().getGridLength(), mirel::NoteLength()) << "unknown ids give 1/16";
    EXPECT_EQ (roll.velocityEditor.getGridLength(), mirel::NoteLength());

    // The link also works the other way: a mode set on the roll is written straight into the
    // attached tree.
    roll.setCursorMode (2);
    EXPECT_EQ ((int)tree[pr::cursorMode], 2);
}

TEST_F (PianoRollTest, RangeModeOfEachValueLaneHasItsOwnKey)
{
    juce::ValueTree tree (pr::pianoRoll);
    roll.setState (tree);

    // The callback is called by hand, as if the value lane had switched its own mode. Transpose
    // goes on and then off to show that switching off stores 0 and does not remove the key.
    roll.velocityEditor.onRangeModeChanged (true, mirel::VelocityEditor::Velocity);
    roll.velocityEditor.onRangeModeChanged (true, mirel::VelocityEditor::Transpose);
    roll.velocityEditor.onRangeModeChanged (false, mirel::VelocityEditor::Transpose);
    roll.velocityEditor.onRangeModeChanged (true, mirel::VelocityEditor::Octave);
    roll.velocityEditor.onRangeModeChanged (true, mirel::VelocityEditor::Chance);

    // A var holding a bool is not an int, so this fails if the flag is written as true instead of
    // 1.
    EXPECT_TRUE (tree[pr::velocityRange].isInt());
    EXPECT_EQ ((int)tree[pr::velocityRange], 1);
    EXPECT_EQ ((int)tree[pr::transposeRange], 0);
    EXPECT_EQ ((int)tree[pr::octaveRange], 1);
    // Four defaults from setState plus the velocity, transpose and octave keys make seven. The
    // chance callback was called as well and must add nothing.
    EXPECT_EQ (tree.getNumProperties(), 7) << "chance has no key";

    // Index 0 is velocity and 1 is chance. Showing a lane applies the flag stored for it, so the
    // range mode left on by velocity must not leak into chance.
    roll.showSliderEditor (0);
    EXPECT_TRUE (roll.velocityEditor.isRangeMode());
    roll.showSliderEditor (1);
    EXPECT_FALSE (roll.velocityEditor.isRangeMode()) << "chance never is";
    EXPECT_EQ (roll.valueScale.valueRange, juce::Range<int> (1, 100));
}

TEST_F (PianoRollTest, GridMenuChoiceIsStoredAndSharedWithTheLanes)
{
    juce::ValueTree tree (pr::pianoRoll);
    roll.setState (tree);
    const auto eighth = mirel::NoteLength (8, mirel::NoteLength::Straight);

    // The grid menu and the phrase commands arrive through the same method. A note length's own id
    // serves as its menu id, so the number stored in the tree is also the one that setState turns
    // back into a length.
    roll.getNoteEditor().handleEditorMenuResult (eighth.getId(), 60);

    EXPECT_EQ ((int)tree[pr::gridSize], eighth.getId());
    EXPECT_EQ (roll.curveEditor.getGridLength(), eighth);
    EXPECT_EQ (roll.velocityEditor.getGridLength(), eighth);
    EXPECT_EQ (recorder.changes, 0) << "a grid size is a setting, not an edit";
}

TEST_F (PianoRollTest, SpeedAndLegatoCommandsEditShowAndReportThePhrase)
{
    struct Case
    {
        int menuId;
        int length;
        std::vector<std::pair<int, int>> notes; // start, length
    };

    // The source has notes of 240 ticks at 0 and 960 in a phrase of 3840. Double speed halves
    // starts, lengths and phrase, and half speed doubles them. Legato stretches the first note up
    // to the start of the next, 0 to 960; the last note has no successor and keeps its 240.
    const Case cases[] = {
        {503, 1920, {{0, 120}, {480, 120}}},  // Double Speed
        {502, 7680, {{0, 480}, {1920, 480}}}, // Half Speed
        {504, 3840, {{0, 960}, {960, 240}}},  // Legato
    };

    for (const auto& c : cases)
    {
        auto phrase = phraseWithNotesAt ({0, 960});
        // The commands work on notes, so a lane is added to catch a result that is rebuilt without
        // the controller lanes.
        phrase.getLanes().add (mirel::ControllerLane (cc (1, 1)));
        roll.setSequence (phrase);
        // The count carries over from the previous case, so it is cleared just before the command
        // under test.
        recorder.changes = 0;

        roll.getNoteEditor().handleEditorMenuResult (c.menuId, 60);

        const auto result = roll.getSequence();
        EXPECT_EQ (recorder.changes, 1) << c.menuId;
        EXPECT_EQ (result.getLength(), c.length) << c.menuId;
        ASSERT_EQ (result.getNumNotes(), (int)c.notes.size()) << c.menuId;

        for (size_t i = 0; i < c.notes.size(); ++i)
        {
            EXPECT_EQ (result.getNotes()[(int)i].timestamp, c.notes[i].first) << c.menuId;
            EXPECT_EQ (result.getNotes()[(int)i].length, c.notes[i].second) << c.menuId;
        }

        EXPECT_EQ (result.getLanes().size(), 1) << "lanes survive";
        EXPECT_TRUE (roll.getNoteEditor().getSequence().isEqualTo (result)) << "the grid shows the result";
        EXPECT_EQ (roll.getNumControllerButtons(), 1);
    }
}

TEST_F (PianoRollTest, LengthAndSignatureKeepRulerAndCurveInStepWithTheGrid)
{
    roll.setSequence (phraseWithLanes ({cc (1, 1)}));

    // The phrase keeps the exact 3000 ticks while ruler and curve round up to whole bars. A 4/4
    // bar is 3840 ticks, so one bar is enough.
    roll.setLength (3000);
    EXPECT_EQ (roll.getLength(), 3000);
    EXPECT_EQ (roll.getNoteEditor().getSequence().getLength(), 3000);
    EXPECT_EQ (roll.timeline.getPhraseLengthInTicks(), 3000);
    EXPECT_EQ (roll.timeline.getShownLengthInTicks(), 3840) << "whole bars";
    EXPECT_EQ (roll.curveEditor.getLengthInTicks(), 3840) << "the curve spans what the grid spans";

    mirel::TimeSignature threeFour;
    threeFour.numerator = 3;
    threeFour.denominator = 4;
    // A 3/4 bar is 2880 ticks, too short for 3000, so two are shown: 2 * 2880 = 5760. The phrase
    // length itself is not touched by the signature.
    roll.setTimeSignature (threeFour);
    EXPECT_EQ (roll.getTimeSignature().numerator, 3);
    EXPECT_EQ (roll.timeline.getTimeSignature().numerator, 3) << "the ruler shows the new bars at once";
    EXPECT_EQ (roll.curveEditor.getTimeSignature().numerator, 3);
    EXPECT_EQ (roll.timeline.getShownLengthInTicks(), 5760) << "3000 ticks round up to two 3/4 bars";
    EXPECT_EQ (roll.curveEditor.getLengthInTicks(), 5760);

    roll.setLength (3000);
    EXPECT_EQ (recorder.changes, 0) << "neither is reported as an edit";
}

TEST_F (PianoRollTest, NoteAndCurveEditsReachThePhraseAndTheListeners)
{
    roll.setSequence (phraseWithLanes ({cc (1, 1), cc (7, 1)}));

    roll.getNoteEditor().addNote (mirel::SequenceNote (5, {90, 90}, 480, 240, 1), false, true);
    EXPECT_EQ (recorder.changes, 1);
    EXPECT_EQ (recorder.last.getNumNotes(), 1);
    EXPECT_EQ (recorder.last.getLanes().size(), 2) << "a note edit keeps the lanes";

    roll.buttonClicked (roll.getControllerButton (1));
    // This is a local copy, so changing it alters neither the editor nor the phrase. Setting it
    // back changes only what the editor shows; curveChanged is what stores it in the phrase. The
    // count going from 1 to 2 shows that both steps together make a single report.
    auto lane = roll.curveEditor.getLane();
    lane.getPoints().add (mirel::ControllerPoint());
    // Index 1 is the point just added, because the lane came with one default point.
    lane.getPoints().getReference (1).timestamp = 960;
    lane.getPoints().getReference (1).value = 99;
    roll.curveEditor.setLane (lane);
    roll.curveChanged (&roll.curveEditor);

    EXPECT_EQ (recorder.changes, 2);
    EXPECT_EQ (roll.getSequence().getLanes()[1].getPoints().size(), 2);
    EXPECT_EQ (roll.getSequence().getLanes()[1].getPoints()[1].value, 99);
    EXPECT_EQ (roll.getSequence().getLanes()[0].getPoints().size(), 1);
}

//==============================================================================
TEST_F (PianoRollTest, LaneButtonsSwitchBetweenValueLanesAndCurves)
{
    juce::ValueTree tree (pr::pianoRoll);
    roll.setState (tree);
    roll.setSequence (phraseWithLanes ({cc (1, 1), pitchBend (2)}));

    roll.buttonClicked (&roll.chanceButton);
    EXPECT_EQ (tree[pr::activeEditor].toString(), "chance");
    EXPECT_TRUE (roll.chanceButton.getToggleState());
    EXPECT_FALSE (roll.velocityButton.getToggleState());
    EXPECT_EQ (roll.velocityEditor.getMode(), mirel::VelocityEditor::Chance);

    // Opening a curve swaps the whole lane area: section, value scale and tool buttons change
    // together, and the button of the previous lane is released.
    roll.buttonClicked (roll.getControllerButton (1));
    EXPECT_EQ (tree[pr::activeEditor].toString(), "controller_1");
    EXPECT_TRUE (roll.curveSection.isVisible());
    EXPECT_FALSE (roll.sliderSection.isVisible());
    EXPECT_TRUE (roll.getControllerButton (1)->getToggleState());
    EXPECT_FALSE (roll.chanceButton.getToggleState());
    EXPECT_EQ (roll.curveEditor.getLane().getType(), pitchBend (2));
    EXPECT_EQ (roll.valueScale.valueRange, roll.curveEditor.getRowRange());
    EXPECT_TRUE (roll.curveStepsButton.isVisible());
    EXPECT_FALSE (roll.sliderLineButton.isVisible());

    roll.buttonClicked (&roll.curvePencilButton);
    EXPECT_EQ ((int)tree[pr::controllerCursorMode], 2);
    EXPECT_EQ (roll.curveEditor.getDrawMode(), 2);

    // setActiveEditor supplies the name and restoreActiveEditor acts on it. With two lanes, index
    // 7 is out of range, so lane 0 is shown and the stored name is corrected to match.
    roll.setActiveEditor ("controller_7");
    roll.restoreActiveEditor();
    EXPECT_EQ (roll.getActiveEditor(), "controller_0") << "beyond the last lane: lane 0";
    EXPECT_EQ (roll.curveEditor.getLane().getType(), cc (1, 1));

    // A name that is neither a value lane nor a controller lane selects nothing: the curve stays
    // visible but its button is no longer lit.
    roll.setActiveEditor ("piano");
    roll.restoreActiveEditor();
    EXPECT_TRUE (roll.curveSection.isVisible()) << "an unknown name leaves the lane area alone";
    EXPECT_FALSE (roll.getControllerButton (0)->getToggleState());

    roll.buttonClicked (&roll.octaveButton);
    EXPECT_TRUE (roll.sliderSection.isVisible());
    EXPECT_FALSE (roll.curveSection.isVisible());
    EXPECT_EQ (roll.valueScale.valueRange, juce::Range<int> (-4, 4));
    EXPECT_TRUE (roll.sliderLineButton.isVisible());
    EXPECT_FALSE (roll.curveStepsButton.isVisible());

    // Each lane kind keeps its tool under its own key, so choosing the slider line tool here does
    // not touch the pencil chosen for curves above. Mode 3 is the line and, unlike mode 2, must
    // not leave the pencil overlay up.
    roll.buttonClicked (&roll.sliderLineButton);
    EXPECT_EQ ((int)tree[pr::sliderCursorMode], 3);
    EXPECT_TRUE (roll.velocityEditor.getLineOverlay().isVisible());
    EXPECT_FALSE (roll.velocityEditor.getPencilOverlay().isVisible());
}

TEST_F (PianoRollTest, ZoomButtonsAndScrollBarsDriveTheView)
{
    roll.setSequence (phraseWithNotesAt ({0}));
    auto& view = roll.getNoteEditorView();

    // Both zooms start at 1, where the content exactly fills the view, so zooming out has to leave
    // them there.
    roll.buttonClicked (&roll.zoomOutHorizontalButton);
    roll.buttonClicked (&roll.zoomOutVerticalButton);
    EXPECT_EQ (view.horizontalZoom, 1.0f) << "never below 1";
    EXPECT_EQ (view.verticalZoom, 1.0f);

    roll.buttonClicked (&roll.zoomInHorizontalButton);
    roll.buttonClicked (&roll.zoomInVerticalButton);
    EXPECT_EQ (view.horizontalZoom, 2.0f);
    EXPECT_EQ (view.verticalZoom, 2.0f);
    // At zoom 2 the content doubles: 2 * 748 = 1496 wide and 2 * 357 = 714 high. The roll's own
    // scroll bars must mirror the range of the view's bars.
    EXPECT_EQ (view.noteEditor.getWidth(), 1496);
    EXPECT_EQ (roll.horizontalScrollBar.getRangeLimit(), view.getHorizontalScrollBar().getRangeLimit());
    EXPECT_EQ (roll.horizontalScrollBar.getCurrentRange(), view.getHorizontalScrollBar().getCurrentRange());
    EXPECT_EQ (roll.verticalScrollBar.getRangeLimit().getEnd(), 714.0);

    // The scroll bar handler is called directly with the new start. The ruler, the value lane and
    // the row column are moved by the negative of the view position to stay lined up with the
    // grid.
    roll.scrollBarMoved (&roll.horizontalScrollBar, 300.0);
    roll.scrollBarMoved (&roll.verticalScrollBar, 100.0);
    EXPECT_EQ (view.getViewPosition(), juce::Point<int> (300, 100));
    EXPECT_EQ (roll.timeline.getX(), -300) << "the ruler follows";
    EXPECT_EQ (roll.velocityEditor.getX(), -300) << "the value lane follows";
    EXPECT_EQ (roll.verticalPiano.getY(), -100) << "the row column follows";
    EXPECT_EQ (roll.horizontalScrollBar.getCurrentRangeStart(), 300.0);

    roll.buttonClicked (&roll.zoomToFitButton);
    EXPECT_EQ (view.horizontalZoom, 1.0f);
    // Fitting leaves six of the 128 rows filling the height even though only one is used, so a
    // single note is not blown up to the full view.
    EXPECT_FLOAT_EQ (view.verticalZoom, 128.0f / 6.0f) << "one used row";
    EXPECT_EQ (view.getViewPositionX(), 0);
}

TEST_F (PianoRollTest, PlayheadMovesTheRowsAndTheCurveLine)
{
    roll.setSequence (phraseWithLanes ({cc (1, 1)}));
    roll.buttonClicked (roll.getControllerButton (0));

    roll.setPlayheadPosition (1920);
    EXPECT_FLOAT_EQ (roll.getNoteEditor().getPlayheadTicks()[60], 1920.0f);
    // The default phrase is 3840 ticks long and the lane 748 pixels wide, so tick 1920 falls at
    // 748 / 2 = 374. The line is one pixel wide and as high as the lane.
    EXPECT_EQ (roll.curveSection.getPlayheadLine().getBounds(), juce::Rectangle<int> (374, 0, 1, 130));
    EXPECT_TRUE (roll.timelineSection.getPlayheadLine().getBounds().isEmpty()) << "never placed";
}

TEST_F (PianoRollTest, RowRangeAndRowHeader)
{
    roll.setRowRange ({0, 16});
    EXPECT_EQ (roll.getNoteEditor().getRowRange(), juce::Range<int> (0, 16));
    EXPECT_EQ (roll.verticalPiano.getRowRange(), juce::Range<int> (0, 16));

    roll.setRowHeaderComponent (nullptr);
    EXPECT_EQ (roll.rowHeaderSection.getContent(), &roll.verticalPiano) << "a null header is refused";

    // The roll does not take ownership of a header component: this one lives on the stack and is
    // handed over by address.
    juce::Component rows;
    roll.setRowHeaderComponent (&rows);
    EXPECT_EQ (roll.rowHeaderSection.getContent(), &rows);
    EXPECT_TRUE (rows.isVisible());
    EXPECT_EQ (rows.getBounds(), juce::Rectangle<int> (0, 0, 30, 357));
    EXPECT_EQ (roll.verticalPiano.getParentComponent(), &roll.rowHeaderSection)
        << "the old one stays a child";
    // The local header dies at the end of this test, before the fixture's roll, so it is detached
    // while both still exist.
    rows.getParentComponent()->removeChildComponent (&rows);
}

//==============================================================================
TEST_F (PianoRollTest, ControllerTypeMenuHasSixteenChannelsWithTicksAndDisabledTypes)
{
    roll.setSequence (phraseWithLanes ({cc (7, 1), pitchBend (2), cc (33, 16)}));
    // The current type is what the menu ticks. It must be one the phrase already has, to show that
    // a lane's own type stays enabled while the types of the other lanes are greyed out.
    const auto current = cc (7, 1);
    const auto menu = roll.createControllerTypeMenu (&current);

    const auto channels = itemsOf (menu);
    ASSERT_EQ (channels.size(), 16u);

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (channels[(size_t)i].text, "Channel " + juce::String (i + 1));
        ASSERT_NE (channels[(size_t)i].subMenu, nullptr);

        const auto contents = itemsOf (*channels[(size_t)i].subMenu);
        ASSERT_EQ (contents.size(), 5u);
        EXPECT_EQ (contents[0].text, "Pitch Bend");
        // An item id is channel * 1000 plus the controller number, with 200 standing for pitch
        // bend. Since controller numbers end at 127, the two cannot collide: 2200 is pitch bend on
        // channel 2.
        EXPECT_EQ (contents[0].itemID, (i + 1) * 1000 + 200);

        const char* blocks[] = {"0-31", "32-63", "64-95", "96-127"};

        for (int b = 0; b < 4; ++b)
        {
            EXPECT_EQ (contents[(size_t)b + 1].text, blocks[b]);
            EXPECT_TRUE (contents[(size_t)b + 1].isEnabled);
            ASSERT_NE (contents[(size_t)b + 1].subMenu, nullptr);
            // Four blocks of 32 items cover the controller numbers 0 to 127 without a gap.
            EXPECT_EQ (itemsOf (*contents[(size_t)b + 1].subMenu).size(), 32u);
        }
    }

    struct Expect
    {
        int id;
        const char* text;
        bool enabled, ticked;
    };

    // The first entry is the current type, ticked and enabled. Pitch bend on channel 2 and CC 33
    // on channel 16 belong to other lanes and are disabled. The same types on other channels stay
    // free, as 2007 and 16200 show.
    const Expect expected[] = {
        {1007, "7: Volume", true, true},    {1001, "1: Modulation Wheel", true, false},
        {1003, "3: -", true, false},        {1200, "Pitch Bend", true, false},
        {2200, "Pitch Bend", false, false}, {16033, "33: Modulation Wheel (fine)", false, false},
        {2007, "7: Volume", true, false},   {16200, "Pitch Bend", true, false},
    };

    std::vector<juce::PopupMenu::Item> all;
    collectAll (menu, all);

    for (const auto& e : expected)
    {
        const auto found =
            std::find_if (all.begin(), all.end(), [&] (const auto& item) { return item.itemID == e.id; });
        ASSERT_NE (found, all.end()) << e.id;
        EXPECT_EQ (found->text, e.text) << e.id;
        EXPECT_EQ (found->isEnabled, e.enabled) << e.id;
        EXPECT_EQ (found->isTicked, e.ticked) << e.id;
    }

    std::vector<juce::PopupMenu::Item> fresh;
    // With no current type there is nothing to tick, and all three existing types are disabled, CC
    // 7 on channel 1 included. This is the form for adding a lane, where a type in use cannot be
    // chosen again.
    collectAll (roll.createControllerTypeMenu (nullptr), fresh);
    int disabled = 0;

    for (const auto& item : fresh)
    {
        EXPECT_FALSE (item.isTicked) << item.itemID;
        disabled += item.isEnabled ? 0 : 1;
    }

    EXPECT_EQ (disabled, 3) << "every existing type, nothing else";
}

// Item texts start with the controller number, so a controller without a name, such as 3, can
// still be told apart; a dash fills the place of the name.
TEST (PianoRollControllers, ItemTextsFallBackWhereTheFrameworkHasNoName)
{
    EXPECT_EQ (mirel::PianoRoll::getControllerItemText (0), "0: Bank Select");
    EXPECT_EQ (mirel::PianoRoll::getControllerItemText (1), "1: Modulation Wheel");
    EXPECT_EQ (mirel::PianoRoll::getControllerItemText (3), "3: -");
    EXPECT_EQ (mirel::PianoRoll::getControllerItemText (33), "33: Modulation Wheel (fine)");
    EXPECT_EQ (mirel::PianoRoll::getControllerItemText (127),
               "127: " + juce::String (juce::MidiMessage::getControllerName (127)));
}

TEST (PianoRollControllers, MenuIdsDecodeIntoLaneTypes)
{
    struct Case
    {
        int id;
        bool valid;
        LaneType type;
    };

    // The valid ids include both ends, 16127 for CC 127 and 16000 for CC 0 on channel 16. Of the
    // invalid ones, 17001 would be channel 17, 1128 would be CC 128, which is neither a controller
    // nor the 200 of pitch bend, and 999 has channel 0.
    const Case cases[] = {
        {3200, true, pitchBend (3)}, {1007, true, cc (7, 1)}, {16127, true, cc (127, 16)},
        {16000, true, cc (0, 16)},   {0, false, {}},          {-1200, false, {}},
        {17001, false, {}},          {1128, false, {}},       {999, false, {}},
    };

    for (const auto& c : cases)
    {
        LaneType type;
        EXPECT_EQ (mirel::PianoRoll::decodeControllerTypeId (c.id, type), c.valid) << c.id;

        // The output type is looked at only after a successful decode. A decoded type carries no
        // name, which matters wherever it is compared with, or put in place of, a lane that the
        // user has named.
        if (c.valid)
        {
            EXPECT_EQ (type, c.type) << c.id;
            EXPECT_TRUE (type.name.isEmpty());
        }
    }
}

TEST_F (PianoRollTest, ControllerLaneMenuOffersWhatTheLaneKindAllows)
{
    // The middle lane is pitch bend so that the menu's Copy To list has to skip it: from lane 0
    // the only target is lane 2.
    roll.setSequence (phraseWithLanes ({cc (74, 16), pitchBend (1), cc (1, 1)}));

    const auto ccItems = itemsOf (roll.createControllerMenu (0));
    ASSERT_EQ (ccItems.size(), 5u);
    EXPECT_EQ (ccItems[0].text, "Set Controller");
    EXPECT_EQ (ccItems[1].text, "Delete");
    // The delete id of 5 lies below 1000, where the ids for controller types begin, so one result
    // handler can tell the two apart.
    EXPECT_EQ (ccItems[1].itemID, 5);
    EXPECT_EQ (ccItems[2].text, "Rename");
    EXPECT_EQ (ccItems[3].text, "Send MIDI Learn");
    EXPECT_EQ (ccItems[4].text, "Copy To");
    EXPECT_TRUE (ccItems[4].isEnabled);

    const auto targets = itemsOf (*ccItems[4].subMenu);
    ASSERT_EQ (targets.size(), 1u) << "only the other controller lane";
    EXPECT_EQ (targets[0].text, roll.getControllerButton (2)->getButtonText());

    std::vector<juce::PopupMenu::Item> setController;
    collectAll (*ccItems[0].subMenu, setController);
    const auto ticked =
        std::count_if (setController.begin(), setController.end(), [] (auto& i) { return i.isTicked; });
    EXPECT_EQ (ticked, 1);

    const auto bendItems = itemsOf (roll.createControllerMenu (1));
    ASSERT_EQ (bendItems.size(), 3u) << "pitch bend: Set Controller, Delete, Rename";
    EXPECT_EQ (bendItems[2].text, "Rename");

    // There are three lanes, so index 3 is one too far and must give an empty menu.
    EXPECT_EQ (itemsOf (roll.createControllerMenu (3)).size(), 0u);

    // Without a second controller lane, Copy To stays in the menu but is disabled, so the number
    // of items does not change.
    roll.setSequence (phraseWithLanes ({cc (74, 16), pitchBend (1)}));
    const auto lonely = itemsOf (roll.createControllerMenu (0));
    ASSERT_EQ (lonely.size(), 5u);
    EXPECT_FALSE (lonely[4].isEnabled) << "no other controller lane to copy to";
}

TEST_F (PianoRollTest, SendMidiLearnSendsTheLanesControllerAtSixtyFour)
{
    roll.setSequence (phraseWithLanes ({cc (74, 16), cc (200, 0), pitchBend (1)}));
    auto& lanes = roll.sequence.getLanes();
    // The type is written straight into the roll's phrase, so that sendMidiLearn itself has to
    // cope with the bad values.
    lanes.getReference (1).setType (cc (200, 0)); // out of range on purpose

    const auto items = itemsOf (roll.createControllerMenu (0));
    ASSERT_NE (findItem (items, "Send MIDI Learn"), nullptr);
    findItem (items, "Send MIDI Learn")->action();

    ASSERT_EQ (recorder.sent.size(), 1);
    const auto learn = recorder.sent[0];
    const auto* bytes = learn.getRawData();
    ASSERT_EQ (learn.getRawDataSize(), 3);
    // A controller message is 0xb0 plus the zero-based channel, so channel 16 gives 0xbf. The
    // number 74 is 0x4a and the fixed value 64 is 0x40.
    EXPECT_EQ (bytes[0], 0xbf);
    EXPECT_EQ (bytes[1], 0x4a);
    EXPECT_EQ (bytes[2], 0x40);

    // Channel 0 is raised to 1, which gives status 0xb0. The number 200 is cut to seven bits, 200
    // & 0x7f = 72, because a MIDI data byte cannot hold more.
    roll.sendMidiLearn (1);
    ASSERT_EQ (recorder.sent.size(), 2);
    const auto clamped = recorder.sent[1];
    EXPECT_EQ (clamped.getRawData()[0], 0xb0) << "channel clamped to 1";
    EXPECT_EQ (clamped.getRawData()[1], 200 & 0x7f);

    roll.sendMidiLearn (2);
    roll.sendMidiLearn (9);
    EXPECT_EQ (recorder.sent.size(), 2) << "pitch bend and missing lanes send nothing";
    EXPECT_EQ (recorder.changes, 0);
}

TEST_F (PianoRollTest, CopyToCopiesPointsAndKeepsTheTargetsType)
{
    auto phrase = phraseWithLanes ({cc (1, 1), cc (7, 1)});
    phrase.getLanes().getReference (0).getPoints().add (mirel::ControllerPoint());
    phrase.getLanes().getReference (0).getPoints().getReference (1).timestamp = 500;
    roll.setSequence (phrase);
    // The target lane is put on screen first, so that the copy has to refresh the curve editor and
    // not just the phrase.
    roll.buttonClicked (roll.getControllerButton (1));

    const auto items = itemsOf (roll.createControllerMenu (0));
    // The source is lane 0, so the first and only target in the submenu is lane 1. Its single
    // point is replaced by the source's two, since adding them would give three.
    itemsOf (*findItem (items, "Copy To")->subMenu)[0].action();

    EXPECT_EQ (recorder.changes, 1);
    const auto target = roll.getSequence().getLanes()[1];
    EXPECT_EQ (target.getType(), cc (7, 1));
    EXPECT_EQ (target.getPoints().size(), 2);
    EXPECT_EQ (target.getPoints()[1].timestamp, 500);
    EXPECT_EQ (roll.curveEditor.getLane().getPoints().size(), 2) << "the shown lane shows the copy";

    roll.copyControllerPoints (0, 9);
    EXPECT_EQ (recorder.changes, 2) << "a missing lane copies nothing but still reports";
}

TEST_F (PianoRollTest, LaneMenuResultsGoToTheCallbacks)
{
    roll.setSequence (phraseWithLanes ({cc (1, 1), cc (7, 1)}));
    std::vector<std::pair<int, LaneType>> retyped;
    std::vector<int> deleted;
    // These replace the roll's default callbacks, so nothing edits the phrase and it keeps its two
    // lanes throughout. The test sees only what the menu handler passes on.
    roll.onControllerTypeChanged = [&] (int lane, LaneType type) { retyped.emplace_back (lane, type); };
    roll.onControllerDeleted = [&] (int lane) { deleted.push_back (lane); };

    roll.handleControllerMenuResult (1, 3200);
    ASSERT_EQ (retyped.size(), 1u);
    EXPECT_EQ (retyped[0].first, 1);
    EXPECT_EQ (retyped[0].second, pitchBend (3));

    roll.handleControllerMenuResult (0, 5);
    EXPECT_EQ (deleted, std::vector<int>{0});

    // In order: a dismissed menu, a negative id, deleting lane 2 of a phrase that has lanes 0 and
    // 1, retyping lane -1, and an id for channel 17.
    for (const auto& [lane, id] : {std::pair{0, 0}, {0, -3}, {2, 5}, {-1, 1001}, {0, 17001}})
        roll.handleControllerMenuResult (lane, id);

    EXPECT_EQ (retyped.size(), 1u) << "dismissed menus, impossible ids and missing lanes do nothing";
    EXPECT_EQ (deleted.size(), 1u);
}

TEST_F (PianoRollTest, NewControllerChoiceNamesTheNewLaneBeforeAddingIt)
{
    juce::ValueTree tree (pr::pianoRoll);
    roll.setState (tree);
    roll.setSequence (phraseWithLanes ({cc (1, 1), cc (7, 1), pitchBend (1)}));

    juce::String nameWhenAdded;
    std::vector<LaneType> added;
    roll.onControllerAdded = [&] (LaneType type)
    {
        // The active editor is read inside the callback to pin the order: the name has to be in
        // the tree before the lane is added, so that whatever the callback rebuilds can already
        // open the new lane.
        nameWhenAdded = tree[pr::activeEditor].toString();
        added.push_back (type);
    };

    roll.handleNewControllerChoice (0);
    EXPECT_TRUE (added.empty());

    // 4074 is CC 74 on channel 4. With lanes 0 to 2 present the new one will be index 3. The
    // earlier 0 is a dismissed menu and must not reach the callback.
    roll.handleNewControllerChoice (4074);
    ASSERT_EQ (added.size(), 1u);
    EXPECT_EQ (added[0], cc (74, 4));
    EXPECT_EQ (nameWhenAdded, "controller_3");
}

//==============================================================================
TEST_F (PianoRollTest, DefaultCallbacksEditTheOwnPhraseAndRebuildTheButtons)
{
    roll.setSequence (phraseWithLanes ({cc (1, 1), cc (7, 1), cc (10, 1)}));

    // A new lane gets a button and is shown at once.
    roll.handleNewControllerChoice (2200);
    // The id 2200 means pitch bend on channel 2. One choice makes a single report although it adds
    // a lane, rebuilds the buttons and switches the view.
    EXPECT_EQ (recorder.changes, 1);
    ASSERT_EQ (roll.getSequence().getLanes().size(), 4);
    EXPECT_EQ (roll.getSequence().getLanes()[3].getType(), pitchBend (2));
    EXPECT_EQ (roll.getNumControllerButtons(), 4);
    EXPECT_EQ (roll.getActiveEditor(), "controller_3");
    EXPECT_TRUE (roll.curveSection.isVisible());
    EXPECT_EQ (roll.curveEditor.getLane().getType(), pitchBend (2));

    // Adding a type that has a lane leaves that lane's points alone.
    roll.onControllerAdded (cc (7, 1));
    // A repeated type adds no second lane, and the point count shows that the existing one was not
    // replaced by an empty lane.
    EXPECT_EQ (roll.getSequence().getLanes().size(), 4);
    EXPECT_EQ (roll.getSequence().getLanes()[1].getPoints().size(), 1);

    // Retyping keeps the points.
    roll.handleControllerMenuResult (0, 5011);
    // 5011 decodes to CC 11 on channel 5. The button title has to follow the new type.
    EXPECT_EQ (roll.getSequence().getLanes()[0].getType(), cc (11, 5));
    EXPECT_EQ (roll.getSequence().getLanes()[0].getPoints().size(), 1);
    EXPECT_EQ (roll.getControllerButton (0)->getButtonText(),
               mirel::ControllerLane (cc (11, 5)).getDisplayName());

    // Renaming from the button's own rename field.
    auto* first = roll.getControllerButton (0);
    first->onTextChanged (first, "Cutoff");
    EXPECT_EQ (roll.getSequence().getLanes()[0].getType().name, "Cutoff");
    // The button is fetched by index again instead of reusing the earlier pointer, because editing
    // the lanes rebuilds the buttons.
    EXPECT_EQ (roll.getControllerButton (0)->getButtonText(),
               roll.getSequence().getLanes()[0].getDisplayName());
    EXPECT_TRUE (roll.getControllerButton (0)->getButtonText().startsWith ("Cutoff"));

    // Deleting removes the lane's button; the old button no longer reaches any lane.
    auto* stale = roll.getControllerButton (3);
    // The final comparison allows exactly one more report, the deletion. The click and the rename
    // through the removed button must therefore add none.
    const auto changesBefore = recorder.changes;
    roll.handleControllerMenuResult (3, 5);
    EXPECT_EQ (roll.getSequence().getLanes().size(), 3);
    EXPECT_EQ (roll.getNumControllerButtons(), 3);
    EXPECT_EQ (roll.getActiveEditor(), "controller_0") << "the shown lane is gone: lane 0";
    roll.buttonClicked (stale);
    roll.handleControllerRenamed (stale, "ghost");
    EXPECT_EQ (recorder.changes, changesBefore + 1);
    pumpMessages();
}

TEST_F (PianoRollTest, RenameFromTheLaneMenuReportsOnlyANewName)
{
    roll.setSequence (phraseWithLanes ({cc (74, 5), cc (1, 1)}));
    int renames = 0;
    // Replacing the callback keeps the phrase out of it, so the count shows purely whether the
    // button's input was taken as a rename.
    roll.onControllerRenamed = [&] (int, juce::String) { ++renames; };

    auto* button = roll.getControllerButton (0);
    const auto title = button->getButtonText();
    // The menu action does not rename anything itself: it opens the button's text field and blanks
    // the title beneath it. The result comes later through onTextChanged.
    findItem (itemsOf (roll.createControllerMenu (0)), "Rename")->action();
    EXPECT_TRUE (button->getRenameLabel().isVisible());
    EXPECT_TRUE (button->getButtonText().isEmpty());

    // Escape, or Return on the untouched title, is no rename: the title comes back.
    button->onTextChanged (button, title);
    EXPECT_EQ (renames, 0);
    EXPECT_EQ (button->getButtonText(), title);
    EXPECT_FALSE (button->getRenameLabel().isVisible());

    button->onTextChanged (button, "Filter");
    EXPECT_EQ (renames, 1);
}

// Clearing the phrase does not close off the curve editor's own path back into it. A late
// curveChanged must find that the lane is gone and neither recreate it nor report an edit.
TEST_F (PianoRollTest, ACurveLeftFromAVanishedLaneIsNeverSaved)
{
    roll.setSequence (phraseWithLanes ({cc (1, 1)}));
    roll.buttonClicked (roll.getControllerButton (0));
    roll.setSequence ({});
    EXPECT_EQ (roll.getNumControllerButtons(), 0);

    roll.curveChanged (&roll.curveEditor);
    EXPECT_TRUE (roll.getSequence().getLanes().isEmpty());
    EXPECT_EQ (recorder.changes, 0);
}

// Both lanes are CC 74 on channel 1, so looking up the target by type would find lane 0. The curve
// has to be stored by the index of the lane on show.
TEST_F (PianoRollTest, ACurveDrawnOnTheSecondOfTwoLanesOfOneTypeIsStoredInThatLane)
{
    roll.setSequence (phraseWithLanes ({cc (74, 1), cc (74, 1)}));
    roll.buttonClicked (roll.getControllerButton (1));
    roll.buttonClicked (&roll.curvePencilButton);

    auto& curve = roll.curveEditor;
    ASSERT_GT (curve.getWidth(), 0);
    // A single position makes this a press without a drag, so the pencil adds one point to the
    // default one and lane 1 ends with two.
    riffloom::test::gesture (curve, {{curve.getWidth() / 2, curve.getHeight() / 4}});

    const auto lanes = roll.getSequence().getLanes();
    ASSERT_EQ (lanes.size(), 2);
    EXPECT_EQ (lanes[0].getPoints().size(), 1) << "the first lane of the type is left alone";
    EXPECT_EQ (lanes[1].getPoints().size(), 2) << "the drawn point reaches the shown lane";
    EXPECT_EQ (recorder.last.getLanes()[1].getPoints().size(), 2);
}

TEST_F (PianoRollTest, DeletingTheShownLaneShowsALaneThatExists)
{
    roll.setSequence (phraseWithLanes ({cc (1, 1), cc (7, 1)}));
    roll.buttonClicked (roll.getControllerButton (1));

    roll.handleControllerMenuResult (1, 5);
    EXPECT_EQ (roll.getActiveEditor(), "controller_0");
    EXPECT_EQ (roll.curveEditor.getLane().getType(), cc (1, 1));

    // Removing the last lane leaves no curve to show, so the lane area falls back to velocity. The
    // stored name is kept on purpose and not changed to "velocity": the next phrase with lanes
    // opens lane 0 again.
    roll.handleControllerMenuResult (0, 5);
    EXPECT_TRUE (roll.getSequence().getLanes().isEmpty());
    EXPECT_FALSE (roll.curveSection.isVisible()) << "no curve is left to draw into";
    EXPECT_TRUE (roll.sliderSection.isVisible());
    EXPECT_TRUE (roll.velocityButton.getToggleState());
    EXPECT_EQ (roll.getActiveEditor(), "controller_0") << "the chosen lane stays named";

    roll.setSequence (phraseWithLanes ({cc (1, 1), cc (7, 1)}));
    EXPECT_TRUE (roll.curveSection.isVisible()) << "a phrase with lanes shows it again";
    EXPECT_FALSE (roll.velocityButton.getToggleState());
    EXPECT_TRUE (roll.getControllerButton (0)->getToggleState());
}

// A type decoded from a menu id has an empty name, so applying the ticked item as a change would
// wipe "Cutoff" and "Bend". Picking a lane's own type must therefore stop before the callback.
TEST_F (PianoRollTest, SetControllerWithTheLanesOwnTypeChangesNothing)
{
    auto phrase = phraseWithLanes ({cc (74, 1), pitchBend (1)});
    phrase.getLanes().getReference (0).setName ("Cutoff");
    phrase.getLanes().getReference (1).setName ("Bend");
    roll.setSequence (phrase);

    int typeChanges = 0;
    // The default callback is copied before it is replaced, so the wrapper can count a call and
    // still let the real change through. The last check needs that to see channel 2.
    const auto defaultChange = roll.onControllerTypeChanged;
    roll.onControllerTypeChanged = [&] (int lane, LaneType type)
    {
        ++typeChanges;
        defaultChange (lane, type);
    };

    roll.handleControllerMenuResult (0, 1074); // the ticked item: CC 74 on channel 1
    roll.handleControllerMenuResult (1, 1200); // the ticked item: pitch bend on channel 1
    EXPECT_EQ (typeChanges, 0);
    EXPECT_EQ (roll.getSequence().getLanes()[0].getType(), LaneType (0, 74, 1, "Cutoff"));
    EXPECT_EQ (roll.getSequence().getLanes()[1].getType().name, "Bend");

    roll.handleControllerMenuResult (0, 2074); // the same controller on another channel is a change
    EXPECT_EQ (typeChanges, 1);
    EXPECT_EQ (roll.getSequence().getLanes()[0].getType().channel, 2);
}

TEST_F (PianoRollTest, EveryButtonHasATooltipAndNeverTakesFocus)
{
    roll.setSequence (phraseWithLanes ({cc (1, 1)}));

    // Only direct children are visited, which takes in the controller buttons because they are
    // children of the roll itself. One lane is loaded so that there is such a button to check.
    for (auto* child : roll.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            // Tooltips have the form "Title: description", and the colon with a space is the sign
            // of it. A new button without a tooltip fails here, as does one that can take the
            // keyboard focus.
            EXPECT_TRUE (button->getTooltip().contains (": ")) << button->getButtonText();
            EXPECT_FALSE (button->getWantsKeyboardFocus()) << button->getTooltip();
        }

    EXPECT_EQ (roll.getControllerButton (0)->getTooltip(),
               "Controller Editor: Show the controller curve editor. Right click for more options.");
    EXPECT_EQ (roll.zoomInVerticalButton.getTooltip(), "Zoom In: Zoom in vertically");
}
