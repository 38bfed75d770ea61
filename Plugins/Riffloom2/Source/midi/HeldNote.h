#pragma once

#include <mirel_lib/mirel_lib.h>

/**
    One note held at the plug-in's input: note number, note-on velocity as a
    fraction (velocity byte / 127) and MIDI channel 1-16 (0 for a system
    message). The default value {-1, -1.0, -1} is the empty note, which plays nothing.
*/
struct HeldNote
{
    HeldNote() = default;

    HeldNote (int noteNumber, float velocityFraction, int midiChannel) noexcept
        : note (noteNumber)
        , velocity (velocityFraction)
        , channel (midiChannel)
    {
    }

    /** Takes the message's second byte, its velocity for note messages (else 0) and its channel. */
    explicit HeldNote (const juce::MidiMessage& message) noexcept
    {
        const auto* data = message.getRawData();
        const auto size = message.getRawDataSize();
        const auto status = size > 0 ? data[0] : 0;

        note = size > 1 ? data[1] : 0;
        velocity = mirel::isNoteEvent (data, size) ? (float)data[2] / 127.0f : 0.0f;
        channel = status >= 0xf0 ? 0 : (status & 0x0f) + 1;
    }

    bool isEmpty() const noexcept { return note < 0; }

    /** The velocity as a 7-bit number: velocity * 127, rounded. */
    juce::uint8 getVelocityByte() const noexcept
    {
        return (juce::uint8)juce::jlimit (0, 127, juce::roundToInt (velocity * 127.0f));
    }

    bool operator== (const HeldNote& other) const noexcept
    {
        return note == other.note && velocity == other.velocity && channel == other.channel;
    }

    bool operator!= (const HeldNote& other) const noexcept { return !operator== (other); }

    int note = -1;
    float velocity = -1.0f;
    int channel = -1;
};
