#pragma once

#include "phrases/PhraseManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The pieces of the editor's commands that need no window: the phrase menu, the repeat box, the
    phrase-button tooltips and the rows that a regeneration may change. The editor binds them to
    its controls. Message thread only.
*/
namespace EditorCommands
{
/** Item ids of the phrase menu; "Copy to" phrase j is copyToFirstId + j. */
enum PhraseMenuItem
{
    renameItem = 1,
    moveLeftItem,
    moveRightItem,
    deleteItem,
    copyToFirstItem = 100
};

/** "Rename", "Move Left", "Move Right", "Copy to" (one entry per other phrase) and "Delete" for
    phrase index. */
juce::PopupMenu createPhraseMenu (const PhraseManager& phrases, int index);

/** Stores a copy of phrase from at phrase to, keeping phrase to's name; one undo step, no source. */
void copyPhrase (PhraseManager& phrases, int from, int to);

//==============================================================================
/** Repeat box ids: 1 "Forever", 3 "Never", 4 "1" to 7 "4"; the loop count is id - 2. */
void fillRepeatBox (juce::ComboBox& box);
inline int loopCountForRepeatId (int id) noexcept { return id - 2; }
inline int repeatIdForLoopCount (int loopCount) noexcept { return loopCount + 2; }

//==============================================================================
/** "Phrase j (note): ...", naming the keyswitch note of each phrase for the keyswitch octave. */
juce::StringArray makePhraseButtonTooltips (int keyswitchOctave);

/** The numbers of the rows in the row list whose generation lock is off, in row order. */
juce::Array<int> getUnlockedRows (const PhraseManager::RowList& rows);
} // namespace EditorCommands
