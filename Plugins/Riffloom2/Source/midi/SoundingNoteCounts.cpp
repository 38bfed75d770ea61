/*
 * Keeps a count for each channel and pitch and threads the nonzero ones onto a doubly linked list.
 * gate sends a block's note events through noteOn and noteOff and takes out the note-offs that
 * noteOff refuses, while releaseAll walks the list to end what is left. A pitch is linked exactly
 * while its count is above zero.
 */
#include "midi/SoundingNoteCounts.h"

SoundingNoteCounts::SoundingNoteCounts() = default;

void SoundingNoteCounts::gate (juce::MidiBuffer& buffer, juce::MidiBuffer& scratch)
{
    scratch.clear();
    mirel::MidiBufferAppender kept (scratch);
    auto dropped = false;

    for (auto it = buffer.cbegin(); it != buffer.cend(); ++it)
    {
        const auto metadata = *it;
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
                // Most blocks drop nothing, so the kept events are copied only from the first drop.
                if (!dropped)
                    for (auto before = buffer.cbegin(); before != it; ++before)
                        kept.add (*before);

                dropped = true;
                continue;
            }
        }

        if (dropped)
            kept.add (metadata);
    }

    // Without a drop nothing was copied to scratch, so a swap would empty the block.
    if (dropped)
        buffer.swapWith (scratch);
}

void SoundingNoteCounts::noteOn (int channel, int note) noexcept
{
    if (!isValid (channel, note))
        return;

    const auto index = indexOf (channel, note);
    auto& count = counts[(size_t)index];

    if (count == 0)
        link (index);

    // Stops at 65535: wrapping to 0 would leave a linked pitch with no count, and the next note-on
    // would link it twice.
    if (count < 0xffff)
        ++count;
}

bool SoundingNoteCounts::noteOff (int channel, int note) noexcept
{
    if (!isValid (channel, note))
        return false;

    const auto index = indexOf (channel, note);
    auto& count = counts[(size_t)index];

    if (count == 0)
        return false;

    if (--count == 0)
        unlink (index);

    return true;
}

void SoundingNoteCounts::link (int index) noexcept
{
    previous[(size_t)index] = (juce::int16)last;
    next[(size_t)index] = -1;

    if (last >= 0)
        next[(size_t)last] = (juce::int16)index;
    else
        first = index;

    last = index;
}

void SoundingNoteCounts::unlink (int index) noexcept
{
    const auto before = previous[(size_t)index], after = next[(size_t)index];

    if (before >= 0)
        next[(size_t)before] = after;
    else
        first = after;

    if (after >= 0)
        previous[(size_t)after] = before;
    else
        last = before;
}

bool SoundingNoteCounts::isSounding (int channel, int note) const noexcept
{
    return countOf (channel, note) > 0;
}

void SoundingNoteCounts::releaseAll (juce::MidiBuffer& out, int sampleOffset)
{
    // Counts are lowered here directly, not through noteOff, so the links stay intact for the step
    // to the next pitch.
    for (auto index = first; index >= 0; index = next[(size_t)index])
    {
        auto& count = counts[(size_t)index];

        // Reverses indexOf: index 188 is channel 2, note 60.
        for (; count > 0; --count)
            out.addEvent (juce::MidiMessage::noteOff (index / 128 + 1, index % 128, (juce::uint8)0),
                          sampleOffset);
    }

    first = last = -1;
}
