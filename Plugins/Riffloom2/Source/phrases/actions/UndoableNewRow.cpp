/*
 * Appends pitch rows to a copy of the manager's list and, on undo, cuts as many off the end,
 * storing the whole list before announcing the change.
 */
#include "phrases/actions/UndoableNewRow.h"

#include "phrases/PhraseManager.h"

UndoableNewRow::UndoableNewRow (PhraseManager& m, int c)
    : manager (m)
    , count (c)
{
}

bool UndoableNewRow::perform()
{
    if (count <= 0)
        return false;

    auto rows = manager.getRows();

    for (int i = 0; i < count; ++i)
    {
        // Searched afresh for each row so earlier additions count: 3 leads to 4, then 5; without
        // Pitch rows, 0.
        int highest = -1;

        for (const auto& row : rows)
            if (row.type == (int)RowTriggerType::Pitch)
                highest = juce::jmax (highest, row.value);

        RowSettings row;
        row.type = (int)RowTriggerType::Pitch;
        row.value = juce::jmin (highest + 1, 15);
        rows.add (row);
    }

    manager.setRows (std::move (rows));
    manager.sendCurrentSequenceChanged();
    return true;
}

bool UndoableNewRow::undo()
{
    auto rows = manager.getRows();
    rows.removeLast (count);
    manager.setRows (std::move (rows));
    manager.sendCurrentSequenceChanged();
    return true;
}
