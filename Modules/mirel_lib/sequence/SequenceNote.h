#pragma once

namespace mirel
{
/** One note of a phrase. It has no pitch of its own: `number` is its row (0 to 127), and the row's
    settings decide the pitches at playback.

    Each rendered occurrence draws its velocity, transpose and octave from the [min, max] ranges and
    plays with `chance` percent probability. Times are ticks at 960 per quarter note.
*/
struct SequenceNote
{
    /** Row 0, velocity 100, at tick 0, length 0, channel 1 (what juce::Array answers out of range). */
    SequenceNote() = default;

    /** Chance 100, no transpose, octave or repeat. The velocity range's end is never below its start. */
    SequenceNote (int number, juce::Range<int> velocity, int timestamp, int length, int channel);

    int chance = 100;
    int transposeMin = 0, transposeMax = 0;
    int octaveMin = 0, octaveMax = 0;
    int velocityMin = 100, velocityMax = 100;
    int number = 0;
    int timestamp = 0;
    int length = 0;
    int channel = 1;
    NoteRepeat repeat;

    /** The "note" tree; a "mods" child holds chance, transpose, octave and repeat where they differ from
        the defaults. */
    juce::ValueTree toValueTree() const;

    /** Reads a "note" tree. Fields are clamped to the ranges the editors allow (row 0..127,
        velocity 1..127, chance 0..100, transpose -24..24, octave -4..4, channel 1..16, start >= 0,
        length >= 1, Equal repeat counts 2..16), so a note read from outside input is always playable. */
    static SequenceNote fromValueTree (const juce::ValueTree& tree);

    /** What a stored note says before it is clamped: a missing value reads as its default. */
    struct Stored
    {
        int number = 0, velocityMin = 0, velocityMax = 0, timestamp = 0, length = 0, channel = 1;
        bool hasMods = false;
        int transposeMin = 0, transposeMax = 0, octaveMin = 0, octaveMax = 0, chance = 100;
        int repeatStyle = 0, repeatCount = 0;

        /** Takes one property of the "note" tree, or of its "mods" child; others are left out. */
        void read (const juce::Identifier& name, int value, bool ofMods);
    };

    /** The note fromValueTree makes of the tree the stored values were read from. */
    static SequenceNote fromStored (const Stored& stored);

    /** Equal when both notes' saved trees print as the same text: fields the saved form leaves out
        (a chance of 100 or more, the repeat rate) do not count. */
    bool isEqualTo (const SequenceNote& other) const;

    /** What the saved tree holds, field by field: equal for notes that are equal. */
    std::array<int, 13> getSavedFields() const;
    bool isNotEqualTo (const SequenceNote& other) const { return !isEqualTo (other); }
};
} // namespace mirel
