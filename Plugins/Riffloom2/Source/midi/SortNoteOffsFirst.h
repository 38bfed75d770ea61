#pragma once

#include <mirel_lib/mirel_lib.h>

/**
    Rebuilds the buffer so that at every sample position the note-offs (and
    note-ons of velocity 0) come before all other events, each group keeping its
    order. The result stays in time order.

    `scratch` is the caller's spare buffer: it is cleared, filled and swapped with
    `buffer`. Passing the same spare buffer every block keeps the audio thread free
    of allocation once both buffers have grown to the largest block.
*/
void sortNoteOffsFirst (juce::MidiBuffer& buffer, juce::MidiBuffer& scratch);

/** The same with a temporary spare buffer, which allocates; for code off the audio thread. */
void sortNoteOffsFirst (juce::MidiBuffer& buffer);
