#include "midi/SortNoteOffsFirst.h"

void sortNoteOffsFirst (juce::MidiBuffer& buffer, juce::MidiBuffer& scratch)
{
    scratch.clear();

    // A later event is inserted after every event at its position, so adding all
    // note-offs first puts them ahead of the rest at each position.
    for (const auto metadata : buffer)
        if (mirel::isNoteOffLike (metadata.data, metadata.numBytes))
            scratch.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    for (const auto metadata : buffer)
        if (!mirel::isNoteOffLike (metadata.data, metadata.numBytes))
            scratch.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    buffer.swapWith (scratch);
    scratch.clear();
}

void sortNoteOffsFirst (juce::MidiBuffer& buffer)
{
    juce::MidiBuffer scratch;
    sortNoteOffsFirst (buffer, scratch);
}
