#pragma once

#include <mirel_lib/mirel_lib.h>

#include <array>

/**
    What of the player's own input went out unchanged (note passthrough, controller
    passthrough, bypass), so that it is always released: the note-off of a key that went
    out goes out too, whatever the switches say by then (and at the pitch its note-on went
    out at, also when the key lock moved it), a hold pedal that went down goes up, and an
    output reset releases everything still sounding.

    Keys are told apart by channel and input note. The hold pedals are the sustain (64),
    sostenuto (66) and hold 2 (69) controllers; values of 64 and above count as down.

    Audio thread only; fixed storage, nothing allocates.
*/
class PassedThroughNotes
{
public:
    PassedThroughNotes();

    /** Adds the key's note-on to `out`, moved to `outputPitch`, and remembers it. A key that
        was already out is released first, so that no pitch is left without its note-off. */
    void noteOn (juce::MidiBuffer& out, const juce::MidiMessage& noteOn, int outputPitch, int sampleOffset);

    /** When the key went out: adds its note-off (with the message's velocity) at the pitch it
        went out at and forgets it. Returns whether it did. */
    bool noteOff (juce::MidiBuffer& out, const juce::MidiMessage& noteOff, int sampleOffset);

    /** A controller that went out; hold pedals are remembered as down or up. */
    void controllerSent (int channel, int controller, int value) noexcept;

    /** True for a hold-pedal release of a pedal that went down. */
    bool isPedalRelease (int channel, int controller, int value) const noexcept;

    static bool isHoldPedal (int controller) noexcept { return pedalIndex (controller) >= 0; }

    bool isEmpty() const noexcept;

    /** Note-offs for every key still out, then releasePedals, at the offset. */
    void releaseAll (juce::MidiBuffer& out, int sampleOffset);

    /** Note-offs for every key still out, at the offset; the pedals stay as they are. */
    void releaseNotes (juce::MidiBuffer& out, int sampleOffset);

    /** A release for every hold pedal down, at the offset. */
    void releasePedals (juce::MidiBuffer& out, int sampleOffset);

    /** Forgets everything without sending anything (after a panic released it all). */
    void clear() noexcept;

private:
    static constexpr int numKeys = 16 * 128;
    static constexpr int pedals[] = {64, 66, 69};
    static constexpr int numPedals = 3;

    static int pedalIndex (int controller) noexcept
    {
        for (int i = 0; i < numPedals; ++i)
            if (pedals[i] == controller)
                return i;

        return -1;
    }

    static bool isValidChannel (int channel) noexcept { return channel >= 1 && channel <= 16; }

    std::array<juce::int8, numKeys> outputPitches; // -1: the key is not out
    std::array<bool, 16 * numPedals> pedalsDown{};
    int numKeysOut = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassedThroughNotes)
};
