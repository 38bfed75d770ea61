#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <mirel_lib/mirel_lib.h>

class PhraseManager;

/** Replaces one stored phrase; undo puts back the phrase that was stored when the action was made.
    Refused (perform returns false) when the new phrase equals the old one. The old and the new
    phrase are shared with the store, never copied. Message thread. */
class UndoableUpdateSequence : public juce::UndoableAction
{
public:
    UndoableUpdateSequence (PhraseManager& manager, int index, mirel::MidiSequence newPhrase, void* source);

    bool perform() override;
    bool undo() override;

private:
    int index;
    mirel::AdvancedSequenceManager::SharedPhrase oldPhrase;
    mirel::AdvancedSequenceManager::SharedPhrase newPhrase;
    PhraseManager& manager;
    void* source;
    bool performed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableUpdateSequence)
};
