/*
 * Appends a type to a copy of the controller types and publishes it; undo drops the last entry.
 */
#include "phrases/actions/UndoableNewController.h"

#include "phrases/PhraseManager.h"

UndoableNewController::UndoableNewController (PhraseManager& m, mirel::ControllerLane::LaneType type)
    : manager (m)
    , newType (std::move (type))
{
}

bool UndoableNewController::perform()
{
    auto types = manager.getControllerTypes();
    types.add (newType);
    manager.setControllerTypes (std::move (types));
    return true;
}

bool UndoableNewController::undo()
{
    auto types = manager.getControllerTypes();
    // Holds no index, so the added type must be last again when undo runs.
    types.removeLast();
    manager.setControllerTypes (std::move (types));
    return true;
}
