#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

/** What drives a row: a held note by rank of pitch, velocity or arrival, a fixed note, a random held note
    or all of them. Stored as its int value. */
enum class RowTriggerType
{
    Pitch = 0,    ///< value = rank from the lowest held note, 16 = the highest
    Velocity = 1, ///< value = rank from the quietest, 8 = the loudest
    Timing = 2,   ///< value = rank from the oldest, 8 = the latest
    Fixed = 3,    ///< value = the MIDI note number
    Random = 4,
    All = 5
};

/** One row's settings: where its pitches come from, how they are shifted, the output channel, and the
    row's name, colour, mute and generation lock.

    A plain value; the phrase manager's row list holds one per row. The fields keep what was stored, even
    when it came from outside input out of range; playback and the descriptions read them through the
    getSafe... accessors, which always give values that can be played.
*/
struct RowSettings
{
    int transpose = 0;
    int octave = 0;
    int channel = 1;
    int type = (int)RowTriggerType::Pitch;
    int value = 0;
    juce::String name;
    int colour = 0;
    bool muted = false;
    bool generationLock = false;

    //==============================================================================
    /** The trigger type; a stored type outside 0..5 counts as Pitch. */
    RowTriggerType getTriggerType() const noexcept;

    /** The output channel; a stored channel outside 1..16 (a missing one reads 0) sends on channel 1. */
    int getSafeChannel() const noexcept;

    /** The value clamped to the trigger type's range: Pitch 0..16, Velocity and Timing 0..8, Fixed 0..127;
        0 for Random and All, which ignore it. */
    int getSafeValue() const noexcept;

    /** Transpose clamped to -24..24 and octave to -3..3, the ranges of the row settings pop-up. */
    int getSafeTranspose() const noexcept;
    int getSafeOctave() const noexcept;

    /** The colour index clamped to the eight colours of the row pop-up (0..7; others give 0). */
    int getSafeColour() const noexcept { return colour >= 0 && colour < 8 ? colour : 0; }

    /** Semitones added to every pitch of the row: transpose + 12 * octave, from the safe values. */
    int getPitchOffset() const noexcept { return getSafeTranspose() + 12 * getSafeOctave(); }

    //==============================================================================
    /** The trigger as text, for example "Pitch 3", "Highest", "Loudest", "C3", "Random", with " (Ch n)"
        for channels above 1. lowestLabel turns a Pitch row of value 0 into "Lowest" (the row list passes
        true for every row but the first; the row pop-up passes false). Message thread only. */
    juce::String getTriggerDescription (bool lowestLabel) const;

    /** The row's name (with the channel suffix) when it has one, otherwise the trigger description. */
    juce::String getDisplayName (bool lowestLabel) const;

    //==============================================================================
    /** The "riffloom_row" tree with all nine properties. */
    juce::ValueTree toValueTree() const;

    /** Reads a "riffloom_row" tree; missing properties read as 0, empty or false. A tree of another type
        gives the default row. */
    static RowSettings fromValueTree (const juce::ValueTree& tree);

    /** The "riffloom_rows" tree: one "riffloom_row" child per row, in row order. */
    static juce::ValueTree listToValueTree (const juce::Array<RowSettings>& rows);

    /** Replaces rows by one row per child of tree (a child of another type becomes a default row).
        An invalid tree leaves rows unchanged. */
    static void listFromValueTree (juce::Array<RowSettings>& rows, const juce::ValueTree& tree);
};
