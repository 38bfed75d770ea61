#pragma once

#include <mirel_lib/mirel_lib.h>

/**
    Rebuilds the buffer so that at every sample position the note-offs (and
    note-ons of velocity 0) come before all other events, each group keeping its
    order. The result stays in time order.

    `scratch` is the caller's spare buffer, left empty: a buffer already in that order
    stays as it is, any other is rebuilt in the spare and swapped with it. Passing the
    same spare buffer every block keeps the audio thread free of allocation.
*/
void sortNoteOffsFirst (juce::MidiBuffer& buffer, juce::MidiBuffer& scratch);

/** The same with a temporary spare buffer, which allocates; for code off the audio thread. */
void sortNoteOffsFirst (juce::MidiBuffer& buffer);
