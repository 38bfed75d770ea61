/*
 * Replaces one entry in a copy of the controller types and hands the whole list back to the
 * manager, in both directions.
 */
#include "phrases/actions/UndoableChangeController.h"

#include "phrases/PhraseManager.h"

UndoableChangeController::UndoableChangeController (PhraseManager& m, int i,
                                                    mirel::ControllerLane::LaneType type)
    : manager (m)
    , newType (std::move (type))
    , index (i)
{
}

bool UndoableChangeController::perform()
{
    auto types = manager.getControllerTypes();

    if (!juce::isPositiveAndBelow (index, types.size()) || types.getReference (index) == newType)
        return false;

    // Taken on every perform, so a redo remembers the type it replaces at that moment.
    oldType = types.getReference (index);
    types.set (index, newType);
    manager.setControllerTypes (std::move (types));
    return true;
}

bool UndoableChangeController::undo()
{
    // Relies on index still naming the entry that perform changed, since the range is not tested
    // again.
    auto types = manager.getControllerTypes();
    types.set (index, oldType);
    manager.setControllerTypes (std::move (types));
    return true;
}
