#pragma once

namespace mirel
{
/** Adds events to a juce::MidiBuffer in constant time when they come in sample order.

    juce::MidiBuffer::addEvent searches for its place from the buffer's start, so filling
    a block with thousands of events in order costs quadratic time. An event at or after
    the last one is written straight onto the end of the buffer's data here (in the
    buffer's own layout: a 32-bit sample position, a 16-bit size, the bytes); any other
    event goes through addEvent. The result is the same buffer either way, events of one
    sample position in the order they were added. Allocation-free once the buffer's
    storage is large enough.
*/
class MidiBufferAppender
{
public:
    explicit MidiBufferAppender (juce::MidiBuffer& target)
        : buffer (target)
    {
        restart();
    }

    /** Takes the target's last event time afresh, after it was cleared or swapped. */
    void restart()
    {
        lastSample = buffer.isEmpty() ? std::numeric_limits<int>::min() : buffer.getLastEventTime();
    }

    void add (const juce::MidiMessageMetadata& metadata)
    {
        add (metadata.data, metadata.numBytes, metadata.samplePosition);
    }

    /** What juce::MidiBuffer::addEvents does: the source's events from startSample on (those of
        the next numSamples samples, or all when numSamples is negative), moved by sampleDelta. */
    void addEvents (const juce::MidiBuffer& source, int startSample, int numSamples, int sampleDelta)
    {
        forEachRecord (source,
                       [&] (const juce::uint8* bytes, int size, int position)
                       {
                           if (position < startSample)
                               return true;

                           if (numSamples >= 0 && position >= startSample + numSamples)
                               return false;

                           add (bytes, size, position + sampleDelta);
                           return true;
                       });
    }

    /** Every event of the source, each inside a block of numSamples (at least 1) samples: one
        before its first sample goes there, one at or past its end to its last sample. Nothing is
        lost and the order stays. */
    void addEventsInside (const juce::MidiBuffer& source, int numSamples)
    {
        const auto last = juce::jmax (0, numSamples - 1);
        forEachRecord (source,
                       [&] (const juce::uint8* bytes, int size, int position)
                       {
                           add (bytes, size, juce::jlimit (0, last, position));
                           return true;
                       });
    }

    void add (const juce::MidiMessage& message, int samplePosition)
    {
        add (message.getRawData(), message.getRawDataSize(), samplePosition);
    }

    void add (const juce::uint8* bytes, int numBytes, int samplePosition)
    {
        if (numBytes <= 0)
            return;

        // addEvent keeps a message only up to its real end (a system-exclusive message up
        // to its first F7); do the same, and leave meta events to it.
        if (bytes[0] == 0xf0)
            numBytes = (int)(std::find (bytes + 1, bytes + numBytes, (juce::uint8)0xf7) + 1 - bytes);
        else if (bytes[0] < 0xf0)
            numBytes = juce::jmin (numBytes, channelMessageLength (bytes[0]));

        if (samplePosition < lastSample || bytes[0] > 0xf0 || numBytes > 0xffff)
        {
            buffer.addEvent (bytes, numBytes, samplePosition);
            lastSample = juce::jmax (lastSample, samplePosition);
            return;
        }

        const auto position = (juce::int32)samplePosition;
        const auto size = (juce::uint16)numBytes;
        constexpr auto headerSize = sizeof (position) + sizeof (size);

        // The whole record in one copy onto the end; a long message goes in piece by piece.
        if (numBytes <= maxShortMessage)
        {
            juce::uint8 record[headerSize + maxShortMessage];
            std::memcpy (record, &position, sizeof (position));
            std::memcpy (record + sizeof (position), &size, sizeof (size));
            std::memcpy (record + headerSize, bytes, (size_t)numBytes);
            buffer.data.addArray (static_cast<const juce::uint8*> (record), (int)headerSize + numBytes);
        }
        else
        {
            buffer.data.addArray (reinterpret_cast<const juce::uint8*> (&position), (int)sizeof (position));
            buffer.data.addArray (reinterpret_cast<const juce::uint8*> (&size), (int)sizeof (size));
            buffer.data.addArray (bytes, numBytes);
        }

        lastSample = samplePosition;
    }

private:
    static constexpr int maxShortMessage = 32;

    /** Calls visit (bytes, size, position) for each event of the source in order, until it
        returns false. Reads the buffer's own layout, the one add writes, without a call per event
        into the framework's iterator: every stage of a dense block copies thousands. */
    template <typename Visit>
    static void forEachRecord (const juce::MidiBuffer& source, Visit&& visit)
    {
        for (const auto *d = source.data.begin(), *end = source.data.end(); d < end;)
        {
            juce::int32 position;
            juce::uint16 size;
            std::memcpy (&position, d, sizeof (position));
            std::memcpy (&size, d + sizeof (position), sizeof (size));
            const auto* bytes = d + sizeof (position) + sizeof (size);
            d = bytes + size;

            if (!visit (bytes, (int)size, (int)position))
                return;
        }
    }

    /** The length of a channel message from its first byte (read as a status byte): program
        change and channel pressure have one data byte, the others two. */
    static int channelMessageLength (juce::uint8 firstByte) noexcept
    {
        const auto type = (firstByte | 0x80) & 0xf0;
        return type == 0xc0 || type == 0xd0 ? 2 : 3;
    }

    juce::MidiBuffer& buffer;
    int lastSample;
};
} // namespace mirel
