#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** A named set of pitch classes: one flag per semitone above the root (index 0, the root, to 11).

    A plain value; copies are independent. Nothing here locks: each thread works on its own copy.
*/
struct Scale
{
    static constexpr int numSemitones = 12;

    Scale() = default;
    Scale (const juce::String& name, const juce::Array<bool>& intervals);

    juce::String name;
    juce::Array<bool> intervals;

    /** The "scale" tree: "name" and "intervals" (the flags as "1"/"0" separated by single blanks). */
    juce::ValueTree toValueTree() const;

    /** Reads a "scale" tree; a tree that is invalid or of another type changes nothing. The flags always
        come out as 12: missing entries are not in the scale, extra ones are ignored. */
    void fromValueTree (const juce::ValueTree& tree);

    bool operator== (const Scale& other) const { return name == other.name && intervals == other.intervals; }
    bool operator!= (const Scale& other) const { return !operator== (other); }
};
