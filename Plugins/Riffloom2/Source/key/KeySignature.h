#pragma once

#include "key/Scale.h"

#include <mirel_lib/mirel_lib.h>

/** A Scale placed on a root note (pitch class 0 = C to 11 = B); by default "Major" on C.

    A plain value. The processor keeps one and replaces it as a whole. Snapping runs on the audio thread and
    allocates nothing, except the snapBuffer overload without a spare buffer; naming and the tree are for the
    message thread.
*/
struct KeySignature
{
    /** "Major" on C. */
    KeySignature();
    KeySignature (const Scale& scale, int root);

    Scale scale;
    int root = 0;

    /** The root's note name, a blank and the scale name, for example "C Major". A root from 12 to 127 is
        named by root modulo 12; a root outside 0..127 has an empty note name. */
    juce::String getName() const;

    /** The "key_signature" tree: "name" (written only, never read), "root" and the "scale" child. */
    juce::ValueTree toValueTree() const;

    /** Reads a "key_signature" tree; a tree that is invalid or of another type changes nothing. A missing
        "root" reads as 0 and a stored root is taken modulo 12; a missing "scale" child keeps the scale. */
    void fromValueTree (const juce::ValueTree& tree);

    //==============================================================================
    /** Whether the pitch's semitone above the root (0..11, also for negative pitches) is in the scale. */
    bool isInScale (int pitch) const noexcept;

    /**
        The pitch itself when it is in the scale, else the nearest pitch of the scale
        within an octave, upward first at equal distance (in C Major 61 gives 62).
        Only pitches of 0..127 are tried, so a note snaps to a note. A scale with no
        semitone set leaves every pitch unchanged.
    */
    int snapNote (int pitch) const noexcept;

    /**
        Snaps the note number of every note-on and note-off, after putting the
        note-offs first at each position; channel, velocity, position and all other
        events stay. `scratch` is the caller's spare buffer (see sortNoteOffsFirst):
        with the same one each block the audio thread allocates nothing.
    */
    void snapBuffer (juce::MidiBuffer& buffer, juce::MidiBuffer& scratch) const;

    /** The same with a temporary spare buffer, which allocates. */
    void snapBuffer (juce::MidiBuffer& buffer) const;

    /** Snaps the note number of every note-on and note-off in the array; others stay. */
    void snapMessages (juce::Array<juce::MidiMessage>& messages) const;

    /** Snaps the message's note number when it is a note-on or note-off. */
    void snapMessage (juce::MidiMessage& message) const;

    /** The flags of "Major": 1 0 1 0 1 1 0 1 0 1 0 1. */
    static Scale getMajorScale();
};
