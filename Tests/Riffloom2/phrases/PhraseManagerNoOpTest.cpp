/*
 * Sets up three real edits, then repeats edits that leave the state equal and checks that neither
 * the undo history nor the listener notices.
 */
#include "phrases/PhraseManager.h"

#include <gtest/gtest.h>

using mirel::MidiSequence;
using mirel::SequenceNote;

namespace
{
struct RecordingListener : mirel::AdvancedSequenceManager::Listener
{
    void sequenceManagerChanged (int index, void*) override { changed.push_back (index); }
    std::vector<int> changed;
};

/** Five four-note chords and more: enough notes that an unstable sort reorders them. */
MidiSequence chords (const PhraseManager& manager)
{
    auto phrase = manager.createDefaultPhrase();

    // Notes i = 20 to 23 all start at 2400 and differ in row and length, so a changed order among
    // equal start times would make the phrase unequal.
    for (int i = 0; i < 24; ++i)
        phrase.getNotes().add (SequenceNote (i, {100, 100}, (i / 4) * 480, 120 + i, 1));

    phrase.sortAndUpdate();
    return phrase;
}
} // namespace

TEST (PhraseManagerNoOp, EditsThatChangeNothingRecordNoStep)
{
    PhraseManager manager (1);
    manager.editPhrase (0, chords (manager), nullptr);
    // The same content as phrase 0, so that swapping the two later changes nothing.
    manager.editPhrase (1, chords (manager), nullptr);
    manager.renamePhrase (2, "Verse");
    const auto steps = manager.getUndoManager().getUndoDescriptions();
    ASSERT_EQ (steps.size(), 3);

    RecordingListener listener;
    // Added after the setup, so its three edits are not in the list.
    manager.addListener (&listener);

    manager.editPhrase (0, manager.getSequence (0), nullptr);
    manager.renamePhrase (0, manager.getSequence (0).getName());
    manager.renamePhrase (2, "Verse");
    manager.movePhraseRight (0); // two equal phrases
    manager.renameController (0, manager.getControllerTypes()[0].name);

    EXPECT_EQ (manager.getUndoManager().getUndoDescriptions(), steps);
    EXPECT_TRUE (listener.changed.empty());
    manager.removeListener (&listener);
}
