/*
 * Sends keys and context menu ids to a note editor and checks what reaches the phrase, the
 * selection and the listener. A test builds a phrase, hands it to a fixture with the editor and a
 * recording listener, selects notes, sends a key or an id and compares the notes as row, start and
 * length. Menus do not block: a right-click leaves the menu and its callback in the editor, so a
 * test can answer later, even when the note or the editor has gone. The listener's list grows
 * through a test, so the order of calls matters to the counts.
 */
#include "NoteGridTestSupport.h"

#include <gtest/gtest.h>

using namespace riffloom::test;
using Editor = mirel::NoteEditor;

namespace
{
// Searches submenus too, but passes over an entry that opens a submenu, so an id matches a
// choosable item only. The pointer leads into the menu's own items and holds only while that menu
// lives unchanged.
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == id && it.getItem().subMenu == nullptr)
            return &it.getItem();

    return nullptr;
}

// Stays on the top level and writes a separator as a dash, so one comparison covers the texts,
// their order and their grouping.
juce::StringArray topLevelTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? "-" : it.getItem().text);
    return texts;
}

const juce::PopupMenu* findSubMenu (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == text)
            return it.getItem().subMenu.get();

    return nullptr;
}

// Changes and returns its own copy, so a repeated note can be written inline. For Equal the second
// number is a count; for Sync it is a note length id, as in the flatten test, where 104 gives
// steps of 240 ticks.
mirel::SequenceNote withRepeat (mirel::SequenceNote note, int style, int count)
{
    note.repeat = mirel::NoteRepeat (style, count);
    return note;
}
} // namespace

TEST (NoteEditorKeys, ArrowsMoveTheWholeSelectionByAGridStepOrNothingAtALimit)
{
    struct Case
    {
        const char* what;
        int key;
        Spans notes;
        Spans expected;
    };
    // Every note is selected; the phrase is one bar (3840 ticks), the grid a sixteenth (240).
    // Expected spans are sorted by row, then start.
    const Case cases[] = {
        {"left", juce::KeyPress::leftKey, {{3, 240, 240}, {5, 960, 240}}, {{3, 0, 240}, {5, 720, 240}}},
        {"left with one note at tick 0",
         juce::KeyPress::leftKey,
         {{3, 0, 240}, {3, 240, 240}},
         {{3, 0, 240}, {3, 240, 240}}},
        {"right", juce::KeyPress::rightKey, {{3, 3120, 240}, {5, 0, 240}}, {{3, 3360, 240}, {5, 240, 240}}},
        {"right with one note at the phrase end",
         juce::KeyPress::rightKey,
         {{3, 3120, 240}, {3, 3360, 480}},
         {{3, 3120, 240}, {3, 3360, 480}}},
        {"up to row 127",
         juce::KeyPress::upKey,
         {{126, 0, 240}, {125, 0, 240}},
         {{126, 0, 240}, {127, 0, 240}}},
        {"up with one note on row 127",
         juce::KeyPress::upKey,
         {{127, 0, 240}, {126, 0, 240}},
         {{126, 0, 240}, {127, 0, 240}}},
        {"down", juce::KeyPress::downKey, {{1, 0, 240}, {3, 0, 240}}, {{0, 0, 240}, {2, 0, 240}}},
        {"down with a chord on rows 0 to 2",
         juce::KeyPress::downKey,
         {{0, 0, 240}, {1, 0, 240}, {2, 0, 240}},
         {{0, 0, 240}, {1, 0, 240}, {2, 0, 240}}},
    };

    // In the first case both notes go back 240 ticks, from 240 to 0 and from 960 to 720. In the
    // blocked case on the right the second note already ends at 3360 + 480 = 3840, so the first
    // stays put too, although the grid after it belongs to the same selection: the group moves as
    // one or not at all. Up raises the row number, down lowers it, within 0 to 127.
    for (const auto& k : cases)
    {
        auto phrase = makePhrase ({});
        for (const auto& [row, start, length] : k.notes)
            phrase.getNotes().add (makeNote (row, start, length));
        phrase.sortAndUpdate();

        NoteGridFixture f (phrase);
        f.editor.selectAll();

        // The key counts as used even when a limit blocks the move, so a press at the edge is not
        // passed on to another handler.
        EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress (k.key))) << k.what;
        auto spans = f.spans();
        std::sort (spans.begin(), spans.end());
        EXPECT_EQ (spans, k.expected) << k.what;
        EXPECT_EQ (f.selection().size(), (int)k.notes.size()) << k.what;

        // Whether a case moves anything is worked out from its own data. Its notes need not be
        // listed in order, so a sorted copy is compared: rows 127 and 126 sort to the expected 126
        // and 127, which marks that case as blocked.
        auto before = k.notes;
        std::sort (before.begin(), before.end());
        const auto moved = before != k.expected;
        EXPECT_EQ (f.listener.changes, moved ? juce::Array<int> ({Editor::notesChanged}) : juce::Array<int>())
            << k.what << ": a blocked key stores nothing";
    }
}

TEST (NoteEditorKeys, DeleteSelectAllDuplicateAndLoopShortcuts)
{
    // The two notes cover 0 to 1440, so a duplicate is shifted by 1440 ticks: row 2 goes to 1440
    // and row 3 from 960 to 2400.
    NoteGridFixture f (makePhrase (
        {makeNote (2, 0, 480), withRepeat (makeNote (3, 960, 480), mirel::NoteRepeat::Equal, 4)}));
    const juce::KeyPress deleteKey (juce::KeyPress::deleteKey);
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

    // False hands the key back to JUCE, which can offer it to other components.
    EXPECT_FALSE (f.editor.keyPressed (deleteKey)) << "nothing selected: not used";
    EXPECT_FALSE (f.editor.keyPressed (juce::KeyPress ('d', ctrl, 'd'))) << "nothing to duplicate";
    EXPECT_FALSE (f.editor.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::shiftModifier, 'A')));
    EXPECT_TRUE (f.listener.changes.isEmpty());

    EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress ('a', ctrl, 'a')));
    EXPECT_EQ (f.editor.getSelectedNotes().size(), 2);

    // The copies follow the selection's own end and carry no repeat; they become the selection.
    EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress ('d', ctrl, 'd')));
    EXPECT_EQ (f.spans(), (Spans{{2, 0, 480}, {3, 960, 480}, {2, 1440, 480}, {3, 2400, 480}}));
    EXPECT_FALSE (f.editor.getSequence().getNotes()[3].repeat.isActive());
    EXPECT_TRUE (f.editor.getSequence().getNotes()[1].repeat.isEqual()) << "the original keeps its repeat";
    ASSERT_EQ (f.editor.getSelectedNotes().size(), 2);
    EXPECT_EQ (f.editor.getSelectedNotes()[0]->note->timestamp, 1440);

    const auto changesBeforeDelete = f.listener.changes.size();
    EXPECT_TRUE (f.editor.keyPressed (deleteKey));
    // Delete takes the two copies, because duplicating moved the selection to them; the originals
    // stay.
    EXPECT_EQ (f.spans(), (Spans{{2, 0, 480}, {3, 960, 480}}));
    EXPECT_EQ (f.listener.changes.size(), changesBeforeDelete + 1) << "one commit per Delete";
    EXPECT_TRUE (f.editor.getSelectedNotes().isEmpty());

    EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress ('l')));
    EXPECT_EQ (f.editor.getCursorMode(), Editor::Loop);
    EXPECT_FALSE (f.editor.keyPressed (juce::KeyPress ('x')));
}

TEST (NoteEditorKeys, DuplicateMakesNoCopyThatWouldStartAtOrPastThePhraseEnd)
{
    struct Case
    {
        Spans notes, expected;
        int selectedAfter;
    };
    // The default phrase is 3840 ticks long.
    const Case cases[] = {
        {{{1, 0, 960}, {2, 1920, 960}}, {{1, 0, 960}, {2, 1920, 960}, {1, 2880, 960}}, 1},
        {{{1, 0, 960}, {2, 960, 960}}, {{1, 0, 960}, {2, 960, 960}, {1, 1920, 960}, {2, 2880, 960}}, 2},
        {{{1, 0, 960}, {2, 2880, 960}}, {{1, 0, 960}, {2, 2880, 960}}, 2},
    };

    // The selections start at 0 and end at 2880, 1920 and 3840, and that end is the shift. The
    // first case would put copies at 2880 and 4800, so only row 1 is copied. The second puts them
    // at 1920 and 2880, the last ending exactly at 3840. In the third the first copy would start
    // at 3840 itself, which is already too late: nothing is added, the originals stay selected and
    // the key is still taken.
    for (const auto& c : cases)
    {
        auto phrase = makePhrase ({});
        for (const auto& [row, start, length] : c.notes)
            phrase.getNotes().add (makeNote (row, start, length));
        phrase.sortAndUpdate();

        NoteGridFixture f (phrase);
        f.editor.selectAll();

        EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress ('d', juce::ModifierKeys::ctrlModifier, 'd')));
        EXPECT_EQ (f.spans(), c.expected);
        EXPECT_EQ (f.editor.getSelectedNotes().size(), c.selectedAfter);
        EXPECT_EQ (f.editor.getPhraseLength(), 3840) << "the phrase does not grow";
    }
}

TEST (NoteEditorKeys, DuplicateCopiesTheSelectionInItsOrderAndCommitsOnce)
{
    // Selected in the order C, A, B; F and D lie where the copies land, E elsewhere.
    NoteGridFixture f (
        makePhrase ({makeNote (2, 0, 480), makeNote (3, 240, 480), makeNote (2, 480, 240),
                     makeNote (2, 800, 100), makeNote (2, 1200, 480), makeNote (5, 2000, 400)}));
    // Finds a note by row and start. Throwing on a miss ends the test at once, as there is no
    // valid reference to return.
    const auto noteAt = [&f] (int row, int start) -> Editor::Note&
    {
        for (auto* note : f.editor.getNoteComponents())
            if (note->note->number == row && note->note->timestamp == start)
                return *note;

        throw std::logic_error ("no such note");
    };
    f.editor.setSelection (&noteAt (2, 480), false);
    f.editor.setSelection (&noteAt (2, 0), true);
    f.editor.setSelection (&noteAt (3, 240), true);
    // Takes either the selection or the editor's child list and keeps its order. The cast drops
    // children that are not notes, such as the loop regions.
    const auto spansOf = [] (const auto& components)
    {
        Spans spans;
        for (auto* component : components)
            if (auto* note = dynamic_cast<const Editor::Note*> (component))
                spans.push_back ({note->note->number, note->note->timestamp, note->note->length});
        return spans;
    };

    EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress ('d', juce::ModifierKeys::ctrlModifier, 'd')));

    // The selection covers 0 to 720, so the copies shift by 720. On row 2 the copy at 720 to 1200
    // swallows the note at 800 to 900, and the copy at 1200 to 1440 cuts the front off the note at
    // 1200 to 1680, which leaves 1440 with length 240. The note on row 5 meets no copy and stays
    // whole.
    EXPECT_EQ (f.spans(), (Spans{{2, 0, 480},
                                 {3, 240, 480},
                                 {2, 480, 240},
                                 {2, 720, 480},
                                 {3, 960, 480},
                                 {2, 1200, 240},
                                 {2, 1440, 240},
                                 {5, 2000, 400}}))
        << "the copies win over F and D";
    EXPECT_EQ (spansOf (f.selection()), (Spans{{2, 1200, 240}, {2, 720, 480}, {3, 960, 480}}))
        << "in the originals' order";

    // A child with a lower index is drawn further back, so the notes must stay below the first
    // region's index.
    const auto firstRegion = f.editor.getIndexOfChildComponent (f.editor.getLoopRegion (0));
    for (auto* note : f.editor.getNoteComponents())
    {
        // The flag on a component and the selection list record the same state separately and have
        // to agree.
        EXPECT_EQ (note->selected, f.selection().contains (note)) << "marks";
        EXPECT_LT (f.editor.getIndexOfChildComponent (note), firstRegion) << "behind the loop regions";
    }

    // Back to front. Overlapping copies lie as they did when each went in behind all the notes:
    // the copy of a note selected earlier in front. (They overlap no other note of their rows.)
    EXPECT_EQ (spansOf (f.editor.getChildren()), (Spans{{2, 0, 480},
                                                        {3, 240, 480},
                                                        {2, 480, 240},
                                                        {2, 1440, 240},
                                                        {5, 2000, 400},
                                                        {3, 960, 480},
                                                        {2, 720, 480},
                                                        {2, 1200, 240}}));

    EXPECT_EQ (f.listener.changes, juce::Array<int> ({Editor::notesChanged})) << "one commit, one undo step";
}

TEST (NoteEditorMenus, EditorMenuHoldsTheGridLoopSelectionAndPhraseCommands)
{
    NoteGridFixture f;
    const auto menu = f.editor.createEditorMenu();

    EXPECT_EQ (topLevelTexts (menu),
               juce::StringArray ({"Grid Size", "Loop Options", "-", "Select All", "-", "Invert", "Reverse",
                                   "Half Speed", "Double Speed", "Legato"}));
    const auto* grid = findSubMenu (menu, "Grid Size");
    ASSERT_NE (grid, nullptr);
    EXPECT_NE (findSubMenu (*grid, "Triplets"), nullptr);
    EXPECT_EQ (findSubMenu (*grid, "Dotted"), nullptr) << "no dotted grids";
    ASSERT_NE (findItem (*grid, 104), nullptr);
    EXPECT_TRUE (findItem (*grid, 104)->isTicked) << "1/16 is the current grid";
    // The recursive search is needed here: the entry is not among the top-level texts above, so it
    // sits in a submenu.
    EXPECT_EQ (findItem (menu, Editor::resetLoopRegionId)->text, "Reset loop region");
}

TEST (NoteEditorMenus, EditorMenuResultsActOnTheRowThatWasRightClicked)
{
    auto phrase = makePhrase ({makeNote (1, 0, 240), makeNote (5, 960, 480)});
    phrase.setRowLoop (4, {0, 960});
    phrase.setRowLoop (6, {0, 1920});
    NoteGridFixture f (phrase);

    f.editor.handleEditorMenuResult (0, 4);
    EXPECT_TRUE (f.listener.changes.isEmpty()) << "dismissed";

    // A grid choice carries the note length's own id. An eighth is 3840 / 8 = 480 ticks. It is
    // announced through the grid counter and not the change list, which further down holds just
    // the two loop resets.
    f.editor.handleEditorMenuResult (mirel::NoteLength (8, mirel::NoteLength::Straight).getId(), 4);
    EXPECT_EQ (f.editor.getGridTicks(), 480);
    EXPECT_EQ (f.listener.gridChanges, 1);
    f.editor.handleEditorMenuResult (199, 4);
    EXPECT_EQ (f.editor.getGridTicks(), 240) << "an id that names no grid gives 1/16";

    // The menu acts on the row under its own right-click, even after a later right-click elsewhere.
    f.click (f.editor, NoteGridFixture::at (2000, 4), rightButton);
    EXPECT_EQ (f.editor.getMenuRow(), 4);
    // Taking the callback out keeps the first menu's answer callable after the second right-click
    // has moved the menu row to 6. The answer must then use row 4, remembered from when its own
    // menu opened.
    auto firstMenu = std::exchange (f.editor.lastCallback, nullptr);
    f.click (f.editor, NoteGridFixture::at (2000, 6), rightButton);
    EXPECT_EQ (f.editor.getMenuRow(), 6);
    firstMenu (Editor::resetLoopRegionId);
    EXPECT_EQ (f.editor.getSequence().getRowLoop (4), mirel::RowLoop::none());
    EXPECT_EQ (f.editor.getSequence().getRowLoop (6), (mirel::RowLoop{0, 1920}));
    EXPECT_EQ (f.listener.changes.getLast(), Editor::loopChanged);
    EXPECT_EQ (topLevelTexts (f.editor.lastMenu)[0], "Grid Size");

    f.editor.handleEditorMenuResult (Editor::resetLoopRegionId, 9);
    EXPECT_EQ (f.listener.changes.size(), 2) << "a row without a loop still commits";

    // With nothing selected the transforms work on the whole phrase. Invert swaps rows 1 and 5 and
    // leaves the times alone.
    f.editor.handleEditorMenuResult (Editor::invertId, 4);
    EXPECT_EQ (f.spans(), (Spans{{5, 0, 240}, {1, 960, 480}}));
    // Reverse mirrors the times within 0 to 1440: the note at 0 with length 240 goes to 1440 - 240
    // = 1200, and the one at 960 with length 480 goes to 0.
    f.editor.handleEditorMenuResult (Editor::reverseId, 4);
    EXPECT_EQ (f.spans(), (Spans{{1, 0, 480}, {5, 1200, 240}}));

    f.editor.handleEditorMenuResult (Editor::selectAllId, 4);
    EXPECT_EQ (f.editor.getSelectedNotes().size(), 2);

    juce::StringArray ran;
    f.editor.handleEditorMenuResult (Editor::halfSpeedId, 4); // not installed: nothing
    f.editor.onHalfSpeed = [&] { ran.add ("half"); };
    f.editor.onDoubleSpeed = [&] { ran.add ("double"); };
    f.editor.onLegato = [&] { ran.add ("legato"); };
    for (auto id : {Editor::halfSpeedId, Editor::doubleSpeedId, Editor::legatoId})
        f.editor.handleEditorMenuResult (id, 4);
    EXPECT_EQ (ran, juce::StringArray ({"half", "double", "legato"}));

    // A right-click on the grid clears the selection before the menu opens.
    f.click (f.editor, NoteGridFixture::at (2000, 7), rightButton);
    EXPECT_TRUE (f.editor.getSelectedNotes().isEmpty());
    f.editor.choose (0);
}

TEST (NoteEditorMenus, NoteMenuItemsFollowTheNoteAndTheSelection)
{
    NoteGridFixture f (makePhrase (
        {withRepeat (makeNote (2, 0, 960), mirel::NoteRepeat::Equal, 4), makeNote (3, 960, 480)}));
    auto& repeated = f.note (0);

    // A right-click on an unselected note makes it the only selected note first.
    f.editor.setSelection (&f.note (1), false);
    f.click (repeated, NoteGridFixture::at (100, 2), rightButton);
    EXPECT_EQ (f.editor.getSelectedNotes(), juce::Array<Editor::Note*> ({&repeated}));
    EXPECT_EQ (f.editor.menusShown, 1);

    auto menu = f.editor.lastMenu;
    EXPECT_EQ (topLevelTexts (menu),
               juce::StringArray ({"Delete Note(s)", "Repeat", "-", "Invert Selection", "Reverse Selection",
                                   "Duplicate Selection", "Flatten Repeats"}));
    // A single selected note has no other to be mirrored against, so these two are greyed out.
    EXPECT_FALSE (findItem (menu, Editor::invertSelectionId)->isEnabled);
    EXPECT_FALSE (findItem (menu, Editor::reverseSelectionId)->isEnabled);
    EXPECT_TRUE (findItem (menu, Editor::duplicateSelectionId)->isEnabled);
    EXPECT_TRUE (findItem (menu, Editor::flattenRepeatsId)->isEnabled);
    EXPECT_TRUE (findItem (menu, 204)->isTicked) << "Equal 4";
    EXPECT_FALSE (findItem (menu, Editor::repeatOffId)->isTicked);
    const auto* sync = findSubMenu (menu, "Sync");
    ASSERT_NE (sync, nullptr);
    EXPECT_NE (findSubMenu (*sync, "Dotted"), nullptr);
    EXPECT_NE (findSubMenu (*sync, "Triplets"), nullptr);
    // The same id names a sixteenth in the grid menu. Here it is looked up inside Sync and is not
    // ticked, because this note's repeat is Equal.
    EXPECT_FALSE (findItem (*sync, 104)->isTicked);

    f.editor.selectAll();
    // Both notes are selected and the menu is built for the plain one. Invert comes alive with the
    // second note, while flatten stays off although the other selected note has a repeat: it
    // depends on the note under the menu.
    menu = f.note (1).createNoteMenu();
    EXPECT_TRUE (findItem (menu, Editor::invertSelectionId)->isEnabled);
    EXPECT_FALSE (findItem (menu, Editor::flattenRepeatsId)->isEnabled);
    EXPECT_TRUE (findItem (menu, Editor::repeatOffId)->isTicked);
}

TEST (NoteEditorMenus, NoteMenuResultsSetRepeatsAndTransformTheSelection)
{
    NoteGridFixture f (makePhrase ({makeNote (2, 0, 480), makeNote (6, 960, 240)}));
    f.editor.selectAll();
    auto* first = &f.note (0);

    // The menu belongs to the note at index 0, but the check reads index 1: a repeat choice goes
    // to the selection, not just to the menu's note. The number added to the base id is the count.
    f.editor.handleNoteMenuResult (Editor::repeatEqualBaseId + 3, first);
    EXPECT_EQ (f.editor.getSequence().getNotes()[1].repeat.count, 3);
    EXPECT_EQ (f.listener.changes.getLast(), Editor::notesChanged);

    // An eighth triplet is two thirds of an eighth, 480 * 2 / 3 = 320 ticks.
    f.editor.handleNoteMenuResult (mirel::NoteLength (8, mirel::NoteLength::Triplet).getId(), first);
    const auto sync = f.editor.getSequence().getNotes()[0].repeat;
    EXPECT_TRUE (sync.isSync());
    EXPECT_EQ (sync.rate.getTicks(), 320);

    f.editor.handleNoteMenuResult (Editor::repeatOffId, first);
    EXPECT_FALSE (f.editor.getSequence().getNotes()[0].repeat.isActive());

    f.editor.handleNoteMenuResult (Editor::invertSelectionId, first);
    EXPECT_EQ (f.spans(), (Spans{{6, 0, 480}, {2, 960, 240}}));
    // The selection covers 0 to 1200, so the note at 0 with length 480 moves to 1200 - 480 = 720
    // and the one at 960 moves to 0.
    f.editor.handleNoteMenuResult (Editor::reverseSelectionId, first);
    EXPECT_EQ (f.spans(), (Spans{{2, 0, 240}, {6, 720, 480}}));

    // The copies start at 1200 and 1920 and take over the selection, so the delete that follows
    // removes them and leaves the originals.
    f.editor.handleNoteMenuResult (Editor::duplicateSelectionId, first);
    EXPECT_EQ (f.spans().size(), 4u);
    f.editor.handleNoteMenuResult (Editor::deleteNotesId, first);
    EXPECT_EQ (f.spans(), (Spans{{2, 0, 240}, {6, 720, 480}}));
}

TEST (NoteEditorMenus, FlattenRepeatsSplitsTheMenuNoteIntoSeparateNotes)
{
    struct Case
    {
        mirel::SequenceNote note;
        Spans expected;
    };
    // Equal splits 1000 ticks into three parts of 333.3. The starts 433.3 and 766.7 are rounded
    // separately, so the last is 767 and not 433 + 333 = 766. Sync steps by 240: the third step
    // begins at 480, inside the 700 ticks, and keeps its full length, which takes it to 720, past
    // the old end. A note without a repeat comes through unchanged.
    const Case cases[] = {
        {withRepeat (makeNote (2, 100, 1000), mirel::NoteRepeat::Equal, 3),
         {{2, 100, 333}, {2, 433, 333}, {2, 767, 333}}},
        {withRepeat (makeNote (2, 0, 700), mirel::NoteRepeat::Sync, 104),
         {{2, 0, 240}, {2, 240, 240}, {2, 480, 240}}},
        {makeNote (2, 0, 700), {{2, 0, 700}}},
    };

    for (const auto& k : cases)
    {
        NoteGridFixture f (makePhrase ({k.note, makeNote (9, 0, 240)}));
        f.editor.selectAll();
        // The row 9 note starts at 0 and comes first when the other starts at 100, so the menu's
        // note is picked by its row. Both are selected, to show that flattening does not spread to
        // the selection.
        auto* menuNote = f.editor.getNoteComponents()[f.note (0).note->number == 2 ? 0 : 1];

        f.editor.handleNoteMenuResult (Editor::flattenRepeatsId, menuNote);

        Spans rowTwo;
        for (const auto& n : f.spans())
            if (n[0] == 2)
                rowTwo.push_back (n);
        EXPECT_EQ (rowTwo, k.expected) << k.note.repeat.style;
        EXPECT_EQ (f.spans().size(), k.expected.size() + 1) << "only the menu's note is flattened";
        EXPECT_TRUE (f.editor.getSelectedNotes().isEmpty());
        EXPECT_EQ (f.listener.changes.getLast(), Editor::notesChanged);

        const auto flattened = f.editor.getSequence();

        for (const auto& n : flattened.getNotes())
            EXPECT_FALSE (n.repeat.isActive());
    }
}

TEST (NoteEditorMenus, ResultsForANoteThatWentAwayWhileTheMenuWasOpenAreDropped)
{
    NoteGridFixture f (makePhrase ({withRepeat (makeNote (2, 0, 960), mirel::NoteRepeat::Equal, 4)}));
    // Two answers are held back for the same note, one for each stage of its going away: the first
    // is used while the old component still exists, the second after it has been deleted.
    f.click (f.note (0), NoteGridFixture::at (100, 2), rightButton);
    auto flattenLater = std::exchange (f.editor.lastCallback, nullptr);
    f.click (f.note (0), NoteGridFixture::at (100, 2), rightButton);
    auto deleteLater = std::exchange (f.editor.lastCallback, nullptr);
    f.listener.changes.clear();

    auto changed = f.editor.getSequence();
    // The channel makes the note different, so it gets a new component, without touching the row,
    // start and length compared below.
    changed.getNotes().getReference (0).channel = 2;
    f.editor.setSequence (changed); // the note changed while the menus were open
    // With the new note selected, a late answer that fell back on the selection would change the
    // phrase and be noticed.
    f.editor.selectAll();
    flattenLater (Editor::flattenRepeatsId);
    pumpMessages(); // the old component is gone now
    deleteLater (Editor::deleteNotesId);

    EXPECT_EQ (f.spans(), (Spans{{2, 0, 960}}));
    EXPECT_TRUE (f.editor.getSequence().getNotes()[0].repeat.isEqual());
    EXPECT_TRUE (f.listener.changes.isEmpty());

    // The note's menu outlives its editor without harm.
    auto editor = std::make_unique<MenuRecordingNoteEditor>();
    editor->setSize (384, 160);
    editor->setSequence (makePhrase ({makeNote (2, 0, 960)}));
    editor->getNoteComponents()[0]->mouseDown (
        mouseAt (*editor->getNoteComponents()[0], {5.0f, 5.0f}, {5.0f, 5.0f}, rightButton));
    auto orphan = std::exchange (editor->lastCallback, nullptr);
    // The editor goes before the answer arrives, and its notes go with it, so the callback has to
    // find out for itself that neither is there.
    editor.reset();
    orphan (Editor::deleteNotesId);
    pumpMessages();
}
