#include "phrases/actions/UndoableMoveRow.h"

#include "phrases/PhraseManager.h"

UndoableMoveRow::UndoableMoveRow (PhraseManager& m, int f, int t)
    : manager (m)
    , from (f)
    , to (t)
{
}

bool UndoableMoveRow::perform()
{
    auto rows = manager.getRows();

    if (from == to || !juce::isPositiveAndBelow (from, rows.size())
        || !juce::isPositiveAndBelow (to, rows.size()))
        return false;

    rowsBefore = RowSettings::listToValueTree (rows);
    rows.move (from, to);
    manager.setRows (std::move (rows));
    manager.sendCurrentSequenceChanged();
    return true;
}

bool UndoableMoveRow::undo()
{
    manager.restoreRows (rowsBefore);
    manager.sendCurrentSequenceChanged();
    return true;
}
