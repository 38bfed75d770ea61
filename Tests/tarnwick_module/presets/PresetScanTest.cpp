/*
 * Checks the preset scan against real folders: each test writes preset files, constructs a
 * FrameTestProcessor over the same locations and compares what its preset manager then reports as
 * list, menu and tree. The files have to exist before the processor does, because construction
 * performs the first scan; later changes show up only after rescanPresets. Expected positions
 * count from the built-in Initial Patch at index 0, so the first preset read from disk is index 1.
 */
#include "../FrameTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using riffloom::test::FrameTestProcessor;
using riffloom::test::writePresetFile;

namespace
{
class PresetScanTest : public ::testing::Test
{
protected:
    // Has to stay above the two folders below, since members are initialised in declaration order
    // and both are derived from it.
    tarnwick::FrameLocations locations = riffloom::test::makeFrameLocations ("scan");
    juce::File factory = locations.commonDataFolder.getChildFile ("Tarnwick/Riffloom 2/Presets");
    juce::File user = locations.userDataFolder.getChildFile ("Tarnwick/Riffloom 2/Presets");

    // Goes through getPresetByIndex for each position instead of taking the list whole, so every
    // use also checks that a record's stored index equals its place. A mismatch is recorded
    // without stopping, and the names are still returned.
    static juce::StringArray names (tarnwick::PresetManager& presets)
    {
        juce::StringArray result;

        for (int i = 0; i < presets.getNumPresets(); ++i)
        {
            const auto record = presets.getPresetByIndex (i);
            EXPECT_EQ (record.index, i);
            result.add (record.name);
        }

        return result;
    }

    /** The menu as text: "id:name" items, "[sub ...]" sub-menus, "|" separators. */
    static juce::String describe (const juce::PopupMenu& menu)
    {
        juce::StringArray parts;

        // The iterator stays on one level, and sub-menus are entered by the recursion below. A
        // sub-menu without items yields an empty inner text, so it reads "[Empty ]" with the space
        // left in.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                parts.add ("|");
            else if (item.subMenu != nullptr)
                parts.add ("[" + item.text + " " + describe (*item.subMenu) + "]");
            else
                parts.add (juce::String (item.itemID) + ":" + item.text);
        }

        return parts.joinIntoString (" ");
    }
};
} // namespace

TEST_F (PresetScanTest, NumbersFactoryThenUserAndEachFoldersPresetsBeforeItsSubFolders)
{
    // Written out of order, so the expected order can't come from the order of creation.
    writePresetFile (factory.getChildFile ("b.tpre"));
    writePresetFile (factory.getChildFile ("Leads/C.tpre"));
    writePresetFile (factory.getChildFile ("A.tpre"));
    writePresetFile (user.getChildFile ("D.tpre"));

    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();

    EXPECT_EQ (names (presets), juce::StringArray ({"Initial Patch", "A", "b", "C", "D"}));
    // Item ids are the preset index plus one, because a popup menu reserves 0 for "nothing
    // chosen": C has index 3 and id 4. The numbering runs on through the sub-menus and into the
    // user part.
    EXPECT_EQ (describe (presets.getPresetMenu()), "1:Initial Patch 2:A 3:b [Leads 4:C] | [User 5:D]");

    const auto c = presets.getPresetByIndex (3);
    EXPECT_TRUE (c.isFactory);
    EXPECT_EQ (c.path, factory.getChildFile ("Leads/C.tpre").getFullPathName());
    EXPECT_FALSE (presets.getPresetByIndex (4).isFactory);

    const auto initial = presets.getPresetByIndex (0);
    EXPECT_EQ (initial.author, "Tarnwick");
    EXPECT_EQ (initial.description, "A blank patch");
    EXPECT_EQ (initial.categories, juce::StringArray ({"Tools"}));
    // The built-in entry has no file behind it, and its empty path tells it apart from a preset on
    // disk.
    EXPECT_TRUE (initial.path.isEmpty());

    const auto tree = presets.getPresetsTree();
    EXPECT_TRUE (tree.hasType ("presets"));
    EXPECT_EQ (tree.getChild (0).getType().toString(), "f_factory");
    EXPECT_EQ (tree.getChild (1).getType().toString(), "f_user");
    // A folder's node type is "f_" plus its name in lower case; the original spelling survives
    // only in folder_name.
    EXPECT_EQ (tree.getChild (0).getChildWithName ("f_leads")["folder_name"].toString(), "Leads");

    EXPECT_TRUE (presets.wereFactoryPresetsFound());
    EXPECT_EQ (presets.getCurrentPreset().name, "Initial Patch");
}

// By code point every ASCII capital precedes every small letter: Z is 90 and a is 97, so "Zebra"
// comes before "apple".
TEST_F (PresetScanTest, SortsByCodePointWithTheSyntheticEntryFirst)
{
    writePresetFile (factory.getChildFile ("apple.tpre"));
    writePresetFile (factory.getChildFile ("Zebra.tpre"));
    writePresetFile (factory.getChildFile ("Dark Pads/x.tpre"));
    writePresetFile (factory.getChildFile ("Bass/y.tpre"));
    writePresetFile (user.getChildFile ("Zed.tpre"));
    // Shares its name with the built-in entry. Both stay in the list, this one at index 5 in its
    // normal sorted place among the user presets.
    writePresetFile (user.getChildFile ("Initial Patch.tpre"));
    // The file is rejected for its root, yet its folder still appears in the menu as an empty
    // sub-menu.
    writePresetFile (user.getChildFile ("Empty/foreign.tpre"), "otherplugin");

    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();

    EXPECT_EQ (names (presets),
               juce::StringArray ({"Initial Patch", "Zebra", "apple", "y", "x", "Initial Patch", "Zed"}));
    EXPECT_EQ (
        describe (presets.getPresetMenu()),
        "1:Initial Patch 2:Zebra 3:apple [Bass 4:y] [Dark Pads 5:x] | [User 6:Initial Patch 7:Zed [Empty ]]");
    // The space becomes an underscore, as a tree type has to be usable as an XML name.
    EXPECT_TRUE (presets.getPresetsTree().getChild (0).getChildWithName ("f_dark_pads").isValid());
}

TEST_F (PresetScanTest, ListsOnlyReadableFilesWithTheExactRootAndNoHiddenFiles)
{
    writePresetFile (user.getChildFile ("Good.tpre"));
    // Differs from the accepted root only in its capital R, which is enough to keep it out.
    writePresetFile (user.getChildFile ("Capital.tpre"), "Riffloom2");
    writePresetFile (user.getChildFile ("Foreign.tpre"), "otherplugin");
    writePresetFile (user.getChildFile (".Good_temp1a2b.tpre"));
    // The file's own name is not hidden; it is left out because the walk doesn't enter a folder
    // whose name starts with a dot.
    writePresetFile (user.getChildFile (".hidden/Inside.tpre"));
    writePresetFile (user.getChildFile ("Other.xml"));
    user.getChildFile ("Broken.tpre").replaceWithText ("this is not xml");

    FrameTestProcessor processor (locations);
    EXPECT_EQ (names (processor.getPresetManager()), juce::StringArray ({"Initial Patch", "Good"}));
}

TEST_F (PresetScanTest, FactoryFlagIsSetByAnyPresetFileEvenAnUnreadableOne)
{
    // Creates an empty file. It can't be parsed, so it is not listed, but its presence alone sets
    // the flag.
    factory.getChildFile ("Broken.tpre").create();

    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();

    EXPECT_TRUE (presets.wereFactoryPresetsFound());
    EXPECT_EQ (names (presets), juce::StringArray ({"Initial Patch"}));
    EXPECT_EQ (processor.getToastManager().getNumToasts(), 0);
}

TEST_F (PresetScanTest, WithoutAFactoryFolderInitialPatchStillComesFirst)
{
    writePresetFile (user.getChildFile ("U.tpre"));

    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();

    EXPECT_FALSE (presets.wereFactoryPresetsFound());
    EXPECT_EQ (names (presets), juce::StringArray ({"Initial Patch", "U"}));
    EXPECT_EQ (presets.getCurrentPreset().name, "Initial Patch");
    EXPECT_EQ (describe (presets.getPresetMenu()), "1:Initial Patch | [User 2:U]");
}

TEST_F (PresetScanTest, LinksBackIntoWalkedFoldersAreNotFollowed)
{
    writePresetFile (user.getChildFile ("Top.tpre"));
    writePresetFile (user.getChildFile ("Sub/Deep.tpre"));
    // The call makes its argument the link and the object it is called on the target, so Sub/Back
    // points up to the preset root.
    user.createSymbolicLink (user.getChildFile ("Sub/Back"), true); // absolute, to the root
    user.getChildFile ("Sub").createSymbolicLink (user.getChildFile ("ChainA"), true); // a chain of two links
    // Sub/ChainB leads to ChainA, which leads back to Sub. Followed blindly, Deep would turn up
    // again under ever longer paths.
    user.getChildFile ("ChainA").createSymbolicLink (user.getChildFile ("Sub/ChainB"), true);

    FrameTestProcessor processor (locations);
    auto presetNames = names (processor.getPresetManager());
    presetNames.sort (false);

    // Each file once, whichever way the walk reached it first.
    EXPECT_EQ (presetNames, juce::StringArray ({"Deep", "Initial Patch", "Top"}));
}

TEST_F (PresetScanTest, FoldersCarryTheirOwnDescriptions)
{
    writePresetFile (factory.getChildFile ("Keys/Soft/K.tpre"));
    writePresetFile (factory.getChildFile ("Plain/Lower/P.tpre"));
    factory.getChildFile ("Keys/_description.txt").replaceWithText ("All keys");
    factory.getChildFile ("Keys/Soft/_description.txt").replaceWithText ("Soft keys");
    factory.getChildFile ("Plain/Lower/_description.txt").replaceWithText ("Lower only");
    // A description belongs to a sub-folder's node; the same file directly in the factory root is
    // ignored.
    factory.getChildFile ("_description.txt").replaceWithText ("never on a root");

    FrameTestProcessor processor (locations);
    const auto root = processor.getPresetManager().getPresetsTree().getChild (0);
    const auto keys = root.getChildWithName ("f_keys");
    const auto plain = root.getChildWithName ("f_plain");

    EXPECT_FALSE (root.hasProperty ("description"));
    EXPECT_EQ (keys["description"].toString(), "All keys");
    EXPECT_EQ (keys.getChildWithName ("f_soft")["description"].toString(), "Soft keys");
    // Plain has no description file of its own and doesn't take over the one from Lower beneath
    // it.
    EXPECT_FALSE (plain.hasProperty ("description"));
    EXPECT_EQ (plain.getChildWithName ("f_lower")["description"].toString(), "Lower only");
}

TEST_F (PresetScanTest, CategoriesAreSplitTrimmedAndSortedAndCollectedWithoutCase)
{
    juce::StringPairArray first;
    // Splits into four entries, which are trimmed and then sorted. The repeated Bass stays in the
    // record; duplicates are dropped only in the collected list.
    first.set ("categories", " pad , Bass,Bass ,Ambient");
    first.set ("author", "Someone");
    first.set ("description", "Warm");
    writePresetFile (user.getChildFile ("First.tpre"), "riffloom2", first);

    juce::StringPairArray second;
    second.set ("categories", "bass, Lead");
    writePresetFile (user.getChildFile ("Second.tpre"), "riffloom2", second);
    writePresetFile (user.getChildFile ("Third.tpre"));

    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();

    const auto record = presets.getPresetByIndex (1);
    EXPECT_EQ (record.categories, juce::StringArray ({"Ambient", "Bass", "Bass", "pad"}));
    EXPECT_EQ (record.author, "Someone");
    EXPECT_EQ (record.description, "Warm");
    EXPECT_TRUE (presets.getPresetByIndex (3).categories.isEmpty());

    // Categories are collected in list order, not sorted as a whole: Tools from Initial Patch,
    // then First's three distinct ones. Second's "bass" matches the existing "Bass", so it adds
    // only Lead.
    EXPECT_EQ (presets.getAllCategories(), juce::StringArray ({"Tools", "Ambient", "Bass", "pad", "Lead"}));
}

TEST_F (PresetScanTest, NameQueriesIgnoreCaseAndCanBeLimitedToOneFolder)
{
    writePresetFile (factory.getChildFile ("Warm Pad.tpre"));
    writePresetFile (user.getChildFile ("My Lead.tpre"));

    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();

    EXPECT_TRUE (presets.presetNameExists ("warm pad"));
    EXPECT_TRUE (presets.presetNameExists ("MY LEAD"));
    // The whole name has to match; the beginning of one is not enough.
    EXPECT_FALSE (presets.presetNameExists ("Warm"));
    EXPECT_TRUE (presets.factoryPresetNameExists ("Warm Pad"));
    EXPECT_FALSE (presets.factoryPresetNameExists ("My Lead"));
    EXPECT_TRUE (presets.userPresetNameExists ("my lead"));
    EXPECT_FALSE (presets.userPresetNameExists ("Warm Pad"));
}

TEST_F (PresetScanTest, RescanFindsTheCurrentPresetAgainByItsPath)
{
    writePresetFile (factory.getChildFile ("A.tpre"));
    writePresetFile (factory.getChildFile ("C.tpre"));

    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    // The list is Initial Patch, A, C at this point, so index 2 is C.
    ASSERT_TRUE (presets.loadPreset (2));

    // B sorts in front of C and pushes it from 2 to 3. Had the rescan kept the old index, the
    // current preset would now be B.
    writePresetFile (factory.getChildFile ("B.tpre"));
    presets.rescanPresets();

    EXPECT_EQ (presets.getCurrentPreset().name, "C");
    EXPECT_EQ (presets.getCurrentPresetIndex(), 3);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
}

TEST_F (PresetScanTest, LookupsByIndexAndPath)
{
    writePresetFile (factory.getChildFile ("A.tpre"));
    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    const auto a = factory.getChildFile ("A.tpre").getFullPathName();

    presets.setCurrentPresetByPath (a);
    EXPECT_EQ (presets.getCurrentPresetIndex(), 1);

    // An empty path, one in the wrong case and one with an extra character all select index 0. The
    // valid path is set again before each, so that 0 is a real change from 1 and not left over
    // from the previous round.
    for (const auto& other : {juce::String(), a.toUpperCase(), a + "x"})
    {
        presets.setCurrentPresetByPath (a);
        presets.setCurrentPresetByPath (other);
        EXPECT_EQ (presets.getCurrentPresetIndex(), 0) << other;
    }

    EXPECT_TRUE (presets.getPresetByIndex (5).name.isEmpty());
    EXPECT_TRUE (presets.getPresetByIndex (-1).name.isEmpty());
    auto& toasts = processor.getToastManager();
    // Exactly two, one for each bad index above: the unknown paths in the loop raised none. The
    // check is fatal because the lines below dereference both toasts.
    ASSERT_EQ (toasts.getNumToasts(), 2);
    EXPECT_EQ (toasts.getToast (0)->getText(), "ERROR: Invalid preset index: 5");
    EXPECT_EQ (toasts.getToast (1)->getText(), "ERROR: Invalid preset index: -1");

    // Without a toast manager the error only goes to the log.
    std::function<void (juce::ValueTree&)> noHook;
    // Uses the same locations as the processor, so its message ends up in the log file read below.
    tarnwick::PresetManager quiet (processor, noHook, nullptr, locations);
    EXPECT_TRUE (quiet.getPresetByIndex (9).name.isEmpty());
    EXPECT_TRUE (
        locations.getLogFile().loadFileAsString().contains ("ERROR: Invalid preset to get by index: 9"));
}

TEST_F (PresetScanTest, WithNoPresetFileAtAllTheHostStillSeesOneProgram)
{
    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    // Counted after construction, so the later comparison covers only the program queries.
    const auto toastsBefore = processor.getToastManager().getNumToasts();

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Initial Patch");
    EXPECT_EQ (processor.getToastManager().getNumToasts(), toastsBefore);
    EXPECT_EQ (describe (presets.getPresetMenu()), "1:Initial Patch | [User ]");
}

// Hosts ask for program names on threads of their own, also while a save or a bulk
// import rescans the folders.
TEST_F (PresetScanTest, ProgramQueriesDuringRescansSeeTheWholeList)
{
    juce::StringArray expected ({"Initial Patch"});

    for (int i = 0; i < 20; ++i)
    {
        // Two digits make code point order agree with numeric order; unpadded, "P10" would sort
        // before "P2".
        const auto name = "P" + juce::String (i).paddedLeft ('0', 2);
        writePresetFile (user.getChildFile (name + ".tpre"));
        expected.add (name);
    }

    FrameTestProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    const auto toastsBefore = processor.getToastManager().getNumToasts();
    std::atomic<bool> stop{false};

    std::thread rescanner (
        [&]
        {
            // Rescans without a pause, to make the queries below overlap with a list being rebuilt
            // as often as possible.
            while (!stop)
                presets.rescanPresets();
        });

    int mismatches = 0;

    for (int round = 0; round < 200; ++round)
    {
        if (processor.getNumPrograms() != expected.size())
            ++mismatches;

        // Cycles through all 21 entries, so 200 rounds ask for each at least nine times. A list
        // seen half built would give a wrong count or a wrong name.
        const auto index = round % expected.size();

        if (processor.getProgramName (index) != expected[index])
            ++mismatches;
    }

    // Has to come before the join, which would otherwise wait forever. Nothing between starting
    // the thread and joining it may leave the test early, as destroying a thread that is still
    // joinable ends the process; that is why mismatches are counted and checked afterwards.
    stop = true;
    rescanner.join();

    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (processor.getToastManager().getNumToasts(), toastsBefore);
}
