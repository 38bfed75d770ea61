#pragma once

namespace mirel
{
/** True for a note-on or note-off (status 0x80 to 0x9F) with its two data bytes. */
inline bool isNoteEvent (const juce::uint8* data, int numBytes) noexcept
{
    return numBytes >= 3 && data[0] >= 0x80 && data[0] <= 0x9f;
}

/** True for a note-off, or a note-on with velocity 0, which counts as one. */
inline bool isNoteOffLike (const juce::uint8* data, int numBytes) noexcept
{
    return isNoteEvent (data, numBytes) && (data[0] < 0x90 || data[2] == 0);
}

/** True for a note-on with a velocity above 0. */
inline bool isSoundingNoteOn (const juce::uint8* data, int numBytes) noexcept
{
    return isNoteEvent (data, numBytes) && data[0] >= 0x90 && data[2] > 0;
}

/** The bytes of an event of a buffer the caller may change, for a stage that rewrites data
    bytes where they lie (sizes and order stay); the buffer's iterator hands them out as const. */
inline juce::uint8* bytesToRewrite (const juce::MidiMessageMetadata& event) noexcept
{
    return const_cast<juce::uint8*> (event.data);
}

inline bool isNoteEvent (const juce::MidiMessage& m) noexcept
{
    return isNoteEvent (m.getRawData(), m.getRawDataSize());
}

inline bool isNoteOffLike (const juce::MidiMessage& m) noexcept
{
    return isNoteOffLike (m.getRawData(), m.getRawDataSize());
}

inline bool isSoundingNoteOn (const juce::MidiMessage& m) noexcept
{
    return isSoundingNoteOn (m.getRawData(), m.getRawDataSize());
}
} // namespace mirel
