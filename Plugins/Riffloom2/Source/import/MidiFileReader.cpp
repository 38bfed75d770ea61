#include "import/MidiFileReader.h"

namespace
{
constexpr int ticksPerQuarter = 960;

/** Times stay far below the int range even for the longest phrase the model keeps. */
int toTicks (double fileTicks, float factor)
{
    return (int)juce::jlimit (0.0, (double)std::numeric_limits<int>::max() / 2, fileTicks * (double)factor);
}

mirel::TimeSignature readEarliestTimeSignature (const juce::MidiFile& midiFile)
{
    juce::MidiMessageSequence signatures;
    midiFile.findAllTimeSigEvents (signatures);
    mirel::TimeSignature signature;

    if (signatures.getNumEvents() == 0)
        return signature;

    // Read here rather than by the framework, which shifts by the whole byte: only its low
    // five bits count, and 2^31, which no int holds, is left to read as 4/4 below.
    const auto& message = signatures.getEventPointer (0)->message;

    if (message.getMetaEventLength() >= 2)
    {
        const auto* data = message.getMetaEventData();
        signature.numerator = data[0];
        signature.denominator = (int)juce::jmin ((juce::int64)std::numeric_limits<int>::max(),
                                                 (juce::int64)1 << (data[1] & 31));
    }

    return signature;
}

/** Room for every note at once: a large file would otherwise leave the note list with half
    as much room again as it needs. */
int countNoteOns (const juce::MidiFile& midiFile)
{
    int count = 0;

    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* event : *midiFile.getTrack (t))
            count += event->message.isNoteOn() ? 1 : 0;

    return count;
}
} // namespace

std::optional<mirel::MidiSequence> readMidiFileAsSequence (const juce::File& file)
{
    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;

    if (!stream.openedOk() || !midiFile.readFrom (stream, true))
        return std::nullopt;

    const auto timeFormat = midiFile.getTimeFormat();

    if (midiFile.getNumTracks() < 1 || midiFile.getTrack (0)->getNumEvents() < 1 || timeFormat <= 0)
        return std::nullopt;

    const auto factor = (float)ticksPerQuarter / (float)timeFormat;
    const auto fileEnd = midiFile.getLastTimestamp();
    mirel::MidiSequence phrase;
    phrase.getNotes().ensureStorageAllocated (countNoteOns (midiFile));

    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        const auto& track = *midiFile.getTrack (t);

        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            const auto& event = *track.getEventPointer (i);
            const auto& message = event.message;

            if (!message.isNoteOn())
                continue;

            const auto startTime = message.getTimeStamp();
            const auto endTime =
                event.noteOffObject != nullptr ? event.noteOffObject->message.getTimeStamp() : fileEnd;
            const auto velocity = (int)message.getVelocity();
            phrase.getNotes().add ({message.getNoteNumber(),
                                    {velocity, velocity},
                                    toTicks (startTime, factor),
                                    juce::jmax (1, toTicks (endTime - startTime, factor)),
                                    message.getChannel()});
        }
    }

    mirel::MidiSequence signatureOnly;
    signatureOnly.setTimeSignature (readEarliestTimeSignature (midiFile));
    phrase.setTimeSignature (mirel::MidiSequence::makeSafe (signatureOnly).getTimeSignature());

    // Whole bars that hold every note, set before the model clips the notes to the length; a
    // file without notes still gives one bar.
    const auto bar = (juce::int64)phrase.getTimeSignature().getBarTicks();
    const auto bars = juce::jmax ((juce::int64)1, ((juce::int64)phrase.getContentEnd() + bar - 1) / bar);
    phrase.setLength ((int)juce::jmin (bars * bar, (juce::int64)std::numeric_limits<int>::max() / 2));

    // The model keeps at most 9999 bars: notes starting past them are left out rather than
    // piled up at the phrase end; notes across the end are cut there.
    auto safe = mirel::MidiSequence::makeSafe (std::move (phrase));
    safe.getNotes().removeIf ([end = safe.getLength()] (const auto& note) { return note.timestamp >= end; });
    safe.sortAndUpdate();
    return safe;
}
