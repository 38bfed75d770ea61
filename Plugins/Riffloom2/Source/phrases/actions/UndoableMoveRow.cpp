/*
 * Performs and undoes a move through one helper, with the two positions swapped for undo.
 */
#include "phrases/actions/UndoableMoveRow.h"

#include "phrases/PhraseManager.h"

UndoableMoveRow::UndoableMoveRow (PhraseManager& m, int f, int t)
    : manager (m)
    , from (f)
    , to (t)
{
}

bool UndoableMoveRow::perform() { return moveRow (from, to); }

bool UndoableMoveRow::undo() { return moveRow (to, from); }

bool UndoableMoveRow::moveRow (int source, int destination)
{
    auto rows = manager.getRows();

    if (source == destination || !juce::isPositiveAndBelow (source, rows.size())
        || !juce::isPositiveAndBelow (destination, rows.size()))
        return false;

    // Moving 1 to 3 turns A B C D into A C D B; moving 3 to 1 restores it.
    rows.move (source, destination);
    manager.setRows (std::move (rows));
    manager.sendCurrentSequenceChanged();
    return true;
}
