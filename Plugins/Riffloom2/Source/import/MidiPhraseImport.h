#pragma once

#include "phrases/PhraseManager.h"

/** What importMidiFileAsCurrentPhrase made of a file. */
struct MidiPhraseImport
{
    /** False for a file that cannot be read as a MIDI file; nothing was changed then. */
    bool read = false;

    /** Notes of the pitches above the highest row a phrase has, left out. */
    int notesWithoutRow = 0;

    /** Notes starting past the longest phrase, left out. */
    int notesPastEnd = 0;

    /** The toast text when notes were left out, empty otherwise. */
    juce::String describeLeftOut (const juce::String& fileName) const;
};

/**
    Makes a standard MIDI file the current phrase: each distinct pitch of the file gets a
    row of its own, lowest pitch on row 0; rows are added (one "Create multiple rows" step)
    when the phrase manager has fewer, never removed; the phrase keeps the manager's default
    controller lanes, empty, and is stored as one "Edit phrase" step. A file of more pitches
    than a phrase has rows loses the notes of its highest ones.

    The caller tells the user what the result says. Message thread.
*/
MidiPhraseImport importMidiFileAsCurrentPhrase (const juce::File& file, PhraseManager& phrases);
