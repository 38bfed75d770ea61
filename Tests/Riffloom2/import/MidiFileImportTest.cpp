#include "TestEnvironment.h"
#include "import/MidiFileReader.h"
#include "import/MidiPhraseImport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace riffloom::test
{
namespace
{
    /** One track of timed messages, written as a MIDI file with the given resolution. */
    juce::File writeMidiFile (int ticksPerQuarter, std::vector<juce::MidiMessage> events,
                              std::vector<juce::MidiMessage> secondTrack = {})
    {
        juce::MidiFile midiFile;
        midiFile.setTicksPerQuarterNote (ticksPerQuarter);

        for (auto* track : {&events, &secondTrack})
        {
            if (track->empty())
                continue;

            juce::MidiMessageSequence sequence;
            for (const auto& message : *track)
                sequence.addEvent (message);
            midiFile.addTrack (sequence);
        }

        auto file = makeTemporaryFolder ("midi").getChildFile ("pattern.mid");
        juce::FileOutputStream stream (file);
        EXPECT_TRUE (midiFile.writeTo (stream));
        return file;
    }

    juce::MidiMessage at (juce::MidiMessage message, double time)
    {
        message.setTimeStamp (time);
        return message;
    }

    juce::MidiMessage on (int note, double time, int velocity = 100, int channel = 1)
    {
        return at (juce::MidiMessage::noteOn (channel, note, (juce::uint8)velocity), time);
    }

    juce::MidiMessage off (int note, double time, int channel = 1)
    {
        return at (juce::MidiMessage::noteOff (channel, note), time);
    }

    struct NoteTimes
    {
        int row, start, length;
    };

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
} // namespace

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
    std::vector<juce::uint8> bytes (tiny.getRawData(), tiny.getRawData() + tiny.getRawDataSize());
    bytes[4] = 31;
    const auto broken = readMidiFileAsSequence (writeMidiFile (
        480, {juce::MidiMessage (bytes.data(), (int)bytes.size()), on (60, 0), off (60, 480)}));
    ASSERT_TRUE (broken.has_value());
    EXPECT_EQ (broken->getTimeSignature(), (mirel::TimeSignature{4, 4}));
    EXPECT_EQ (broken->getLength(), 3840);
}

TEST (MidiFileReader, AFileWithoutNotesGivesOneEmptyBar)
{
    const auto phrase =
        readMidiFileAsSequence (writeMidiFile (480, {juce::MidiMessage::tempoMetaEvent (500000)}));

    ASSERT_TRUE (phrase.has_value());
    EXPECT_EQ (phrase->getNumNotes(), 0);
    EXPECT_EQ (phrase->getLength(), 3840);
}

TEST (MidiFileReader, RefusesWhatIsNotAStandardMidiFile)
{
    const auto folder = makeTemporaryFolder ("midi");
    const auto text = folder.getChildFile ("notes.mid");
    text.replaceWithText ("not a MIDI file");

    EXPECT_FALSE (readMidiFileAsSequence (text).has_value());
    EXPECT_FALSE (readMidiFileAsSequence (folder.getChildFile ("missing.mid")).has_value());
}

TEST (MidiPhraseImport, GivesEachPitchARowAndAddsRowsInOneStep)
{
    PhraseManager phrases (1);
    phrases.setRows ({RowSettings{}, RowSettings{}});
    auto named = phrases.getSequence (0);
    named.setName ("Old");
    named.setLoopCount (2);
    phrases.setSequence (0, named, nullptr);
    phrases.clearUndoHistory();

    const auto file = writeMidiFile (
        480, {on (67, 0), off (67, 480), on (60, 480), off (60, 960), on (64, 960), off (64, 1440)});
    ASSERT_TRUE (importMidiFileAsCurrentPhrase (file, phrases));

    const auto phrase = phrases.getSequence (0);
    EXPECT_THAT (timesOf (phrase),
                 testing::ElementsAre (IsNote (2, 0, 960), IsNote (0, 960, 960), IsNote (1, 1920, 960)));
    EXPECT_EQ (phrase.getName(), "");
    EXPECT_EQ (phrase.getLoopCount(), -1);
    EXPECT_EQ (phrase.getLanes().size(), phrases.getControllerTypes().size());
    EXPECT_EQ (phrases.getNumRows(), 3);

    EXPECT_EQ (phrases.getUndoManager().getUndoDescription(), "Edit phrase 1 (Old)");
    phrases.undo();
    EXPECT_EQ (phrases.getUndoManager().getUndoDescription(), "Create multiple rows");
}

TEST (MidiPhraseImport, AnUnreadableFileLeavesThePhraseAlone)
{
    PhraseManager phrases (1);
    const auto before = phrases.getSequence (0);
    const auto file = makeTemporaryFolder ("midi").getChildFile ("broken.mid");
    file.replaceWithText ("MThd");

    EXPECT_FALSE (importMidiFileAsCurrentPhrase (file, phrases));
    EXPECT_TRUE (phrases.getSequence (0).isEqualTo (before));
    EXPECT_FALSE (phrases.canUndo());
}
} // namespace riffloom::test
