#pragma once

#include <mirel_lib/mirel_lib.h>

/**
    Reads a standard MIDI file into one phrase at 960 ticks per quarter note: every note-on
    of every track becomes a note on the row of its MIDI note number, with its velocity and
    channel; the phrase takes the file's earliest time signature (4/4 without one) and the
    whole number of bars that holds every note, at least one bar.

    A file that cannot be read, whose first track is empty or whose time format is SMPTE
    gives std::nullopt. A note-on without a note-off ends at the end of the file. Any thread;
    touches nothing but the file.
*/
std::optional<mirel::MidiSequence> readMidiFileAsSequence (const juce::File& file);
