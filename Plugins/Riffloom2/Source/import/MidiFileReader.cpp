#include "import/MidiFileReader.h"

#include "import/StandardMidiFile.h"

namespace
{
constexpr int ticksPerQuarter = 960;

/** File ticks at the phrase's resolution, rounded to the nearest tick with integers alone, so a
    note on a quarter of the file lands on the quarter. */
class TickScale
{
public:
    explicit TickScale (int fileTicksPerQuarter)
        : fileTicks (fileTicksPerQuarter)
    {
    }

    /** Times stay far below the int range even for the longest phrase the model keeps. */
    int operator() (juce::int64 tick) const
    {
        constexpr juce::int64 limit = std::numeric_limits<int>::max() / 2;

        // Past the limit at any resolution, and below it the product fits 64 bits.
        if (tick >= ((juce::int64)1 << 40))
            return (int)limit;

        return (int)juce::jmin (limit, (tick * 2 * ticksPerQuarter + fileTicks) / (2 * fileTicks));
    }

private:
    juce::int64 fileTicks;
};

/**
    Pairs one track's note-ons with their note-offs in the order the file holds them: a note-off
    ends the open note of its channel and number, and a second note-on of them ends the first
    where it starts. A note-off on the tick where a note-on just ended the note before belongs to
    that earlier note (back-to-back notes written legato). Otherwise a note-off that follows its
    note-on on the same tick ends a note of no length, which becomes the shortest the phrase
    holds; a note-off with no open note is ignored.
*/
class TrackNotes
{
public:
    TrackNotes (juce::Array<mirel::SequenceNote>& target, const TickScale& tickScale)
        : notes (target)
        , scale (tickScale)
    {
    }

    void add (const StandardMidiFile::Event& event)
    {
        const auto key = (size_t)((event.status & 0x0f) * 128 + event.data[0]);
        auto& open = openNotes[key];
        auto& endedByNoteOn = tickEndedByNoteOn[key];

        // Notes written legato put the next note-on before the previous note-off of their tick:
        // that note-off belongs to the note the note-on already ended, not to the new one.
        if (event.isNoteOff() && std::exchange (endedByNoteOn, noTick) == event.tick)
            return;

        endedByNoteOn = noTick;

        if (open >= 0 && (event.isNoteOn() || event.isNoteOff()))
        {
            if (event.isNoteOn())
                endedByNoteOn = event.tick;

            end (open, event.tick);
        }

        if (event.isNoteOn())
        {
            const auto velocity = (int)event.data[1];
            open = notes.size();
            notes.add (
                {event.data[0], {velocity, velocity}, scale (event.tick), 1, (event.status & 0x0f) + 1});
        }
    }

    /** The notes the track never ended. */
    void collectOpen (std::vector<int>& open) const
    {
        for (const auto index : openNotes)
            if (index >= 0)
                open.push_back (index);
    }

private:
    void end (int& open, juce::int64 tick)
    {
        auto& note = notes.getReference (open);
        note.length = juce::jmax (1, scale (tick) - note.timestamp);
        open = -1;
    }

    juce::Array<mirel::SequenceNote>& notes;
    const TickScale& scale;
    static constexpr juce::int64 noTick = -1;
    std::vector<int> openNotes = std::vector<int> (16 * 128, -1);
    std::vector<juce::int64> tickEndedByNoteOn = std::vector<juce::int64> (16 * 128, noTick);
};

/** The earliest time signature of all tracks; of two on one tick, the earlier track's. */
class EarliestTimeSignature
{
public:
    void add (const StandardMidiFile::Event& event)
    {
        if (event.status != 0xff || event.metaType != 0x58 || event.size < 2 || event.tick >= tick)
            return;

        // Only the exponent byte's low five bits count; 2^31, which no int holds, is left to read
        // as 4/4 by the model.
        tick = event.tick;
        signature.numerator = event.data[0];
        signature.denominator = (int)juce::jmin ((juce::int64)std::numeric_limits<int>::max(),
                                                 (juce::int64)1 << (event.data[1] & 31));
    }

    mirel::TimeSignature get() const { return signature; }

private:
    juce::int64 tick = std::numeric_limits<juce::int64>::max();
    mirel::TimeSignature signature;
};

/** Room for every note at once: a large file would otherwise leave the note list with half
    as much room again as it needs. */
int countNoteOns (const StandardMidiFile& midiFile)
{
    int count = 0;

    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        midiFile.forEachEvent (t, [&count] (const auto& event) { count += event.isNoteOn() ? 1 : 0; });

    return count;
}
} // namespace

std::optional<mirel::MidiSequence> readMidiFileAsSequence (const juce::File& file, int* notesLeftOut)
{
    const auto midiFile = StandardMidiFile::read (file);

    if (!midiFile.has_value() || midiFile->getNumTracks() < 1 || midiFile->getTicksPerQuarter() <= 0)
        return std::nullopt;

    const TickScale scale (midiFile->getTicksPerQuarter());
    mirel::MidiSequence phrase;
    auto& notes = phrase.getNotes();
    notes.ensureStorageAllocated (countNoteOns (*midiFile));
    EarliestTimeSignature timeSignature;
    std::vector<int> neverEnded;
    juce::int64 fileEnd = 0;

    for (int t = 0; t < midiFile->getNumTracks(); ++t)
    {
        TrackNotes track (notes, scale);

        midiFile->forEachEvent (t,
                                [&] (const StandardMidiFile::Event& event)
                                {
                                    fileEnd = juce::jmax (fileEnd, event.tick);
                                    timeSignature.add (event);

                                    if (event.status < 0xa0)
                                        track.add (event);
                                });

        track.collectOpen (neverEnded);
    }

    for (const auto index : neverEnded)
    {
        auto& note = notes.getReference (index);
        note.length = juce::jmax (1, scale (fileEnd) - note.timestamp);
    }

    mirel::MidiSequence signatureOnly;
    signatureOnly.setTimeSignature (timeSignature.get());
    phrase.setTimeSignature (mirel::MidiSequence::makeSafe (signatureOnly).getTimeSignature());

    // Whole bars that hold every note, set before the model clips the notes to the length; a
    // file without notes still gives one bar.
    const auto bar = (juce::int64)phrase.getTimeSignature().getBarTicks();
    const auto bars = juce::jmax ((juce::int64)1, ((juce::int64)phrase.getContentEnd() + bar - 1) / bar);
    phrase.setLength ((int)juce::jmin (bars * bar, (juce::int64)std::numeric_limits<int>::max() / 2));

    // The model keeps at most 9999 bars: notes starting past them are left out rather than
    // piled up at the phrase end; notes across the end are cut there.
    auto safe = mirel::MidiSequence::makeSafe (std::move (phrase));
    const auto pastEnd = safe.getNotes().removeIf ([end = safe.getLength()] (const auto& note)
                                                   { return note.timestamp >= end; });

    if (notesLeftOut != nullptr)
        *notesLeftOut = pastEnd;

    safe.sortAndUpdate();
    return safe;
}
