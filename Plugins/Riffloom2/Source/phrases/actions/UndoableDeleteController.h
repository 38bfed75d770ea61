#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <mirel_lib/mirel_lib.h>

class PhraseManager;

/** Removes controller type index; undo inserts it again at that position. Refused when index lies
    outside the list. The lanes of the phrases are removed by the actions before it in the same
    transaction. Message thread. */
class UndoableDeleteController : public juce::UndoableAction
{
public:
    UndoableDeleteController (PhraseManager& manager, int index);

    bool perform() override;
    bool undo() override;

private:
    PhraseManager& manager;
    mirel::ControllerLane::LaneType removedType;
    int index;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableDeleteController)
};
