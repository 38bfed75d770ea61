#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    A single MIDI message that the editor hands to the audio thread, which sends it at
    the start of its next block. The message travels as one atomic word, so the audio
    thread sees the whole message or none, and a newer message replaces one not yet sent.

    Only messages of 1 to 7 bytes fit (every channel message, and short system-exclusive
    ones); set refuses longer ones.
*/
class PendingMidiMessage
{
public:
    static constexpr int maxBytes = 7;

    /** Any thread but the audio thread. Returns false (and keeps nothing) for a message that does not fit. */
    bool set (const juce::MidiMessage& message) noexcept
    {
        const auto size = message.getRawDataSize();

        if (size < 1 || size > maxBytes)
            return false;

        juce::uint64 word = (juce::uint64)size;
        const auto* data = message.getRawData();

        for (int i = 0; i < size; ++i)
            word |= (juce::uint64)data[i] << (8 * (i + 1));

        packed.store (word);
        return true;
    }

    bool isPending() const noexcept { return packed.load() != 0; }

    /** Audio thread: adds the waiting message (if any) to the buffer at the sample position and
        empties the slot. Returns whether there was one. */
    bool takeInto (juce::MidiBuffer& buffer, int samplePosition) noexcept
    {
        const auto word = packed.exchange (0);

        if (word == 0)
            return false;

        juce::uint8 data[maxBytes];
        const auto size = (int)(word & 0xff);

        for (int i = 0; i < size; ++i)
            data[i] = (juce::uint8) (word >> (8 * (i + 1)));

        buffer.addEvent (data, size, samplePosition);
        return true;
    }

private:
    std::atomic<juce::uint64> packed{0};
};
