#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <mirel_lib/mirel_lib.h>

class PhraseManager;

/** Gives controller type index a new kind, number, channel and name; undo puts back the type it had
    when the action was performed. Refused when the type is the same or index lies outside the list.
    The lanes of the phrases are changed by the actions before it in the same transaction.
    Message thread. */
class UndoableChangeController : public juce::UndoableAction
{
public:
    UndoableChangeController (PhraseManager& manager, int index, mirel::ControllerLane::LaneType newType);

    bool perform() override;
    bool undo() override;

private:
    PhraseManager& manager;
    mirel::ControllerLane::LaneType newType;
    mirel::ControllerLane::LaneType oldType;
    int index;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableChangeController)
};
