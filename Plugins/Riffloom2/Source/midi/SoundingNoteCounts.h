#pragma once

#include <mirel_lib/mirel_lib.h>

#include <array>

/**
    The notes the processor's output has sounding, counted per channel and pitch: two rows
    that sound one pitch on one channel count twice, so the first note-off leaves the pitch
    sounding and a release still finds it.

    gate also keeps the output honest: a note-off of a pitch that is not sounding (a row
    note whose note-on was dropped or is still delayed, a release of a note that an earlier
    reset already ended) is taken out, so no note-off ever goes out before its note-on.

    Audio thread only; fixed storage, nothing allocates.
*/
class SoundingNoteCounts
{
public:
    SoundingNoteCounts();

    /** Counts the buffer's note-ons and drops its note-offs of pitches that are not sounding.
        `scratch` is working storage; the buffer keeps its order. */
    void gate (juce::MidiBuffer& buffer, juce::MidiBuffer& scratch);

    /** Counts one note-on; channel 1-16, note 0-127. */
    void noteOn (int channel, int note) noexcept;

    /** Counts one note-off; false (and nothing changes) when the pitch is not sounding. */
    bool noteOff (int channel, int note) noexcept;

    bool isSounding (int channel, int note) const noexcept;

    /** How many notes of the pitch sound; 0 for an invalid channel or note. */
    int countOf (int channel, int note) const noexcept
    {
        return isValid (channel, note) ? counts[(size_t)indexOf (channel, note)] : 0;
    }
    bool isEmpty() const noexcept { return first < 0; }

    /** Adds one note-off per sounding note-on at the offset, pitches in the order they
        started, and forgets them all. */
    void releaseAll (juce::MidiBuffer& out, int sampleOffset);

private:
    static int indexOf (int channel, int note) noexcept { return (channel - 1) * 128 + note; }
    static bool isValid (int channel, int note) noexcept
    {
        return channel >= 1 && channel <= 16 && juce::isPositiveAndBelow (note, 128);
    }

    void link (int index) noexcept;
    void unlink (int index) noexcept;

    static constexpr int numKeys = 16 * 128;
    std::array<juce::uint16, numKeys> counts{};

    // The sounding pitches in the order they started, linked through their indices, so that a
    // note-off takes its pitch out in constant time however many sound.
    std::array<juce::int16, numKeys> previous{}, next{};
    int first = -1, last = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundingNoteCounts)
};
