#include "HostedPlugin.h"
#include "JucePrinters.h"

#include <gtest/gtest.h>

using riffloom::test::HostedPlugin;

namespace
{
/** Three user presets in the temporary HOME, planted before the plug-in scans its folders
    and removed afterwards. "g_note_density" tells which one is loaded; it is not one of
    the parameters a preset load keeps. Program 0 is always "Initial Patch". */
class HostedPrograms : public ::testing::Test
{
protected:
    HostedPrograms()
    {
        writePreset ("Alpha", 50);
        writePreset ("Beta", 75);
        writePreset ("Gamma", 25);
        host = std::make_unique<HostedPlugin>();
    }

    ~HostedPrograms() override
    {
        host.reset();
        userPresetFolder().deleteRecursively();
    }

    static juce::File userPresetFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Tarnwick")
            .getChildFile ("Riffloom 2")
            .getChildFile ("Presets");
    }

    static void writePreset (const juce::String& name, int density)
    {
        juce::XmlElement preset ("riffloom2");
        preset.setAttribute ("version", "2.0.2");
        preset.setAttribute ("author", "Test");
        auto* param = preset.createNewChildElement ("PARAM");
        param->setAttribute ("id", "g_note_density");
        param->setAttribute ("value", density);

        const auto file = userPresetFolder().getChildFile (name + ".tpre");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (preset.writeTo (file));
    }

    juce::StringArray programNames()
    {
        juce::StringArray names;

        for (int i = 0; i < host->instance().getNumPrograms(); ++i)
            names.add (host->instance().getProgramName (i));

        return names;
    }

    int programIndex (const juce::String& name) { return programNames().indexOf (name); }

    float loadedDensity() { return host->getSavedValue ("g_note_density"); }

    /** The file of the plug-in's current preset, as its saved state names it. */
    juce::String currentPresetFile()
    {
        const auto saved = HostedPlugin::parseProductChunk (host->getComponentState());
        return saved != nullptr ? juce::File (saved->getStringAttribute ("preset_path")).getFileName()
                                : juce::String();
    }

    std::unique_ptr<HostedPlugin> host;
};
} // namespace

// The factory tree is numbered first, so the user presets come last; whether a factory
// folder exists depends on the machine, and the tests never write there.
TEST_F (HostedPrograms, ProgramListIsThePresetList)
{
    const auto names = programNames();
    ASSERT_GE (names.size(), 3);
    EXPECT_EQ (names[names.size() - 3], "Alpha");
    EXPECT_EQ (names[names.size() - 2], "Beta");
    EXPECT_EQ (names[names.size() - 1], "Gamma");

    const auto factoryFolder = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
                                   .getChildFile ("Tarnwick")
                                   .getChildFile ("Riffloom 2")
                                   .getChildFile ("Presets");

    EXPECT_EQ (names[0], "Initial Patch");

    if (!factoryFolder.isDirectory())
    {
        EXPECT_EQ (names, juce::StringArray ({"Initial Patch", "Alpha", "Beta", "Gamma"}));
    }
}

// Without a window open the plug-in hands the loaded values to the host only with its next block's
// parameter changes; the framework's hosting passes those to the plug-in's controller and never into
// the values its own parameters read, so what the plug-in saves is what is checked here.
TEST_F (HostedPrograms, SelectingAProgramLoadsItsPreset)
{
    const auto gamma = programIndex ("Gamma");
    host->selectProgram (gamma);
    EXPECT_FLOAT_EQ (loadedDensity(), 25.0f);
    EXPECT_EQ (host->instance().getCurrentProgram(), gamma);
    EXPECT_EQ (currentPresetFile(), "Gamma.tpre");

    const auto beta = programIndex ("Beta");
    host->selectProgram (beta);
    EXPECT_FLOAT_EQ (loadedDensity(), 75.0f);
    EXPECT_EQ (host->instance().getCurrentProgram(), beta);
    EXPECT_EQ (currentPresetFile(), "Beta.tpre");
}

// Hosts re-send the old program right after restoring a project; for 1000 ms after a
// restore a program change must not overwrite the restored state. (The wait is part of
// the behaviour, not a speed measurement.)
TEST_F (HostedPrograms, ProgramChangesRightAfterARestoreAreIgnored)
{
    host->selectProgram (programIndex ("Beta"));
    const auto state = host->getState();
    host->selectProgram (programIndex ("Gamma"));

    // The restore makes the saved preset current again, without loading it.
    host->setState (state);
    EXPECT_EQ (currentPresetFile(), "Beta.tpre");

    host->selectProgram (programIndex ("Gamma"));
    EXPECT_FLOAT_EQ (loadedDensity(), 75.0f);
    EXPECT_EQ (currentPresetFile(), "Beta.tpre");

    juce::Thread::sleep (1100);
    host->selectProgram (programIndex ("Gamma"));
    EXPECT_FLOAT_EQ (loadedDensity(), 25.0f);
    EXPECT_EQ (currentPresetFile(), "Gamma.tpre");
}

// A host that chooses the program on a thread that processes its blocks (a single-threaded host,
// or one that sets the program inside its process call): the plug-in leaves the load for another
// thread, yet the save right after the call holds the program.
TEST_F (HostedPrograms, ASaveRightAfterAProgramChangeOnTheProcessingThreadHoldsTheProgram)
{
    host->process ({});
    host->process ({});

    const auto gamma = programIndex ("Gamma");
    host->instance().setCurrentProgram (gamma);
    EXPECT_FLOAT_EQ (loadedDensity(), 25.0f);
    EXPECT_EQ (currentPresetFile(), "Gamma.tpre");
    EXPECT_EQ (host->instance().getCurrentProgram(), gamma);
}
