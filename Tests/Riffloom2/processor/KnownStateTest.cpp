#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "RiffloomIds.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
juce::MemoryBlock saveState (Riffloom2AudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& chunk)
{
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
}

juce::MemoryBlock chunkOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    return chunk;
}

/** A state with something in every part: phrases, a key, piano-roll and editor settings and a
    controller lane's generation settings. */
juce::MemoryBlock makeFullState()
{
    ProcessorHarness h;
    h.setPhrase (2, makePhrase ({{0, 0, 240}, {3, 960, 480, 70}}));
    h.processor.setSwingRate (3);
    h.processor.getPianoRollSettings().setProperty ("zoom", 3, nullptr);
    h.processor.getEditorSettings().setProperty (RiffloomIds::EditorSettings::showSidebar, true, nullptr);
    h.processor.getGenerationSettings().getChild (0).setProperty (RiffloomIds::Generation::density, 40,
                                                                  nullptr);
    h.set (RiffloomIds::Parameters::swingAmount, 30.0f);
    return saveState (h.processor);
}

/** The same state with what no version of the product writes: many unknown elements under the
    root, unknown parts inside the known ones, phrases beyond the twelve, an earlier duplicate of a
    parameter, a parameter the product does not have and an unknown root attribute. */
std::unique_ptr<juce::XmlElement> withJunk (const juce::XmlElement& state, int junkElements)
{
    auto xml = std::make_unique<juce::XmlElement> (state);
    xml->setAttribute ("junk", "1");

    // Prepended: appending walks the whole list of children every time.
    for (int i = 0; i < junkElements; ++i)
        xml->prependChildElement (new juce::XmlElement ("j"));

    auto* duplicate = new juce::XmlElement ("PARAM");
    duplicate->setAttribute ("id", "swing_amount");
    duplicate->setAttribute ("value", 90.0);
    xml->prependChildElement (duplicate);

    auto* unknownParameter = xml->createNewChildElement ("PARAM");
    unknownParameter->setAttribute ("id", "no_such_parameter");
    unknownParameter->setAttribute ("value", 1.0);

    for (const auto* part : {"playback", "settings", "generation"})
        if (auto* node = xml->getChildByName (part))
            node->createNewChildElement ("j");

    if (auto* settings = xml->getChildByName ("settings"))
        settings->getChildByName ("piano_roll")->createNewChildElement ("j");

    xml->getChildByName ("generation")->getChildByName ("generation")->createNewChildElement ("j");

    for (int i = 0; i < 100; ++i)
        xml->getChildByName ("sequences")->createNewChildElement ("sequence")->setAttribute ("length", 960);

    return xml;
}
} // namespace

// A chunk of the product's own root full of elements it does not know restores as the state
// without them, and the next save is that state's save to the byte: nothing unknown is kept and
// written back for ever.
TEST (KnownState, AChunkFullOfUnknownElementsIsSavedAsTheStateWithoutThem)
{
    const auto clean = makeFullState();
    const auto junk = chunkOf (*withJunk (*xmlOf (clean), 200000));
    ASSERT_GT (junk.getSize(), 10 * clean.getSize());

    ProcessorHarness fromClean, fromJunk;
    fromClean.processor.setStateInformation (clean.getData(), (int)clean.getSize());
    fromJunk.processor.setStateInformation (junk.getData(), (int)junk.getSize());

    const auto savedClean = saveState (fromClean.processor);
    const auto savedJunk = saveState (fromJunk.processor);
    EXPECT_EQ (savedJunk.getSize(), savedClean.getSize());
    EXPECT_TRUE (savedJunk == savedClean);

    EXPECT_FLOAT_EQ (fromJunk.get (RiffloomIds::Parameters::swingAmount), 30.0f);
    EXPECT_TRUE (fromJunk.processor.getPhraseManager().getSequence (2).isEqualTo (
        fromClean.processor.getPhraseManager().getSequence (2)));
    EXPECT_EQ (fromJunk.processor.getSwingRate(), 3);

    // The live tree holds the known parts only, not just the saves.
    const auto live = fromJunk.processor.getValueTreeState().copyState();
    EXPECT_EQ (live.getNumChildren(), fromClean.processor.getValueTreeState().copyState().getNumChildren());
    EXPECT_FALSE (live.hasProperty ("junk"));
}

// The same junk in a user preset: loading it leaves nothing of it in the state either.
TEST (KnownState, APresetFullOfUnknownElementsLoadsAsThePresetWithoutThem)
{
    auto preset = xmlOf (makeFullState());

    for (const auto* part : {"playback", "settings"})
        preset->removeChildElement (preset->getChildByName (part), true);

    ProcessorHarness h;
    const auto folder = h.processor.getPresetManager().getFolders().user;
    folder.createDirectory();
    preset->writeTo (folder.getChildFile ("Clean.tpre"));
    withJunk (*preset, 20000)->writeTo (folder.getChildFile ("Junk.tpre"));
    h.processor.getPresetManager().rescanPresets();

    auto loadAndSave = [&h] (const juce::String& name)
    {
        auto& presets = h.processor.getPresetManager();

        for (int i = 0; i < presets.getNumPresets(); ++i)
            if (presets.getPresetByIndex (i).name == name)
                presets.loadPreset (i);

        // Each load raises "internal" (the user changed the project) and names its file.
        auto saved = xmlOf (saveState (h.processor));
        saved->removeAttribute ("preset_path");
        saved->removeChildElement (saved->getChildByAttribute ("id", "internal"), true);
        return saved->toString();
    };

    const auto clean = loadAndSave ("Clean");
    const auto junk = loadAndSave ("Junk");
    EXPECT_FALSE (junk.contains ("<j"));
    EXPECT_EQ (junk.length(), clean.length());
    EXPECT_EQ (junk, clean);
}

namespace
{
/** Notes and points the editors can make that lie close to repeats: overlapping notes of one row and
    start that differ in one setting each, and two points on one tick (a drawn step), the first at
    the value of the point before it. */
mirel::MidiSequence makeNearRepeats (const mirel::MidiSequence& defaultPhrase)
{
    auto phrase = defaultPhrase;
    const mirel::SequenceNote plain (3, {40, 100}, 960, 480, 1);
    juce::Array<mirel::SequenceNote> notes{plain, plain, plain, plain, plain, plain, plain, plain};
    notes.getReference (1).length = 240;
    notes.getReference (2).velocityMax = 90;
    notes.getReference (3).channel = 2;
    notes.getReference (4).chance = 50;
    notes.getReference (5).transposeMin = -2;
    notes.getReference (6).octaveMax = 1;
    notes.getReference (7).repeat = mirel::NoteRepeat (1, 103);

    for (const auto& note : notes)
        phrase.getNotes().add (note);

    phrase.getNotes().add ({3, {40, 100}, 0, 960, 1});
    using Point = mirel::ControllerPoint;

    for (const auto& point : {Point{0, 10, 0.5f, Point::Line}, Point{960, 10, 0.5f, Point::Line},
                              Point{960, 90, 0.5f, Point::Line}, Point{1920, 90, 0.25f, Point::SCurve}})
        phrase.getLanes().getReference (0).getPoints().add (point);

    phrase.sortAndUpdate();
    return phrase;
}
} // namespace

// A chunk that repeats one note and one point a hundred thousand times each, and holds more rows
// than there can be, restores every copy (the Brush paints a second note over one a stroke passes,
// and a step drawn at the level before it leaves two equal points: each copy is the user's) and
// leaves out the surplus rows, with a log line. The next save reopens as the same phrase; what the
// editors make around the copies survives exactly.
TEST (KnownState, ExactRepeatsOfNotesAndPointsAreAllKeptAndSurplusRowsLeftOut)
{
    ProcessorHarness made;
    auto& phrases = made.processor.getPhraseManager();
    ASSERT_FALSE (phrases.createDefaultPhrase().getLanes().isEmpty());
    const auto phrase = makeNearRepeats (phrases.createDefaultPhrase());
    made.setPhrase (1, phrase);
    phrases.createRows (PhraseManager::maxRows);
    const auto clean = saveState (made.processor);

    auto xml = xmlOf (clean);
    auto* stored = xml->getChildByName ("sequences")->getChildElement (1);
    auto* storedNotes = stored->getChildByName ("notes");
    auto* storedPoints =
        stored->getChildByName ("controllers")->getChildElement (0)->getChildByName ("points");
    auto* storedRows = xml->getChildByName ("riffloom_rows");
    constexpr int copies = 100000;

    for (int i = 0; i < copies; ++i)
    {
        // Prepended, and one after the point it repeats: appending walks the whole list every time.
        storedNotes->prependChildElement (new juce::XmlElement (*storedNotes->getChildElement (i % 9)));
        storedPoints->insertChildElement (new juce::XmlElement (*storedPoints->getChildElement (2)), 2);
    }

    for (int i = 0; i < 500; ++i)
        storedRows->addChildElement (new juce::XmlElement (*storedRows->getFirstChildElement()));

    const auto repeated = chunkOf (*xml);
    ASSERT_GT (repeated.getSize(), 50 * clean.getSize());

    ProcessorHarness fromRepeated;
    riffloom::test::LogCapture log;
    fromRepeated.processor.setStateInformation (repeated.getData(), (int)repeated.getSize());

    const auto expected = mirel::MidiSequence::fromValueTree (juce::ValueTree::fromXml (*stored));
    const auto& restored = fromRepeated.processor.getPhraseManager().getSequence (1);
    EXPECT_EQ (restored.getNumNotes(), phrase.getNumNotes() + copies);
    EXPECT_EQ (restored.getLanes()[0].getPoints().size(), phrase.getLanes()[0].getPoints().size() + copies);
    EXPECT_TRUE (restored.isEqualTo (expected));
    EXPECT_EQ (fromRepeated.processor.getPhraseManager().getNumRows(), PhraseManager::maxRows);

    ProcessorHarness reopened;
    const auto saved = saveState (fromRepeated.processor);
    reopened.processor.setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_TRUE (reopened.processor.getPhraseManager().getSequence (1).isEqualTo (expected));

    EXPECT_TRUE (log.lines.contains ("Left out 500 stored rows past the 127 there can be"))
        << log.lines.joinIntoString ("\n");
    EXPECT_FALSE (log.lines.joinIntoString ("\n").contains ("notes")) << log.lines.joinIntoString ("\n");
}

// A stored phrase's notes are read as the text comes, never built as nodes: what they give is
// what reading the phrase's own tree gives, for any notes the text may hold.
TEST (KnownState, StoredNotesReadAsThePhraseTreeReadsThem)
{
    const auto sequence = juce::parseXML (
        "<sequence length=\"7680\" time_signature_numerator=\"3\" time_signature_denominator=\"4\">"
        "<notes><note number=\"2\" velocity_min=\"90\" velocity_max=\"30\" timestamp=\"480\" length=\"240\" "
        "channel=\"3\"><mods chance=\"40\" transpose_min=\"5\" transpose_max=\"-5\" repeat_style=\"2\" "
        "repeat_count=\"40\"/><mods chance=\"1\"/></note>"
        "<note number=\"300\" timestamp=\"-5\" length=\"99999\" channel=\"0\" velocity_min=\"0012\"/>"
        "<other number=\"4\" timestamp=\"960\"/><note base64:number=\"AQ==\" timestamp=\"1e3\"/>"
        "<note number=\" 7\" timestamp=\"2147483648\" octave_min=\"3\"><x/><mods octave_min=\"9\"/></note>"
        "<note/></notes><notes><note number=\"9\"/></notes><controllers/></sequence>");
    ASSERT_NE (sequence, nullptr);

    auto state = juce::parseXML ("<riffloom2><sequences current=\"0\"/></riffloom2>");
    state->getChildByName ("sequences")->addChildElement (new juce::XmlElement (*sequence));
    const auto chunk = chunkOf (*state);

    ProcessorHarness h;
    h.processor.setStateInformation (chunk.getData(), (int)chunk.getSize());

    const auto expected = mirel::MidiSequence::fromValueTree (juce::ValueTree::fromXml (*sequence));
    const auto& restored = h.processor.getPhraseManager().getSequence (0);
    // The other element reads as the empty note does, and is kept beside it.
    ASSERT_EQ (expected.getNumNotes(), 6);
    ASSERT_EQ (restored.getNumNotes(), 6);
    EXPECT_TRUE (restored.isEqualTo (expected))
        << restored.toValueTree().toXmlString() << expected.toValueTree().toXmlString();
}

// Each stored note, alone in its phrase, reads as the phrase's tree built by the reader reads it,
// however its attributes are written, missing, out of range, repeated as binary or unknown.
TEST (KnownState, EachStoredNoteReadsAsThePhraseTreeReadsIt)
{
    const char* notes[] = {
        R"(<note number="5" velocity_min="10" velocity_max="20" timestamp="480" length="240" channel="16"/>)",
        R"(<note number="-1" velocity_min="200" velocity_max="0" timestamp="-1" length="0" channel="17"/>)",
        "<note number=\"+3\" velocity_min=\" 50\" velocity_max=\"\xc2\xa0"
        R"(60" timestamp="1.5e3" length="12x" channel="-"/>)",
        R"(<note number="0012" velocity_min="-0" timestamp="2147483647" length="123456789" channel=""/>)",
        R"(<note number="-2147483649" velocity_min="4294967300" timestamp="99999999999" length="99999999999999999999" channel="1234567890"/>)",
        R"(<note/>)",
        R"(<note><mods/></note>)",
        R"(<note number="3" colour="red" number2="4"><mods chance="50" foo="1"/></note>)",
        R"(<note base64:number="1.A." base64:length="!!" timestamp="960"/>)",
        R"(<note number="5" base64:number="1.A."/>)",
        R"(<note base64:number="1.A." number="5"/>)",
        R"(<note><mods transpose_min="30" transpose_max="-30" octave_min="-9" octave_max="9" chance="101" repeat_style="2" repeat_count="1"/></note>)",
        R"(<note><mods chance="-5" repeat_style="3" repeat_count="4"/></note>)",
        R"(<note><mods repeat_style="1" repeat_count="99" transpose_min="-3" transpose_max="4"/></note>)",
        R"(<note><mods base64:chance="1.A." repeat_style="2" repeat_count="x"/></note>)",
        R"(<note><x><mods chance="1"/></x><mods chance="2"/><mods chance="3"/></note>)",
        R"(<note number="7"><mods octave_min="1" octave_max="2"><mods chance="4"/></mods></note>)",
        R"(<other number="4" timestamp="960"><mods chance="5"/></other>)",
    };

    struct KeepAll : tarnwick::OutsideXmlReader::TreeFilter
    {
        bool keepElement (juce::ValueTree&, juce::ValueTree&) override { return true; }
    };

    KeepAll keepAll;
    ProcessorHarness h;

    for (const auto* note : notes)
    {
        const auto text =
            juce::String::fromUTF8 ("<sequence length=\"7680\"><notes>") + note + "</notes></sequence>";
        const auto sequence = juce::parseXML (text);
        ASSERT_NE (sequence, nullptr) << note;

        auto state = juce::parseXML ("<riffloom2><sequences current=\"0\"/></riffloom2>");
        state->getChildByName ("sequences")->addChildElement (new juce::XmlElement (*sequence));
        const auto chunk = chunkOf (*state);
        h.processor.setStateInformation (chunk.getData(), (int)chunk.getSize());

        const auto expected =
            mirel::MidiSequence::fromValueTree (tarnwick::OutsideXmlReader::parseTree (text, keepAll));
        const auto& restored = h.processor.getPhraseManager().getSequence (0);
        ASSERT_EQ (restored.getNumNotes(), 1) << note;
        EXPECT_EQ (restored.getNotes()[0].getSavedFields(), expected.getNotes()[0].getSavedFields()) << note;
    }
}
