#include "midi/SoundingNoteCounts.h"

SoundingNoteCounts::SoundingNoteCounts() { order.ensureStorageAllocated (numKeys); }

void SoundingNoteCounts::gate (juce::MidiBuffer& buffer, juce::MidiBuffer& scratch)
{
    scratch.clear();
    auto dropped = false;

    for (const auto metadata : buffer)
    {
        const auto* data = metadata.data;

        if (mirel::isNoteEvent (data, metadata.numBytes))
        {
            const auto channel = (data[0] & 0x0f) + 1;

            if (mirel::isSoundingNoteOn (data, metadata.numBytes))
            {
                noteOn (channel, data[1]);
            }
            else if (!noteOff (channel, data[1]))
            {
                dropped = true;
                continue;
            }
        }

        scratch.addEvent (data, metadata.numBytes, metadata.samplePosition);
    }

    if (dropped)
        buffer.swapWith (scratch);
}

void SoundingNoteCounts::noteOn (int channel, int note) noexcept
{
    if (!isValid (channel, note))
        return;

    auto& count = counts[(size_t)indexOf (channel, note)];

    if (count == 0)
        order.add ((juce::int16)indexOf (channel, note));

    if (count < 0xffff)
        ++count;
}

bool SoundingNoteCounts::noteOff (int channel, int note) noexcept
{
    if (!isValid (channel, note))
        return false;

    auto& count = counts[(size_t)indexOf (channel, note)];

    if (count == 0)
        return false;

    if (--count == 0)
        order.removeFirstMatchingValue ((juce::int16)indexOf (channel, note));

    return true;
}

bool SoundingNoteCounts::isSounding (int channel, int note) const noexcept
{
    return isValid (channel, note) && counts[(size_t)indexOf (channel, note)] > 0;
}

void SoundingNoteCounts::releaseAll (juce::MidiBuffer& out, int sampleOffset)
{
    for (const auto index : order)
    {
        auto& count = counts[(size_t)index];

        for (; count > 0; --count)
            out.addEvent (juce::MidiMessage::noteOff (index / 128 + 1, index % 128, (juce::uint8)0),
                          sampleOffset);
    }

    order.clearQuick();
}
