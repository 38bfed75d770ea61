/*
 * Removes or reinserts one row in a copy of the list, stores it, then notifies the listeners.
 */
#include "phrases/actions/UndoableDeleteRow.h"

#include "phrases/PhraseManager.h"

UndoableDeleteRow::UndoableDeleteRow (PhraseManager& m, int r)
    : manager (m)
    , row (r)
{
}

bool UndoableDeleteRow::perform()
{
    auto rows = manager.getRows();

    if (!juce::isPositiveAndBelow (row, rows.size()))
        return false;

    deleted = rows.removeAndReturn (row);
    manager.setRows (std::move (rows));
    manager.sendCurrentSequenceChanged();
    return true;
}

bool UndoableDeleteRow::undo()
{
    auto rows = manager.getRows();

    // One more than the size, because the row may belong at the end: deleting row 3 of four leaves
    // three, and 3 must still pass.
    if (!juce::isPositiveAndBelow (row, rows.size() + 1))
        return false;

    rows.insert (row, deleted);
    manager.setRows (std::move (rows));
    manager.sendCurrentSequenceChanged();
    return true;
}
