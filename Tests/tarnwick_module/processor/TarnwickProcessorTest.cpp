/*
 * Drives the processor the way a host does, through bus layouts, parameter texts, state chunks and
 * program changes, and compares the answers with what the test processor recorded. Its lists of
 * calls and changed parameters show which hooks ran and in what order, and its settable clock
 * replaces waiting. Preset files are written before a processor is built, or followed by a rescan
 * when they change later. State travels as a binary chunk, which the tests either unpack to XML or
 * hand to a processor to restore.
 */
#include "../FrameTestSupport.h"

#include <gtest/gtest.h>

using riffloom::test::FrameTestProcessor;

namespace
{
// GoogleTest builds a new fixture object for each test, so the locations are made afresh every
// time.
class TarnwickProcessorTest : public ::testing::Test
{
protected:
    tarnwick::FrameLocations locations = riffloom::test::makeFrameLocations ("processor");

    juce::File factoryFolder() const { return locations.getCommonProductFolder().getChildFile ("Presets"); }
    juce::File userFolder() const { return locations.getUserProductFolder().getChildFile ("Presets"); }

    static juce::MemoryBlock saveChunk (FrameTestProcessor& processor)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        return chunk;
    }

    // A chunk is 8 header bytes, the XML text and one closing zero byte, so a chunk of 109 bytes
    // holds 100 bytes of text. The chunk must be longer than 9 bytes. The result is null when the
    // text does not parse.
    static std::unique_ptr<juce::XmlElement> chunkXml (const juce::MemoryBlock& chunk)
    {
        return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8,
                                                       static_cast<int> (chunk.getSize()) - 9));
    }
};
} // namespace

TEST_F (TarnwickProcessorTest, AnswersTheHostAndHandsBlocksToTheProduct)
{
    FrameTestProcessor processor (locations);

    EXPECT_EQ (processor.getName(), "Riffloom 2");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);

    juce::AudioBuffer<float> audio (2, 64);
    audio.setSample (0, 3, 0.25f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 7);
    // The block must reach the product once and come back with the sample and the note intact, so
    // the frame itself may neither clear the audio nor swallow MIDI.
    processor.processBlock (audio, midi);

    EXPECT_EQ (processor.processedBlocks, 1);
    EXPECT_EQ (audio.getSample (0, 3), 0.25f);
    EXPECT_EQ (midi.getNumEvents(), 1);
}

TEST_F (TarnwickProcessorTest, AcceptsOnlyEqualMonoOrStereoBuses)
{
    FrameTestProcessor processor (locations);
    using Set = juce::AudioChannelSet;

    // Equal layouts are not enough: 5.1 on both sides and disabled on both sides match but are
    // still refused.
    const struct
    {
        Set input, output;
        bool supported;
    } cases[] = {
        {Set::stereo(), Set::stereo(), true},
        {Set::mono(), Set::mono(), true},
        {Set::mono(), Set::stereo(), false},
        {Set::stereo(), Set::mono(), false},
        {Set::create5point1(), Set::create5point1(), false},
        {Set::disabled(), Set::disabled(), false},
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported)
            << c.input.getDescription() << " / " << c.output.getDescription();
    }
}

TEST_F (TarnwickProcessorTest, ParameterTextsRoundHalvesToEven)
{
    FrameTestProcessor processor (locations);
    auto& tree = processor.getValueTreeState();

    // Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14. The same rule turns 0.5
    // into 0, hence "Bypassed", and the mode values 2.5 and 3.5 into 2 and 4, which are "C" and
    // "E" counting from "A" at 0.
    const struct
    {
        const char* id;
        float plainValue;
        const char* text;
    } cases[] = {
        {"level", 12.6f, "13%"},      {"level", 12.5f, "12%"},      {"level", 13.5f, "14%"},
        {"enable", 0.5f, "Bypassed"}, {"enable", 0.51f, "Enabled"}, {"enable", 0.0f, "Bypassed"},
        {"mode", 2.5f, "C"},          {"mode", 3.5f, "E"},          {"mode", 0.0f, "A"},
    };

    for (const auto& c : cases)
    {
        auto* parameter = tree.getParameter (c.id);
        // getText expects a value between 0 and 1, so the plain value is converted first. The 100
        // is the maximum text length.
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (c.plainValue), 100), juce::String (c.text))
            << c.id << " at " << c.plainValue;
    }

    // Reading the parameter as a bool must agree with its text: 0.5 is off and 0.51 is on.
    processor.setPlainValue ("enable", 0.5f);
    EXPECT_FALSE (processor.getBoolParameter ("enable"));
    processor.setPlainValue ("enable", 0.51f);
    EXPECT_TRUE (processor.getBoolParameter ("enable"));

    // Every parameter is continuous to the host; an empty text-to-value reads the leading number.
    auto* level = tree.getParameter ("level");
    EXPECT_FALSE (level->isDiscrete());
    EXPECT_FALSE (level->isBoolean());
    EXPECT_EQ (level->getVersionHint(), 1);
    // getValueForText returns a normalised value, so it is converted back before it is compared
    // with 42.
    EXPECT_FLOAT_EQ (level->convertFrom0to1 (level->getValueForText ("42%")), 42.0f);
}

TEST_F (TarnwickProcessorTest, InitialisationCapturesTheDefaultStateAndStartsEveryParameter)
{
    FrameTestProcessor processor (locations);

    // The order is part of the check: stripping happens between the save and the saved hook. The
    // flags are true here, whereas a chunk taken for the host passes false for both and is not
    // stripped.
    EXPECT_EQ (processor.calls, juce::StringArray ({"save(true,true)", "strip(true)", "saved(true,true)"}));
    // Each parameter is reported once with its starting value, including "level", whose later
    // changes are not reported.
    EXPECT_EQ (processor.changedParameters, juce::StringArray ({"level=50", "enable=1", "mode=1"}));

    const auto& state = processor.getValueTreeState().state;
    EXPECT_TRUE (state.hasType ("riffloom2"));
    EXPECT_EQ (state["version"].toString(), "2.0.2");

    auto defaultState = processor.getPresetManager().getDefaultState();
    ASSERT_NE (defaultState, nullptr);
    EXPECT_TRUE (defaultState->hasTagName ("riffloom2"));
    // The stripped default state has no "playback" child, although a host chunk does contain one.
    // The three children that remain match the three parameters.
    EXPECT_EQ (defaultState->getChildByName ("playback"), nullptr);
    EXPECT_EQ (defaultState->getNumChildElements(), 3);
}

TEST_F (TarnwickProcessorTest, MissingFactoryPresetsRaiseOneWaitingErrorToast)
{
    {
        // The inner scope ends this processor before a preset is written, so the second processor
        // starts fresh and finds the file when it is built.
        FrameTestProcessor processor (locations);
        auto& toasts = processor.getToastManager();
        ASSERT_EQ (toasts.getNumToasts(), 1);
        EXPECT_EQ (toasts.getToast (0)->getText(),
                   "ERROR: No factory presets found! Please reinstall the plugin.");
        // The toast is queued but not showing, since nothing has displayed the manager yet.
        EXPECT_FALSE (toasts.isVisible());
    }

    riffloom::test::writePresetFile (factoryFolder().getChildFile ("Pad.tpre"));
    FrameTestProcessor processor (locations);
    EXPECT_EQ (processor.getToastManager().getNumToasts(), 0);
}

TEST_F (TarnwickProcessorTest, ChunkIsBinaryXmlOfTheStateWithVersionAndPresetPath)
{
    riffloom::test::writePresetFile (factoryFolder().getChildFile ("Pad.tpre"));
    FrameTestProcessor processor (locations);
    // Index 0 is the built-in "Initial Patch", so the one file on disk is preset 1.
    ASSERT_TRUE (processor.getPresetManager().loadPreset (1));
    // Construction has already recorded calls. Clearing them leaves only those made by the save
    // below.
    processor.calls.clear();

    const auto chunk = saveChunk (processor);
    const auto* bytes = static_cast<const juce::uint8*> (chunk.getData());

    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The stored length counts the text alone, without the 8 header bytes and the closing zero,
    // and both header numbers are little-endian.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes) + 8,
                                              static_cast<int> (chunk.getSize()) - 9);
    // The text is a single line, with a space instead of a line break after the XML declaration.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <riffloom2 "));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = chunkXml (chunk);
    EXPECT_EQ (xml->getStringAttribute ("version"), "2.0.2");
    EXPECT_EQ (xml->getStringAttribute ("preset_path"),
               factoryFolder().getChildFile ("Pad.tpre").getFullPathName());
    EXPECT_NE (xml->getChildByName ("playback"), nullptr);
    EXPECT_EQ (processor.calls, juce::StringArray ({"save(false,false)", "saved(false,false)"}));

    // The host's thread writes into its own copy, never into the live tree.
    EXPECT_FALSE (processor.getValueTreeState().state.hasProperty ("preset_path"));
    EXPECT_FALSE (processor.getValueTreeState().state.getChildWithName ("playback").isValid());
}

TEST_F (TarnwickProcessorTest, ChunkCarriesValuesSetMomentsBefore)
{
    FrameTestProcessor processor (locations);
    // The value tree state copies parameter values into its tree on a timer, so the tree may still
    // hold the old level at this point. The save has to fetch the current value first. On this
    // range 0.3 is 30.
    processor.getValueTreeState().getParameter ("level")->setValue (0.3f);

    const auto xml = chunkXml (saveChunk (processor));
    const auto* level = xml->getChildByAttribute ("id", "level");
    ASSERT_NE (level, nullptr);
    EXPECT_FLOAT_EQ (static_cast<float> (level->getDoubleAttribute ("value")), 30.0f);
}

TEST_F (TarnwickProcessorTest, RestoreBringsBackParametersAndMakesTheSavedPresetCurrent)
{
    riffloom::test::writePresetFile (factoryFolder().getChildFile ("A.tpre"));
    riffloom::test::writePresetFile (factoryFolder().getChildFile ("B.tpre"));

    FrameTestProcessor source (locations);
    source.getPresetManager().loadPreset (2);
    // The values are changed after the preset is loaded, so the chunk differs from preset B. Had
    // the restore loaded B again on top, 80 and 4 would be lost.
    source.setPlainValue ("level", 80.0f);
    source.setPlainValue ("mode", 4.0f);
    const auto chunk = saveChunk (source);

    FrameTestProcessor restored (locations);
    restored.calls.clear();
    restored.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));

    EXPECT_FLOAT_EQ (restored.getPlainValue ("level"), 80.0f);
    EXPECT_FLOAT_EQ (restored.getPlainValue ("mode"), 4.0f);
    EXPECT_EQ (restored.getCurrentProgram(), 2);
    EXPECT_EQ (restored.getProgramName (2), "B");
    // The path is used to find the preset and must not stay behind in the live tree.
    EXPECT_FALSE (restored.getValueTreeState().state.hasProperty ("preset_path"));
    // The remember hook has to run before the load hook.
    EXPECT_EQ (restored.calls, juce::StringArray ({"remember(false,false)", "load(false,false)"}));
}

TEST_F (TarnwickProcessorTest, RestoreWithAnUnknownPresetPathMakesTheFirstPresetCurrent)
{
    riffloom::test::writePresetFile (factoryFolder().getChildFile ("A.tpre"));
    FrameTestProcessor processor (locations);
    processor.getPresetManager().loadPreset (1);

    auto chunk = saveChunk (processor);
    factoryFolder().getChildFile ("A.tpre").deleteFile();
    // The chunk still names the deleted file. Without a rescan the preset list would keep the
    // entry and the path could still be found.
    processor.getPresetManager().rescanPresets();

    processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getPresetManager().getCurrentPreset().name, "Initial Patch");
}

TEST_F (TarnwickProcessorTest, BrokenOrForeignChunksAreIgnored)
{
    FrameTestProcessor processor (locations);
    processor.setPlainValue ("level", 70.0f);
    const auto good = saveChunk (processor);
    // The good chunk holds 70 while the live value is now 10, so a damaged copy that was accepted
    // after all would show up as 70.
    processor.setPlainValue ("level", 10.0f);

    const auto withHeader = [&good] (juce::uint32 magic, juce::uint32 length)
    {
        juce::MemoryBlock chunk (good);
        auto* bytes = static_cast<juce::uint32*> (chunk.getData());
        // The swap keeps the header little-endian on any processor. Only the two header numbers
        // change and the text stays valid, so a rejection can only be due to the header.
        bytes[0] = juce::ByteOrder::swapIfBigEndian (magic);
        bytes[1] = juce::ByteOrder::swapIfBigEndian (length);
        return chunk;
    };

    juce::MemoryBlock foreignRoot;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("otherplugin"), foreignRoot);

    juce::MemoryBlock notXml;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("x"), notXml);
    // Byte 8 is the opening "<" and byte 9 the "?" of the XML declaration. Overwriting the latter
    // breaks the text while the header still fits it.
    static_cast<char*> (notXml.getData())[9] = '>';

    const juce::MemoryBlock eightBytes (good.getData(), 8);
    const auto length = static_cast<juce::uint32> (good.getSize() - 9);

    // The wrong magic differs from the right one in a single bit. With the top bit set, the length
    // is negative when read as a signed int.
    const struct
    {
        const char* what;
        juce::MemoryBlock chunk;
    } cases[] = {
        {"eight bytes", eightBytes},
        {"wrong magic", withHeader (0x21324357u, length)},
        {"zero length", withHeader (0x21324356u, 0)},
        {"top bit set", withHeader (0x21324356u, length | 0x80000000u)},
        {"another root", foreignRoot},
        {"not XML", notXml},
    };

    for (const auto& c : cases)
    {
        processor.calls.clear();
        processor.setStateInformation (c.chunk.getData(), static_cast<int> (c.chunk.getSize()));
        EXPECT_FLOAT_EQ (processor.getPlainValue ("level"), 10.0f) << c.what;
        // Some of these chunks carry no level at all, so the unchanged value alone would prove
        // little. The empty call list shows that no hook ran for them.
        EXPECT_TRUE (processor.calls.isEmpty()) << c.what;
    }

    // Still working: a good chunk restores.
    processor.setStateInformation (good.getData(), static_cast<int> (good.getSize()));
    EXPECT_FLOAT_EQ (processor.getPlainValue ("level"), 70.0f);
}

TEST_F (TarnwickProcessorTest, ChunkRootIsComparedInLowerCaseAndOverlongLengthIsCut)
{
    FrameTestProcessor processor (locations);

    juce::XmlElement root ("RIFFLOOM2");
    auto* param = root.createNewChildElement ("PARAM");
    param->setAttribute ("id", "level");
    param->setAttribute ("value", 25.0);

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (root, chunk);
    // The second number of the header is the length. It claims far more text than the chunk holds,
    // so the reader has to stop at the real end of the data and still restore the level.
    static_cast<juce::uint32*> (chunk.getData())[1] = juce::ByteOrder::swapIfBigEndian (100000u);

    processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_FLOAT_EQ (processor.getPlainValue ("level"), 25.0f);
}

// The framework's number reader adds up an exponent's digits in an int: these wrapped
// (1e4294967297 read as 10) and are undefined behaviour, which UBSan reports.
TEST_F (TarnwickProcessorTest, ParameterValuesWithHugeExponentsReadWithoutOverflow)
{
    FrameTestProcessor processor (locations);

    // Results outside the range are clamped to 0 or 100. A zero mantissa stays 0 whatever the
    // exponent, and leading spaces, a plus sign, an upper-case "E" and trailing text are accepted.
    const struct
    {
        const char* text;
        float level;
    } cases[] = {
        {"0.E01500000152736902", 0.0f}, {"1e4294967297", 100.0f},     {"-1e4294967297", 0.0f},
        {"1e-4294967297", 0.0f},        {"  +7.5e+0 trailing", 7.5f}, {"5E1", 50.0f},
    };

    for (const auto& c : cases)
    {
        // No case expects 20, so a value that was never applied can't pass unnoticed.
        processor.setPlainValue ("level", 20.0f);

        juce::XmlElement root ("riffloom2");
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", "level");
        param->setAttribute ("value", c.text);

        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (root, chunk);
        processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
        EXPECT_FLOAT_EQ (processor.getPlainValue ("level"), c.level) << c.text;
    }
}

TEST_F (TarnwickProcessorTest, ProgramsAreThePresetsGuardedForOneSecondAfterARestore)
{
    riffloom::test::writePresetFile (factoryFolder().getChildFile ("A.tpre"));
    riffloom::test::writePresetFile (factoryFolder().getChildFile ("B.tpre"));
    FrameTestProcessor processor (locations);

    EXPECT_EQ (processor.getNumPrograms(), 3);
    EXPECT_EQ (processor.getProgramName (0), "Initial Patch");
    EXPECT_EQ (processor.getProgramName (1), "A");

    // Before any restore nothing is guarded.
    processor.setCurrentProgram (1);
    EXPECT_EQ (processor.getCurrentProgram(), 1);

    // An ignored chunk still starts the guard; the counter may wrap in between.
    const char junk[12] = {};
    // The clock starts 256 ticks before a 32-bit counter wraps. The twelve zero bytes do not carry
    // the expected magic, so nothing is restored, but the time is still noted.
    processor.clock = 0xffffff00u;
    processor.setStateInformation (junk, sizeof (junk));

    // The sum wraps to 743. Unsigned subtraction still gives 999 elapsed, one short of the limit,
    // so the program change is ignored.
    processor.clock = 0xffffff00u + 999u;
    processor.setCurrentProgram (2);
    EXPECT_EQ (processor.getCurrentProgram(), 1);

    // Exactly 1000 elapsed is enough: the guard covers times below the limit and not the limit
    // itself.
    processor.clock = 0xffffff00u + 1000u;
    processor.setCurrentProgram (2);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
}

TEST_F (TarnwickProcessorTest, UnknownProgramNameIsEmptyWithAnErrorToast)
{
    FrameTestProcessor processor (locations);
    // With no factory presets a toast is already waiting from construction. The old count is
    // therefore also the index of the new one.
    const auto before = processor.getToastManager().getNumToasts();

    EXPECT_EQ (processor.getProgramName (7), "");
    ASSERT_EQ (processor.getToastManager().getNumToasts(), before + 1);
    EXPECT_EQ (processor.getToastManager().getToast (before)->getText(), "ERROR: Invalid preset index: 7");
}

TEST_F (TarnwickProcessorTest, ListenedParametersReachParameterChanged)
{
    FrameTestProcessor processor (locations);
    // The starting values reported during construction are removed, so the list shows only changes
    // made from here on.
    processor.changedParameters.clear();

    processor.setPlainValue ("level", 20.0f);
    processor.setPlainValue ("mode", 3.0f);
    // "level" was changed as well but is absent, because only listened parameters are reported
    // after the start.
    EXPECT_EQ (processor.changedParameters, juce::StringArray ({"mode=3"}));
}
