#pragma once

#include <juce_data_structures/juce_data_structures.h>

class PhraseManager;

/** Removes one row from the row list; undo restores the list as it was before. Refused for a row
    outside the list. The notes of the phrases are renumbered by the actions that follow it in the
    same transaction. Message thread. */
class UndoableDeleteRow : public juce::UndoableAction
{
public:
    UndoableDeleteRow (PhraseManager& manager, int row);

    bool perform() override;
    bool undo() override;

private:
    PhraseManager& manager;
    int row;
    juce::ValueTree rowsBefore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableDeleteRow)
};
