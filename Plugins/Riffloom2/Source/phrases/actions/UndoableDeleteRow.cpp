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

    rowsBefore = RowSettings::listToValueTree (rows);
    rows.remove (row);
    manager.setRows (std::move (rows));
    manager.sendCurrentSequenceChanged();
    return true;
}

bool UndoableDeleteRow::undo()
{
    manager.restoreRows (rowsBefore);
    manager.sendCurrentSequenceChanged();
    return true;
}
