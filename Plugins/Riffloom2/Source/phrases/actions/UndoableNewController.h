#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <mirel_lib/mirel_lib.h>

class PhraseManager;

/** Appends a controller type; undo removes the last one. The lanes of the phrases are added by the
    actions before it in the same transaction. Message thread. */
class UndoableNewController : public juce::UndoableAction
{
public:
    UndoableNewController (PhraseManager& manager, mirel::ControllerLane::LaneType newType);

    bool perform() override;
    bool undo() override;

private:
    PhraseManager& manager;
    mirel::ControllerLane::LaneType newType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableNewController)
};
