#include "import/Version1PresetReader.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace riffloom::test
{
namespace
{
    Version1Preset readFixture (const juce::String& name)
    {
        const auto file = juce::File (RIFFLOOM_TEST_DATA_DIR).getChildFile ("version1").getChildFile (name);
        return Version1PresetReader().read (file.loadFileAsString());
    }

    const mirel::SequenceNote& noteOnRow (const mirel::MidiSequence& phrase, int row)
    {
        for (const auto& note : phrase.getNotes())
            if (note.number == row)
                return note;

        static const mirel::SequenceNote none;
        ADD_FAILURE() << "no note on row " << row;
        return none;
    }

    Version1Preset readText (const juce::String& body)
    {
        return Version1PresetReader().read ("<riffloom>" + body + "</riffloom>");
    }
} // namespace

TEST (Version1PresetReader, ReadsPhrasesNotesAndLanes)
{
    const auto preset = readFixture ("arpeggio-speed5-steps16.tpre");
    ASSERT_TRUE (preset.valid);
    ASSERT_EQ (preset.phrases.size(), 12);

    const auto& first = preset.phrases.getReference (0);
    EXPECT_EQ (first.getLength(), 3840);
    ASSERT_EQ (first.getNumNotes(), 3);

    // Row code 17 is row 0; times are tenths scaled by the speed's factor (1/16 steps: 0.25).
    const auto& note = noteOnRow (first, 0);
    EXPECT_EQ (note.timestamp, 240);
    EXPECT_EQ (note.length, 240);
    EXPECT_EQ (note.velocityMin, 100);
    EXPECT_EQ (note.chance, 100);

    const auto& modified = noteOnRow (first, 1);
    EXPECT_EQ (modified.length, 60);
    EXPECT_EQ (modified.transposeMin, 2);
    EXPECT_EQ (modified.octaveMin, -1);
    EXPECT_EQ (modified.chance, 50);

    // "5|0" is row 12 at velocity 0, which would be a note-off: it plays as quietly as it can.
    const auto& silent = noteOnRow (first, 12);
    EXPECT_EQ (silent.velocityMin, 1);
    EXPECT_EQ (silent.chance, 0);

    ASSERT_EQ (first.getLanes().size(), 8);
    EXPECT_EQ (first.getLanes()[0].getType(), (mirel::ControllerLane::LaneType{0, 1, 1}));
    EXPECT_EQ (first.getLanes()[1].getType().kind, mirel::ControllerLane::PitchBend);
    EXPECT_EQ (first.getLanes()[2].getType().number, 74);
    EXPECT_EQ (first.getLanes()[7].getType().number, 0);
    EXPECT_EQ (first.getLanes()[0].getPoints()[1].timestamp, 2400);
    EXPECT_EQ (first.getLanes()[1].getPoints()[0].value, 0);
    EXPECT_EQ (first.getLanes()[1].getPoints()[1].value, -8192);

    // Phrases the file leaves out stay empty bars; the later element of one index wins; row code 1 is row 16;
    // index 12 is ignored.
    ASSERT_EQ (preset.phrases[3].getNumNotes(), 1);
    EXPECT_EQ (preset.phrases[3].getNotes()[0].number, 16);
    for (int i : {1, 2, 4, 11})
        EXPECT_EQ (preset.phrases[i].getNumNotes(), 0) << i;
}

TEST (Version1PresetReader, GivesTheSeventeenRowsOfVersion1)
{
    const auto rows = readFixture ("arpeggio-speed5-steps16.tpre").rows;
    ASSERT_EQ (rows.size(), 17);

    const std::vector<std::tuple<int, RowTriggerType, int, int>> expected{
        {0, RowTriggerType::Pitch, 0, 0},     {7, RowTriggerType::Pitch, 7, 0},
        {8, RowTriggerType::Random, 0, 3},    {9, RowTriggerType::Fixed, 0, 3},
        {10, RowTriggerType::Velocity, 0, 1}, {11, RowTriggerType::Velocity, 8, 1},
        {12, RowTriggerType::Timing, 0, 2},   {13, RowTriggerType::Timing, 8, 2},
        {14, RowTriggerType::Pitch, 0, 0},    {15, RowTriggerType::Pitch, 16, 0},
        {16, RowTriggerType::All, 0, 0}};

    for (const auto& [row, type, value, colour] : expected)
    {
        EXPECT_EQ (rows[row].getTriggerType(), type) << row;
        EXPECT_EQ (rows[row].value, value) << row;
        EXPECT_EQ (rows[row].colour, colour) << row;
    }
}

TEST (Version1PresetReader, FillFlagComesFromTheFillAttribute)
{
    EXPECT_FALSE (readFixture ("arpeggio-speed5-steps16.tpre").fill);
    EXPECT_FALSE (readText ("<PARAM id=\"fill\" value=\"1\"/>").fill);
    EXPECT_TRUE (readText ("<PARAM id=\"fill\" fill=\"yes\"/>").fill);
    EXPECT_TRUE (readText ("").fill);
}

// The framework's parser went back to the instruction for ever.
TEST (Version1PresetReader, AnInstructionBeforeTextReadsPromptly)
{
    runWithHangGuard (120, "Reading a version-1 file with an instruction before text",
                      [] { EXPECT_TRUE (readText ("<?x?>y").valid); });
}

TEST (Version1PresetReader, SpeedCodesAndBadTimesGiveSafePhrases)
{
    struct Case
    {
        juce::String speed;
        int expectedLength;
    };

    // 16 steps: the length is 16 x 960 x the speed's factor; 7 wraps to 0; 8 and up are
    // triplets; a negative or missing speed plays 1/16 steps.
    for (const auto& c :
         std::vector<Case>{{"0", 122880}, {"5", 3840}, {"7", 122880}, {"8", 81920}, {"-3", 3840}, {"", 3840}})
    {
        const auto speed =
            c.speed.isEmpty() ? juce::String() : "<PARAM id=\"speed\" value=\"" + c.speed + "\"/>";
        const auto preset = readText (speed + "<PARAM id=\"steps\" value=\"16\"/><SEQUENCE:0/>");
        ASSERT_TRUE (preset.valid);
        EXPECT_EQ (preset.phrases[0].getLength(), c.expectedLength) << c.speed;
    }

    // Huge and negative stored times stay playable: inside the phrase, never overflowing.
    const auto extreme =
        readText ("<PARAM id=\"speed\" value=\"0\"/><PARAM id=\"steps\" value=\"2147483647\"/>"
                  "<SEQUENCE:0 sequence=\"17|2147483647|200|2147483647|99|-99|300 "
                  "17|-50|64|-9\"/>");
    const auto& phrase = extreme.phrases[0];
    EXPECT_GT (phrase.getLength(), 0);

    for (const auto& note : phrase.getNotes())
    {
        EXPECT_GE (note.timestamp, 0);
        EXPECT_GE (note.length, 1);
        EXPECT_LE (note.velocityMax, 127);
        EXPECT_LE (note.chance, 100);
        EXPECT_LE (note.transposeMax, 24);
        EXPECT_GE (note.octaveMin, -4);
    }
}

// Row codes, lane values and phrase indices at the ends of the int range: the row and the
// pitch-bend offset are computed from them.
TEST (Version1PresetReader, NumbersAtTheEndsOfTheIntRangeOverflowNothing)
{
    const auto preset =
        readText ("<PARAM id=\"speed\" value=\"5\"/><PARAM id=\"steps\" value=\"16\"/>"
                  "<CONTROLLER numbers=\"-1\"/><SEQUENCE:-2147483648 sequence=\"17|0|100|95\"/>"
                  "<SEQUENCE:0 sequence=\"-2147483648|0|100|95 17|-2147483648|100|-2147483648 "
                  "2147483647|0|1|1\" cc0=\"0|-2147483648 0|2147483647\"/>");
    ASSERT_TRUE (preset.valid);

    const auto& phrase = preset.phrases[0];
    ASSERT_EQ (phrase.getNumNotes(), 1);
    EXPECT_EQ (phrase.getNotes()[0].number, 0);
    EXPECT_EQ (phrase.getNotes()[0].timestamp, 0);
    EXPECT_GE (phrase.getNotes()[0].length, 1);

    const auto& bend = phrase.getLanes()[0];
    ASSERT_EQ (bend.getType().kind, mirel::ControllerLane::PitchBend);
    ASSERT_EQ (bend.getPoints().size(), 2);
    const auto [lowest, highest] = std::minmax ({bend.getPoints()[0].value, bend.getPoints()[1].value});
    EXPECT_EQ (lowest, -8192);
    EXPECT_EQ (highest, 8191);

    for (int i = 1; i < 12; ++i)
        EXPECT_EQ (preset.phrases[i].getNumNotes(), 0) << i;
}

TEST (Version1PresetReader, RefusesWhatIsNotAVersion1Preset)
{
    // No version-1 file has a DTD: a self-referencing entity would take the parser's stack.
    for (const auto* text :
         {"", "not xml", "<Riffloom/>", "<riffloom2 version=\"2.0.2\"/>",
          "<!DOCTYPE riffloom [<!ENTITY x \"&x;\">]><riffloom><PARAM id=\"steps\" value=\"&x;\"/>"
          "</riffloom>"})
    {
        const auto preset = Version1PresetReader().read (text);
        EXPECT_FALSE (preset.valid) << text;
        EXPECT_TRUE (preset.phrases.isEmpty());
        EXPECT_FALSE (preset.fill);
    }
}
// A damaged or hand-edited file's controller numbers: each lane keeps the nearest controller the
// editors offer, and what is drawn on it later sends that controller and no other (masked, -5
// would send 123, all notes off, at every point). A host save keeps them.
TEST (Version1PresetReader, ControllerNumbersOutsideMidiKeepTheNearestControllerWhenPlayed)
{
    using Lane = mirel::ControllerLane;
    const juce::Array<Lane::LaneType> expected (
        Lane::LaneType{Lane::ControllerChange, 0, 1}, Lane::LaneType{Lane::ControllerChange, 127, 1},
        Lane::LaneType{Lane::ControllerChange, 127, 1}, Lane::LaneType{Lane::ControllerChange, 74, 1},
        Lane::LaneType{Lane::PitchBend, -1, 1}, Lane::LaneType{Lane::ControllerChange, 0, 1},
        Lane::LaneType{Lane::ControllerChange, 0, 1}, Lane::LaneType{Lane::ControllerChange, 0, 1});

    // Phrase 0 has no element, so its lanes come from the list alone; phrase 1's are read with points.
    const auto preset = readText ("<PARAM id=\"speed\" value=\"5\"/><PARAM id=\"steps\" value=\"16\"/>"
                                  "<CONTROLLER numbers=\"-5,200,130,74,-1\"/>"
                                  "<SEQUENCE:1 sequence=\"\" cc0=\"0|10\" cc1=\"0|20\"/>");
    ASSERT_TRUE (preset.valid);

    for (int phrase : {0, 1})
        for (int lane = 0; lane < 8; ++lane)
            EXPECT_EQ (preset.phrases[phrase].getLanes()[lane].getType(), expected[lane])
                << phrase << " " << lane;

    ProcessorHarness h;
    h.processor.importVersion1Preset (preset);
    EXPECT_EQ (h.processor.getPhraseManager().getControllerTypes(), expected);

    // A curve drawn on every lane of phrase 0 after the import.
    auto drawn = h.processor.getPhraseManager().getSequence (0);

    for (auto& lane : drawn.getLanes())
    {
        lane.getPoints().add ({0, lane.getType().getMinimumValue(), 0.5f, mirel::ControllerPoint::Line});
        lane.getPoints().add ({1920, lane.getType().getMaximumValue(), 0.5f, mirel::ControllerPoint::Line});
    }

    h.setPhrase (0, drawn);
    h.playHead.play();
    std::map<int, int> changesPerController;

    for (int block = 0; block < 100; ++block)
        for (const auto metadata : h.process())
            if (metadata.getMessage().isController())
                ++changesPerController[metadata.getMessage().getControllerNumber()];

    EXPECT_EQ (changesPerController.size(), 3u);
    EXPECT_GT (changesPerController[0], 0);
    EXPECT_GT (changesPerController[74], 0);
    EXPECT_GT (changesPerController[127], 0);

    juce::MemoryBlock chunk;
    h.processor.getStateInformation (chunk);
    ProcessorHarness restored;
    restored.processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    EXPECT_EQ (restored.processor.getPhraseManager().getControllerTypes(), expected);
}
} // namespace riffloom::test
