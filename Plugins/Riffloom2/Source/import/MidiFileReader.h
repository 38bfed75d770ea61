#pragma once

#include <mirel_lib/mirel_lib.h>

/**
    Reads a standard MIDI file into one phrase at 960 ticks per quarter note: every note-on
    of every track becomes a note on the row of its MIDI note number, with its velocity and
    channel; the phrase takes the file's earliest time signature (4/4 without one) and the
    whole number of bars that holds every note, at least one bar.

    Times are rescaled exactly and rounded to the nearest tick. Notes are paired in the order
    the file holds them (see StandardMidiFile); one whose note-off shares its tick is one tick
    long, and a note-on without a note-off ends at the end of the file. Notes starting past
    the longest phrase the model keeps are left out; when notesLeftOut is given it receives
    how many.

    A file that cannot be read, has no track or whose time format is SMPTE gives std::nullopt.
    Any thread; touches nothing but the file.
*/
std::optional<mirel::MidiSequence> readMidiFileAsSequence (const juce::File& file,
                                                           int* notesLeftOut = nullptr);
