#include "phrases/actions/UndoableUpdateSequence.h"

#include "phrases/PhraseManager.h"

UndoableUpdateSequence::UndoableUpdateSequence (PhraseManager& m, int i, mirel::MidiSequence phrase, void* s)
    : index (i)
    , oldPhrase (m.getSharedSequence (i))
    , newPhrase (m.makeSharedPhrase (std::move (phrase)))
    , manager (m)
    , source (s)
{
}

bool UndoableUpdateSequence::perform()
{
    // The first perform stores over oldPhrase, so the store's own comparison refuses an equal
    // phrase. A redo counts as done whatever it finds: a refused redo would make the undo manager
    // drop the whole history.
    if (manager.setSharedSequence (index, newPhrase, source))
        performed = true;

    return performed;
}

bool UndoableUpdateSequence::undo()
{
    manager.setSharedSequence (index, oldPhrase, nullptr);
    return true;
}
