/*
 * Checks how settings are stored by writing real files and reading them back. Each test gets its
 * own locations, saves through one settings object or puts raw text in place, then compares the
 * result with a newly opened object, JUCE's own reader or the bytes on disk. The inner scopes
 * matter: leaving one destroys the settings object, which may save once more, before the file is
 * examined. Two tests go through the whole processor instead, because toasts and log lines also
 * count there.
 */
#include "../FrameTestSupport.h"

#include <gtest/gtest.h>

TEST (FrameSettingsFile, DefaultsUntilSetThenStoredAsPropertiesXml)
{
    const auto locations = riffloom::test::makeFrameLocations ("settings");
    // The path is spelled out here, while later tests ask the locations for it, so a change of
    // folder layout or file name shows up in this test.
    const auto file = locations.userDataFolder.getChildFile ("Tarnwick/Riffloom 2/settings.settings");

    {
        tarnwick::FrameSettingsFile settings (locations);
        EXPECT_EQ (settings.getFile(), file);
        EXPECT_EQ (settings.getScale(), 1.0);
        EXPECT_EQ (settings.getTheme(), "Default");

        settings.setScale (1.25);
        settings.setTheme ("Night");
        EXPECT_TRUE (settings.saveNow());
    }

    // Parsing the file directly checks the stored format without relying on the settings class to
    // read its own output.
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    EXPECT_NE (xml->getChildByAttribute ("name", "scale"), nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("name", "theme")->getStringAttribute ("val"), "Night");

    // A second object shares no memory with the first, so 1.25 and "Night" can only have come from
    // the file.
    tarnwick::FrameSettingsFile reread (locations);
    EXPECT_EQ (reread.getScale(), 1.25);
    EXPECT_EQ (reread.getTheme(), "Night");

    // Key names keep their case.
    EXPECT_FALSE (reread.containsKey ("Scale"));
}

TEST (FrameSettingsFile, ProcessorOpensTheFileAndAnUnreadableOneLeavesDefaults)
{
    const auto locations = riffloom::test::makeFrameLocations ("settings-bad");
    locations.getSettingsFile().create();
    // The text stops inside a tag, so it can't be parsed as XML. It is on disk before the
    // processor is built, so the processor meets it on opening its settings.
    locations.getSettingsFile().replaceWithText ("<PROPERTIES><VALUE");

    riffloom::test::FrameTestProcessor processor (locations);
    EXPECT_EQ (processor.getSettingsFile().getFile(), locations.getSettingsFile());
    EXPECT_EQ (processor.getSettingsFile().getScale(), 1.0);
    EXPECT_EQ (processor.getToastManager().getNumToasts(), 1); // only the factory-presets message
}

TEST (FrameSettingsFile, AFailedSaveLogsWhy)
{
    const auto locations = riffloom::test::makeFrameLocations ("settings-fail");
    riffloom::test::FrameTestProcessor processor (locations); // installs the log

    // A folder standing where the file should be.
    locations.getSettingsFile().createDirectory();
    // The processor was built while the path was still free, so the folder gets in the way of the
    // save and not of the first read.
    auto& settings = processor.getSettingsFile();
    settings.setScale (2.0);
    EXPECT_FALSE (settings.saveNow());

    const auto lines = riffloom::test::readLines (locations.getLogFile());
    juce::StringArray texts;

    // The first 20 characters of each log line are dropped, so only the message text is compared.
    for (const auto& line : lines)
        texts.add (line.substring (20));

    // The preset error comes from constructing the processor, so it precedes the lines of the
    // failed save. The last line is added separately because it ends in a path that depends on the
    // machine.
    juce::StringArray expected ({"ERROR: No factory presets found! Please reinstall the plugin.",
                                 "Unable to save the custom settings...", "   ...Settings file doesn't exist",
                                 "   ...Parent folder has write access"});
    expected.add ("ERROR: Unable to save the settings: a folder is in the way: "
                  + locations.getSettingsFile().getFullPathName());
    // Comparing the joined text checks the number and order of the lines as well as their wording.
    EXPECT_EQ (texts.joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // The value stays in force in memory.
    EXPECT_EQ (settings.getScale(), 2.0);
    // The path is a folder here, so it needs a recursive delete. This runs before the processor is
    // destroyed at the end of the test.
    locations.getSettingsFile().deleteRecursively();
}

// Every save of the file, the delayed one and the one on the way out included, goes
// through the checked write: a full disk leaves the last good file.
TEST (FrameSettingsFile, ASaveThatCannotBeWrittenWholeKeepsTheOldFile)
{
    const auto locations = riffloom::test::makeFrameLocations ("settings-full");
    const auto file = locations.getSettingsFile();
    tarnwick::ToastManager toasts;
    // The counter and the toast manager are declared outside the inner scope because the settings
    // object still uses the writer, which holds a reference to the counter, while it is being
    // destroyed.
    int writes = 0;
    juce::String good;

    {
        tarnwick::FrameSettingsFile settings (locations, &toasts);
        settings.setScale (1.25);
        ASSERT_TRUE (settings.saveNow());
        // The reference copy, holding scale 1.25, is taken while the normal writer is still
        // installed. Both later comparisons are made against it.
        good = file.loadFileAsString();

        settings.setFileWriter (tarnwick::SafeFileWriter (
            [&writes] (const juce::File&) -> std::unique_ptr<juce::OutputStream>
            {
                ++writes;
                return nullptr; // no room for even the temporary file
            }));

        settings.setScale (2.0);
        EXPECT_FALSE (settings.saveNow());
        EXPECT_EQ (file.loadFileAsString(), good);
        ASSERT_EQ (toasts.getNumToasts(), 1);
        EXPECT_TRUE (toasts.getToast (0)->getText().startsWith ("ERROR: Unable to save the settings: "));

        // Nothing saves this change explicitly, so the object is still unsaved when the scope ends
        // and its destructor has to try.
        settings.setTheme ("Ice"); // left for the save on the way out
    }

    // One attempt came from saveNow with scale 2.0 and one from the destructor with theme "Ice". A
    // destructor that went round the installed writer would leave the count at 1.
    EXPECT_EQ (writes, 2);
    EXPECT_EQ (file.loadFileAsString(), good);
    tarnwick::FrameSettingsFile reread (locations);
    EXPECT_EQ (reread.getScale(), 1.25);
}

TEST (FrameSettingsFile, ReadsWhatTheFrameworkWritesAndWritesItBackTheSame)
{
    const auto locations = riffloom::test::makeFrameLocations ("settings-framework");
    const auto file = locations.getSettingsFile();
    file.getParentDirectory().createDirectory();

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    {
        juce::PropertiesFile written (file, options);
        written.setValue ("scale", 1.25);
        // This value starts like a tag but is not well-formed XML, so it is kept as text. The
        // literal "&amp;" must come back as those five characters and not as a bare ampersand, and
        // the quotes, non-ASCII letter and line break must survive too.
        written.setValue ("theme", "<b>&amp; \"Nacht\" 'caf\xc3\xa9'\r\nzwei");
        juce::XmlElement window ("WINDOW");
        window.setAttribute ("x", 10);
        window.addTextElement ("a < b");
        // PropertiesFile stores a value that parses as XML as a child element instead of a "val"
        // attribute, so this entry covers the second form a value can take.
        written.setValue ("window", &window);
        ASSERT_TRUE (written.save());
    }

    // Loaded before the settings object rewrites the file, this copy stays the reference for both
    // comparisons below.
    juce::PropertiesFile framework (file, options);

    {
        tarnwick::FrameSettingsFile settings (locations);
        EXPECT_EQ (settings.getAllProperties(), framework.getAllProperties());
        EXPECT_EQ (settings.getScale(), 1.25);

        settings.setValue ("theme", framework.getValue ("theme"));
        // The theme was set to the value it already had, which need not count as a change. Raising
        // the flag by hand makes saveNow write the file again.
        settings.setNeedsToBeSaved (true);
        EXPECT_TRUE (settings.saveNow());
    }

    EXPECT_EQ (juce::PropertiesFile (file, options).getAllProperties(), framework.getAllProperties());
}

// The framework's parser reads a file a DOCTYPE names, and loops on an instruction before text.
TEST (FrameSettingsFile, ADoctypeIsRefusedAndAnInstructionBeforeTextReadsPromptly)
{
    const auto locations = riffloom::test::makeFrameLocations ("settings-doctype");
    // If the entity in the first case were followed, the theme would become the text of this file.
    const auto secret = locations.getUserProductFolder().getChildFile ("secret.txt");
    secret.getParentDirectory().createDirectory();
    secret.replaceWithText ("from another file");

    // The first document must be refused as a whole, which leaves the theme at "Default". The
    // second is accepted: the instruction and the stray text after it must not cost the "Night"
    // read before them.
    const struct
    {
        juce::String text;
        const char* theme;
    } files[] = {
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE PROPERTIES [<!ENTITY t SYSTEM \"" + secret.getFullPathName()
             + "\">]>\n<PROPERTIES><VALUE name=\"theme\" val=\"&t;\"/></PROPERTIES>",
         "Default"},
        {"<PROPERTIES><VALUE name=\"theme\" val=\"Night\"/><?x?>y</PROPERTIES>", "Night"},
    };

    for (const auto& file : files)
    {
        locations.getSettingsFile().replaceWithText (file.text);

        // An endless loop in the parser would never reach a failing expectation, so the read runs
        // under a guard.
        riffloom::test::runWithHangGuard (120, "Reading the settings file",
                                          [&]
                                          {
                                              tarnwick::FrameSettingsFile settings (locations);
                                              EXPECT_EQ (settings.getTheme(), file.theme);
                                          });
    }
}

// A control character in one value (a theme file's name, say) once made the whole file unreadable.
TEST (FrameSettingsFile, AControlCharacterInAValueLosesOnlyThatCharacter)
{
    const auto locations = riffloom::test::makeFrameLocations ("settings-control");

    {
        tarnwick::FrameSettingsFile settings (locations);
        settings.setScale (1.5);
        // XML 1.0 does not allow character 2, even as a reference, while the space, the tab and
        // the accented letter are legal. Only the first may be missing after the reread.
        settings.setTheme (juce::String::fromUTF8 ("Night\x02 \t\xc3\xa9"));
        EXPECT_TRUE (settings.saveNow());
    }

    const tarnwick::FrameSettingsFile reread (locations);
    EXPECT_EQ (reread.getScale(), 1.5);
    EXPECT_EQ (reread.getTheme(), juce::String::fromUTF8 ("Night \t\xc3\xa9"));

    // As the previous version wrote it.
    const auto previous = juce::File (RIFFLOOM_TEST_DATA_DIR)
                              .getChildFile ("control-characters/theme-as-character-reference.settings");
    // The copy replaces the file saved above, so the next object reads the stored sample and not
    // this test's own output.
    ASSERT_TRUE (previous.copyFileTo (locations.getSettingsFile()));
    const tarnwick::FrameSettingsFile written (locations);
    EXPECT_EQ (written.getScale(), 1.5);
    EXPECT_EQ (written.getTheme(), "Night");
}
