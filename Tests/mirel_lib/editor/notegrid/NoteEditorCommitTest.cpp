/*
 * Checks what a commit does when notes on one row overlap: selected notes keep their spans,
 * unselected ones are cut, moved or deleted to make room, and of selected notes with equal spans
 * one stays. Small hand-worked phrases cover the single rules first, through adding, keys and
 * dragging. A random test then changes selected notes directly, copies the state into a plain
 * pairwise model, runs the model and the editor's commit separately, and compares the remaining
 * notes and the selection order.
 */
#include "NoteGridTestSupport.h"

#include <gtest/gtest.h>
#include <numeric>
#include <random>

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
        // The other note is already in the phrase when the selected one is added, and adding
        // commits at once. For example, 1440 .. 2400 meets 960 .. 1920: its start moves to 1920
        // and its end stays, which leaves a length of 480.
        NoteGridFixture f (makePhrase ({k.other}));
        auto* selected = f.editor.addNote (makeNote (2, 960, 960), true, true);
        EXPECT_EQ (f.editor.getSelectedNotes(), juce::Array<mirel::NoteEditor::Note*> ({selected})) << k.what;

        // Sorted because the cases fix which spans remain, not the order in which the editor holds
        // them.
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
        // The shorter note lies wholly inside the longer one, so if it were unselected the commit
        // would delete it.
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
        // The drag goes 960 ticks right and one row up in number. The selected notes land at 960
        // and 1200, and the unselected 1440 .. 2400 gives way to the first by starting at 1920.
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

namespace
{
/** What a commit makes of the notes, worked out by comparing every selected note with every
    note, in the order of selecting and of the notes: the rules as they read. */
struct ReferenceCommit
{
    struct Entry
    {
        mirel::SequenceNote note;
        bool selected = false;
        // Doomed notes are flagged rather than erased, so the indices in selection stay valid
        // throughout the run.
        bool doomed = false;
    };

    std::vector<Entry> notes;
    std::vector<size_t> selection; // indices into notes, in the order of selecting
    int cuts = 0, moves = 0, deletions = 0, twinsDropped = 0;

    // Changes are made in place, so a later selected note meets what earlier ones left, and the
    // order matters. Take an unselected 1000 .. 3000 with 960 .. 1920 and 1920 .. 2400 selected.
    // In that order it is moved twice and ends as 2400 .. 3000. In the other order it is first cut
    // to 1000 .. 1920, which then lies inside the remaining selected note and is deleted.
    void run()
    {
        // Ends are exclusive: a note that starts exactly where another ends doesn't overlap it.
        const auto end = [] (const mirel::SequenceNote& n) { return n.timestamp + n.length; };

        for (auto editedIndex : selection)
        {
            const auto& e = notes[editedIndex].note;
            const auto editedDoomed = notes[editedIndex].doomed;

            for (size_t i = 0; i < notes.size(); ++i)
            {
                auto& other = notes[i];
                auto& h = other.note;

                if (i == editedIndex || h.number != e.number)
                    continue;

                const auto hEnd = end (h);
                const auto sameSpan = h.timestamp == e.timestamp && hEnd == end (e);

                if (other.selected)
                {
                    // The first twin in the order of selecting survives. Once the second is doomed
                    // it can't doom the first in its own turn, otherwise both would vanish.
                    if (sameSpan && !editedDoomed && !other.doomed)
                    {
                        other.doomed = true;
                        ++twinsDropped;
                    }
                }
                else if (h.timestamp < e.timestamp && hEnd > e.timestamp)
                {
                    // Only the part before the selected note is kept, even if the note reached
                    // beyond its end: 0 .. 3000 around 960 .. 1920 becomes 0 .. 960.
                    h.length = e.timestamp - h.timestamp;
                    ++cuts;
                }
                else if (h.timestamp >= e.timestamp && h.timestamp < end (e) && hEnd > end (e))
                {
                    h.timestamp = end (e);
                    // Uses the end taken before the start was moved, so the note gets shorter and
                    // its end stays in place.
                    h.length = hEnd - h.timestamp;
                    ++moves;
                }
                else if (h.timestamp >= e.timestamp && hEnd <= end (e) && !(sameSpan && editedDoomed)
                         && !other.doomed)
                {
                    other.doomed = true;
                    ++deletions;
                }
            }
        }
    }
};

Spans sortedSpans (Spans spans)
{
    std::sort (spans.begin(), spans.end());
    return spans;
}
} // namespace

TEST (NoteEditorCommit, ALongSelectionCutsAndDropsExactlyAsComparingEveryPairInTurn)
{
    // A fixed seed repeats the same phrases on each run, so a failing round can be found again by
    // its number.
    juce::Random random (4901);
    int cuts = 0, moves = 0, deletions = 0, twinsDropped = 0;
    constexpr int rounds = 600;

    for (int round = 0; round < rounds; ++round)
    {
        // Notes on three rows, overlapping freely (a brush stroke can leave them so), some of them
        // twins of another one's span.
        juce::Array<mirel::SequenceNote> data;
        const auto count = 2 + random.nextInt (30);

        for (int i = 0; i < count; ++i)
        {
            // About one note in five copies an earlier one. The first has nothing to copy, and
            // nextInt needs a range above zero.
            if (i > 0 && random.nextInt (5) == 0)
                data.add (data[random.nextInt (i)]);
            else
                data.add (
                    makeNote (random.nextInt (3), 30 * random.nextInt (120), 30 * (1 + random.nextInt (40))));
        }

        mirel::MidiSequence phrase;
        // Long enough that the phrase's end never interferes: the latest start is 3570, the
        // largest move 600 and the longest note 1200, which ends at 5370 of 7680 ticks.
        phrase.setLength (3840 * 2);
        phrase.getNotes().addArray (data);
        phrase.sortAndUpdate();
        NoteGridFixture f (phrase);
        const auto& components = f.editor.getNoteComponents();
        ASSERT_EQ (components.size(), count);

        // Some notes selected in a random order, then moved by one amount, as a drag or a key moves them.
        std::vector<int> order ((size_t)count);
        std::iota (order.begin(), order.end(), 0);
        std::shuffle (order.begin(), order.end(), std::mt19937 ((unsigned)round));
        order.resize ((size_t)(1 + random.nextInt (count)));

        for (auto index : order)
            f.editor.setSelection (components[index], true);

        const auto tickDelta = 30 * (random.nextInt (41) - 20);
        const auto rowDelta = random.nextInt (3) - 1;

        for (auto* note : f.editor.getSelectedNotes())
        {
            // The clamps push notes together as well: different starts can both become 0, and
            // neighbouring rows can merge at row 0 or 2, which makes new overlaps and twins.
            note->note->timestamp = juce::jmax (0, note->note->timestamp + tickDelta);
            note->note->number = juce::jlimit (0, 2, note->note->number + rowDelta);
        }

        ReferenceCommit reference;

        // Copied by value before the commit changes the notes. The entries follow the order of the
        // components, so the indices in order fit both.
        for (auto* note : components)
            reference.notes.push_back ({*note->note, note->selected});

        for (auto index : order)
            reference.selection.push_back ((size_t)index);

        reference.run();
        f.editor.commitChanges (mirel::NoteEditor::notesChanged);

        Spans expected, expectedSelection, selection;

        for (const auto& entry : reference.notes)
            if (!entry.doomed)
                expected.push_back ({entry.note.number, entry.note.timestamp, entry.note.length});

        for (auto index : reference.selection)
            if (const auto& entry = reference.notes[index]; !entry.doomed)
                expectedSelection.push_back ({entry.note.number, entry.note.timestamp, entry.note.length});

        for (auto* note : f.editor.getSelectedNotes())
            selection.push_back ({note->note->number, note->note->timestamp, note->note->length});

        ASSERT_EQ (sortedSpans (f.spans()), sortedSpans (expected)) << "round " << round;
        // Compared unsorted, unlike the spans above, because the order of selecting has to survive
        // the commit.
        ASSERT_EQ (selection, expectedSelection) << "round " << round << ": the selection keeps its order";
        ASSERT_EQ ((int)f.editor.getNoteComponents().size(), (int)expected.size());

        // The totals guard the test itself: if the random phrases stopped producing overlaps, the
        // comparisons would still pass but prove little.
        cuts += reference.cuts;
        moves += reference.moves;
        deletions += reference.deletions;
        twinsDropped += reference.twinsDropped;
    }

    // Every rule was met often.
    EXPECT_GT (cuts, rounds / 2);
    EXPECT_GT (moves, rounds / 2);
    EXPECT_GT (deletions, rounds / 2);
    EXPECT_GT (twinsDropped, rounds / 10);
}
