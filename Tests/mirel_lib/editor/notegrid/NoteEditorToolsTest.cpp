/*
 * Plays mouse gestures on the note editor in its Cursor, Pencil, Brush and Loop modes and checks
 * the notes, the selection, the stacking of the child components and what the listener hears. A
 * Gesture presses when it is built, moves with to() and ends with release(), so a test can look at
 * the editor in the middle of a drag; click and drag play a whole gesture. The pencil's note and
 * the marquee's hits count only from the release on, which is why those tests check on both sides
 * of it. Shift is held for the life of a ScopedModifiers object.
 */
#include "NoteGridTestSupport.h"

#include <gtest/gtest.h>

using namespace riffloom::test;
using Editor = mirel::NoteEditor;
using Selection = juce::Array<Editor::Note*>;

// The fixture's grid: one bar over 384 pixels (10 ticks a pixel, 1/16 grid = 24 pixels),
// 16 rows of 10 pixels. NoteGridFixture::at (tick, row) gives a point in editor pixels.

TEST (NoteEditorCursor, PressesSelectShiftAddsAndShiftClickOnASelectedNoteDropsIt)
{
    NoteGridFixture f (makePhrase ({makeNote (2, 0, 480), makeNote (5, 960, 480)}));
    auto& first = f.note (0);
    auto& second = f.note (1);

    f.click (first, f.at (200, 2));
    EXPECT_EQ (f.selection(), Selection ({&first}));
    EXPECT_TRUE (first.selected);

    {
        ScopedModifiers shift (shiftKey);
        f.click (second, f.at (1100, 5), shiftLeftButton);
        EXPECT_EQ (f.selection(), Selection ({&first, &second}));

        // Shift on a note that is already selected drops it at the release, and only because the
        // pointer stayed where it was.
        f.click (first, f.at (200, 2), shiftLeftButton);
        EXPECT_EQ (f.selection(), Selection ({&second})) << "released without moving";
        EXPECT_FALSE (first.selected);
    }

    EXPECT_EQ (f.listener.changes.getLast(), Editor::notesChanged) << "every release commits";

    // A click on empty grid without dragging clears the selection on release, even with shift.
    ScopedModifiers shift (shiftKey);
    Gesture press (f.editor, f.editor, f.at (2000, 10), shiftLeftButton);
    EXPECT_EQ (f.selection().size(), 1) << "shift keeps it at the press";
    press.release();
    EXPECT_TRUE (f.selection().isEmpty());
    EXPECT_FALSE (second.selected);
}

TEST (NoteEditorCursor, APressBringsTheSelectionInFrontInTheOrderOfSelecting)
{
    auto phrase = makePhrase ({makeNote (1, 0, 240), makeNote (2, 240, 240), makeNote (3, 480, 240),
                               makeNote (4, 720, 240), makeNote (5, 960, 240), makeNote (6, 1200, 240)});
    // This loop region lies over the note on row 2, so the hit test further down finds the note
    // only if the press has raised it.
    phrase.setRowLoop (2, {0, 1920});
    NoteGridFixture f (phrase);
    // JUCE's getComponentAt passes over invisible components, so the editor has to be shown for
    // the hit test.
    f.editor.setVisible (true);

    // Every commit brings the shade over the overhang to the front; the other children count.
    const auto children = [&f]
    {
        std::vector<juce::Component*> list;
        for (int i = 0; i < f.editor.getNumChildComponents(); ++i)
            if (auto* child = f.editor.getChildComponent (i); child != &f.editor.getOverhangBox())
                list.push_back (child);
        return list;
    };

    f.editor.setSelection (&f.note (4), false);
    f.editor.setSelection (&f.note (1), true);
    f.editor.setSelection (&f.note (3), true);

    // The others keep their order, the loop regions included; the selected notes follow them,
    // the last selected in front.
    auto expected = children();
    // The expected order is derived from the one before the press: the three selected notes are
    // taken out and put back at the end as 4, 1, 3, although note 1 is the one pressed.
    expected.erase (std::remove_if (expected.begin(), expected.end(),
                                    [&f] (juce::Component* c)
                                    { return c == &f.note (4) || c == &f.note (1) || c == &f.note (3); }),
                    expected.end());
    expected.insert (expected.end(), {&f.note (4), &f.note (1), &f.note (3)});

    f.click (f.note (1), f.at (300, 2));
    ASSERT_EQ (f.selection(), Selection ({&f.note (4), &f.note (1), &f.note (3)}));
    EXPECT_EQ (children(), expected);
    EXPECT_TRUE (f.note (1).isVisible());
    EXPECT_EQ (f.editor.getComponentAt (f.at (300, 2).toInt()), &f.note (1)) << "in front of row 2's loop";

    // Pressed again, in front already: nothing moves.
    f.click (f.note (4), f.at (1000, 5));
    // The pressed note is the rearmost of the three here, so raising it alone would break this
    // order.
    EXPECT_EQ (children(), expected);
}

TEST (NoteEditorNotes, AShownPhrasesNotesLieInItsOrderBehindTheLoopRegions)
{
    // Two notes overlapping on row 3 (a brush stroke can leave them so): the later one is in front.
    auto phrase = makePhrase ({makeNote (3, 0, 480), makeNote (3, 240, 480), makeNote (5, 960, 240)});
    phrase.setRowLoop (5, {0, 1920});
    NoteGridFixture f (phrase);
    f.editor.setVisible (true);
    const auto index = [&f] (juce::Component* c) { return f.editor.getIndexOfChildComponent (c); };
    const auto regions = index (f.editor.getLoopRegion (0));

    EXPECT_LT (index (&f.note (0)), index (&f.note (1)));
    EXPECT_LT (index (&f.note (1)), index (&f.note (2)));
    EXPECT_LT (index (&f.note (2)), regions);
    EXPECT_EQ (f.editor.getComponentAt (f.at (300, 3).toInt()), &f.note (1));

    // A reload that changes one note puts its new component behind the regions as well.
    auto changed = phrase;
    changed.getNotes().getReference (2).velocityMin = 50;
    f.editor.setSequence (changed);
    // The region's index is asked for again, because replacing a child can shift the indexes.
    EXPECT_LT (index (&f.note (2)), index (f.editor.getLoopRegion (0)));
    EXPECT_GT (index (&f.note (2)), index (&f.note (1)));
}

TEST (NoteEditorCursor, MarqueeSelectsTheNotesItTouches)
{
    NoteGridFixture f (makePhrase ({makeNote (2, 0, 480), makeNote (3, 960, 480), makeNote (12, 960, 480)}));

    Gesture marquee (f.editor, f.editor, f.at (1200, 1));
    marquee.to (f.at (2000, 6)).to (f.at (300, 6)); // dragged back left past its start
    EXPECT_TRUE (f.editor.getMarquee().isVisible());
    // Points lie in the middle of a row and row 15 is at the top, so row 6 is at y (15 - 6) * 10 +
    // 5 = 95 and row 1 at 145. Ticks 300 to 1200 give x 30 to 120. The box spans the start and the
    // current point only; the detour to tick 2000 no longer counts.
    EXPECT_EQ (f.editor.getMarquee().getBounds(), juce::Rectangle<int> (30, 95, 90, 50));
    // A hit sets the note's own flag during the drag while the selection list stays as it was.
    // Partial cover is enough: the first note runs from 0 to 480 and the box begins at 300.
    EXPECT_TRUE (f.note (0).selected && f.note (1).selected);
    EXPECT_FALSE (f.note (2).selected);
    EXPECT_TRUE (f.selection().isEmpty()) << "the hits join the selection at the release";
    const auto heard = f.listener.selectionChanges;
    EXPECT_GE (heard, 1);

    marquee.to (f.at (300, 6));
    EXPECT_EQ (f.listener.selectionChanges, heard) << "unchanged hits are not announced";

    marquee.release();
    EXPECT_FALSE (f.editor.getMarquee().isVisible());
    EXPECT_EQ (f.selection(), Selection ({&f.note (0), &f.note (1)}));
}

TEST (NoteEditorCursor, DoubleClickOnEmptyGridAddsASelectedCellNote)
{
    NoteGridFixture f (makePhrase ({makeNote (4, 1100, 500)}));
    f.editor.setNewNoteVelocity (64);

    f.click (f.editor, f.at (1000, 4), leftButton, 2);

    // Tick 1000 falls in the cell from 960 to 1200. The old note ran from 1100 to 1600, loses what
    // the new one covers and keeps 1200 to 1600, 400 ticks.
    EXPECT_EQ (f.spans(), (Spans{{4, 960, 240}, {4, 1200, 400}})) << "the new note wins the overlap";
    EXPECT_EQ (f.editor.getSequence().getNotes()[0].velocityMax, 64);
    EXPECT_EQ (f.selection().size(), 1);
    EXPECT_EQ (f.selection()[0]->note->timestamp, 960);
}

TEST (NoteEditorCursor, MovesSnapTheGrabbedNoteToTheNearestGridLine)
{
    struct Case
    {
        int dragTicks;
        bool shift;
        int start;
    };
    const Case cases[] = {
        {110, false, 960}, {130, false, 1200}, {-130, false, 720},
        {130, true, 1090}, {-5000, false, 0},  {5000, false, 3360},
    };

    // The note is grabbed at 1100, but its start is what snaps: 960 + 110 = 1070 is nearest to
    // 960, 960 + 130 = 1090 to 1200, and 960 - 130 = 830 to 720. Shift leaves 1090 as it is. The
    // far drags stop at 0 and at 3840 - 480 = 3360.
    for (const auto& k : cases)
    {
        NoteGridFixture f (makePhrase ({makeNote (2, 960, 480)}));
        ScopedModifiers keys (k.shift ? shiftKey : juce::ModifierKeys());
        f.hover (f.note (0), f.at (1100, 2));
        // The hover settles which part of the note a press takes hold of. 0 is the body, so the
        // drag below is a move and not a resize.
        ASSERT_EQ (f.note (0).resizeEdge, 0);

        f.drag (f.note (0), f.at (1100, 2), {f.at (1100 + k.dragTicks, 2)});

        EXPECT_EQ (f.spans(), (Spans{{2, k.start, 480}})) << k.dragTicks << (k.shift ? " with shift" : "");
        EXPECT_EQ (f.note (0).getX(), k.start / 10);
    }
}

TEST (NoteEditorCursor, GroupMovesKeepEveryNoteInsideTheRowsAndTheShownLength)
{
    NoteGridFixture f (
        makePhrase ({makeNote (14, 0, 240), makeNote (15, 960, 240), makeNote (8, 2880, 240)}));
    f.editor.selectAll();

    // Up two rows would push row 15 out: no note moves vertically, the time move still happens.
    f.drag (f.note (0), f.at (120, 14), {f.at (600, 16)});
    EXPECT_EQ (f.spans(), (Spans{{14, 480, 240}, {15, 1440, 240}, {8, 3360, 240}}));
    EXPECT_GT (f.listener.dragSteps, 0);

    // Right by a bar: the last note stops at the end of the shown length, the others keep the gap.
    f.drag (f.note (0), f.at (600, 14), {f.at (4440, 13)});
    // The last note ended at 3600 before this drag, so only 240 of the 3840 dragged ticks are left
    // to use, and the other two notes move by 240 as well. There is room for one row down, so that
    // part happens in full.
    EXPECT_EQ (f.spans(), (Spans{{13, 720, 240}, {14, 1680, 240}, {7, 3600, 240}}));
}

TEST (NoteEditorCursor, ResizesSnapWithoutShiftAndGoDownToThirtyTicksWithIt)
{
    struct Case
    {
        // 1 is the right edge, -1 the left.
        int edge;
        int dragToTick;
        bool shift;
        std::array<int, 2> startAndLength;
    };
    // The note spans 960 .. 1920; the right edge is grabbed at x 190, the left at x 97.
    const Case cases[] = {
        {1, 1500, false, {960, 480}}, // end snaps to 1440
        {1, 1000, false, {960, 240}}, // one grid step at least
        {1, 1020, true, {960, 60}},     {1, 980, true, {960, 30}},      {1, 9000, false, {960, 2880}},
        {-1, 1300, false, {1200, 720}}, {-1, 2000, false, {1680, 240}}, {-1, 1910, true, {1890, 30}},
        {-1, -500, false, {0, 1920}},
    };

    // The pointer's own tick sets the edge; the distance from the grab point to the edge is not
    // added. With shift, 1020 gives a length of 60, while 980 would leave 20 and is raised to 30.
    // Without shift, 9000 stops at 3840, a length of 2880. For the left edge the end at 1920 is
    // fixed, so a drag to 2000 is held at 1920 - 240 = 1680.
    for (const auto& k : cases)
    {
        NoteGridFixture f (makePhrase ({makeNote (2, 960, 960)}));
        ScopedModifiers keys (k.shift ? shiftKey : juce::ModifierKeys());
        const auto grab = f.at (k.edge == 1 ? 1900 : 970, 2);
        f.hover (f.note (0), grab);
        ASSERT_EQ (f.note (0).resizeEdge, k.edge);

        f.drag (f.note (0), grab, {f.at (k.dragToTick, 2)});
        EXPECT_EQ (f.spans(), (Spans{{2, k.startAndLength[0], k.startAndLength[1]}}))
            << "edge " << k.edge << " to " << k.dragToTick << (k.shift ? " with shift" : "");
    }
}

TEST (NoteEditorCursor, LeftEdgeResizesKeepTheEndAndNeverGrowANoteMoreThanTheDrag)
{
    struct Case
    {
        const char* what;
        Spans notes;
        int grabTick, releaseTick;
        bool shift;
        Spans expected;
    };
    // The last note is grabbed 1 pixel inside its left edge (10 ticks).
    const Case cases[] = {
        {"1/32 notes, onto its own start",
         {{3, 1800, 120}, {3, 1920, 120}},
         1930,
         1920,
         false,
         {{3, 1800, 120}, {3, 1920, 120}}},
        {"1/32 notes, released where pressed",
         {{3, 1800, 120}, {3, 1920, 120}},
         1930,
         1930,
         false,
         {{3, 1800, 120}, {3, 1920, 120}}},
        {"1/32 note, towards its end", {{3, 1920, 120}}, 1930, 2030, false, {{3, 1920, 120}}},
        {"1/32 note, one step left", {{3, 1920, 120}}, 1930, 1690, false, {{3, 1680, 360}}},
        {"1/32 note, shift towards its end", {{3, 1920, 120}}, 1930, 2030, true, {{3, 2010, 30}}},
        {"off the grid, released where pressed", {{3, 1730, 200}}, 1740, 1740, false, {{3, 1730, 200}}},
    };

    // The minimum of one grid step must not lengthen a note that is already shorter. The note at
    // 1920 ends at 2040, and 2040 - 240 = 1800 would lie across its neighbour, so its start stays.
    // A drag to 1690 snaps to 1680 and does lengthen it, to 360. With shift the limit is 30 ticks,
    // so the start stops at 2010. The note at 1730 would snap to 1680 without any movement, so it
    // stays as well.
    for (const auto& k : cases)
    {
        mirel::MidiSequence phrase = makePhrase ({});
        for (const auto& [row, start, length] : k.notes)
            phrase.getNotes().add (makeNote (row, start, length));
        phrase.sortAndUpdate();

        NoteGridFixture f (phrase);
        ScopedModifiers keys (k.shift ? shiftKey : juce::ModifierKeys());
        auto& grabbed = f.note ((int)k.notes.size() - 1);
        f.hover (grabbed, f.at (k.grabTick, 3));
        ASSERT_EQ (grabbed.resizeEdge, -1) << k.what;

        f.drag (grabbed, f.at (k.grabTick, 3), {f.at (k.releaseTick, 3)});
        EXPECT_EQ (f.spans(), k.expected) << k.what;
    }
}

TEST (NoteEditorTools, APressPastTheGridsRightEndDrawsNoNote)
{
    // The grid ends at x 384, so 390 stands for tick 3900, and the drag on to 395 stays outside
    // too.
    const juce::Point<float> pastTheEnd (390.0f, NoteGridFixture::at (0, 5).y);

    for (const auto mode : {Editor::Cursor, Editor::Pencil, Editor::Brush})
    {
        NoteGridFixture f;
        f.editor.setCursorMode (mode);
        // In Cursor mode a note is drawn by a double click, with the pencil and the brush by a
        // single press.
        f.drag (f.editor, pastTheEnd, {pastTheEnd + juce::Point<float> (5.0f, 0.0f)}, leftButton,
                mode == Editor::Cursor ? 2 : 1);
        EXPECT_EQ (f.spans(), Spans()) << "mode " << mode;
    }
}

TEST (NoteEditorPencil, DrawsOneNoteFromThePressedCellToTheSnappedPointer)
{
    NoteGridFixture f (makePhrase ({makeNote (3, 1200, 960)}));
    f.editor.setCursorMode (Editor::Pencil);

    Gesture pencil (f.editor, f.editor, f.at (500, 3));
    auto* drawn = f.editor.getPencilNote();
    ASSERT_NE (drawn, nullptr);
    EXPECT_EQ (f.selection(), Selection ({drawn}));
    // The press fills the cell from 480 to 720, so x is 48 and the width 24; row 3 has its top at
    // (15 - 3) * 10 = 120.
    EXPECT_EQ (drawn->getBounds(), juce::Rectangle<int> (48, 120, 24, 10));

    pencil.to (f.at (1500, 3));
    EXPECT_EQ (drawn->note->length, 960) << "the end snaps to 1440";
    EXPECT_EQ (f.editor.getNoteComponents().size(), 1) << "not in the phrase before the release";

    pencil.release();
    EXPECT_EQ (f.editor.getPencilNote(), nullptr);
    // The old note ran from 1200 to 2160. The drawn one ends at 1440, so the old one keeps 1440 to
    // 2160, 720 ticks.
    EXPECT_EQ (f.spans(), (Spans{{3, 480, 960}, {3, 1440, 720}})) << "the drawn note wins";
    // The selected note is looked up afresh; the pointer to the drawn note is not used once the
    // release has ended the stroke.
    EXPECT_EQ (f.selection().size(), 1);
    EXPECT_EQ (f.selection()[0]->note->timestamp, 480);
    EXPECT_EQ (f.listener.changes.getLast(), Editor::notesChanged);

    // With shift the pencil drags a marquee instead.
    ScopedModifiers shift (shiftKey);
    // The box covers rows 0 to 6 up to tick 3000, so it catches both notes on row 3, and no third
    // note is drawn.
    f.drag (f.editor, f.at (0, 0), {f.at (3000, 6)}, shiftLeftButton);
    EXPECT_EQ (f.editor.getNoteComponents().size(), 2);
    EXPECT_EQ (f.selection().size(), 2);
}

TEST (NoteEditorBrush, PaintsOneUnselectedCellNoteIntoEveryCellItPasses)
{
    NoteGridFixture f (makePhrase ({makeNote (1, 720, 480)}));
    f.editor.setCursorMode (Editor::Brush);
    f.editor.setNewNoteVelocity (90);

    // The stroke begins in the cell at 480, and 600 is still in it. 800 and 850 share the cell at
    // 720, which is painted once; row 2 at the same tick is a new cell. 9000 lies past the bar and
    // paints nothing, and the cells jumped over on the way there stay empty.
    f.drag (f.editor, f.at (500, 1),
            {f.at (600, 1), f.at (800, 1), f.at (850, 1), f.at (850, 2), f.at (9000, 2)});

    // Two notes on row 1 share the start 720 and differ only in length, so sorting gives them a
    // fixed order.
    auto spans = f.spans();
    std::sort (spans.begin(), spans.end());
    EXPECT_EQ (spans, (Spans{{1, 480, 240}, {1, 720, 240}, {1, 720, 480}, {2, 720, 240}}))
        << "no cell twice, nothing beyond the shown length, and the old note is overlapped, not cut";
    EXPECT_TRUE (f.selection().isEmpty());
    EXPECT_EQ (f.editor.getSequence().getNotes()[0].velocityMin, 90);
}

TEST (NoteEditorTools, ANewNoteInThePartialLastCellEndsAtThePhraseEnd)
{
    // One bar of 3/4 with a 1/2 grid: the second cell would run from 1920 to 3840.
    auto phrase = makePhrase ({}, 2880);
    phrase.setTimeSignature ({3, 4});
    // This phrase puts 2880 ticks on 384 pixels, 7.5 a pixel, so the fixture's conversion with 10
    // ticks a pixel does not fit and x is given directly: 300 * 7.5 = 2250. The rows are the same,
    // so y can still come from the fixture.
    const juce::Point<float> inLastCell (300.0f, NoteGridFixture::at (0, 5).y); // tick 2250

    for (const auto mode : {Editor::Cursor, Editor::Pencil, Editor::Brush})
    {
        NoteGridFixture f (phrase);
        f.editor.setGridLength (mirel::NoteLength (2, mirel::NoteLength::Straight));
        f.editor.setCursorMode (mode);
        ASSERT_EQ (f.editor.getLengthInTicks(), 2880);

        f.click (f.editor, inLastCell, leftButton, mode == Editor::Cursor ? 2 : 1);
        // A whole cell from 1920 would end at 3840; cut at 2880 it leaves 960. The phrase is not
        // stretched to hold the full cell.
        EXPECT_EQ (f.spans(), (Spans{{5, 1920, 960}})) << "mode " << mode;
        EXPECT_EQ (f.editor.getLengthInTicks(), 2880) << "mode " << mode;
    }
}

TEST (NoteEditorNotes, DoubleClickDeletesTheNoteAfterItsOwnHandlerReturns)
{
    for (auto mode : {Editor::Cursor, Editor::Brush, Editor::Loop})
    {
        NoteGridFixture f (makePhrase ({makeNote (2, 0, 480), makeNote (2, 960, 480)}));
        f.editor.setCursorMode (mode);
        f.editor.selectAll();
        // Turns null once the component is deleted, which lets the test tell a note that has left
        // the editor from one that is gone.
        juce::Component::SafePointer<Editor::Note> doomed (&f.note (1));

        // The second press is handled by the very note it removes, and deleting it there would
        // leave its handler running on a dead object. The note leaves the editor at once and is
        // deleted when the message queue runs.
        f.click (*doomed, f.at (1000, 2), leftButton, 2);

        ASSERT_NE (doomed.getComponent(), nullptr) << "still alive inside the event";
        EXPECT_FALSE (doomed->isVisible());
        EXPECT_EQ (doomed->getParentComponent(), nullptr);
        EXPECT_FALSE (f.editor.getSelectedNotes().contains (doomed.getComponent())) << mode;
        EXPECT_EQ (f.spans(), (Spans{{2, 0, 480}})) << mode;
        EXPECT_EQ (f.listener.changes, juce::Array<int> ({Editor::notesChanged}))
            << "the late release commits nothing";

        pumpMessages();
        EXPECT_EQ (doomed.getComponent(), nullptr) << mode;
    }
}

TEST (NoteEditorNotes, AListenerMayReplaceThePhraseInsideANoteRelease)
{
    NoteGridFixture f (makePhrase ({makeNote (2, 0, 480)}));

    // Replaces the phrase from inside the callback that a note's release sets off. The note's
    // component is swapped for a new one while the old one is still on the call stack, so the old
    // one must live until the messages run.
    struct Reloader : public Editor::Listener
    {
        void noteEditorChanged (Editor* editor, int) override
        {
            // Changed on the way back, so that the note gets a new component.
            auto phrase = editor->getSequence();
            phrase.getNotes().getReference (0).channel = 2;
            editor->setSequence (phrase);
        }
    } reloader;
    f.editor.addListener (&reloader);

    juce::Component::SafePointer<Editor::Note> pressed (&f.note (0));
    f.click (*pressed, f.at (100, 2));
    EXPECT_NE (pressed.getComponent(), &f.note (0)) << "rebuilt";
    // The component that was selected is the old one, and the selection is not carried over to its
    // replacement.
    EXPECT_TRUE (f.selection().isEmpty());

    // The listener is declared after the fixture and so destroyed before it; it has to leave the
    // editor's list first.
    f.editor.removeListener (&reloader);
    pumpMessages();
    EXPECT_EQ (pressed.getComponent(), nullptr);
    EXPECT_EQ (f.spans(), (Spans{{2, 0, 480}}));
}

TEST (NoteEditorNotes, LoopAndBrushModesIgnoreSinglePressesAndClearTheSelection)
{
    NoteGridFixture f (makePhrase ({makeNote (2, 0, 480)}));
    // Gives the first mode change in the loop something to clear.
    f.editor.selectAll();

    for (auto mode : {Editor::Loop, Editor::Brush})
    {
        f.editor.setCursorMode (mode);
        EXPECT_TRUE (f.selection().isEmpty());
        // In Cursor mode this drag would move the note by 900 ticks and three rows.
        f.drag (f.note (0), f.at (100, 2), {f.at (1000, 5)});
        EXPECT_EQ (f.spans(), (Spans{{2, 0, 480}})) << mode;
    }

    // The loop above ends in Brush mode, where the click below would paint a note.
    f.editor.setCursorMode (Editor::Loop);
    f.click (f.editor, f.at (2000, 9)); // empty grid in Loop mode
    EXPECT_EQ (f.editor.getNoteComponents().size(), 1);
}
