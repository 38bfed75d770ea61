/*
 * Tests in one read-only pass whether each sample position already has its note-offs in front, and
 * leaves such a buffer alone. Otherwise it copies the events run by run into the spare buffer and
 * swaps the two. The overload without a spare lends a local one to the same code.
 */
#include "midi/SortNoteOffsFirst.h"

namespace
{
/** True when no note-off follows another event of its own sample position. */
bool isSortedNoteOffsFirst (const juce::MidiBuffer& buffer)
{
    auto position = std::numeric_limits<int>::min();
    auto otherSeen = false;

    for (const auto metadata : buffer)
    {
        if (metadata.samplePosition != position)
        {
            position = metadata.samplePosition;
            otherSeen = false;
        }

        // A note-on and then a note-off, both at sample 5, give false; at samples 5 and 6 they
        // pass, because the flag starts afresh with each position.
        if (!mirel::isNoteOffLike (metadata.data, metadata.numBytes))
            otherSeen = true;
        else if (otherSeen)
            return false;
    }

    return true;
}
} // namespace

void sortNoteOffsFirst (juce::MidiBuffer& buffer, juce::MidiBuffer& scratch)
{
    scratch.clear();

    if (isSortedNoteOffsFirst (buffer))
        return;

    mirel::MidiBufferAppender sorted (scratch);

    // Position by position, the note-offs and then the rest: appended in order, each in
    // constant time.
    for (auto run = buffer.cbegin(); run != buffer.cend();)
    {
        const auto position = (*run).samplePosition;
        auto end = run;

        while (end != buffer.cend() && (*end).samplePosition == position)
            ++end;

        for (auto it = run; it != end; ++it)
            if (const auto m = *it; mirel::isNoteOffLike (m.data, m.numBytes))
                sorted.add (m);

        for (auto it = run; it != end; ++it)
            if (const auto m = *it; !mirel::isNoteOffLike (m.data, m.numBytes))
                sorted.add (m);

        run = end;
    }

    buffer.swapWith (scratch);
    // After the swap the spare holds the old, unsorted events.
    scratch.clear();
}

void sortNoteOffsFirst (juce::MidiBuffer& buffer)
{
    juce::MidiBuffer scratch;
    sortNoteOffsFirst (buffer, scratch);
}
