#include "NoteGridTestSupport.h"

#include <gtest/gtest.h>

using namespace riffloom::test;
using Editor = mirel::NoteEditor;
using mirel::RowLoop;

namespace
{
/** A phrase with loops on some rows, shown in Loop mode. */
struct LoopFixture : public NoteGridFixture
{
    explicit LoopFixture (std::initializer_list<std::pair<int, RowLoop>> loops, int length = 3840)
        : NoteGridFixture (phraseWith (loops, length))
    {
        editor.setCursorMode (Editor::Loop);
    }

    static mirel::MidiSequence phraseWith (std::initializer_list<std::pair<int, RowLoop>> loops, int length)
    {
        auto phrase = makePhrase ({makeNote (2, 0, 480)}, length);
        for (const auto& [row, loop] : loops)
            phrase.setRowLoop (row, loop);
        return phrase;
    }

    Editor::LoopRegion& region (int row) { return *editor.getLoopRegion (row); }

    /** Hovers at x on the row (picking the edge), then drags horizontally to toX and releases. */
    void dragRegion (int row, float x, float toX)
    {
        const juce::Point<float> from (x, NoteGridFixture::at (0, row).y);
        hover (region (row), from);
        drag (region (row), from, {{toX, from.y}});
    }

    RowLoop loop (int row) const { return editor.getSequence().getRowLoop (row); }
};
} // namespace

TEST (LoopRegion, StretchingTheRightEdgeOfARowWithoutALoopStartsOneFromZero)
{
    LoopFixture f ({});
    EXPECT_EQ (f.region (3).getBounds(), juce::Rectangle<int> (0, 120, 384, 10))
        << "the whole phrase on the row";

    f.dragRegion (3, 382.0f, 190.0f); // the edge lands at 1920 + a little
    EXPECT_EQ (f.loop (3), (RowLoop{0, 1920}));
    EXPECT_EQ (f.region (3).getBounds(), juce::Rectangle<int> (0, 120, 192, 10));
    EXPECT_TRUE (f.editor.getLoopEndShade (3)->isVisible());
    EXPECT_EQ (f.editor.getLoopEndShade (3)->getBounds(), juce::Rectangle<int> (192, 120, 192, 10));
    EXPECT_EQ (f.listener.changes.getLast(), Editor::loopChanged);

    f.dragRegion (3, 190.0f, 400.0f); // back to the phrase's end
    EXPECT_EQ (f.loop (3), RowLoop::none());
    EXPECT_FALSE (f.editor.getLoopEndShade (3)->isVisible());
}

TEST (LoopRegion, EndsSnapToTheGridUnlessShiftIsHeld)
{
    struct Case
    {
        RowLoop loop;
        float grabX, toX;
        bool shift;
        RowLoop expected;
    };
    const Case cases[] = {
        {{0, 960}, 95.0f, 153.0f, false, {0, 1440}},       // right edge to 1540: snapped
        {{0, 960}, 95.0f, 153.0f, true, {0, 1540}},        // tick by tick
        {{0, 960}, 95.0f, -50.0f, false, {0, 240}},        // at least one grid step
        {{0, 960}, 95.0f, -50.0f, true, {0, 1}},           // at least one tick
        {{960, 1920}, 97.0f, 297.0f, false, {1680, 1920}}, // left edge past the right one stops a step before
                                                           // it
        {{960, 1920}, 97.0f, 297.0f, true, {1919, 1920}},
        {{960, 1920}, 97.0f, -100.0f, false, {0, 1920}},
        {{0, 960}, 48.0f, 59.0f, false, {0, 960}},      // moved a little less than half a step
        {{0, 960}, 48.0f, 61.0f, false, {240, 1200}},   // a little more
        {{0, 960}, 48.0f, 400.0f, false, {2880, 3840}}, // up to the shown length
    };

    for (const auto& k : cases)
    {
        LoopFixture f ({{5, k.loop}});
        ScopedModifiers keys (k.shift ? shiftKey : juce::ModifierKeys());
        f.dragRegion (5, k.grabX, k.toX);
        EXPECT_EQ (f.loop (5), k.expected) << k.loop.start << ".." << k.loop.end << " grabbed at " << k.grabX
                                           << " to " << k.toX << (k.shift ? " with shift" : "");
        EXPECT_EQ (f.region (5).getY(), 100) << "stays on its row";
    }
}

TEST (LoopRegion, AMovedLoopBeyondThePhraseIsCutByTheCommit)
{
    LoopFixture f ({{5, {0, 960}}}, 3000); // shown length is still one bar
    f.dragRegion (5, 48.0f, 400.0f);
    EXPECT_EQ (f.loop (5), (RowLoop{2880, 3000}));
}

TEST (LoopRegion, DoubleClickResetsOnlyItsRowAndRightClickOpensTheEditorMenuForIt)
{
    LoopFixture f ({{5, {0, 960}}, {6, {480, 960}}});

    f.click (f.region (5), {40.0f, NoteGridFixture::at (0, 5).y}, leftButton, 2);
    EXPECT_EQ (f.loop (5), RowLoop::none());
    EXPECT_EQ (f.loop (6), (RowLoop{480, 960}));

    f.click (f.region (6), {60.0f, NoteGridFixture::at (0, 6).y}, rightButton);
    EXPECT_EQ (f.editor.getMenuRow(), 6);
    ASSERT_EQ (f.editor.menusShown, 1);
    f.editor.choose (Editor::resetLoopRegionId);
    EXPECT_EQ (f.loop (6), RowLoop::none());
    EXPECT_EQ (f.listener.changes.getLast(), Editor::loopChanged);
}

TEST (LoopRegion, TakesTheMouseOnlyInLoopMode)
{
    LoopFixture f ({{2, {0, 960}}});
    f.editor.setVisible (true); // hit tests look only at visible components
    const auto onNote = NoteGridFixture::at (200, 2).toInt();

    EXPECT_EQ (f.editor.getComponentAt (onNote), f.editor.getLoopRegion (2));
    EXPECT_EQ (f.region (2).getAlpha(), 1.0f);

    f.editor.setCursorMode (Editor::Cursor);
    EXPECT_EQ (f.editor.getComponentAt (onNote), &f.note (0));
    EXPECT_NEAR (f.region (2).getAlpha(), 0.3f, 0.01f);
}

TEST (LoopRegion, NotesDrawnOrSelectedSinceThePhraseWasShownLeaveTheMouseToTheRegions)
{
    LoopFixture f ({{2, {0, 960}}, {4, {0, 1920}}});
    f.editor.setVisible (true);
    f.editor.setCursorMode (Editor::Cursor);

    // A new note on row 4, and the note of row 2 selected: both come in front of the regions.
    f.click (f.editor, NoteGridFixture::at (1000, 4), leftButton, 2);
    ASSERT_EQ (f.spans(), (Spans{{2, 0, 480}, {4, 960, 240}}));
    for (auto* note : f.editor.getNoteComponents())
        if (note->note->number == 2)
            f.click (*note, NoteGridFixture::at (200, 2));
    ASSERT_EQ (f.selection().size(), 1);
    f.editor.setCursorMode (Editor::Loop);

    const auto onNewNote = NoteGridFixture::at (1100, 4);
    const auto onOldNote = NoteGridFixture::at (200, 2);
    ASSERT_EQ (f.editor.getComponentAt (onNewNote.toInt()), f.editor.getLoopRegion (4));
    ASSERT_EQ (f.editor.getComponentAt (onOldNote.toInt()), f.editor.getLoopRegion (2));

    // A drag that starts on the new note moves row 4's loop; a double-click on the old one resets row 2's.
    auto& underNewNote = *f.editor.getComponentAt (onNewNote.toInt());
    f.hover (underNewNote, onNewNote);
    f.drag (underNewNote, onNewNote, {{onNewNote.x + 96.0f, onNewNote.y}});
    EXPECT_EQ (f.loop (4), (RowLoop{960, 2880}));
    f.click (*f.editor.getComponentAt (onOldNote.toInt()), onOldNote, leftButton, 2);
    EXPECT_EQ (f.loop (2), RowLoop::none());
    EXPECT_EQ (f.spans(), (Spans{{2, 0, 480}, {4, 960, 240}})) << "no note was deleted";
}

TEST (NoteEditorPlayheads, LoopedRowsWrapThePlayheadIntoTheirLoop)
{
    // Row 5's loop has no span (a commit can leave {P, P}): it shows the phrase playhead.
    LoopFixture f ({{2, {0, 2000}}, {4, {1000, 3000}}, {5, {960, 960}}});
    f.editor.setPlayheadPosition (2500);

    const auto& ticks = f.editor.getPlayheadTicks();
    ASSERT_EQ (ticks.size(), 128);
    EXPECT_EQ (ticks[2], 500.0f);
    EXPECT_EQ (ticks[3], 2500.0f);
    EXPECT_EQ (ticks[4], 2500.0f) << "inside its loop";
    EXPECT_EQ (ticks[5], 2500.0f);
    EXPECT_EQ (f.editor.getPlayheadLine (2)->getBounds(), juce::Rectangle<int> (50, 130, 1, 10));
    EXPECT_EQ (f.editor.getPlayheadLine (3)->getBounds(), juce::Rectangle<int> (250, 120, 1, 10));

    f.editor.setPlayheadPosition (5000);
    EXPECT_EQ (f.editor.getPlayheadLine (3)->getX(), 384) << "clamped to the width";

    mirel::NoteEditor fresh; // no rows built yet
    fresh.setPlayheadPosition (100);
    EXPECT_EQ (fresh.getPlayheadTicks().size(), 128);
}

TEST (NoteEditorCommit, LoopsAreClippedToAShortenedPhrase)
{
    LoopFixture f ({{1, {2400, 2880}}, {2, {480, 2880}}, {3, {0, 960}}});
    auto shorter = f.editor.getSequence();
    shorter.setLength (1920);
    f.editor.setSequence (shorter);

    f.editor.commitChanges (Editor::loopChanged);

    EXPECT_EQ (f.loop (1), RowLoop::none()) << "the phrase ends before its start";
    EXPECT_EQ (f.loop (2), (RowLoop{480, 1920}));
    EXPECT_EQ (f.loop (3), (RowLoop{0, 960}));
    EXPECT_EQ (f.region (2).getBounds(), juce::Rectangle<int> (48, 130, 144, 10));
    EXPECT_EQ (f.editor.getOverhangBox().getBounds(), juce::Rectangle<int> (192, 0, 192, 160));
    EXPECT_EQ (f.listener.changes, juce::Array<int> ({Editor::loopChanged}));

    f.editor.commitChanges (Editor::valuesChanged);
    EXPECT_EQ (f.listener.changes.getLast(), Editor::valuesChanged) << "the kind is passed through";
}
