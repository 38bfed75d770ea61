#include "HostedPlugin.h"
#include "JucePrinters.h"

#include <gtest/gtest.h>

using riffloom::test::HostedPlugin;

namespace
{
/**
    A project as a DAW would hand it back: phrase 1 plays row 0 on the beat, row 1 on beat 2,
    row 2 on beat 3 and row 3 on beat 4; phrase 2 (two beats long) plays row 3 on its first
    beat. Row 0 takes the lowest held note, row 1 the second one an octave up on channel 2,
    row 2 every held note an octave down on channel 3, row 3 the fixed note 50 on channel 4.
*/
const char* const projectXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<riffloom2 version="2.0.2">
  <sequences current="0">
    <sequence length="3840" time_signature_numerator="4" time_signature_denominator="4">
      <notes>
        <note number="0" velocity_min="100" velocity_max="100" timestamp="0" length="960" channel="1"/>
        <note number="1" velocity_min="80" velocity_max="80" timestamp="960" length="480" channel="1"/>
        <note number="2" velocity_min="90" velocity_max="90" timestamp="1920" length="960" channel="1"/>
        <note number="3" velocity_min="70" velocity_max="70" timestamp="2880" length="240" channel="1"/>
      </notes>
    </sequence>
    <sequence length="1920" time_signature_numerator="4" time_signature_denominator="4">
      <notes>
        <note number="3" velocity_min="60" velocity_max="60" timestamp="0" length="480" channel="1"/>
      </notes>
    </sequence>
  </sequences>
  <riffloom_rows>
    <riffloom_row transpose="0" octave="0" channel="1" type="0" value="0"/>
    <riffloom_row transpose="0" octave="1" channel="2" type="0" value="1"/>
    <riffloom_row transpose="0" octave="-1" channel="3" type="5" value="0"/>
    <riffloom_row transpose="0" octave="0" channel="4" type="3" value="50"/>
  </riffloom_rows>
  <controller_types>
    <controller_type type="0" channel="1" number="74" name="Cutoff"/>
  </controller_types>
  <playback>
    <key_signature name="D Dorian" root="2">
      <scale name="Dorian" intervals="1 0 1 1 0 1 0 1 0 1 1 0"/>
    </key_signature>
    <swing rate="3"/>
  </playback>
  <settings>
    <piano_roll zoom="3"/>
    <editor_settings show_keyboard_view="1"/>
  </settings>
</riffloom2>)";

/** Every event of `blocks` blocks of 512 samples, as "absolute sample: description". */
juce::StringArray play (HostedPlugin& host, int blocks, const juce::MidiBuffer& firstInput = {})
{
    juce::StringArray events;

    for (int block = 0; block < blocks; ++block)
        for (const auto metadata : host.process (block == 0 ? firstInput : juce::MidiBuffer{}))
            events.add (juce::String (block * HostedPlugin::defaultBlockSize + metadata.samplePosition) + ": "
                        + metadata.getMessage().getDescription());

    return events;
}

juce::MidiBuffer chord()
{
    juce::MidiBuffer input;
    input.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    input.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8)90), 0);
    input.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8)70), 0);
    return input;
}

juce::String text (const juce::MidiMessage& message) { return message.getDescription(); }

juce::StringArray lines (std::initializer_list<juce::String> items)
{
    juce::StringArray result;

    for (const auto& item : items)
        result.add (item);

    return result;
}

juce::String on (int channel, int note, int velocity)
{
    return text (juce::MidiMessage::noteOn (channel, note, (juce::uint8)velocity));
}

juce::String off (int channel, int note)
{
    return text (juce::MidiMessage::noteOff (channel, note, (juce::uint8)0));
}
} // namespace

// At 120 bpm and 44.1 kHz a beat is 22050 samples.
TEST (HostedPlayback, RestoredPhrasePlaysTheHeldChordInTime)
{
    HostedPlugin host;
    host.setComponentState (HostedPlugin::makeProductChunk (projectXml));
    host.playHead.play (120.0);

    EXPECT_EQ (play (host, 172, chord()), lines ({
                                              "0: " + on (1, 60, 100),
                                              "22050: " + off (1, 60),
                                              "22050: " + on (2, 76, 80),
                                              "33075: " + off (2, 76),
                                              "44100: " + on (3, 48, 90),
                                              "44100: " + on (3, 52, 90),
                                              "44100: " + on (3, 55, 90),
                                              "66150: " + off (3, 48),
                                              "66150: " + off (3, 52),
                                              "66150: " + off (3, 55),
                                              "66150: " + on (4, 50, 70),
                                              "71663: " + off (4, 50),
                                          }));
}

TEST (HostedPlayback, KeyswitchesSwitchPhrasesAndNeverReachTheOutput)
{
    HostedPlugin host;
    host.setComponentState (HostedPlugin::makeProductChunk (projectXml));
    host.setParameter ("note_passthrough", 1.0f);
    host.playHead.play (120.0);

    EXPECT_EQ (play (host, 1, chord()).size(), 4); // row 0 and the three passed-through notes

    // C#0 (note 25) selects phrase 2 in the default range "C0 : B0"; its row 3 sounds on the
    // next downbeat of the two-beat loop.
    juce::MidiBuffer keyswitch;
    keyswitch.addEvent (juce::MidiMessage::noteOn (5, 25, (juce::uint8)100), 100);
    keyswitch.addEvent (juce::MidiMessage::noteOff (5, 25, (juce::uint8)0), 300);

    EXPECT_EQ (play (host, 1, keyswitch), lines ({"100: " + off (1, 60)}));
    EXPECT_EQ (play (host, 170), lines ({"43076: " + on (4, 50, 60), "54101: " + off (4, 50)}));

    // And back to phrase 1 with C0 (note 24).
    keyswitch.clear();
    keyswitch.addEvent (juce::MidiMessage::noteOn (1, 24, (juce::uint8)100), 0);
    keyswitch.addEvent (juce::MidiMessage::noteOff (1, 24, (juce::uint8)0), 10);
    // The keyswitch notes stay out; phrase 1 plays on from the host's position (its loop starts here).
    EXPECT_EQ (play (host, 1, keyswitch), lines ({"136: " + on (1, 60, 100)}));
}

// The host's bypass switch: what the phrase sounds is released in the first bypassed block, a key
// played meanwhile passes, and the chord released during the bypass plays nothing after it; only
// the Fixed row, which needs no key, plays on.
TEST (HostedPlayback, TheHostsBypassReleasesWhatSoundsAndForgetsKeysReleasedMeanwhile)
{
    HostedPlugin host;
    host.setComponentState (HostedPlugin::makeProductChunk (projectXml));
    ASSERT_NE (host.instance().getBypassParameter(), nullptr);
    EXPECT_EQ (host.instance().getBypassParameter()->getName (100), "Bypass");
    host.playHead.play (120.0);

    // Block 129 starts row 3's fixed note at sample 66150; it ends at 71663, in block 140.
    EXPECT_EQ (play (host, 130, chord()).size(), 11);
    host.setBypassed (true);
    EXPECT_EQ (play (host, 1), lines ({"0: " + off (4, 50)}));

    juce::MidiBuffer released;

    for (const auto note : {60, 64, 67})
        released.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8)0), 5);

    released.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8)100), 9);
    EXPECT_EQ (play (host, 1, released), lines ({"9: " + on (1, 62, 100)}));
    EXPECT_EQ (play (host, 50), juce::StringArray{});

    juce::MidiBuffer releasedToo;
    releasedToo.addEvent (juce::MidiMessage::noteOff (1, 62, (juce::uint8)0), 3);
    EXPECT_EQ (play (host, 1, releasedToo), lines ({"3: " + off (1, 62)}));
    EXPECT_EQ (play (host, 50), juce::StringArray{});

    // Two passes and more with every key up.
    host.setBypassed (false);
    const auto after = play (host, 2 * 173 + 10);
    EXPECT_FALSE (after.isEmpty());

    for (const auto& line : after)
        EXPECT_TRUE (line.endsWith (" Channel 4")) << line;
}

// Once the host's bypass ends, the phrase plays over the keys held through it and those pressed
// during it and still down; a key released meanwhile plays nothing.
TEST (HostedPlayback, AfterTheHostsBypassThePhrasePlaysOverTheKeysStillDown)
{
    HostedPlugin host;
    host.setComponentState (HostedPlugin::makeProductChunk (projectXml));
    host.playHead.play (120.0);
    play (host, 10, chord());
    host.setBypassed (true);

    juce::MidiBuffer meanwhile;
    meanwhile.addEvent (juce::MidiMessage::noteOff (1, 67, (juce::uint8)0), 5);
    meanwhile.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8)100), 9);
    EXPECT_EQ (play (host, 50, meanwhile), lines ({"0: " + off (1, 60), "9: " + on (1, 62, 100)}));

    // A pass long, from inside beat 2; the Fixed row on channel 4 needs no key. The All row takes
    // the keys oldest first.
    host.setBypassed (false);
    juce::StringArray noteOns;

    for (const auto& line : play (host, 172))
        if (const auto event = line.fromFirstOccurrenceOf (": ", false, false);
            event.startsWith ("Note on") && !event.endsWith (" Channel 4"))
            noteOns.add (event);

    EXPECT_EQ (noteOns,
               lines ({on (3, 48, 90), on (3, 52, 90), on (3, 50, 90), on (1, 60, 100), on (2, 74, 80)}));
}

// A host may give an event at or past the block's end, or a process call of no samples; the VST3
// wrapper hands both to the plug-in as they come. The chord released there ends what it plays: only
// the Fixed row, which needs no key, plays on. Nothing goes out outside its block.
TEST (HostedPlayback, AChordReleasedAtTheBlocksEndOrInACallOfNoSamplesEndsWhatItPlays)
{
    for (const auto& [offset, numSamples] : {std::pair (512, 512), std::pair (612, 512), std::pair (0, 0)})
    {
        SCOPED_TRACE ("offset " + std::to_string (offset) + " of " + std::to_string (numSamples));
        HostedPlugin host;
        host.setComponentState (HostedPlugin::makeProductChunk (projectXml));
        host.playHead.play (120.0);
        play (host, 10, chord());

        juce::MidiBuffer released;

        for (const auto note : {60, 64, 67})
            released.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8)0), offset);

        for (const auto metadata : host.process (released, numSamples))
            EXPECT_LT (metadata.samplePosition, numSamples) << text (metadata.getMessage());

        for (const auto& line : play (host, 2 * 173))
            EXPECT_TRUE (!line.contains ("Note on") || line.endsWith (" Channel 4")) << line;
    }
}

TEST (HostedPlayback, ProjectSurvivesASaveAndRestoreIntoAFreshInstance)
{
    juce::MemoryBlock saved;
    std::unique_ptr<juce::XmlElement> first;
    {
        HostedPlugin host;
        host.setComponentState (HostedPlugin::makeProductChunk (projectXml));

        juce::MidiBuffer keyswitch;
        keyswitch.addEvent (juce::MidiMessage::noteOn (1, 25, (juce::uint8)100), 0);
        host.playHead.play (120.0);
        host.process (keyswitch);

        saved = host.getState();
        first = HostedPlugin::parseProductChunk (host.getComponentState());
    }

    ASSERT_NE (first, nullptr);

    HostedPlugin fresh;
    fresh.setState (saved);
    const auto second = HostedPlugin::parseProductChunk (fresh.getComponentState());
    ASSERT_NE (second, nullptr);

    const auto project = juce::ValueTree::fromXml (projectXml);
    const auto restored = juce::ValueTree::fromXml (*second);

    for (const auto* type :
         {"sequences", "riffloom_rows", "controller_types", "playback", "settings", "generation"})
    {
        SCOPED_TRACE (type);
        EXPECT_TRUE (restored.getChildWithName (type).isEquivalentTo (
            juce::ValueTree::fromXml (*first).getChildWithName (type)));
    }

    EXPECT_EQ ((int)restored.getChildWithName ("sequences")["current"], 1);
    EXPECT_EQ (restored.getChildWithName ("riffloom_rows").getNumChildren(), 4);
    EXPECT_EQ (restored.getChildWithName ("riffloom_rows").getChild (3)["value"].toString(), "50");
    EXPECT_TRUE (restored.getChildWithName ("controller_types")
                     .isEquivalentTo (project.getChildWithName ("controller_types")));
    EXPECT_EQ (restored.getChildWithName ("playback").getChildWithName ("key_signature")["root"].toString(),
               "2");
    EXPECT_EQ (restored.getChildWithName ("playback")
                   .getChildWithName ("key_signature")
                   .getChildWithName ("scale")["intervals"]
                   .toString(),
               "1 0 1 1 0 1 0 1 0 1 1 0");
    EXPECT_EQ (restored.getChildWithName ("playback").getChildWithName ("swing")["rate"].toString(), "3");
    EXPECT_EQ (restored.getChildWithName ("settings").getChildWithName ("piano_roll")["zoom"].toString(),
               "3");
    EXPECT_EQ (restored.getChildWithName ("settings")
                   .getChildWithName ("editor_settings")["show_keyboard_view"]
                   .toString(),
               "1");
    EXPECT_EQ (restored.getChildWithName ("generation").getChildWithName ("generation").getNumChildren(), 1);

    // The restored phrase 2 is current and plays.
    fresh.playHead.play (120.0);
    EXPECT_TRUE (play (fresh, 1, chord()).contains ("0: " + on (4, 50, 60)));
}

namespace
{
/** A user preset whose four global parameters differ from the instance's, planted before
    the plug-in scans its folders and removed afterwards. */
class HostedPresetLoad : public ::testing::Test
{
protected:
    HostedPresetLoad()
    {
        juce::XmlElement preset ("riffloom2");
        preset.setAttribute ("version", "2.0.2");
        preset.setAttribute ("author", "Test");

        for (const auto& [id, value] :
             std::initializer_list<std::pair<const char*, double>>{{"swing_amount", 80.0},
                                                                   {"lock_to_key", 0.0},
                                                                   {"keyswitch_enable", 1.0},
                                                                   {"keyswitch_range", 7.0},
                                                                   {"g_note_density", 66.0}})
        {
            auto* param = preset.createNewChildElement ("PARAM");
            param->setAttribute ("id", id);
            param->setAttribute ("value", value);
        }

        // Program 0 is "Initial Patch"; the presets under test follow it.
        EXPECT_TRUE (folder().createDirectory());

        for (const auto* name : {"Alpha", "Globals"})
            EXPECT_TRUE (preset.writeTo (folder().getChildFile (juce::String (name) + ".tpre")));

        host = std::make_unique<HostedPlugin>();
    }

    ~HostedPresetLoad() override
    {
        host.reset();
        folder().getChildFile ("Globals.tpre").deleteFile();
        folder().getChildFile ("Alpha.tpre").deleteFile();
    }

    static juce::File folder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Tarnwick")
            .getChildFile ("Riffloom 2")
            .getChildFile ("Presets");
    }

    std::unique_ptr<HostedPlugin> host;
};
} // namespace

TEST_F (HostedPresetLoad, KeepsTheFourGlobalParameters)
{
    host->setParameter ("swing_amount", 0.25f);
    host->setParameter ("lock_to_key", 1.0f);
    host->setParameter ("keyswitch_enable", 0.0f);
    host->setParameter ("keyswitch_range", 0.3f);

    int index = -1;

    for (int i = 0; i < host->instance().getNumPrograms(); ++i)
        if (host->instance().getProgramName (i) == "Globals")
            index = i;

    ASSERT_GE (index, 0);
    host->selectProgram (index);

    EXPECT_FLOAT_EQ (host->getSavedValue ("g_note_density"), 66.0f);
    EXPECT_NEAR (host->getSavedValue ("swing_amount"), 25.0f, 1.0e-3);
    EXPECT_FLOAT_EQ (host->getSavedValue ("lock_to_key"), 1.0f);
    EXPECT_FLOAT_EQ (host->getSavedValue ("keyswitch_enable"), 0.0f);
    EXPECT_NEAR (host->getSavedValue ("keyswitch_range"), 3.0f, 1.0e-3);
}
