#include "midi/SortNoteOffsFirst.h"

void sortNoteOffsFirst (juce::MidiBuffer& buffer, juce::MidiBuffer& scratch)
{
    scratch.clear();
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
    scratch.clear();
}

void sortNoteOffsFirst (juce::MidiBuffer& buffer)
{
    juce::MidiBuffer scratch;
    sortNoteOffsFirst (buffer, scratch);
}
