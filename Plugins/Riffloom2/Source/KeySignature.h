#pragma once

#include "Scale.h"

/** A Scale placed on a root note (pitch class 0 = C to 11 = B); by default "Major" on C.

    A plain value. The processor keeps one and replaces it as a whole.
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

    /** The flags of "Major": 1 0 1 0 1 1 0 1 0 1 0 1. */
    static Scale getMajorScale();
};
