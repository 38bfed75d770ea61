#pragma once

#include <juce_data_structures/juce_data_structures.h>

class PhraseManager;

/** Appends count rows of type Pitch, each ranked one above the highest Pitch row (at most 15);
    undo removes them again. Message thread. */
class UndoableNewRow : public juce::UndoableAction
{
public:
    UndoableNewRow (PhraseManager& manager, int count);

    bool perform() override;
    bool undo() override;

private:
    PhraseManager& manager;
    int count;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableNewRow)
};
