#pragma once

#include "phrases/RowSettings.h"

#include <juce_data_structures/juce_data_structures.h>

class PhraseManager;

/** Removes one row from the row list; undo puts that row back at its place. Row settings are
    edited outside the history, so the other rows keep the settings they have when undo runs.
    Refused for a row outside the list. The notes of the phrases are renumbered by the actions that follow it in the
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
    RowSettings deleted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableDeleteRow)
};
