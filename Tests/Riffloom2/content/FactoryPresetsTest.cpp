/*
 * Runs the presets written by the build through a real processor. Each test copies them into a
 * temporary factory folder and rescans, so the list holds "Initial Patch" at index 0 and the
 * factory presets after it. One test checks the list's metadata, the other loads each preset in
 * turn and counts the notes it plays from a held chord.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace riffloom::test
{
namespace
{
    const juce::File builtPresets = juce::File (RIFFLOOM_BUILD_DIR).getChildFile ("FactoryPresets");

    /** A harness whose factory folder holds the presets the build wrote, rescanned. */
    struct InstalledHarness : ProcessorHarness
    {
        // The base has already built the processor over an empty factory folder, so the copied
        // files appear only after the rescan. A failed copy is reported with EXPECT because ASSERT
        // returns from its function, which a constructor does not allow.
        InstalledHarness()
        {
            EXPECT_TRUE (builtPresets.copyDirectoryTo (getFactoryFolder()));
            processor.getPresetManager().rescanPresets();
        }

        juce::File getFactoryFolder() const
        {
            return tarnwick::FrameLocations{root.getChildFile ("user"), root.getChildFile ("common")}
                .getCommonProductFolder (tarnwick::product::name)
                .getChildFile ("Presets");
        }
    };

    juce::MidiBuffer heldChord()
    {
        juce::MidiBuffer chord;

        for (int note : {60, 64, 67, 71})
            chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 0);

        return chord;
    }
} // namespace

TEST (FactoryPresets, AreListedAfterInitialPatchWithDescriptionsAndCategories)
{
    InstalledHarness harness;
    auto& presets = harness.processor.getPresetManager();

    ASSERT_TRUE (presets.wereFactoryPresetsFound());
    // "Initial Patch" plus at least twelve factory presets.
    ASSERT_GE (presets.getNumPresets(), 13);
    EXPECT_EQ (presets.getPresetByIndex (0).name, "Initial Patch");

    for (int i = 1; i < presets.getNumPresets(); ++i)
    {
        const auto record = presets.getPresetByIndex (i);
        EXPECT_TRUE (record.isFactory) << record.name;
        EXPECT_FALSE (record.description.isEmpty()) << record.name;
        EXPECT_FALSE (record.categories.isEmpty()) << record.name;
    }

    EXPECT_GE (presets.getAllCategories().size(), 5);

    for (auto folder : harness.getFactoryFolder().findChildFiles (juce::File::findDirectories, false))
        EXPECT_TRUE (folder.getChildFile ("_description.txt").existsAsFile()) << folder.getFileName();
}

TEST (FactoryPresets, EveryPresetPlaysNotesFromAHeldChord)
{
    InstalledHarness harness;
    auto& presets = harness.processor.getPresetManager();

    for (int i = 1; i < presets.getNumPresets(); ++i)
    {
        const auto name = presets.getPresetByIndex (i).name;
        // Stops the test on a failed load; otherwise the notes counted would belong to the preset
        // loaded before.
        ASSERT_TRUE (presets.loadPreset (i)) << name;

        harness.playHead.play (0.0);
        int noteOns = 0;

        // The chord is pressed in the first block; the notes of the next two bars at 120 bpm
        // come from the phrase, never from the input.
        harness.process (heldChord());

        for (int block = 0; block < 180; ++block)
            for (const auto metadata : harness.process())
                noteOns += metadata.getMessage().isNoteOn() ? 1 : 0;

        EXPECT_GE (noteOns, 4) << name;

        // The same processor goes on to the next preset, so the chord is released and one more
        // empty block run with the transport stopped, leaving no key held.
        harness.playHead.stop();
        juce::MidiBuffer release;
        for (int note : {60, 64, 67, 71})
            release.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        harness.process (release);
        harness.process();
    }
}
} // namespace riffloom::test
