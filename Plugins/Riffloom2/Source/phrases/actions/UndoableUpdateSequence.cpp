#include "phrases/actions/UndoableUpdateSequence.h"

#include "phrases/PhraseManager.h"

UndoableUpdateSequence::UndoableUpdateSequence (PhraseManager& m, int i, mirel::MidiSequence phrase, void* s)
    : index (i)
    , oldPhrase (m.getSequence (i))
    , newPhrase (std::move (phrase))
    , manager (m)
    , source (s)
{
}

bool UndoableUpdateSequence::perform()
{
    if (oldPhrase.isEqualTo (newPhrase))
        return false;

    manager.setSequence (index, newPhrase, source);
    return true;
}

bool UndoableUpdateSequence::undo()
{
    manager.setSequence (index, oldPhrase, nullptr);
    return true;
}
