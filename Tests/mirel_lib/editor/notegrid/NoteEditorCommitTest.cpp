#include "NoteGridTestSupport.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

TEST (NoteEditorCommit, OverlapsResolveInFavourOfTheSelectedNote)
{
    struct Case
    {
        const char* what;
        mirel::SequenceNote other;
        Spans expected;
    };
    // The selected note spans 960 .. 1920 on row 2.
    const Case cases[] = {
        {"longer note around it is cut at its start", makeNote (2, 0, 3000), {{2, 0, 960}, {2, 960, 960}}},
        {"note reaching into it is cut", makeNote (2, 480, 960), {{2, 480, 480}, {2, 960, 960}}},
        {"note starting inside it moves to its end",
         makeNote (2, 1440, 960),
         {{2, 960, 960}, {2, 1920, 480}}},
        {"note inside it is deleted", makeNote (2, 1200, 240), {{2, 960, 960}}},
        {"note inside it up to its end is deleted, not left empty", makeNote (2, 1440, 480), {{2, 960, 960}}},
        {"note after it stays", makeNote (2, 1920, 240), {{2, 960, 960}, {2, 1920, 240}}},
        {"note on another row stays", makeNote (3, 960, 960), {{2, 960, 960}, {3, 960, 960}}},
    };

    for (const auto& k : cases)
    {
        NoteGridFixture f (makePhrase ({k.other}));
        auto* selected = f.editor.addNote (makeNote (2, 960, 960), true, true);
        EXPECT_EQ (f.editor.getSelectedNotes(), juce::Array<mirel::NoteEditor::Note*> ({selected})) << k.what;

        auto spans = f.spans();
        std::sort (spans.begin(), spans.end());
        EXPECT_EQ (spans, k.expected) << k.what;
        EXPECT_EQ (f.listener.changes.getLast(), mirel::NoteEditor::notesChanged) << k.what;
    }
}

TEST (NoteEditorCommit, SelectedNotesMoveTogetherWithoutCuttingEachOther)
{
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

    // A brush stroke may leave two notes overlapping on one row; moved together, both stay whole.
    {
        NoteGridFixture f (makePhrase ({makeNote (1, 0, 960), makeNote (1, 240, 240)}));
        EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress ('a', ctrl, 'a')));
        EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        EXPECT_EQ (f.spans(), (Spans{{2, 0, 960}, {2, 240, 240}}));
        EXPECT_EQ (f.selection().size(), 2);
    }

    // Dragged together by one of them, they stay whole while an unselected note still yields.
    {
        NoteGridFixture f (
            makePhrase ({makeNote (1, 0, 960), makeNote (1, 240, 240), makeNote (2, 1440, 960)}));
        f.editor.setSelection (&f.note (0), false);
        f.editor.setSelection (&f.note (1), true);
        f.drag (f.note (0), NoteGridFixture::at (480, 1), {NoteGridFixture::at (1440, 2)});
        EXPECT_EQ (f.spans(), (Spans{{2, 960, 960}, {2, 1200, 240}, {2, 1920, 480}}));
    }

    // Of two selected notes with one span exactly one survives the commit.
    {
        NoteGridFixture f (makePhrase ({makeNote (2, 960, 960), makeNote (2, 960, 960)}));
        f.editor.selectAll();
        EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        EXPECT_EQ (f.spans(), (Spans{{3, 960, 960}}));
        EXPECT_EQ (f.selection().size(), 1);
    }
}
