/*
 * Builds small MIDI files in temporary folders, reads them back and checks the notes, phrase
 * length, time signature and messages that come out. Files come from two sources: the framework's
 * MIDI writer for ordinary sequences, and hand-assembled chunks for layouts and faults that writer
 * does not produce. They are read either by readMidiFileAsSequence, whose notes keep the file's
 * pitch as their number, or by importMidiFileAsCurrentPhrase, which replaces a PhraseManager's
 * phrase and turns pitches into row indices. Expected times are in phrase ticks, 960 per quarter
 * note, so times written at 480 ticks per quarter come back doubled.
 */
#include "TestEnvironment.h"
#include "editor/Riffloom2AudioProcessorEditor.h"
#include "import/MidiFileReader.h"
#include "import/MidiPhraseImport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace riffloom::test
{
namespace
{
    /** Tracks of timed messages, written as a MIDI file with the given resolution; empty
        tracks are left out. */
    juce::File writeMidiTracks (int ticksPerQuarter,
                                const std::vector<std::vector<juce::MidiMessage>>& tracks)
    {
        // Message timestamps are file ticks at this resolution; they are written unscaled, so any
        // conversion to phrase ticks is done by the reader under test.
        juce::MidiFile midiFile;
        midiFile.setTicksPerQuarterNote (ticksPerQuarter);

        for (const auto& track : tracks)
        {
            if (track.empty())
                continue;

            // addEvent inserts by timestamp and keeps insertion order among equal times, so
            // callers may list messages out of order, as the time signature and overlapping note
            // tests do.
            juce::MidiMessageSequence sequence;
            for (const auto& message : track)
                sequence.addEvent (message);
            midiFile.addTrack (sequence);
        }

        auto file = makeTemporaryFolder ("midi").getChildFile ("pattern.mid");
        // The stream opens at the end of an existing file, so the path must be new. It is flushed
        // when it goes out of scope on return, before a caller can read the file.
        juce::FileOutputStream stream (file);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE (midiFile.writeTo (stream));
        return file;
    }

    // Covers the usual one or two track case; an omitted second track stays empty and is therefore
    // skipped by writeMidiTracks rather than written as an empty chunk.
    juce::File writeMidiFile (int ticksPerQuarter, std::vector<juce::MidiMessage> events,
                              std::vector<juce::MidiMessage> secondTrack = {})
    {
        return writeMidiTracks (ticksPerQuarter, {events, secondTrack});
    }

    juce::MidiMessage at (juce::MidiMessage message, double time)
    {
        message.setTimeStamp (time);
        return message;
    }

    // Time is in file ticks and comes before velocity and channel. A velocity of 0 makes a message
    // that counts as a note-off, which the pairing test relies on.
    juce::MidiMessage on (int note, double time, int velocity = 100, int channel = 1)
    {
        return at (juce::MidiMessage::noteOn (channel, note, (juce::uint8)velocity), time);
    }

    juce::MidiMessage off (int note, double time, int channel = 1)
    {
        return at (juce::MidiMessage::noteOff (channel, note), time);
    }

    // The fields most tests compare. The row holds a pitch when the phrase comes straight from the
    // reader, and a row index when it went through the phrase import.
    struct NoteTimes
    {
        int row, start, length;
    };

    // Keeps the phrase's own note order, so ElementsAre checks on the result also check that
    // order.
    std::vector<NoteTimes> timesOf (const mirel::MidiSequence& phrase)
    {
        std::vector<NoteTimes> times;
        for (const auto& note : phrase.getNotes())
            times.push_back ({note.number, note.timestamp, note.length});
        return times;
    }

    MATCHER_P3 (IsNote, row, start, length, "")
    {
        return arg.row == row && arg.start == start && arg.length == length;
    }

    //==============================================================================
    // Standard MIDI files written byte by byte, for what the framework's writer never makes.
    using Bytes = std::vector<juce::uint8>;

    // Lets events and chunks be joined in file order with plus signs. The left side is taken by
    // value, so neither operand of an expression is changed.
    Bytes operator+ (Bytes a, const Bytes& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    // Emits the highest byte first, as MIDI files store numbers: 480 in two bytes gives 0x01,
    // 0xe0. Bits above numBytes are dropped.
    Bytes bigEndian (juce::uint32 value, int numBytes)
    {
        Bytes bytes;
        for (int i = numBytes; --i >= 0;)
            bytes.push_back ((juce::uint8) (value >> (8 * i)));
        return bytes;
    }

    // The type must have at least four characters, since exactly four are copied. The length field
    // counts the body only, not the eight bytes of type and length before it.
    Bytes chunk (const char* type, const Bytes& body)
    {
        return Bytes (type, type + 4) + bigEndian ((juce::uint32)body.size(), 4) + body;
    }

    // The track count is only declared here, so a test can claim more tracks than it appends. A
    // division with its top bit set means SMPTE time instead of ticks per quarter.
    Bytes header (int numTracks, int division = 480)
    {
        return chunk ("MThd", bigEndian (1, 2) + bigEndian ((juce::uint32)numTracks, 2)
                                  + bigEndian ((juce::uint32)division, 2));
    }

    /** A delta time as a variable-length quantity. */
    Bytes delta (juce::uint32 ticks)
    {
        // The last byte carries the low seven bits with its top bit clear; each higher group goes
        // in front with the top bit set. 480 becomes 0x83, 0x60, and 0 still gives one byte.
        Bytes bytes{(juce::uint8) (ticks & 0x7f)};
        while ((ticks >>= 7) != 0)
            bytes.insert (bytes.begin(), (juce::uint8) (0x80 | (ticks & 0x7f)));
        return bytes;
    }

    /** Delta-timed events, then the end of the track. */
    Bytes track (const Bytes& events) { return chunk ("MTrk", events + Bytes{0, 0xff, 0x2f, 0}); }

    // Ticks are the distance from the previous event, unlike the absolute times taken by on and
    // off. Channels count from 1, so channel 1 gives status 0x90 and channel 10 gives 0x99.
    Bytes noteOnEvent (juce::uint32 ticks, int note, int velocity = 100, int channel = 1)
    {
        return delta (ticks)
               + Bytes{(juce::uint8) (0x8f + channel), (juce::uint8)note, (juce::uint8)velocity};
    }

    // Writes a true note-off status, 0x80 for channel 1. Tests that need a velocity-0 note-on
    // instead spell out its bytes.
    Bytes noteOffEvent (juce::uint32 ticks, int note, int channel = 1)
    {
        return delta (ticks) + Bytes{(juce::uint8) (0x7f + channel), (juce::uint8)note, 64};
    }

    juce::File writeBytes (const Bytes& bytes, const juce::String& name = "pattern.mid")
    {
        auto file = makeTemporaryFolder ("midi").getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    }

    /** Notes of a file read through the import the editor uses, on a fresh phrase manager. */
    std::vector<NoteTimes> importedTimes (const Bytes& bytes)
    {
        PhraseManager phrases (1);
        EXPECT_TRUE (importMidiFileAsCurrentPhrase (writeBytes (bytes), phrases).read);
        return timesOf (phrases.getSequence (0));
    }
} // namespace

// At 480 ticks per quarter times double; at 96 they grow tenfold, so a note from 100 to 133 starts
// at 1000 and lasts 330. The phrase is still rounded up to a whole 4/4 bar of 3840 ticks.
TEST (MidiFileReader, ScalesFileTicksToThePhraseResolution)
{
    const auto at480 = readMidiFileAsSequence (writeMidiFile (480, {on (60, 480), off (60, 960)}));
    ASSERT_TRUE (at480.has_value());
    EXPECT_THAT (timesOf (*at480), testing::ElementsAre (IsNote (60, 960, 960)));

    const auto at96 = readMidiFileAsSequence (writeMidiFile (96, {on (62, 100, 90, 3), off (62, 133, 3)}));
    ASSERT_TRUE (at96.has_value());
    EXPECT_THAT (timesOf (*at96), testing::ElementsAre (IsNote (62, 1000, 330)));
    EXPECT_EQ (at96->getNotes()[0].channel, 3);
    EXPECT_EQ (at96->getNotes()[0].velocityMin, 90);
    EXPECT_EQ (at96->getLength(), 3840);
}

// The controller event at tick 1920 is there to set the end of the file: the unended note 67
// starts at 1440, so it lasts 480 file ticks, or 960 phrase ticks.
TEST (MidiFileReader, PairsNotesAsTheFileReaderDoes)
{
    // A second note-on of the same pitch ends the first; a velocity-0 note-on is a note-off;
    // a note-on without any end lasts to the end of the file.
    const auto phrase = readMidiFileAsSequence (
        writeMidiFile (480, {on (60, 0), on (60, 480), off (60, 960), on (64, 960), on (64, 1200, 0),
                             on (67, 1440), at (juce::MidiMessage::controllerEvent (1, 7, 100), 1920)}));

    ASSERT_TRUE (phrase.has_value());
    EXPECT_THAT (timesOf (*phrase), testing::ElementsAre (IsNote (60, 0, 960), IsNote (60, 960, 960),
                                                          IsNote (64, 1920, 480), IsNote (67, 2880, 960)));
}

// Earliest goes by time, not by position in the file or by starting at zero: 6/8 at tick 240 beats
// 4/4 at 960. A 6/8 bar is 2880 phrase ticks and the note ends at 3000, so the phrase takes two
// bars, 5760.
TEST (MidiFileReader, TakesTheEarliestTimeSignatureAndWholeBars)
{
    const auto sixEight = readMidiFileAsSequence (writeMidiFile (
        480, {at (juce::MidiMessage::timeSignatureMetaEvent (6, 8), 240), on (60, 0), off (60, 1500)},
        {at (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 960)}));
    ASSERT_TRUE (sixEight.has_value());
    EXPECT_EQ (sixEight->getTimeSignature(), (mirel::TimeSignature{6, 8}));
    EXPECT_EQ (sixEight->getLength(), 5760);

    // A bar shorter than a tick cannot hold a phrase: 4/4 instead of an endless length search.
    auto tiny = juce::MidiMessage::timeSignatureMetaEvent (3, 4);
    // In the raw message byte 3 is the numerator and byte 4 the power of two of the denominator.
    // Patching them gives values that the framework's own factory call would not encode.
    std::vector<juce::uint8> bytes (tiny.getRawData(), tiny.getRawData() + tiny.getRawDataSize());
    bytes[4] = 31;
    const auto broken = readMidiFileAsSequence (writeMidiFile (
        480, {juce::MidiMessage (bytes.data(), (int)bytes.size()), on (60, 0), off (60, 480)}));
    ASSERT_TRUE (broken.has_value());
    EXPECT_EQ (broken->getTimeSignature(), (mirel::TimeSignature{4, 4}));
    EXPECT_EQ (broken->getLength(), 3840);

    // Only the exponent byte's low five bits count: 34 is 2, so a quarter note.
    bytes[3] = 3;
    // 34 is binary 100010, whose low five bits are 00010, so the denominator is 4 and the bar is a
    // valid 3/4.
    bytes[4] = 34;
    const auto masked = readMidiFileAsSequence (writeMidiFile (
        480, {juce::MidiMessage (bytes.data(), (int)bytes.size()), on (60, 0), off (60, 480)}));
    ASSERT_TRUE (masked.has_value());
    EXPECT_EQ (masked->getTimeSignature(), (mirel::TimeSignature{3, 4}));
}

/** A note as a file holds it, in quarter notes. */
struct FileNote
{
    int pitch, channel, velocity;
    double start, length;
};

/** What a DAW writes: a conductor track with tempo and metre changes, then a lead whose notes
    overlap their neighbours and a drum track that shares one of its pitches. The last note
    ends on quarter 30, exactly ten bars of the first metre (3/4). */
std::vector<FileNote> tenBarsOfThreeFour()
{
    std::vector<FileNote> notes;

    // Each note lasts 1.5 quarters but starts one after the last, so neighbours overlap. A pitch
    // returns only every five quarters and never overlaps itself on this channel, and the rising
    // velocity tells repeats apart.
    for (int i = 0; i < 29; ++i)
        notes.push_back ({60 + (i % 5) * 2, 1, 40 + i, (double)i, 1.5});

    // Pitch 60 falls on beats 2, 6, 10 and so on. At beat 10 it starts together with the lead's
    // 60, so notes paired by pitch without regard to channel would get wrong lengths.
    for (int beat = 0; beat < 30; beat += 2)
        notes.push_back ({beat % 4 == 0 ? 36 : 60, 10, 100, (double)beat, beat == 28 ? 2.0 : 0.5});

    return notes;
}

// The change to 4/4 at quarter 12 must not replace the opening 3/4, and the tempo change must not
// move notes, since positions are counted in quarters. Both resolutions used give whole ticks for
// every half quarter.
juce::File writeDawFile (int ticksPerQuarter, const std::vector<FileNote>& notes)
{
    const auto ticks = [ticksPerQuarter] (double quarters) { return quarters * ticksPerQuarter; };
    const std::vector<juce::MidiMessage> conductor{
        at (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0),
        at (juce::MidiMessage::tempoMetaEvent (500000), 0),
        at (juce::MidiMessage::timeSignatureMetaEvent (4, 4), ticks (12)),
        at (juce::MidiMessage::tempoMetaEvent (666667), ticks (12))};
    std::vector<juce::MidiMessage> lead, drums;

    for (const auto& note : notes)
    {
        // Must be a reference, or the events would be added to a copy. Channel 10 goes to the drum
        // track and all other channels to the lead.
        auto& track = note.channel == 10 ? drums : lead;
        track.push_back (on (note.pitch, ticks (note.start), note.velocity, note.channel));
        track.push_back (off (note.pitch, ticks (note.start + note.length), note.channel));
    }

    return writeMidiTracks (ticksPerQuarter, {conductor, lead, drums});
}

using NoteFields = std::tuple<int, int, int, int, int>; // start, number, channel, length, velocity

// Sorting by start, then number and channel, makes the comparison independent of how notes that
// begin on the same tick are ordered in the phrase.
std::vector<NoteFields> fieldsOf (const mirel::MidiSequence& phrase)
{
    std::vector<NoteFields> fields;

    for (const auto& note : phrase.getNotes())
        fields.emplace_back (note.timestamp, note.number, note.channel, note.length, note.velocityMin);

    std::sort (fields.begin(), fields.end());
    return fields;
}

// Without rows the number is the pitch; with rows it is the pitch's index in that list. The list
// must contain every pitch used, since a missing one would yield the list's size as its number.
std::vector<NoteFields> expectedFields (const std::vector<FileNote>& notes, const std::vector<int>& rows = {})
{
    std::vector<NoteFields> fields;

    for (const auto& note : notes)
    {
        const auto number = rows.empty()
                                ? note.pitch
                                : (int)(std::find (rows.begin(), rows.end(), note.pitch) - rows.begin());
        fields.emplace_back (juce::roundToInt (note.start * 960), number, note.channel,
                             juce::roundToInt (note.length * 960), note.velocity);
    }

    std::sort (fields.begin(), fields.end());
    return fields;
}

TEST (MidiFileReader, ImportsEveryNoteOfEveryTrackAtItsTimeAndLength)
{
    const auto notes = tenBarsOfThreeFour();

    // 960 is the phrase's own resolution, so nothing is scaled there, while 96 needs a factor of
    // ten. Both must give the same notes.
    for (const auto resolution : {96, 960})
    {
        SCOPED_TRACE (resolution);
        const auto file = writeDawFile (resolution, notes);

        const auto phrase = readMidiFileAsSequence (file);
        ASSERT_TRUE (phrase.has_value());
        EXPECT_EQ (fieldsOf (*phrase), expectedFields (notes));
        EXPECT_EQ (phrase->getTimeSignature(), (mirel::TimeSignature{3, 4}));
        EXPECT_EQ (phrase->getLength(), 10 * 2880) << "the last note ends on a bar line: no extra bar";

        PhraseManager phrases (1);
        ASSERT_TRUE (importMidiFileAsCurrentPhrase (file, phrases).read);
        const auto imported = phrases.getSequence (0);
        // Rows are handed out by ascending pitch across all tracks: 36 gets row 0, and 60 gets row
        // 1 for both the lead and the drums.
        EXPECT_EQ (fieldsOf (imported), expectedFields (notes, {36, 60, 62, 64, 66, 68}));
        EXPECT_EQ (imported.getLength(), 10 * 2880);
        // Only a lower bound, because a new phrase manager may already have more rows than the six
        // pitches need.
        EXPECT_GE (phrases.getNumRows(), 6);
    }
}

// A file with only a tempo is valid, not a failure. With no time signature the bar is 4/4, so the
// length is 3840 rather than zero.
TEST (MidiFileReader, AFileWithoutNotesGivesOneEmptyBar)
{
    const auto phrase =
        readMidiFileAsSequence (writeMidiFile (480, {juce::MidiMessage::tempoMetaEvent (500000)}));

    ASSERT_TRUE (phrase.has_value());
    EXPECT_EQ (phrase->getNumNotes(), 0);
    EXPECT_EQ (phrase->getLength(), 3840);
}

TEST (MidiFileReader, KeepsTheLongestPhraseAndLeavesOutNotesPastIt)
{
    // 480 ticks per quarter, 4/4: a bar is 1920 file ticks; the model keeps 9999 bars.
    constexpr double bar = 1920.0;
    // The second note starts half a bar before the limit and would end half a bar after it, so it
    // is cut from 3840 to 1920 ticks. The third starts past bar 9999 and is dropped.
    const auto phrase = readMidiFileAsSequence (
        writeMidiFile (480, {on (60, 0), off (60, 480), on (62, 9998.5 * bar), off (62, 9999.5 * bar),
                             on (64, 10001 * bar), off (64, 10001.5 * bar)}));

    ASSERT_TRUE (phrase.has_value());
    EXPECT_EQ (phrase->getLength(), 9999 * 3840);
    EXPECT_THAT (timesOf (*phrase),
                 testing::ElementsAre (IsNote (60, 0, 960), IsNote (62, 9998 * 3840 + 1920, 1920)));

    // The optional second argument receives the number of notes dropped for starting past the
    // longest phrase.
    int leftOut = 0;
    readMidiFileAsSequence (writeMidiFile (480, {on (64, 10001 * bar), off (64, 10001.5 * bar)}), &leftOut);
    EXPECT_EQ (leftOut, 1);
}

TEST (MidiFileReader, RefusesWhatIsNotAStandardMidiFile)
{
    const auto folder = makeTemporaryFolder ("midi");
    const auto text = folder.getChildFile ("notes.mid");
    text.replaceWithText ("not a MIDI file");

    EXPECT_FALSE (readMidiFileAsSequence (text).has_value());
    EXPECT_FALSE (readMidiFileAsSequence (folder.getChildFile ("missing.mid")).has_value());
}

// The pitches arrive as 67, 60, 64 but get rows 2, 0 and 1, so rows follow pitch and not order of
// appearance. Two rows exist beforehand, so the import has to add one.
TEST (MidiPhraseImport, GivesEachPitchARowAndAddsRowsInOneStep)
{
    PhraseManager phrases (1);
    phrases.setRows ({RowSettings{}, RowSettings{}});
    auto named = phrases.getSequence (0);
    named.setName ("Old");
    named.setLoopCount (2);
    phrases.setSequence (0, named, nullptr);
    // Emptied so that the undo descriptions checked below can only come from the import.
    phrases.clearUndoHistory();

    const auto file = writeMidiFile (
        480, {on (67, 0), off (67, 480), on (60, 480), off (60, 960), on (64, 960), off (64, 1440)});
    ASSERT_TRUE (importMidiFileAsCurrentPhrase (file, phrases).read);

    const auto phrase = phrases.getSequence (0);
    EXPECT_THAT (timesOf (phrase),
                 testing::ElementsAre (IsNote (2, 0, 960), IsNote (0, 960, 960), IsNote (1, 1920, 960)));
    // The import replaces the phrase as a whole: the old name and loop count do not carry over,
    // yet the new phrase needs one lane for each controller type.
    EXPECT_EQ (phrase.getName(), "");
    EXPECT_EQ (phrase.getLoopCount(), -1);
    EXPECT_EQ (phrase.getLanes().size(), phrases.getControllerTypes().size());
    EXPECT_EQ (phrases.getNumRows(), 3);

    // The phrase edit lies on top of the row creation, so undoing takes the phrase back before the
    // rows. The description still uses the name the phrase had before the import.
    EXPECT_EQ (phrases.getUndoManager().getUndoDescription(), "Edit phrase 1 (Old)");
    phrases.undo();
    EXPECT_EQ (phrases.getUndoManager().getUndoDescription(), "Create multiple rows");
}

// The file holds nothing but the header's type, so it passes a check of the first four bytes and
// fails after that. A failed import must not leave an undo step either.
TEST (MidiPhraseImport, AnUnreadableFileLeavesThePhraseAlone)
{
    PhraseManager phrases (1);
    const auto before = phrases.getSequence (0);
    const auto file = makeTemporaryFolder ("midi").getChildFile ("broken.mid");
    file.replaceWithText ("MThd");

    EXPECT_FALSE (importMidiFileAsCurrentPhrase (file, phrases).read);
    EXPECT_TRUE (phrases.getSequence (0).isEqualTo (before));
    EXPECT_FALSE (phrases.canUndo());
}

//==============================================================================
using StartAndLength = std::pair<int, int>;

// Drops the row and sorts, so the cases below test only timing and do not depend on note order.
std::vector<StartAndLength> startsAndLengths (const std::vector<NoteTimes>& notes)
{
    std::vector<StartAndLength> result;
    for (const auto& note : notes)
        result.emplace_back (note.start, note.length);
    std::sort (result.begin(), result.end());
    return result;
}

// The file's own order says which note-off ends which note: one on the tick of its note-on ends
// that note at once, so drum hits stay hits, unless that note-on has just ended a note of its
// pitch: then the note-off is that earlier note's, as sequencers write back-to-back notes.
/** Quarter notes at 480 ticks a quarter, each next note-on written before the note-off of its tick. */
Bytes legatoQuarters (int count)
{
    // Every note-on but the first comes before the note-off on its tick. Pairing that note-off
    // with the newest note-on would shrink the notes to hits, so a run of them shows whether the
    // rule holds from note to note.
    auto events = noteOnEvent (0, 60);

    for (int i = 1; i < count; ++i)
        events = events + noteOnEvent (480, 60) + noteOffEvent (0, 60);

    return events + noteOffEvent (480, 60);
}

TEST (MidiFileImport, EachNoteOffEndsTheNoteOnBeforeItInTheFile)
{
    // A delta time and two data bytes without a status byte: the note-on status before it still
    // applies, and velocity 0 makes it a note-off.
    const Bytes runningOff = delta (0) + Bytes{38, 0};
    // A note that starts and ends on the same tick comes out one tick long, never zero. In the
    // case after the legato pair, the note-off at tick 960 has already ended the second note, so
    // the next note-on ends nothing and its own note-off makes a hit.
    const std::tuple<const char*, Bytes, std::vector<StartAndLength>> cases[] = {
        {"zero-length hits",
         noteOnEvent (0, 36) + noteOffEvent (0, 36) + noteOnEvent (480, 36) + noteOffEvent (0, 36)
             + noteOnEvent (480, 36) + noteOffEvent (0, 36),
         {{0, 1}, {960, 1}, {1920, 1}}},
        {"back-to-back notes, each next note-on before the note-off of its tick",
         noteOnEvent (0, 60) + noteOnEvent (480, 60) + noteOffEvent (0, 60) + noteOffEvent (1440, 60),
         {{0, 960}, {960, 2880}}},
        {"eight legato quarter notes", legatoQuarters (8),
         {{0, 960}, {960, 960}, {1920, 960}, {2880, 960}, {3840, 960}, {4800, 960}, {5760, 960}, {6720, 960}}},
        {"a hit after a legato pair",
         noteOnEvent (0, 60) + noteOnEvent (480, 60) + noteOffEvent (0, 60) + noteOffEvent (480, 60)
             + noteOnEvent (0, 60) + noteOffEvent (0, 60),
         {{0, 960}, {960, 960}, {1920, 1}}},
        {"hits as velocity-0 note-ons in running status",
         noteOnEvent (0, 38) + runningOff + delta (240) + Bytes{38, 90} + runningOff,
         {{0, 1}, {480, 1}}},
        {"a note-off before the next note-on on its tick",
         noteOnEvent (0, 60) + noteOffEvent (480, 60) + noteOnEvent (0, 60) + noteOffEvent (480, 60),
         {{0, 960}, {960, 960}}},
        {"channels apart",
         noteOnEvent (0, 60, 100, 1) + noteOnEvent (0, 60, 100, 2) + noteOffEvent (0, 60, 1)
             + noteOffEvent (480, 60, 2),
         {{0, 1}, {0, 960}}},
    };

    for (const auto& [what, events, expected] : cases)
        EXPECT_EQ (startsAndLengths (importedTimes (header (1) + track (events))), expected) << what;
}

// Start and end are each rounded, and the length is their difference. At 384 ticks per quarter,
// ticks 1 and 2 are 2.5 and 5 phrase ticks, giving start 3 and length 2; scaling the length alone
// would give 3.
TEST (MidiFileImport, RescalesOtherResolutionsExactlyToTheNearestTick)
{
    struct Case
    {
        int division;
        juce::uint32 onTick, offDelta;
        int start, length;
    };
    // The divisions run from 1 to 32767, the largest that fits below the SMPTE bit. At 1000, the
    // note from 3000 to 3001 goes from 2880 to 2880.96, which rounds to 2881 and keeps it one tick
    // long.
    const Case cases[] = {{1000, 1000, 1000, 960, 960},
                          {1000, 3000, 1, 2880, 1},
                          {1000, 1, 1, 1, 1},
                          {384, 1, 1, 3, 2},
                          {7, 7, 7, 960, 960},
                          {1, 3, 1, 2880, 960},
                          {32767, 32767, 98301, 960, 2880}};

    for (const auto& c : cases)
        EXPECT_EQ (
            startsAndLengths (importedTimes (
                header (1, c.division) + track (noteOnEvent (c.onTick, 60) + noteOffEvent (c.offDelta, 60)))),
            std::vector<StartAndLength> ({{c.start, c.length}}))
            << c.division << " ticks per quarter, note-on at " << c.onTick;
}

TEST (MidiFileImport, ReadsTheLayoutsDawsAndOlderToolsWrite)
{
    // Every layout wraps this same quarter note, so one expected result serves for all and a
    // difference points to the wrapping.
    const auto events = noteOnEvent (0, 60) + noteOffEvent (480, 60);
    const auto notes = track (events);
    const std::pair<const char*, Bytes> files[] = {
        {"two zero bytes after the last track", header (1) + notes + Bytes{0, 0}},
        {"an unknown chunk before the first track", header (1) + chunk ("XFIH", {1, 2, 3, 4, 5}) + notes},
        {"an unknown chunk between the tracks", header (2) + track ({}) + chunk ("XFKM", {}) + notes},
        {"an empty first track", header (2) + chunk ("MTrk", {}) + notes},
        {"a longer header",
         chunk ("MThd", bigEndian (0, 2) + bigEndian (1, 2) + bigEndian (480, 2) + Bytes{0, 0}) + notes},
        {"a track without its end event", header (1) + chunk ("MTrk", events)},
        {"bytes after the end event", header (1) + chunk ("MTrk", events + Bytes{0, 0xff, 0x2f, 0, 0x42})},
    };

    for (const auto& [what, bytes] : files)
        EXPECT_EQ (startsAndLengths (importedTimes (bytes)), std::vector<StartAndLength> ({{0, 960}}))
            << what;
}

TEST (MidiFileImport, RefusesCutOrMalformedFilesAndKeepsThePhrase)
{
    const auto notes = track (noteOnEvent (0, 60) + noteOffEvent (480, 60));
    const auto whole = header (1) + notes;
    // Each entry breaks one thing: a length that runs past the data, more tracks declared than
    // present, a first event without a status byte, or a delta time beyond the four bytes the
    // format allows. The meta event claims 32 bytes and has one.
    const std::pair<const char*, Bytes> files[] = {
        {"cut inside the track", Bytes (whole.begin(), whole.end() - 3)},
        {"cut inside the header", Bytes (whole.begin(), whole.begin() + 10)},
        {"a track fewer than declared", header (2) + notes},
        {"a data byte first in a track", header (1) + chunk ("MTrk", delta (0) + Bytes{60, 100})},
        {"a delta time of five bytes",
         header (1) + chunk ("MTrk", Bytes{0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 1})},
        {"a meta event longer than its track", header (1) + chunk ("MTrk", Bytes{0, 0xff, 0x01, 0x20, 'a'})},
        {"a status byte among the data", header (1) + chunk ("MTrk", Bytes{0, 0x90, 60, 0x90})},
        {"a real-time message", header (1) + chunk ("MTrk", Bytes{0, 0xf8})},
        {"SMPTE time", header (1, 0xe728) + notes},
        {"no track", header (0)},
        {"another kind of file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}},
        {"nothing", {}},
    };

    PhraseManager phrases (1);
    auto before = phrases.getSequence (0);
    // With a note in it, the phrase differs from an empty one, so an import that cleared it would
    // be noticed.
    before.getNotes().add ({0, {90, 90}, 0, 240, 1});
    phrases.setSequence (0, before, nullptr);
    phrases.clearUndoHistory();
    // Read back so that later comparisons are against the phrase as the manager holds it. All
    // cases share this manager, so a change left by one would also fail those after it.
    before = phrases.getSequence (0);

    for (const auto& [what, bytes] : files)
    {
        EXPECT_FALSE (importMidiFileAsCurrentPhrase (writeBytes (bytes), phrases).read) << what;
        EXPECT_TRUE (phrases.getSequence (0).isEqualTo (before)) << what;
        EXPECT_FALSE (phrases.canUndo()) << what;
    }
}

// Rows 0 to 126 are all a phrase has: the 128th pitch has no row to go to, and the user is told.
TEST (MidiFileImport, AFileOfEveryPitchFillsTheRowsThereAreAndSaysWhatItLeftOut)
{
    Bytes events;
    for (int pitch = 0; pitch < 128; ++pitch)
        events = events + noteOnEvent (0, pitch) + noteOffEvent (240, pitch);
    // Pitch 127 sounds twice, which makes the count of left-out notes 2 and shows that notes are
    // counted, not pitches.
    events = events + noteOnEvent (0, 127) + noteOffEvent (240, 127);

    const auto root = makeTemporaryFolder ("import");
    Riffloom2AudioProcessor processor (
        tarnwick::FrameLocations{root.getChildFile ("user"), root.getChildFile ("common")});
    // Declared after the processor it refers to, so that it is destroyed first.
    Riffloom2AudioProcessorEditor editor (processor);
    auto& toasts = processor.getToastManager();
    // Needs at least one toast, or the index would be -1; the assertion before its first use makes
    // sure of that.
    const auto lastToast = [&toasts] { return toasts.getToast (toasts.getNumToasts() - 1)->getText(); };

    editor.createRowsFromMidiFile (
        writeBytes (header (1) + track (events), "every pitch.mid").getFullPathName());

    auto& phrases = processor.getPhraseManager();
    const auto phrase = phrases.getCurrentSequence();
    EXPECT_EQ (phrases.getNumRows(), PhraseManager::maxRows);
    // Of 129 notes the two of pitch 127 are missing, leaving 127. The pitches were written one
    // after another in rising order, so the note at index i has row i.
    ASSERT_EQ (phrase.getNumNotes(), PhraseManager::maxRows);
    for (int i = 0; i < phrase.getNumNotes(); ++i)
        EXPECT_EQ (phrase.getNotes()[i].number, i);
    ASSERT_GT (toasts.getNumToasts(), 0);
    EXPECT_EQ (lastToast(),
               "ERROR: Couldn't import 2 notes of the MIDI file every pitch.mid: a phrase has at most "
               "127 rows");

    const auto toastsBefore = toasts.getNumToasts();
    // The header declares two tracks but one follows, so the file is refused. That must add
    // exactly one toast and leave the earlier import in place.
    editor.createRowsFromMidiFile (writeBytes (header (2) + track (events), "cut.mid").getFullPathName());
    EXPECT_EQ (toasts.getNumToasts(), toastsBefore + 1);
    EXPECT_EQ (lastToast(), "ERROR: Couldn't read the MIDI file cut.mid");
    EXPECT_TRUE (phrases.getCurrentSequence().isEqualTo (phrase));
}

TEST (MidiPhraseImport, SaysHowManyNotesItLeftOutAndWhy)
{
    // Covers no loss, the singular, each reason alone and both together. With both, the message
    // opens with the total, 2 + 3 = 5, and then names the 3 past the end separately.
    const std::tuple<int, int, const char*> cases[] = {
        {0, 0, ""},
        {1, 0, "Couldn't import 1 note of the MIDI file a.mid: a phrase has at most 127 rows"},
        {0, 3, "Couldn't import 3 notes of the MIDI file a.mid: they start past the longest phrase"},
        {2, 3,
         "Couldn't import 5 notes of the MIDI file a.mid: a phrase has at most 127 rows, and 3 start past "
         "the longest phrase"}};

    for (const auto& [withoutRow, pastEnd, text] : cases)
    {
        MidiPhraseImport result;
        result.read = true;
        result.notesWithoutRow = withoutRow;
        result.notesPastEnd = pastEnd;
        EXPECT_EQ (result.describeLeftOut ("a.mid"), text);
    }
}
} // namespace riffloom::test
