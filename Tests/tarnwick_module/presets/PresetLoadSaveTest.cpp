/*
 * Runs preset loading, saving and listing through a test processor on folders of its own. Most
 * tests write preset files first, build the processor, act through its preset manager, and then
 * compare parameter values, the recorded hook calls, the listener's names and the last toast. File
 * choosers, the replace question and the file writer are swapped for lambdas, so dialogs and disk
 * faults can be played without a user. Presets are addressed by position, with the built-in
 * "Initial Patch" at 0 and the files after it.
 */
#include "../FrameTestSupport.h"

#include <gtest/gtest.h>

using riffloom::test::FrameTestProcessor;
using riffloom::test::writePresetFile;

namespace
{
// Keeps the names in the order they were announced, so a test can check both which presets were
// reported and how often. The tests declare it after the processor, which makes it die first;
// hence each removes it before returning.
struct RecordingListener : public tarnwick::PresetManager::Listener
{
    void presetSaved (tarnwick::PresetRecord record) override { saved.add (record.name); }
    void presetLoaded (tarnwick::PresetRecord record) override { loaded.add (record.name); }

    juce::StringArray saved, loaded;
};

class PresetLoadSaveTest : public ::testing::Test
{
protected:
    // The two folders below are computed from this member, and members are initialised in
    // declaration order, so it has to stay first.
    tarnwick::FrameLocations locations = riffloom::test::makeFrameLocations ("loadsave");
    juce::File factory = locations.getCommonProductFolder().getChildFile ("Presets");
    juce::File user = locations.getUserProductFolder().getChildFile ("Presets");

    /** A preset whose "level" parameter has the given value. */
    static void writeLevelPreset (const juce::File& file, float level,
                                  const juce::String& rootTag = "riffloom2")
    {
        juce::XmlElement root (rootTag);
        root.setAttribute ("version", "2.0.2");
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", "level");
        param->setAttribute ("value", level);
        // Writing a preset also creates its folder. A test that writes no factory preset therefore
        // runs without that factory folder.
        file.getParentDirectory().createDirectory();
        // ASSERT_TRUE returns from this helper only and needs its void return type; the calling
        // test goes on after a failure.
        ASSERT_TRUE (file.replaceWithText (root.toString()));
    }

    // Gives the text of the newest toast, which sits at the highest index, or an empty string when
    // there is none.
    static juce::String lastToast (FrameTestProcessor& processor)
    {
        auto& toasts = processor.getToastManager();
        return toasts.getNumToasts() > 0 ? toasts.getToast (toasts.getNumToasts() - 1)->getText()
                                         : juce::String();
    }
};
} // namespace

TEST_F (PresetLoadSaveTest, IndexZeroAppliesTheDefaultStateAndAFileItsOwn)
{
    // The file is written before the processor is built, since the test then loads it by position
    // without asking for a rescan.
    writeLevelPreset (factory.getChildFile ("Loud.tpre"), 90.0f);
    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    RecordingListener listener;
    presets.addListener (&listener);

    // Calls recorded while the processor was built are dropped, so the comparison below sees those
    // of this load alone.
    processor.calls.clear();
    ASSERT_TRUE (presets.loadPreset (1));
    EXPECT_FLOAT_EQ (processor.getPlainValue ("level"), 90.0f);
    EXPECT_EQ (presets.getCurrentPreset().name, "Loud");
    // The current state is remembered before the new one is loaded. The second flag is true only
    // for the load of index 0 further down.
    EXPECT_EQ (processor.calls, juce::StringArray ({"remember(true,false)", "load(true,false)"}));

    processor.calls.clear();
    ASSERT_TRUE (presets.loadPreset (0));
    EXPECT_FLOAT_EQ (processor.getPlainValue ("level"), 50.0f);
    EXPECT_EQ (presets.getCurrentPreset().name, "Initial Patch");
    EXPECT_EQ (processor.calls, juce::StringArray ({"remember(true,true)", "load(true,true)"}));
    EXPECT_EQ (listener.loaded, juce::StringArray ({"Loud", "Initial Patch"}));

    // The loaded tree replaced the state: it carries the file's root attributes.
    EXPECT_TRUE (processor.getValueTreeState().state.hasType ("riffloom2"));
    presets.removeListener (&listener);
}

// Before the factory content is installed the first user preset must still be reachable.
TEST_F (PresetLoadSaveTest, WithoutFactoryFolderInitialPatchIsProgramZeroAndTheFirstUserPresetLoads)
{
    writeLevelPreset (user.getChildFile ("Mine.tpre"), 10.0f);
    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    // 33 differs from both the default 50 and the file's 10, so each check below proves that a
    // state was applied and not merely left alone.
    processor.setPlainValue ("level", 33.0f);

    ASSERT_TRUE (presets.loadPreset (0));
    EXPECT_FLOAT_EQ (processor.getPlainValue ("level"), 50.0f);
    EXPECT_EQ (presets.getCurrentPreset().name, "Initial Patch");
    EXPECT_EQ (processor.getProgramName (0), "Initial Patch");

    ASSERT_TRUE (presets.loadNextPreset());
    EXPECT_FLOAT_EQ (processor.getPlainValue ("level"), 10.0f);
    EXPECT_EQ (presets.getCurrentPreset().name, "Mine");
    // The program number seen by the host has to move with the preset position.
    EXPECT_EQ (processor.getCurrentProgram(), 1);

    ASSERT_TRUE (presets.loadPreviousPreset());
    EXPECT_FLOAT_EQ (processor.getPlainValue ("level"), 50.0f);
}

TEST_F (PresetLoadSaveTest, IndicesOutsideTheListLoadNothing)
{
    writeLevelPreset (factory.getChildFile ("A.tpre"), 90.0f);
    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    RecordingListener listener;
    presets.addListener (&listener);

    // The list has two entries, 0 and 1. So 2 is one past the end, -3 is below it, and stepping
    // back from 0 has nowhere to go. The std::function type gives the three lambdas one common
    // type for the list.
    for (const auto& step : {std::function<bool()> ([&] { return presets.loadPreset (2); }),
                             std::function<bool()> ([&] { return presets.loadPreset (-3); }),
                             std::function<bool()> ([&] { return presets.loadPreviousPreset(); })})
    {
        processor.calls.clear();
        EXPECT_FALSE (step());
        // Comparing the list with its own first entry demands exactly one call, whatever its
        // second flag is. The state is remembered even for a load that fails, but no "load" call
        // follows.
        EXPECT_EQ (processor.calls, juce::StringArray ({processor.calls[0]}));
        EXPECT_TRUE (processor.calls[0].startsWith ("remember(true,"));
    }

    EXPECT_EQ (presets.getCurrentPresetIndex(), 0);
    EXPECT_TRUE (listener.loaded.isEmpty());

    // Stepping on still reaches 1, so the failed steps moved nothing.
    EXPECT_TRUE (presets.loadNextPreset());
    EXPECT_EQ (presets.getCurrentPresetIndex(), 1);
    presets.removeListener (&listener);
}

TEST_F (PresetLoadSaveTest, AForeignRootShowsInvalidPresetAndAppliesTheDefaultState)
{
    writeLevelPreset (factory.getChildFile ("A.tpre"), 90.0f);
    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();

    // Changed after the listing: now another product's file, or ours in capitals.
    writeLevelPreset (factory.getChildFile ("A.tpre"), 70.0f, "RIFFLOOM2");
    ASSERT_TRUE (presets.loadPreset (1));
    // The root name is matched without regard to case, so the file in capitals applies its own 70.
    EXPECT_FLOAT_EQ (processor.getPlainValue ("level"), 70.0f);

    writeLevelPreset (factory.getChildFile ("A.tpre"), 90.0f, "otherplugin");
    processor.calls.clear();
    // A foreign root still counts as a load: it returns true and the preset becomes current, but
    // the values are the defaults.
    ASSERT_TRUE (presets.loadPreset (1));

    EXPECT_EQ (lastToast (processor), "ERROR: Invalid preset");
    EXPECT_FLOAT_EQ (processor.getPlainValue ("level"), 50.0f);
    EXPECT_EQ (presets.getCurrentPreset().name, "A");
    EXPECT_EQ (processor.calls, juce::StringArray ({"remember(true,false)", "load(true,false)"}));
}

TEST_F (PresetLoadSaveTest, AnUnreadableFileIsNamedWithItsReasonAndLeavesTheList)
{
    for (const auto* name : {"A", "B", "C", "D"})
        writeLevelPreset (factory.getChildFile (juce::String (name) + ".tpre"), 90.0f);

    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    RecordingListener listener;
    presets.addListener (&listener);
    // With "A" loaded, the failures below have something to preserve: its 90 differs from the
    // default 50, so a fallback to the default state would show.
    ASSERT_TRUE (presets.loadPreset (1));
    // Clears the entry for "A", so the last check speaks of the failed loads alone.
    listener.loaded.clear();

    factory.getChildFile ("B.tpre").replaceWithText ("garbage <");
    factory.getChildFile ("C.tpre").deleteFile();
    factory.getChildFile ("D.tpre").deleteFile();
    // A directory with the preset's name exists but cannot be opened as a file, which separates
    // this case from the missing one.
    factory.getChildFile ("D.tpre").createDirectory();

    const std::pair<const char*, const char*> cases[] = {
        {"B", "the file is not a valid preset"},
        {"C", "the file is missing"},
        {"D", "the file cannot be opened"},
    };

    for (const auto& [name, reason] : cases)
    {
        SCOPED_TRACE (name);
        // The position is looked up by name each time, because every failed load removes an entry
        // and renumbers those behind it. An index kept from before the loop would point at the
        // wrong preset.
        int index = -1;
        for (const auto& record : presets.getPresetList())
            if (record.name == name)
                index = record.index;
        ASSERT_GT (index, 0) << "still listed before the load";

        processor.calls.clear();
        EXPECT_FALSE (presets.loadPreset (index));
        EXPECT_EQ (lastToast (processor), "ERROR: " + juce::String (name) + " could not be read: " + reason);
        EXPECT_FLOAT_EQ (processor.getPlainValue ("level"), 90.0f);
        EXPECT_EQ (presets.getCurrentPreset().name, "A");
        // Only the remembering took place; without a "load" call the parameters and the current
        // preset stay as they were.
        EXPECT_EQ (processor.calls, juce::StringArray ({"remember(true,false)"}));

        for (const auto& record : presets.getPresetList())
            EXPECT_NE (record.name, name) << "the preset left the list";
    }

    // The list is numbered again and the host's program list follows it.
    EXPECT_EQ (presets.getNumPresets(), 2);
    EXPECT_EQ (processor.getNumPrograms(), 2);
    EXPECT_EQ (presets.getPresetByIndex (1).name, "A");
    EXPECT_EQ (presets.getCurrentPresetIndex(), 1);
    EXPECT_TRUE (listener.loaded.isEmpty());
    presets.removeListener (&listener);
}

TEST_F (PresetLoadSaveTest, StateHookSeesTheIncomingTree)
{
    writeLevelPreset (factory.getChildFile ("A.tpre"), 90.0f);

    // The callback member is not reachable from the test, so a derived class sets it.
    struct HookedProcessor : public FrameTestProcessor
    {
        using FrameTestProcessor::FrameTestProcessor;
        void setHook (StateLoadedCallback hook) { stateLoadedCallback = std::move (hook); }
    };

    HookedProcessor processor (locations);
    juce::String seen;
    // The type name is copied out inside the hook, so nothing refers to the tree after the
    // callback returns.
    processor.setHook ([&seen] (juce::ValueTree& tree) { seen = tree.getType().toString(); });

    ASSERT_TRUE (processor.getPresetManager().loadPreset (1));
    EXPECT_EQ (seen, "riffloom2");
}

TEST_F (PresetLoadSaveTest, RandomPresetDrawsFromTheWholeList)
{
    writeLevelPreset (factory.getChildFile ("A.tpre"), 90.0f);
    writeLevelPreset (factory.getChildFile ("B.tpre"), 20.0f);
    FrameTestProcessor processor (locations);

    juce::Random random (42);
    // A second generator with the same seed predicts the draw. The list has three entries,
    // "Initial Patch" included, so the range is 0 to 2. The prediction holds as long as loading
    // makes one nextInt over the full count as its first draw.
    const auto expected = juce::Random (42).nextInt (3);
    ASSERT_TRUE (processor.getPresetManager().loadRandomPreset (random));
    EXPECT_EQ (processor.getCurrentProgram(), expected);
}

//==============================================================================
TEST_F (PresetLoadSaveTest, PresetXmlHoldsThePresetPartOfTheStateAndTheThreeTexts)
{
    writeLevelPreset (factory.getChildFile ("A.tpre"), 90.0f);
    FrameTestProcessor processor (locations);
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    // This property is planted in the live state. It must be missing from the preset, which the
    // count of four attributes shows, yet still be in the live state afterwards.
    processor.getValueTreeState().state.setProperty ("preset_path", "elsewhere", nullptr);
    processor.calls.clear();

    auto xml = processor.getPresetManager().createPresetXml ("Name", "Desc", "Bass, Lead", "Me");

    ASSERT_EQ (xml->getNumAttributes(), 4);
    // The order of the attributes is checked too, because it decides the bytes of the file. The
    // preset's name is not among them.
    const juce::StringArray order{"version", "author", "description", "categories"};
    const juce::StringArray values{"2.0.2", "Me", "Desc", "Bass, Lead"};

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (xml->getAttributeName (i), order[i]);
        EXPECT_EQ (xml->getAttributeValue (i), values[i]);
    }

    EXPECT_EQ (xml->getChildByName ("playback"), nullptr);
    // The state is saved first and then stripped of what does not belong in a preset.
    EXPECT_EQ (processor.calls, juce::StringArray ({"save(true,false)", "strip(false)"}));
    EXPECT_TRUE (processor.getValueTreeState().state.hasProperty ("preset_path"));

    // After loading a preset the texts are replaced in place, not repeated.
    ASSERT_TRUE (processor.getPresetManager().loadPreset (1));
    // The old author in the live state must be overwritten in the XML; a count still at four shows
    // that no second set of texts was added.
    processor.getValueTreeState().state.setProperty ("author", "Old", nullptr);
    xml = processor.getPresetManager().createPresetXml ("Name", "D2", "C2", "A2");
    EXPECT_EQ (xml->getNumAttributes(), 4);
    EXPECT_EQ (xml->getStringAttribute ("author"), "A2");
}

TEST_F (PresetLoadSaveTest, SavingWritesTheFileMakesItCurrentAndTellsEveryone)
{
    writeLevelPreset (factory.getChildFile ("A.tpre"), 90.0f);
    writeLevelPreset (user.getChildFile ("Zed.tpre"), 90.0f);
    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    RecordingListener listener;
    presets.addListener (&listener);

    juce::File startingFile;
    std::function<void (const juce::File&)> complete;
    // The chooser only stores the completion, as a dialog that stays open would. The test can then
    // change the state between the request and the answer.
    presets.setSaveFileChooser (
        [&] (const juce::File& start, std::function<void (const juce::File&)> completion)
        { startingFile = start, complete = std::move (completion); });

    processor.setPlainValue ("level", 64.0f);
    processor.calls.clear();
    presets.savePreset ("Bass One", "Deep", "Bass,Dark", "Me");
    // The suggested file is the preset's name with the extension added, in the user folder.
    EXPECT_EQ (startingFile, user.getChildFile ("Bass One.tpre"));

    // The text was made when asked: a later change does not reach the file.
    processor.setPlainValue ("level", 10.0f);
    const auto target = user.getChildFile ("Bass One.tpre");
    // Answering the chooser is what starts the write; everything checked below happens inside this
    // call.
    complete (target);

    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<riffloom2 "));
    // Once the CR LF pairs are removed, a remaining line feed would be one that was written alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_TRUE (text.endsWith ("\r\n"));
    const auto saved = juce::parseXML (text);
    // 64 is the value at the time of the request, not the 10 set while the chooser was open.
    EXPECT_FLOAT_EQ (
        static_cast<float> (saved->getChildByAttribute ("id", "level")->getDoubleAttribute ("value")), 64.0f);

    // The "saved" call comes last, after the state was collected and stripped.
    EXPECT_EQ (processor.calls,
               juce::StringArray ({"save(true,false)", "strip(false)", "saved(true,false)"}));
    EXPECT_EQ (presets.getCurrentPreset().name, "Bass One");
    // The order is "Initial Patch" at 0, "A" at 1, "Bass One" at 2 and "Zed" at 3.
    EXPECT_EQ (presets.getCurrentPresetIndex(), 2); // sorts before "Zed"
    EXPECT_EQ (presets.getCurrentPreset().categories, juce::StringArray ({"Bass", "Dark"}));
    EXPECT_EQ (lastToast (processor), "Preset saved");
    EXPECT_EQ (
        processor.getToastManager().getToast (processor.getToastManager().getNumToasts() - 1)->getLevel(),
        tarnwick::ToastLevel::success);
    EXPECT_EQ (listener.saved, juce::StringArray ({"Bass One"}));

    // Saving over it again keeps one entry.
    presets.savePreset ("Bass One", "Deeper", "Bass", "Me");
    // `complete` now holds the completion of the second request, which replaced the first one.
    complete (target);
    EXPECT_EQ (presets.getNumPresets(), 4);
    EXPECT_EQ (presets.getCurrentPreset().description, "Deeper");
    presets.removeListener (&listener);
}

// The largest state the editors allow makes a preset of well over 100 MB (twelve long phrases): a saved
// preset larger than 16 MB must be listed and load, and a save that no scan would list must say so
// instead of "Preset saved". A long description stands in for the long phrases.
TEST_F (PresetLoadSaveTest, ALargePresetIsListedAndLoadsAndOneTooLargeToListIsNotSaved)
{
    // The folder has to exist beforehand, because a save into a missing folder is refused.
    ASSERT_TRUE (user.createDirectory());
    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    const auto target = user.getChildFile ("Large.tpre");
    // This chooser answers at once, so the whole save is finished when savePreset returns.
    presets.setSaveFileChooser (
        [&target] (const juce::File&, std::function<void (const juce::File&)> completion)
        { completion (target); });

    // The text has 16 characters, and 20 * 1024 * 1024 / 16 = 1310720 repeats make exactly 20 MB
    // in the description alone.
    const auto large = juce::String::repeatedString ("0123456789abcdef", 20 * 1024 * 1024 / 16);
    processor.setPlainValue ("level", 64.0f);
    presets.savePreset ("Large", large, "", "");
    EXPECT_EQ (lastToast (processor), "Preset saved");
    ASSERT_GT (target.getSize(), 16 * 1024 * 1024);
    const auto savedSize = target.getSize();

    // A second processor on the same folders has to find the preset by scanning, so nothing the
    // first one remembers can help it.
    FrameTestProcessor other (locations);
    ASSERT_EQ (other.getNumPrograms(), 2);
    ASSERT_EQ (other.getProgramName (1), "Large");
    ASSERT_TRUE (other.getPresetManager().loadPreset (1));
    EXPECT_FLOAT_EQ (other.getPlainValue ("level"), 64.0f);
    EXPECT_EQ (other.getPresetManager().getCurrentPreset().description, large);

    // One repeat more than the whole repeats that fit puts the description 1 to 16 bytes above the
    // limit, before any markup is counted.
    const auto tooLarge = juce::String::repeatedString (
        "0123456789abcdef", (int)(tarnwick::PresetManager::maxPresetFileSize / 16) + 1);
    presets.savePreset ("Large", tooLarge, "", "");
    EXPECT_EQ (lastToast (processor), "ERROR: Couldn't save preset! the preset is larger than 178 MB");
    // An unchanged size shows that the refused save left the earlier file in place.
    EXPECT_EQ (target.getSize(), savedSize);
}

// The scan after a save lists the saved preset without reading it back: what it lists must be what
// a reading of the file gives, also of texts with characters XML cannot hold, which the file leaves out.
TEST_F (PresetLoadSaveTest, TheSavedPresetIsListedAsAReadingOfItsFileWouldList)
{
    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    ASSERT_TRUE (presets.ensureUserPresetFolder());
    const auto target = user.getChildFile ("Odd.tpre");
    presets.setSaveFileChooser (
        [&target] (const juce::File&, std::function<void (const juce::File&)> completion)
        { completion (target); });

    // Puts the character U+0001, which XML cannot hold, between the two halves.
    const auto withControl = [] (const char* before, const char* after)
    { return juce::String (before) + juce::String::charToString (1) + after; };
    // In the categories the character stands right after the separating blank, so both have to go
    // for the second entry to read "Lead".
    presets.savePreset ("Odd", withControl ("two\r\nlines", "&<>"), withControl ("Bass, ", "Lead"),
                        withControl ("M", "e"));
    ASSERT_EQ (lastToast (processor), "Preset saved");

    // The framework's own parser gives the independent reading that the listed record is compared
    // with.
    const auto root = juce::parseXML (target);
    ASSERT_NE (root, nullptr);
    const auto record = presets.getCurrentPreset();
    EXPECT_EQ (record.path, target.getFullPathName());
    EXPECT_EQ (record.author, root->getStringAttribute ("author"));
    EXPECT_EQ (record.author, "Me");
    EXPECT_EQ (record.description, root->getStringAttribute ("description"));
    EXPECT_EQ (record.categories, juce::StringArray ({"Bass", "Lead"}));
}

// The line ends of a saved preset are made in one pass; the bytes must be those the save always
// wrote: the writer's text with its lone line feeds turned into CR LF, nothing else.
TEST_F (PresetLoadSaveTest, SavedBytesAreTheWritersTextWithCrLfLineEnds)
{
    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    ASSERT_TRUE (presets.ensureUserPresetFolder());

    // The text mixes markup, characters of two and three bytes, a lone line feed, a CR LF pair and
    // a final lone carriage return, so a pass that mishandles any of them changes the result.
    const auto marked =
        juce::String::fromUTF8 ("<b>R\xc3\xa9sum\xc3\xa9</b> & \"\xe6\x97\xa5\xe6\x9c\xac\"\n'x'\r\nz\r");
    // A nested element carries the text as well, so the check reaches past the root's attributes.
    juce::ValueTree rows ("rows");
    rows.appendChild (juce::ValueTree ("row", {{"name", marked}}), nullptr);
    processor.getValueTreeState().state.appendChild (rows, nullptr);

    const auto target = user.getChildFile ("Marked.tpre");
    presets.setSaveFileChooser (
        [&target] (const juce::File&, std::function<void (const juce::File&)> completion)
        { completion (target); });
    presets.savePreset ("Marked", marked, marked + ", b", marked);

    // The XML is made again from the same state and arguments, so nothing may change the state
    // between the save and this line.
    const auto written = presets.createPresetXml ("Marked", marked, marked + ", b", marked)->toString();
    // The raw bytes are compared, because a reader that treats line ends specially could hide a
    // difference.
    const auto bytesOf = [] (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes));
        return bytes.toString().toStdString();
    };
    // Pairs are first reduced to single line feeds and then all are expanded. Expanding directly
    // would turn "\r\n" into "\r\r\n".
    EXPECT_EQ (bytesOf (target), written.replace ("\r\n", "\n").replace ("\n", "\r\n").toStdString());
    // The line breaks inside the value come back unchanged, so the conversion reached only those
    // between the elements.
    EXPECT_EQ (
        juce::parseXML (target)->getChildByName ("rows")->getChildElement (0)->getStringAttribute ("name"),
        marked);

    // The conversion itself, on texts the XML writer never makes.
    const std::pair<const char*, const char*> texts[] = {
        {"", ""},
        {"a\nb", "a\r\nb"},
        {"a\r\nb\n", "a\r\nb\r\n"},
        {"\n\n\r\n", "\r\n\r\n\r\n"},
        {"lone\rcr\r\r\n", "lone\rcr\r\r\n"},
        {"\xc3\xa9\n\xe6\x97\xa5", "\xc3\xa9\r\n\xe6\x97\xa5"}};

    for (const auto& [text, lineEnds] : texts)
    {
        // A carriage return is added only where none precedes the line feed: "\n\n\r\n" gains two
        // and becomes three pairs, while "\r\r\n" stays as it is.
        ASSERT_TRUE (presets.writePresetText (target, juce::String::fromUTF8 (text)).wasOk());
        EXPECT_EQ (bytesOf (target), std::string (lineEnds)) << juce::String (text).quoted();
    }
}

TEST_F (PresetLoadSaveTest, CancelledOutsideOrFailedSavesChangeNothingTheyShouldNot)
{
    writeLevelPreset (factory.getChildFile ("A.tpre"), 90.0f);
    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    RecordingListener listener;
    presets.addListener (&listener);
    ASSERT_TRUE (presets.loadPreset (1));

    // An empty File means the dialog was cancelled. The chooser reads this variable when it is
    // called, so setting it before each save picks that save's answer.
    juce::File answer;
    presets.setSaveFileChooser (
        [&answer] (const juce::File&, std::function<void (const juce::File&)> completion)
        { completion (answer); });
    const auto toastsBefore = processor.getToastManager().getNumToasts();

    // Cancelled: nothing at all.
    presets.savePreset ("X", "", "", "");
    EXPECT_EQ (processor.getToastManager().getNumToasts(), toastsBefore);
    EXPECT_TRUE (listener.saved.isEmpty());

    // Outside both folders: written and announced, the current preset stays.
    answer = riffloom::test::makeTemporaryFolder ("elsewhere").getChildFile ("Out.tpre");
    presets.savePreset ("Out", "", "", "");
    EXPECT_TRUE (answer.existsAsFile());
    EXPECT_EQ (lastToast (processor), "Preset saved");
    // The listener is told the current preset, which is still "A", and not the name of the file
    // written outside the folders.
    EXPECT_EQ (listener.saved, juce::StringArray ({"A"}));

    // A folder that cannot be written to: an error and nothing else.
    answer = riffloom::test::makeTemporaryFolder ("missing").getChildFile ("no/such/folder/P.tpre");
    processor.calls.clear();
    presets.savePreset ("P", "", "", "");
    EXPECT_TRUE (lastToast (processor).startsWith ("ERROR: Couldn't save preset! the folder does not exist"));
    // The count stays at the one entry from the save before, so the failed one announced nothing.
    EXPECT_EQ (listener.saved.size(), 1);
    EXPECT_FALSE (processor.calls.contains ("saved(true,false)"));
    presets.removeListener (&listener);
}

// Disk full in the middle of saving over a preset: the old preset must survive and the
// user must hear that the save failed.
TEST_F (PresetLoadSaveTest, AFailedWriteKeepsTheOldPresetAndReportsTheReason)
{
    writeLevelPreset (user.getChildFile ("Keep.tpre"), 20.0f);
    // The whole old text is kept for comparison, since a damaged file could still have the right
    // length or parse.
    const auto before = user.getChildFile ("Keep.tpre").loadFileAsString();
    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    RecordingListener listener;
    presets.addListener (&listener);

    // The stream factory receives the temporary file, so the fault hits that one while the target
    // is still untouched.
    presets.setFileWriter (tarnwick::SafeFileWriter (
        [] (const juce::File& temporary) -> std::unique_ptr<juce::OutputStream>
        {
            // Takes a few bytes, then the disk is full.
            struct FullDisk : public juce::FileOutputStream
            {
                using juce::FileOutputStream::FileOutputStream;
                bool write (const void* data, size_t numBytes) override
                {
                    // The comma operator throws away the real result and returns true. The loss
                    // therefore has to be noticed by checking what arrived, not by trusting the
                    // stream.
                    return juce::FileOutputStream::write (data, std::min<size_t> (numBytes, 10)), true;
                }
            };
            return std::make_unique<FullDisk> (temporary);
        }));
    presets.setSaveFileChooser ([this] (const juce::File&, std::function<void (const juce::File&)> completion)
                                { completion (user.getChildFile ("Keep.tpre")); });

    processor.setPlainValue ("level", 80.0f);
    processor.calls.clear();
    presets.savePreset ("Keep", "", "", "");

    EXPECT_EQ (user.getChildFile ("Keep.tpre").loadFileAsString(), before);
    EXPECT_TRUE (lastToast (processor).startsWith ("ERROR: Couldn't save preset! the disk may be full"))
        << lastToast (processor);
    // The user sees the reason in the toast, while the log also names the full path.
    EXPECT_TRUE (locations.getLogFile().loadFileAsString().contains (
        "Could not save preset " + user.getChildFile ("Keep.tpre").getFullPathName()));
    EXPECT_TRUE (listener.saved.isEmpty());
    EXPECT_FALSE (processor.calls.contains ("saved(true,false)"));
    // "Initial Patch" and "Keep" are both still listed after the failure.
    EXPECT_EQ (presets.getNumPresets(), 2);
    presets.removeListener (&listener);
}

// The dialogs hand back what was typed; the preset must still be listed.
TEST_F (PresetLoadSaveTest, ANameChosenWithoutTheExtensionGetsIt)
{
    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    ASSERT_TRUE (presets.ensureUserPresetFolder());

    juce::File answer;
    presets.setSaveFileChooser (
        [&answer] (const juce::File&, std::function<void (const juce::File&)> completion)
        { completion (answer); });

    // The ending after the dot in "Dotted.Name" is part of the name, so the extension is appended
    // rather than swapped in. Capitals in the extension are turned into the usual spelling.
    const std::pair<const char*, const char*> cases[] = {{"Bare", "Bare.tpre"},
                                                         {"Dotted.Name", "Dotted.Name.tpre"},
                                                         {"Shout.TPRE", "Shout.tpre"},
                                                         {"Kept.tpre", "Kept.tpre"}};

    for (const auto& [typed, written] : cases)
    {
        answer = user.getChildFile (typed);
        presets.savePreset (typed, "", "", "");

        EXPECT_TRUE (user.getChildFile (written).existsAsFile()) << typed;
        // No file may remain under the typed name, except where it equals the written one. The
        // capitals case needs a file system that tells upper from lower case.
        EXPECT_FALSE (juce::String (typed) != written && user.getChildFile (typed).exists()) << typed;
        EXPECT_EQ (presets.getCurrentPreset().path, user.getChildFile (written).getFullPathName()) << typed;
        EXPECT_EQ (lastToast (processor), "Preset saved");
    }

    // Four saved presets and "Initial Patch" make five.
    EXPECT_EQ (presets.getNumPresets(), 5);
}

TEST_F (PresetLoadSaveTest, AReplaceAnsweredAfterThePresetManagerIsGoneDoesNothing)
{
    // Held by pointer so that the test can destroy it while the question is still open.
    auto processor = std::make_unique<FrameTestProcessor> (locations);
    auto& presets = processor->getPresetManager();
    ASSERT_TRUE (presets.ensureUserPresetFolder());
    const auto existing = user.getChildFile ("Lead.tpre");
    ASSERT_TRUE (existing.replaceWithText ("old preset"));

    // The name is chosen without the extension, so the "Replace preset?" box is asked; the
    // plug-in goes away while it is open.
    presets.setSaveFileChooser ([this] (const juce::File&, std::function<void (const juce::File&)> completion)
                                { completion (user.getChildFile ("Lead")); });
    std::function<void (bool)> answer;
    // Storing the completion keeps it alive beyond the preset manager, as an open message box
    // would.
    presets.setReplaceConfirmation ([&answer] (const juce::File&, std::function<void (bool)> completion)
                                    { answer = std::move (completion); });
    presets.savePreset ("Lead", "", "", "");
    // Proves that the question was asked, without which the rest of the test would show nothing.
    ASSERT_TRUE (answer != nullptr);

    // From here on `presets` refers to a destroyed object and must not be used; only the stored
    // completion is left.
    processor.reset();
    // Answering yes is the harder case: the completion has to notice that its manager is gone
    // before it touches it or writes the file.
    answer (true);
    EXPECT_EQ (existing.loadFileAsString(), "old preset");
}

TEST_F (PresetLoadSaveTest, AnInterruptedSaveLeavesNoPresetBehind)
{
    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    ASSERT_TRUE (presets.ensureUserPresetFolder());

    // What an interrupted replacement leaves: the hidden temporary file beside the target.
    const auto text = presets.createPresetXml ("T", "", "", "")->toString();
    // The content is a complete preset and the extension fits, so only the leading dot of the
    // hidden name can keep it out of the list.
    user.getChildFile (".T_temp5f3a.tpre").replaceWithText (text);
    // The file appeared after the processor was built, so a new scan is needed before the count
    // means anything.
    presets.rescanPresets();
    EXPECT_EQ (presets.getNumPresets(), 1); // "Initial Patch" alone
}

TEST_F (PresetLoadSaveTest, UserFolderIsMadeWhenMissingAndFailuresAreReported)
{
    {
        // The inner scope ends this processor before its folder is deleted below.
        FrameTestProcessor processor (locations);
        EXPECT_TRUE (processor.getPresetManager().ensureUserPresetFolder());
        EXPECT_TRUE (user.isDirectory());
        EXPECT_TRUE (locations.getLogFile().loadFileAsString().contains ("Creating user preset folder: "
                                                                         + user.getFullPathName()));
        // A second call finds the folder in place and must succeed as well.
        EXPECT_TRUE (processor.getPresetManager().ensureUserPresetFolder());
    }

    // A file standing where the folder should be.
    user.deleteRecursively();
    // Creates an empty file at the folder's path, so making the directory there has to fail.
    user.create();
    FrameTestProcessor processor (locations);
    // The count is taken after construction, so toasts from start-up do not blur the check for
    // exactly one new message.
    const auto before = processor.getToastManager().getNumToasts();
    EXPECT_FALSE (processor.getPresetManager().ensureUserPresetFolder());
    ASSERT_EQ (processor.getToastManager().getNumToasts(), before + 1);
    EXPECT_TRUE (lastToast (processor).startsWith ("ERROR: Unable to create user preset folder: "));
}
