/*
 * Drives the row column and its pop-up with made-up mouse, key, focus and menu input, then checks
 * the settings stored in the PhraseManager and what the components show. RowEditorHarness lays out
 * a row editor alone for geometry, labels and dragging; PopupHarness builds the product editor,
 * where a right click on a row opens its pop-up. Settings are stored at once, but rebuilding rows
 * and closing pop-ups come from posted messages, so tests pump messages before they look rows up
 * again. Reordering and deleting rows can be undone; the setting edits tested here leave no undo
 * step.
 */
#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "editor/HeadlessWindow.h"
#include "editor/Riffloom2AudioProcessorEditor.h"
#include "editor/rows/RiffloomRowEditor.h"
#include "editor/rows/RiffloomRowPopup.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
using Rect = juce::Rectangle<int>;

// The other fields keep their defaults, which make a Pitch row. Since the harnesses number the
// values from 0, a row's value also serves as its identity when the order changes.
RowSettings pitchRow (int value, int channel = 1)
{
    RowSettings row;
    row.value = value;
    row.channel = channel;
    return row;
}

/** A processor with n Pitch rows (values 0 .. n-1) and a row editor of the given size, laid out
    on its own. */
struct RowEditorHarness : ProcessorHarness
{
    explicit RowEditorHarness (int numRows, int height = 100)
    {
        PhraseManager::RowList list;
        for (int i = 0; i < numRows; ++i)
            list.add (pitchRow (i));
        phrases().setRows (list);
        // Storing the rows is set-up, so its history is dropped: a later canUndo() then answers
        // for the test's own actions alone.
        phrases().getUndoManager().clearUndoHistory();

        // The range is half-open: {0, 3} shows rows 0, 1 and 2, and {0, 0} shows none.
        rowEditor.setRowRange ({0, numRows});
        rowEditor.setBounds (0, 0, 100, height);
    }

    PhraseManager& phrases() { return processor.getPhraseManager(); }
    // The index must be one the editor shows now. A rebuild replaces the row components, so look
    // the row up again after pumpMessages() instead of keeping the reference.
    RiffloomRow& row (int i) { return *rowEditor.getRow (i); }

    // A member of the derived struct, so it is destroyed before the inherited processor it refers
    // to.
    RiffloomRowEditor rowEditor{processor};
};

/** The product editor with n rows, and row i's pop-up open in it. */
struct PopupHarness : ProcessorHarness
{
    explicit PopupHarness (int numRows = 4, int openRow = 1)
    {
        PhraseManager::RowList list;
        for (int i = 0; i < numRows; ++i)
            list.add (pitchRow (i));
        processor.getPhraseManager().setRows (list);
        processor.getPhraseManager().getUndoManager().clearUndoHistory();

        // Made here and not as a plain member, so that the rows are already stored when the editor
        // is built.
        editor = std::make_unique<Riffloom2AudioProcessorEditor> (processor);
        pumpMessages();
        editor->refreshFromCurrentPhrase();

        // A negative openRow leaves the pop-ups closed, for tests that first need a window, a
        // frame or other rows.
        if (openRow >= 0)
            click (row (openRow), 10, 5, juce::ModifierKeys::rightButtonModifier);
    }

    RiffloomRow& row (int i) { return *editor->rowEditor.getRow (i); }
    // Bound to row 1 whatever openRow was, so it may be used only while that row's pop-up is open.
    // Tests on other rows go through row (i).getPopup().
    RiffloomRowPopup& popup() { return *row (1).getPopup(); }
    // Returns a copy of what the processor holds at this moment, so a test must call it again
    // after a change.
    RowSettings stored (int i) { return processor.getPhraseManager().getRow (i); }

    std::unique_ptr<Riffloom2AudioProcessorEditor> editor;
};

/** Delivers the posted reloads and one timer tick, as the message loop would. */
void settle (PopupHarness& h)
{
    pumpMessages();
    // Called directly, so the test need not wait for the real timer. The second pump delivers
    // whatever this tick posts.
    h.editor->timerCallback();
    pumpMessages();
}

/** A drag event on the row that moves it by dy from where it is now. */
void dragBy (RiffloomRow& row, int dy) { row.mouseDrag (makeMouseEvent (row, 50, 5 + dy)); }
} // namespace

//==============================================================================
TEST (RowEditor, RowsStackFromTheBottomAtTheNoteGridsRowHeights)
{
    RowEditorHarness h (3, 90);

    ASSERT_EQ (h.rowEditor.getNumRows(), 3);
    // Row 0 is the lowest: 90 / 3 = 30 per row, so it starts at y 60 and row 2 ends up at y 0.
    EXPECT_EQ (h.row (0).getBounds(), Rect (0, 60, 100, 30));
    EXPECT_EQ (h.row (1).getBounds(), Rect (0, 30, 100, 30));
    EXPECT_EQ (h.row (2).getBounds(), Rect (0, 0, 100, 30));

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (h.row (i).getRowIndex(), i);

    // Uneven heights round each edge, so neighbours meet without gaps.
    h.rowEditor.setSize (100, 100);
    // The row height is now 33.33. Row 0's upper edge, 66.67, rounds to 67 and leaves 33 down to
    // 100. Rounding heights instead of edges could open a gap between neighbours.
    EXPECT_EQ (h.row (0).getBounds(), Rect (0, 67, 100, 33));
    EXPECT_EQ (h.row (1).getBottom(), h.row (0).getY());

    h.rowEditor.setRowRange ({0, 0});
    h.rowEditor.refresh();
    EXPECT_EQ (h.rowEditor.getNumRows(), 0);
    EXPECT_EQ (h.rowEditor.getNumChildComponents(), 0);
}

TEST (RowEditor, LabelsDescribeTheTriggerAndTheTooltipExplainsTheGestures)
{
    // The label depends on the row's index as well as its settings: value 0 reads "Pitch 1" on row
    // 0 but "Lowest" on row 1. Pitch values are shown counted from 1, and the channel is added
    // when it is not 1.
    const struct
    {
        int rowIndex;
        RowSettings settings;
        const char* text;
    } cases[] = {
        {0, pitchRow (0), "Pitch 1"},
        {1, pitchRow (0), "Lowest"},
        {1, pitchRow (16), "Highest"},
        {2, pitchRow (2, 3), "Pitch 3 (Ch 3)"},
        {0,
         []
         {
             // For type 3 the value is a MIDI note number, and 60 is named C3 here.
             auto r = pitchRow (0);
             r.type = 3;
             r.value = 60;
             return r;
         }(),
         "C3"},
        {0,
         []
         {
             // Type 1 has the values 0 to 8, and the last one gets a word of its own.
             auto r = pitchRow (0);
             r.type = 1;
             r.value = 8;
             return r;
         }(),
         "Loudest"},
        {0,
         []
         {
             // A name takes the place of the trigger text, but the channel is still added behind
             // it.
             auto r = pitchRow (0, 2);
             r.name = "Bass";
             return r;
         }(),
         "Bass (Ch 2)"},
    };

    RowEditorHarness h (0);

    for (const auto& c : cases)
    {
        RiffloomRow row (h.processor, c.settings, h.rowEditor);
        // Set before the text is read, because a row built outside the editor's own list has to be
        // told its index.
        row.setRowIndex (c.rowIndex);
        EXPECT_EQ (row.getDisplayText(), c.text);
        EXPECT_EQ (row.getTooltip(),
                   "Row: Drag to reorder. Right click to edit row settings. Shift click to toggle mute.");
    }
}

TEST (RowEditor, DraggingRowZeroToTheTopSlidesEachRowDownAndMovesItOnRelease)
{
    RowEditorHarness h (4, 100);
    auto* dragged = &h.row (0);
    // The components are remembered because the slots change during the drag, and the checks must
    // follow the same objects.
    juce::Array<RiffloomRow*> original;
    for (int i = 0; i < 4; ++i)
        original.add (&h.row (i));

    dragged->mouseDown (makeMouseEvent (*dragged, 50, 5));
    EXPECT_EQ (h.rowEditor.dragSourceIndex, 0);
    // Picking a row up empties its slot. This gap then travels with the drag and marks where the
    // row would land.
    EXPECT_EQ (h.rowEditor.rowSlots[0], nullptr);

    auto& animator = juce::Desktop::getInstance().getAnimator();

    for (int step = 1; step <= 3; ++step)
    {
        // The event is relative to the row, which has itself moved, so the steps add up: with rows
        // 25 high, row 0 goes from y 75 to 50, 25 and 0, passing one neighbour each time.
        dragBy (*dragged, -25);
        EXPECT_EQ (h.rowEditor.dropIndex, step);
        EXPECT_EQ (h.rowEditor.rowSlots[step - 1], original[step]) << step;
        EXPECT_EQ (h.rowEditor.rowSlots[step], nullptr) << step;
        // The displaced row slides to its slot, so its current bounds may still be the old ones.
        // The animator's destination tells where it will end.
        EXPECT_EQ (animator.getComponentDestination (original[step]), h.rowEditor.getRowGeometry (step - 1));
    }

    // Dragging further stays inside the row editor.
    dragBy (*dragged, -200);
    EXPECT_EQ (dragged->getY(), 0);

    dragged->mouseUp (makeMouseEvent (*dragged, 50, 5));

    auto& undo = h.phrases().getUndoManager();
    EXPECT_EQ (undo.getUndoDescription(), "Change row order");
    // The values in their new order: rows 1 to 3 each moved down one place and the row with value
    // 0 went to index 3.
    const int expected[] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (h.phrases().getRow (i).value, expected[i]) << i;

    // The released row is rebuilt from a later message, not inside its own handler.
    EXPECT_EQ (h.rowEditor.getRow (0), original[0]);
    pumpMessages();
    ASSERT_EQ (h.rowEditor.getNumRows(), 4);
    // The same settings read "Pitch 1" while the row had index 0. At index 3 value 0 is the lowest
    // pitch.
    EXPECT_EQ (h.row (3).getDisplayText(), "Lowest");
    EXPECT_EQ (h.row (3).getBounds(), Rect (0, 0, 100, 25));
}

TEST (RowEditor, ReleasingOverItsOwnPlaceMovesNothingButRebuilds)
{
    RowEditorHarness h (3, 90);
    auto* before = &h.row (1);

    before->mouseDown (makeMouseEvent (*before, 50, 5));
    // Four pixels of a 30-pixel row are too few to reach another slot, but they do displace the
    // component, so the rebuild has to put it back at y 30.
    dragBy (*before, 4);
    before->mouseUp (makeMouseEvent (*before, 50, 5));
    pumpMessages();

    EXPECT_FALSE (h.phrases().getUndoManager().canUndo());
    ASSERT_EQ (h.rowEditor.getNumRows(), 3);
    EXPECT_EQ (h.row (1).getBounds(), Rect (0, 30, 100, 30));
    EXPECT_EQ (h.phrases().getRow (1).value, 1);
}

TEST (RowEditor, ShiftClickWithEitherButtonTogglesMuteOnly)
{
    RowEditorHarness h (2, 60);
    int changes = 0;
    h.rowEditor.onRowChanged = [&] { ++changes; };

    for (auto button : {juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier})
    {
        click (h.row (1), 10, 5, juce::ModifierKeys (button | juce::ModifierKeys::shiftModifier));
        // Read without pumping messages first: the flag must be stored by the click itself.
        EXPECT_TRUE (h.phrases().getRow (1).muted);
        click (h.row (1), 10, 5, juce::ModifierKeys (button | juce::ModifierKeys::shiftModifier));
        EXPECT_FALSE (h.phrases().getRow (1).muted);
    }

    pumpMessages();
    // Two buttons with two clicks each give four notifications. The checks after it show that
    // shift kept the clicks from starting a drag (-1 means none) and from opening the pop-up.
    EXPECT_EQ (changes, 4);
    EXPECT_EQ (h.rowEditor.dragSourceIndex, -1);
    EXPECT_FALSE (h.row (1).isPopupOpen());
    EXPECT_FALSE (h.phrases().getUndoManager().canUndo());
}

TEST (RowEditor, ShiftSwitchesTheCursorBetweenArrowAndDraggingHand)
{
    RowEditorHarness h (1, 30);
    auto& row = h.row (0);
    const juce::MouseCursor hand (juce::MouseCursor::DraggingHandCursor);
    const juce::MouseCursor arrow (juce::MouseCursor::NormalCursor);

    EXPECT_EQ (row.getMouseCursor(), hand);
    row.modifierKeysChanged (juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (row.getMouseCursor(), arrow);
    row.modifierKeysChanged ({});
    EXPECT_EQ (row.getMouseCursor(), hand);
    // Covers a pointer that comes in with shift already held, when no modifier change would follow
    // to switch the cursor.
    row.mouseEnter (makeMouseEvent (row, 1, 1, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (row.getMouseCursor(), arrow);
    row.mouseExit (makeMouseEvent (row, 1, 1));
    EXPECT_EQ (row.getMouseCursor(), hand);
}

TEST (RowEditor, ColourIndexTurnsThePrimaryHueByEighths)
{
    const auto primary = juce::Colour::fromHSV (0.3f, 0.6f, 0.8f, 1.0f);

    EXPECT_EQ (getRowLabelColour (primary, 0).getARGB(), primary.getARGB());

    const auto half = getRowLabelColour (primary, 4);
    // Index 4 adds 4 / 8 to the hue: 0.3 + 0.5 = 0.8. The tolerance is needed because a
    // juce::Colour keeps 8-bit channels, from which the hue is worked out again. Index 7 gives 0.3
    // + 0.875 = 1.175, which wraps to 0.175.
    EXPECT_NEAR (half.getHue(), 0.8f, 0.01f);
    EXPECT_NEAR (half.getSaturation(), 0.6f, 0.01f);
    EXPECT_NEAR (half.getBrightness(), 0.8f, 0.01f);
    EXPECT_NEAR (getRowLabelColour (primary, 7).getHue(), 0.175f, 0.01f); // wraps past 1
}

//==============================================================================
TEST (RowPopup, OpensBesideTheRowColumnOverThePianoRoll)
{
    PopupHarness h;
    auto& row = h.row (1);
    ASSERT_TRUE (row.isPopupOpen());

    auto& popup = h.popup();
    // The parent is the whole editor, because a child of the narrow row column would be clipped to
    // it.
    EXPECT_EQ (popup.getParentComponent(), h.editor.get());
    EXPECT_EQ (popup.getWidth(), 200);
    EXPECT_EQ (popup.getHeight(), 320);

    // The row's position is relative to the row column and the pop-up's to the editor, so it is
    // converted before the two are compared.
    const auto rowTop = h.editor->getLocalPoint (&h.editor->rowEditor, row.getPosition());
    EXPECT_EQ (popup.getX(), rowTop.x + row.getWidth());
    // 160 is half the pop-up's height of 320, which centres it on the row's top edge unless that
    // would put it above the window.
    EXPECT_EQ (popup.getY(), juce::jmax (0, rowTop.y - 160));

    // A row near the window's top: the pop-up starts at 0 rather than above it.
    h.editor->pianoRoll.setTopLeftPosition (h.editor->pianoRoll.getX(), 0);
    click (h.row (3), 10, 5, juce::ModifierKeys::rightButtonModifier);
    const auto topRow = h.editor->getLocalPoint (&h.editor->rowEditor, h.row (3).getPosition());
    // Makes sure the limit at 0 is really needed for this row; otherwise the next check would
    // prove nothing.
    ASSERT_LT (topRow.y - 160, 0);
    EXPECT_EQ (h.row (3).getPopup()->getY(), 0);
}

// In a frame that scrolls the editor (its scale does not fit the display), a row near the bottom
// of the view opens its pop-up whole inside what the frame shows, still beside the row column.
TEST (RowPopup, OpensInsideWhatAScrollingFrameShows)
{
    PopupHarness h (4, -1);
    // The frame does not own the editor (the false below) and, declared after the harness, is
    // destroyed before it.
    juce::Viewport frame;
    frame.setViewedComponent (h.editor.get(), false);
    frame.setSize (700, 400);

    auto& row = h.row (1);
    const auto rowTop = h.editor->getLocalPoint (&h.editor->rowEditor, row.getPosition());
    // Scrolls until the row's lower edge meets the bottom of the view, which leaves no room for
    // the lower half of a centred pop-up.
    frame.setViewPosition (0, rowTop.y + row.getHeight() - frame.getMaximumVisibleHeight());
    // The view area is in the editor's coordinates, as are the pop-up's bounds, so the two can be
    // compared directly.
    const auto shown = frame.getViewArea();
    ASSERT_GT (rowTop.y - 160 + 320, shown.getBottom()) << "the pop-up would run out of the view";

    click (row, 10, 5, juce::ModifierKeys::rightButtonModifier);
    ASSERT_NE (row.getPopup(), nullptr);
    const auto popup = row.getPopup()->getBounds();
    EXPECT_TRUE (shown.contains (popup)) << popup.toString() << " in " << shown.toString();
    EXPECT_EQ (popup.getX(), rowTop.x + row.getWidth());
    EXPECT_EQ (popup.getHeight(), 320);
}

TEST (RowPopup, ChooserMenusTickTheCurrentSettingAndCommitTheChoice)
{
    PopupHarness h;
    auto& p = h.popup();

    // The counts follow from the settings: 16 MIDI channels, six trigger types, and the Pitch
    // values 0 to 16.
    auto menu = p.buildMenu (&p.channelBox);
    EXPECT_EQ (menu.getNumItems(), 16);
    menu = p.buildMenu (&p.typeBox);
    EXPECT_EQ (menu.getNumItems(), 6);
    menu = p.buildMenu (&p.valueBox);
    EXPECT_EQ (menu.getNumItems(), 17);

    const auto valueMenu = p.buildMenu (&p.valueBox);
    juce::PopupMenu::MenuItemIterator it (valueMenu);
    juce::StringArray ticked;
    while (it.next())
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    // Row 1 holds value 1, which the menu shows counted from 1. Comparing the whole list also
    // proves that no second item is ticked.
    EXPECT_EQ (ticked, juce::StringArray ("2"));

    // Fixed resets the value to 0: C-2, in the box and on the label.
    p.handleMenuResult (&p.typeBox, 4);
    EXPECT_EQ (p.typeBox.getText(), "Fixed");
    EXPECT_EQ (p.valueBox.getText(), "C-2");
    // Menu ids start at 1 because a JUCE pop-up menu reports 0 when it is dismissed, so type id 4
    // stores type 3.
    EXPECT_EQ (h.stored (1).type, 3);
    EXPECT_EQ (h.stored (1).value, 0);
    EXPECT_EQ (h.row (1).getDisplayText(), "C-2");
    EXPECT_EQ (p.buildMenu (&p.valueBox).getNumItems(), 128);

    // Id 61 is value 60, hence C3. Channels already count from 1, so there id 3 is channel 3.
    p.handleMenuResult (&p.valueBox, 61);
    p.handleMenuResult (&p.channelBox, 3);
    EXPECT_EQ (h.row (1).getDisplayText(), "C3 (Ch 3)");
    EXPECT_EQ (p.channelBox.getText(), "3");

    // Choosing the type already set still resets the value; dismissing changes nothing.
    p.handleMenuResult (&p.typeBox, 4);
    // The value was 60 before the same type was chosen again.
    EXPECT_EQ (h.stored (1).value, 0);
    p.handleMenuResult (&p.channelBox, 0);
    EXPECT_EQ (h.stored (1).channel, 3);

    p.handleMenuResult (&p.typeBox, 5); // Random
    // A Random row has no value to choose, so the box is disabled. For All, below, the box stays
    // enabled although its menu is empty.
    EXPECT_FALSE (p.valueBox.isEnabled());
    EXPECT_EQ (p.valueBox.getText(), "");

    p.handleMenuResult (&p.typeBox, 6); // All
    EXPECT_TRUE (p.valueBox.isEnabled());
    EXPECT_EQ (p.valueBox.getText(), "");
    EXPECT_EQ (p.buildMenu (&p.valueBox).getNumItems(), 0);

    p.handleMenuResult (&p.typeBox, 2); // Velocity
    EXPECT_EQ (p.valueBox.getText(), "1 (Quitest)");
    EXPECT_EQ (p.buildMenu (&p.valueBox).getNumItems(), 9);

    EXPECT_FALSE (h.processor.getPhraseManager().getUndoManager().canUndo());
}

TEST (RowPopup, SlidersKeepTheirRangesAndStoreEveryValueWithoutUndo)
{
    PopupHarness h;
    auto& p = h.popup();

    EXPECT_EQ (p.transposeSlider.getRange(), juce::Range<double> (-24.0, 24.0));
    EXPECT_EQ (p.octaveSlider.getRange(), juce::Range<double> (-3.0, 3.0));

    for (int value = 1; value <= 12; ++value)
    {
        // A synchronous notification runs the slider's listeners inside setValue(), so the stored
        // value can be checked without pumping messages.
        p.transposeSlider.setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (h.stored (1).transpose, value);
    }

    // Out-of-range values are limited by the slider before they are stored: 9 becomes 3 here, and
    // -99 becomes -24 below.
    p.octaveSlider.setValue (9.0, juce::sendNotificationSync);
    EXPECT_EQ (h.stored (1).octave, 3);
    p.transposeSlider.setValue (-99.0, juce::sendNotificationSync);
    EXPECT_EQ (h.stored (1).transpose, -24);

    EXPECT_FALSE (h.processor.getPhraseManager().getUndoManager().canUndo());
}

TEST (RowPopup, NameShowsTheTriggerWhenEmptyAndIsStoredOnReturnOrFocusLoss)
{
    PopupHarness h (4, 1);
    auto& p = h.popup();

    // Row 1 would be labelled "Pitch 2"; the field never says "Lowest".
    EXPECT_EQ (p.nameEditor.getTextToShowWhenEmpty(), "Pitch 2");

    p.nameEditor.setText ("Lead");
    // The handler is called directly, since without a window the field cannot receive a real key
    // press.
    p.textEditorReturnKeyPressed (p.nameEditor);
    EXPECT_EQ (h.stored (1).name, "Lead");
    EXPECT_EQ (h.row (1).getDisplayText(), "Lead");

    // The focus going elsewhere stores the name and closes the pop-up afterwards.
    p.nameEditor.setText ("Pad");
    p.focusOfChildComponentChanged (juce::Component::focusChangedDirectly);
    EXPECT_EQ (h.stored (1).name, "Pad");
    // The name is stored inside the focus callback, but the pop-up must outlast that callback, so
    // its closing waits for the message pumped next.
    EXPECT_TRUE (h.row (1).isPopupOpen());
    pumpMessages();
    EXPECT_FALSE (h.row (1).isPopupOpen());
    EXPECT_EQ (h.row (1).getPopup(), nullptr);
}

TEST (RowPopup, StaysOpenWhileTheFocusMovesBetweenItsOwnControlsAndClosesWhenItLeaves)
{
    PopupHarness h (4, 1);
    // Components can take the keyboard focus only within a window that has a peer. Declared after
    // the harness, the window goes away before the editor it shows.
    HeadlessWindow window (*h.editor);
    auto& p = h.popup();

    p.nameEditor.grabKeyboardFocus();
    ASSERT_TRUE (p.nameEditor.hasKeyboardFocus (false));
    p.nameEditor.setText ("Lead");

    // Channel is listed twice so that the focus also moves back to a box it has already left.
    const std::pair<CustomPopup*, const char*> boxes[] = {
        {&p.channelBox, "Channel"}, {&p.typeBox, "Type"}, {&p.valueBox, "Value"}, {&p.channelBox, "Channel"}};

    for (const auto& [box, name] : boxes)
    {
        box->grabKeyboardFocus();
        ASSERT_TRUE (box->hasKeyboardFocus (false)) << name;
        pumpMessages();
        // These checks must stop the test when they fail: p and the boxes belong to the pop-up and
        // would dangle once it was closed.
        ASSERT_TRUE (h.row (1).isPopupOpen()) << "the focus moved to the " << name << " box";
        ASSERT_EQ (h.row (1).getPopup(), &p);
    }

    EXPECT_EQ (p.nameEditor.getText(), "Lead");
    EXPECT_EQ (h.stored (1).name, "Lead") << "leaving the name field stores it";

    h.editor->pianoRoll.getNoteEditor().grabKeyboardFocus();
    pumpMessages();
    EXPECT_FALSE (h.row (1).isPopupOpen()) << "the focus left the pop-up";
    EXPECT_EQ (h.stored (1).name, "Lead");
}

TEST (RowPopup, ReturnInANumberBoxKeepsThePopupOpenEscapeOrAClickOutsideClosesIt)
{
    PopupHarness h (4, -1);
    HeadlessWindow window (*h.editor);
    auto& peer = *window.getPeer();
    // Keys enter through the window's peer and so reach whichever component has the focus, as real
    // ones do.
    const auto press = [&peer] (const juce::KeyPress& key)
    {
        peer.handleKeyPress (key);
        pumpMessages(); // the text box answers Return and Escape from a posted message
    };
    const auto type = [&press] (const juce::String& text)
    {
        for (const auto c : text)
            press (juce::KeyPress (c, {}, c));
    };

    struct Closer
    {
        const char* name;
        std::function<void()> close;
    };
    const Closer closers[] = {
        {"Escape in the text box",
         [&]
         {
             // The typed 3 is abandoned by Escape, so the octave has to remain at the -2 stored
             // earlier in the same round.
             h.row (1).getPopup()->octaveSlider.showTextBox();
             type ("3");
             press (juce::KeyPress (juce::KeyPress::escapeKey));
         }},
        {"a click outside", [&] { h.editor->pianoRoll.getNoteEditor().grabKeyboardFocus(); }},
    };

    for (const auto& closer : closers)
    {
        SCOPED_TRACE (closer.name);
        // Opened anew in each round, because the previous closer has closed it.
        click (h.row (1), 10, 5, juce::ModifierKeys::rightButtonModifier);
        auto* popup = h.row (1).getPopup();
        ASSERT_NE (popup, nullptr);

        for (auto* slider : {&popup->transposeSlider, &popup->octaveSlider})
        {
            slider->showTextBox();
            // The text box is a child of the slider, so the slider must contain the focused
            // component before anything is typed.
            ASSERT_TRUE (slider->isParentOf (juce::Component::getCurrentlyFocusedComponent()));
            type ("-2");
            press (juce::KeyPress (juce::KeyPress::returnKey));

            ASSERT_EQ (h.row (1).getPopup(), popup) << "Return closed the pop-up";
            // The argument true also accepts a focused child. If the focus left the pop-up
            // altogether, a later click elsewhere would cause no focus change inside it to close
            // it.
            EXPECT_TRUE (popup->hasKeyboardFocus (true))
                << "the focus must stay so a click outside closes it";
        }

        EXPECT_EQ (h.stored (1).transpose, -2);
        EXPECT_EQ (h.stored (1).octave, -2);

        closer.close();
        pumpMessages();
        EXPECT_FALSE (h.row (1).isPopupOpen());
        EXPECT_EQ (h.stored (1).octave, -2) << "Escape keeps the value that was there";
    }
}

TEST (RowPopup, SwatchesMuteAndLockCommitAtOnceAndTellTheEditor)
{
    PopupHarness h;
    auto& p = h.popup();
    int changes = 0;
    // The counter takes the place of any handler the editor had set here.
    h.editor->rowEditor.onRowChanged = [&] { ++changes; };

    // Collects the indices of the lit swatches, so comparing with a one-element list checks both
    // that the right one is lit and that the others are off.
    const auto onSwatches = [&]
    {
        juce::Array<int> on;
        for (int k = 0; k < 8; ++k)
            if (p.colourSwatches[k]->getToggleState())
                on.add (k);
        return on;
    };
    EXPECT_EQ (onSwatches(), juce::Array<int> (0));

    p.colourSwatches[5]->triggerClick();
    // triggerClick() posts its click, so nothing has changed until the messages are pumped.
    pumpMessages();
    EXPECT_EQ (onSwatches(), juce::Array<int> (5));
    EXPECT_EQ (h.stored (1).colour, 5);

    // The selected swatch stays selected when clicked again.
    p.colourSwatches[5]->triggerClick();
    pumpMessages();
    EXPECT_EQ (onSwatches(), juce::Array<int> (5));

    p.muteButton.triggerClick();
    p.lockButton.triggerClick();
    pumpMessages();
    EXPECT_TRUE (h.stored (1).muted);
    EXPECT_TRUE (h.stored (1).generationLock);
    // Two swatch clicks, one mute and one lock. The second click on swatch 5 counts too, although
    // the colour stayed the same.
    EXPECT_EQ (changes, 4);
    EXPECT_FALSE (h.processor.getPhraseManager().getUndoManager().canUndo());
}

TEST (RowPopup, DeletingTheLastRowLeavesAnEmptyRowColumn)
{
    // Opened by hand below, because the harness would open row 1 by default and here there is only
    // row 0.
    PopupHarness h (1, -1);
    click (h.row (0), 10, 5, juce::ModifierKeys::rightButtonModifier);
    ASSERT_NE (h.row (0).getPopup(), nullptr);

    h.row (0).getPopup()->deleteButton.triggerClick();
    pumpMessages();
    h.editor->timerCallback();
    pumpMessages();

    auto& phrases = h.processor.getPhraseManager();
    EXPECT_EQ (phrases.getNumRows(), 0);
    // Unlike the settings, a deletion is an undo step with a description.
    EXPECT_EQ (phrases.getUndoManager().getUndoDescription(), "Delete row");
    EXPECT_EQ (h.editor->rowEditor.getNumRows(), 0);
}

TEST (RowPopup, UndoOfARowMoveOrDeleteKeepsTheSettingsEditedSince)
{
    PopupHarness h (4, -1);
    auto& phrases = h.processor.getPhraseManager();

    // Lists the row values in their present order. As no test step changes a value here, the list
    // shows which row is where.
    const auto values = [&]
    {
        juce::Array<int> list;
        for (const auto& row : phrases.getRows())
            list.add (row.value);
        return list;
    };

    // Row 0 dragged to the top: {1, 2, 3, 0}.
    auto& dragged = h.row (0);
    dragged.mouseDown (makeMouseEvent (dragged, 50, 5));
    // Far more than the column's height; the drag stops at the top, so the row lands on the last
    // index whatever the layout.
    dragBy (dragged, -2000);
    dragged.mouseUp (makeMouseEvent (dragged, 50, 5));
    settle (h);
    ASSERT_EQ (values(), juce::Array<int> ({1, 2, 3, 0}));

    // After the move index 3 holds value 0, which gets the name, and index 0 holds value 1, which
    // gets the transposition.
    click (h.row (3), 10, 5, juce::ModifierKeys::rightButtonModifier);
    h.row (3).getPopup()->nameEditor.setText ("Kick");
    h.row (3).getPopup()->textEditorReturnKeyPressed (h.row (3).getPopup()->nameEditor);
    click (h.row (0), 10, 5, juce::ModifierKeys::rightButtonModifier);
    h.row (0).getPopup()->transposeSlider.setValue (5.0, juce::sendNotificationSync);

    settle (h);
    // A disabled button ignores triggerClick(), so without this check a missing undo step would
    // show up only as a wrong order.
    ASSERT_TRUE (h.editor->undoButton.isEnabled());
    h.editor->undoButton.triggerClick();
    settle (h);
    EXPECT_EQ (values(), juce::Array<int> ({0, 1, 2, 3}));
    // The edits follow their rows back: value 0 returns to index 0 with its name, and value 1 to
    // index 1 with its transposition. Undo restores the order, not a whole earlier copy of the
    // rows.
    EXPECT_EQ (h.stored (0).name, "Kick");
    EXPECT_EQ (h.stored (1).transpose, 5);

    // "Delete Row" on row 1, a channel chosen on the row that was above it, then undo.
    h.editor->refreshFromCurrentPhrase();
    click (h.row (1), 10, 5, juce::ModifierKeys::rightButtonModifier);
    h.row (1).getPopup()->deleteButton.triggerClick();
    settle (h);
    ASSERT_EQ (values(), juce::Array<int> ({0, 2, 3}));

    click (h.row (2), 10, 5, juce::ModifierKeys::rightButtonModifier);
    auto& popup = *h.row (2).getPopup();
    // With row 1 deleted, index 2 holds value 3, so channel 4 belongs to that row.
    popup.handleMenuResult (&popup.channelBox, 4);

    settle (h);
    ASSERT_TRUE (h.editor->undoButton.isEnabled());
    h.editor->undoButton.triggerClick();
    settle (h);
    EXPECT_EQ (values(), juce::Array<int> ({0, 1, 2, 3}));
    EXPECT_EQ (h.stored (0).name, "Kick");
    // The deleted row comes back with the transposition it had when it was deleted, while value 3,
    // pushed up to index 3, keeps the channel chosen after the deletion.
    EXPECT_EQ (h.stored (1).transpose, 5);
    EXPECT_EQ (h.stored (3).channel, 4);

    h.editor->redoButton.triggerClick();
    settle (h);
    EXPECT_EQ (values(), juce::Array<int> ({0, 2, 3}));
    EXPECT_EQ (h.stored (2).channel, 4);
}

TEST (RowPopup, ANameTypedWhileTheRowsChangeLandsOnlyOnItsOwnRow)
{
    // Rows {0, 1, 2, 3} moved to {1, 2, 3, 0}; the pop-up of the row now third (value 3) gets
    // "Snare" typed, and then the move is undone (the row goes back to the top) or a host
    // restore replaces every row, before Return is pressed.
    struct Case
    {
        const char* name;
        bool restore;
    };

    for (const auto& c : {Case{"undo of the move", false}, Case{"host restore", true}})
    {
        PopupHarness h (4, -1);
        HeadlessWindow window (*h.editor);
        auto& phrases = h.processor.getPhraseManager();
        phrases.moveRow (0, 3);
        settle (h);

        // The row that comes to lie under the typing has settings of its own.
        auto clap = phrases.getRow (1);
        // After the move index 1 holds value 2. Undo will bring this row to index 2, the very
        // index at which the pop-up was opened, so a commit by index would overwrite "Clap".
        clap.name = "Clap";
        clap.transpose = 7;
        phrases.setRow (1, clap);
        auto kick = phrases.getRow (2);
        kick.name = "Kick";
        kick.channel = 9;
        phrases.setRow (2, kick);
        h.editor->refreshFromCurrentPhrase();

        click (h.row (2), 10, 5, juce::ModifierKeys::rightButtonModifier);
        auto* popup = h.row (2).getPopup();
        ASSERT_NE (popup, nullptr);
        popup->nameEditor.grabKeyboardFocus();
        ASSERT_TRUE (popup->nameEditor.hasKeyboardFocus (false));
        popup->nameEditor.setText ("Snare");

        PhraseManager::RowList restored;
        if (c.restore)
        {
            // Values 10 to 13 on channel 2 match none of the earlier rows, so the pop-up's row has
            // no successor.
            for (int i = 0; i < 4; ++i)
                restored.add (pitchRow (10 + i, 2));
            phrases.setRows (restored);
            // The rows were replaced behind the editor's back, so it is told to take over the
            // processor's state, as after a host restore.
            h.editor->adoptProcessorTrees();
        }
        else
        {
            h.editor->undoButton.triggerClick();
        }
        settle (h);

        // Nothing half-typed is stored. The pop-up stays open beside its row while the row is
        // there, and Return commits what was typed; it closes with a row that is gone.
        for (int i = 0; i < 4; ++i)
            EXPECT_NE (phrases.getRow (i).name, "Snare") << c.name << ": stored before Return";

        juce::Array<RiffloomRowPopup*> open;
        for (int i = 0; i < h.editor->rowEditor.getNumRows(); ++i)
            if (auto* shown = h.row (i).getPopup())
                open.add (shown);

        // Stops the test on a wrong count, since open[0] is read next. None may survive the
        // restore, and one must survive the undo.
        ASSERT_EQ (open.size(), c.restore ? 0 : 1) << c.name;
        if (!c.restore)
        {
            EXPECT_EQ (open[0], popup) << c.name << ": the same pop-up";
            EXPECT_EQ (popup->nameEditor.getText(), "Snare") << c.name;
            // The pop-up opened at index 2 must now refer to the component at index 3, where undo
            // put value 3. Its place is then worked out from that row's top edge.
            EXPECT_EQ (&popup->row, h.editor->rowEditor.getRow (3)) << c.name << ": beside its row";
            EXPECT_EQ (popup->getY(),
                       juce::jmax (0, h.editor->getLocalPoint (&h.row (3), juce::Point<int>()).y - 160))
                << c.name;
            popup->textEditorReturnKeyPressed (popup->nameEditor);
        }
        settle (h);

        if (c.restore)
        {
            // Whole trees are compared, so a stray write to any stored field shows, not just one
            // to the name.
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE (phrases.getRow (i).toValueTree().isEquivalentTo (restored[i].toValueTree()))
                    << c.name << ": restored row " << i << " was written";
            continue;
        }

        ASSERT_EQ (phrases.getRow (3).value, 3) << c.name;
        EXPECT_EQ (phrases.getRow (3).name, "Snare") << c.name;
        // Return changes the name from "Kick" to "Snare" and leaves the row's channel 9 alone.
        EXPECT_EQ (phrases.getRow (3).channel, 9) << c.name;
        EXPECT_EQ (phrases.getRow (2).value, 2) << c.name;
        // Index 2 is where the pop-up was opened, and its present row must still have its own
        // name, transposition and channel.
        EXPECT_EQ (phrases.getRow (2).name, "Clap") << c.name;
        EXPECT_EQ (phrases.getRow (2).transpose, 7) << c.name;
        EXPECT_EQ (phrases.getRow (2).channel, 1) << c.name;
    }
}

TEST (RowPopup, Screenshot)
{
    PopupHarness h (6, 2);
    {
        // Gives the picture a muted row and a locked, coloured and named one beside the plain
        // rows.
        auto s = h.processor.getPhraseManager().getRow (3);
        s.muted = true;
        h.processor.getPhraseManager().setRow (3, s);
        s = h.processor.getPhraseManager().getRow (4);
        s.generationLock = true;
        s.colour = 3;
        s.name = "Lead line";
        h.processor.getPhraseManager().setRow (4, s);
    }
    h.editor->refreshFromCurrentPhrase();
    click (h.row (2), 10, 5, juce::ModifierKeys::rightButtonModifier);

    // The test folders hold no factory presets; the window is shown without that toast.
    while (h.editor->toasts->getNumToasts() > 0)
        h.editor->toasts->removeToast (0);

    for (const char* theme : {"Default", "Ice", "Night", "TwentyTwenty"})
    {
        h.processor.getSettingsFile().setTheme (theme);
        h.editor->applyThemeFromSettings();
        pumpMessages();
        // The pop-up has to survive the theme change, since the rest of this round draws and
        // probes it.
        ASSERT_NE (h.row (2).getPopup(), nullptr);
        auto& popup = *h.row (2).getPopup();
        popup.refreshControls();
        EXPECT_TRUE (renderToPng (*h.editor, juce::String ("RowPopup-") + theme).existsAsFile());

        // The pop-up's ground and frame take this theme's colours.
        const auto image = renderToImage (*h.editor);
        // The expected colours are read after the theme was applied, so they belong to this
        // round's theme.
        auto& lf = h.editor->getTarnwickLookAndFeel();
        EXPECT_EQ (pixelOf (image, *h.editor, popup, {5, 5}),
                   lf.findColour (juce::PopupMenu::backgroundColourId))
            << theme;
        // The probe at x 0, halfway down, hits the left edge of the frame, away from the corners;
        // the one at (5, 5) lies inside it.
        EXPECT_EQ (pixelOf (image, *h.editor, popup, {0, popup.getHeight() / 2}),
                   lf.findColour (ThemeColourIds::elementBorderColourId))
            << theme;
    }
}
