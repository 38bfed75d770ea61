#pragma once

#include <juce_data_structures/juce_data_structures.h>

class PhraseManager;

/** Moves row from so that it ends at position to (the rows in between shift by one); undo moves it
    back. Row settings are edited outside the history, so undo moves the rows as they are now rather
    than restoring the list as it was. Refused when the two are equal or outside the list. Message
    thread. */
class UndoableMoveRow : public juce::UndoableAction
{
public:
    UndoableMoveRow (PhraseManager& manager, int from, int to);

    bool perform() override;
    bool undo() override;

private:
    bool moveRow (int source, int destination);

    PhraseManager& manager;
    int from;
    int to;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableMoveRow)
};
