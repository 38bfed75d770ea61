#pragma once

#include <juce_data_structures/juce_data_structures.h>

class PhraseManager;

/** Moves row from so that it ends at position to (the rows in between shift by one); undo restores
    the list as it was before. Refused when the two are equal or outside the list. Message thread. */
class UndoableMoveRow : public juce::UndoableAction
{
public:
    UndoableMoveRow (PhraseManager& manager, int from, int to);

    bool perform() override;
    bool undo() override;

private:
    PhraseManager& manager;
    int from;
    int to;
    juce::ValueTree rowsBefore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableMoveRow)
};
