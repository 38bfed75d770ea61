/*
 * Takes one entry out of a copy of the controller types, keeps it for undo and publishes the
 * shortened list.
 */
#include "phrases/actions/UndoableDeleteController.h"

#include "phrases/PhraseManager.h"

UndoableDeleteController::UndoableDeleteController (PhraseManager& m, int i)
    : manager (m)
    , index (i)
{
}

bool UndoableDeleteController::perform()
{
    auto types = manager.getControllerTypes();

    if (!juce::isPositiveAndBelow (index, types.size()))
        return false;

    // Copied before the removal, which shifts later types down: deleting index 1 of three moves
    // type 2 to 1.
    removedType = types.getReference (index);
    types.remove (index);
    manager.setControllerTypes (std::move (types));
    return true;
}

bool UndoableDeleteController::undo()
{
    auto types = manager.getControllerTypes();
    types.insert (index, removedType);
    manager.setControllerTypes (std::move (types));
    return true;
}
