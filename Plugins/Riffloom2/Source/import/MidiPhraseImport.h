#pragma once

#include "phrases/PhraseManager.h"

/**
    Makes a standard MIDI file the current phrase: each distinct pitch of the file gets a
    row of its own, lowest pitch on row 0; rows are added (one "Create multiple rows" step)
    when the phrase manager has fewer, never removed; the phrase keeps the manager's default
    controller lanes, empty, and is stored as one "Edit phrase" step.

    Returns false, changing nothing, for a file that cannot be read as a MIDI file; the
    caller tells the user. Message thread.
*/
bool importMidiFileAsCurrentPhrase (const juce::File& file, PhraseManager& phrases);
