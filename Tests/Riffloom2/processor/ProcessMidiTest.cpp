#include "ProcessorTestSupport.h"
#include "RiffloomIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

using namespace riffloom::test;
namespace ids = RiffloomIds::Parameters;

namespace
{
/** Row 0 plays a quarter note at the phrase start, row 1 one at the second beat. */
struct PlayingHarness : ProcessorHarness
{
    PlayingHarness()
    {
        setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Pitch, 1, 2)});
        setPhrase (0, makePhrase ({{0, 0, 960}, {1, 960, 960, 90}}));
        playHead.play();
    }

    /** Holds the notes at sample 0 of the next block and returns that block. */
    Lines hold (std::initializer_list<int> notes)
    {
        juce::MidiBuffer input;

        for (auto note : notes)
            input.addEvent (on (1, note, 100), 0);

        return processLines (input);
    }
};

} // namespace

TEST (ProcessMidi, HeldChordPlaysThePhraseInTime)
{
    PlayingHarness h;
    EXPECT_EQ (h.hold ({60, 64}), (Lines{"0: on 1 60 100"}));

    Lines all;

    for (int block = 1; block < 100; ++block)
        for (const auto& line : h.processLines())
            all.push_back (std::to_string (block) + "/" + line);

    // 960 ticks = 22050 samples = block 43, sample 34.
    EXPECT_EQ (all, (Lines{"43/34: off 1 60 0", "43/34: on 2 64 90", "86/68: off 2 64 0"}));
}

namespace
{
/** Every event of `blocks` blocks as "absolute sample: event". */
Lines run (ProcessorHarness& h, int blocks, juce::MidiBuffer firstInput = {})
{
    Lines all;

    for (int block = 0; block < blocks; ++block)
    {
        const auto output = h.process (block == 0 ? firstInput : juce::MidiBuffer{});

        for (const auto metadata : output)
            all.push_back (describe (block * ProcessorHarness::blockSize + metadata.samplePosition,
                                     metadata.data, metadata.numBytes));
    }

    return all;
}

Lines panicPattern()
{
    Lines lines;

    for (int channel = 1; channel <= 16; ++channel)
    {
        for (int note = 0; note < 128; ++note)
            lines.push_back (describe (0, off (channel, note).getRawData(), 3));

        lines.push_back (describe (0, cc (channel, 123, 0).getRawData(), 3));
    }

    return lines;
}
} // namespace

TEST (ProcessMidi, PanicGoesOutFirstAndTheBlockThenTakesTheRoad)
{
    PlayingHarness h;
    h.hold ({60});
    h.processor.panicRequested = true;

    Lines expected{"0: off 1 60 0"};
    const auto pattern = panicPattern();
    expected.insert (expected.end(), pattern.begin(), pattern.end());

    // The block's input feeds the held notes as in any other block: 70 is held, 72 was never down.
    const auto lines =
        h.processLines (makeBuffer ({{0, on (1, 70, 100)}, {5, on (1, 71, 100)}, {10, off (1, 72)}}));
    EXPECT_EQ (lines.size(), 1u + 16u * 129u);
    EXPECT_EQ (lines, expected);
    EXPECT_FALSE (h.processor.panicRequested);

    // The note held before the panic is gone; the phrase's next notes take those held since.
    EXPECT_EQ (run (h, 44), (Lines{"21026: on 2 71 90"}));
}

TEST (ProcessMidi, PendingMessageGoesOutFirstAndTheBlockThenTakesTheRoad)
{
    PlayingHarness h;
    EXPECT_TRUE (h.processor.setPendingMessage (on (3, 50, 20)));
    EXPECT_FALSE (h.processor.setPendingMessage (juce::MidiMessage::createSysExMessage ("12345678", 8)));

    // The held note plays the phrase's first note in the same block.
    EXPECT_EQ (h.processLines (makeBuffer ({{0, on (1, 60, 100)}, {7, off (1, 61)}})),
               (Lines{"0: on 3 50 20", "0: on 1 60 100"}));
    EXPECT_TRUE (h.processLines().empty());
}

TEST (ProcessMidi, DisablingWhilePlayingReleasesOnceThenPassesTheInput)
{
    PlayingHarness h;
    h.hold ({60});
    h.set (ids::enable, 0.0f);

    const auto input = makeBuffer ({{0, on (1, 62, 100)}, {9, cc (1, 7, 3)}});
    EXPECT_EQ (h.processLines (input), (Lines{"0: on 1 62 100", "0: off 1 60 0", "9: cc 1 7 3"}));

    const auto next = makeBuffer ({{0, on (1, 64, 100)}, {3, off (1, 62)}, {9, cc (1, 7, 4)}});
    EXPECT_EQ (h.processLines (next), describe (next));
}

// The host's bypass (the VST3 wrapper calls processBlockBypassed while its own "Bypass" parameter
// is on) takes the road of "enable" off: what the phrase sounds is released in its first block,
// the input passes, and a key released meanwhile plays nothing once it ends.
TEST (ProcessMidi, TheHostsBypassTakesTheRoadOfEnableOff)
{
    for (const auto byTheHost : {true, false})
    {
        SCOPED_TRACE (byTheHost ? "the host's bypass" : "\"enable\" off");
        PlayingHarness h;
        const auto bypass = [&] (bool on)
        {
            if (byTheHost)
                h.hostBypassed = on;
            else
                h.set (ids::enable, on ? 0.0f : 1.0f);
        };
        const auto blocks = [&h] (int count)
        {
            Lines all;

            for (int block = 0; block < count; ++block)
                for (const auto& line : h.processLines())
                    all.push_back (std::to_string (block) + "/" + line);

            return all;
        };

        EXPECT_EQ (h.hold ({60}), (Lines{"0: on 1 60 100"}));
        bypass (true);
        EXPECT_EQ (h.processLines (makeBuffer ({{0, on (1, 62, 100)}, {9, cc (1, 7, 3)}})),
                   (Lines{"0: on 1 62 100", "0: off 1 60 0", "9: cc 1 7 3"}));

        // 60 never went out as played, so its release has nothing to release.
        EXPECT_EQ (h.processLines (makeBuffer ({{3, off (1, 60)}, {4, off (1, 62)}})),
                   (Lines{"4: off 1 62 0"}));
        EXPECT_EQ (blocks (100), Lines{});

        // Every key is up: two passes and more start nothing; a key pressed then plays.
        bypass (false);
        EXPECT_EQ (blocks (2 * 4 * 44), Lines{});
        h.playHead.play();
        EXPECT_EQ (h.hold ({64}), (Lines{"0: on 1 64 100"}));
    }
}

// Through the host's bypass the held notes and the latch follow the keys, so when it ends the
// phrase plays over the keys still down, by the latch's rules while it latches; keys released
// meanwhile play nothing. Each case: the keys before the bypass, its blocks, and the note-ons of
// the phrase's next pass after it.
TEST (ProcessMidi, AfterTheHostsBypassThePhrasePlaysOverTheKeysStillDown)
{
    using Script = std::function<void (PlayingHarness&)>;

    struct Case
    {
        const char* name;
        Script before, meanwhile;
        Lines expected;
    };

    // One block: the keys in up come up at sample 3, those in down go down at sample 5.
    const auto play = [] (std::vector<int> down, std::vector<int> up = {})
    {
        return [=] (PlayingHarness& h)
        {
            juce::MidiBuffer input;

            for (auto note : up)
                input.addEvent (off (1, note), 3);

            for (auto note : down)
                input.addEvent (on (1, note, 100), 5);

            h.process (input);
        };
    };
    const auto latching = [] (Script script)
    {
        return [=] (PlayingHarness& h)
        {
            h.set (ids::inputLatch, 1.0f);
            script (h);
        };
    };
    const Script nothing = [] (PlayingHarness&) {};
    const auto then = [] (Script first, Script second)
    {
        return [=] (PlayingHarness& h)
        {
            first (h);
            second (h);
        };
    };
    const auto setting = [] (const char* id, float value)
    { return [=] (PlayingHarness& h) { h.set (id, value); }; };

    // Row 1 takes the second held pitch; with fill on, one held note gives its octave.
    const Case cases[] = {
        {"a chord held through it", play ({60, 64}), nothing, {"on 1 60 100", "on 2 64 90"}},
        {"a key pressed during it and held", nothing, play ({62}), {"on 1 62 100", "on 2 74 90"}},
        {"a key of the chord released during it, another pressed",
         play ({60, 64}),
         play ({67}, {60}),
         {"on 1 64 100", "on 2 67 90"}},
        {"a keyswitch pressed during it is no held note",
         then (setting (ids::keyswitchEnable, 1.0f), play ({60})),
         play ({25}),
         {"on 1 60 100", "on 2 72 90"}},
        {"latched keys released during it",
         latching (play ({60, 64})),
         play ({}, {60, 64}),
         {"on 1 60 100", "on 2 64 90"}},
        {"a key pressed during it with none down ends the latched chord",
         latching (then (play ({60, 64}), play ({}, {60, 64}))),
         then (play ({67}), play ({}, {67})),
         {"on 1 67 100", "on 2 79 90"}},
        {"the latch switched off during it lets the latched key go",
         latching (then (play ({60, 64}), play ({}, {64}))),
         then (setting (ids::inputLatch, 0.0f), play ({})),
         {"on 1 60 100", "on 2 72 90"}},
        // "enable" off forgets the keys, whose releases it does not follow.
        {"\"enable\" switched off during it",
         play ({60, 64}),
         then (setting (ids::enable, 0.0f), then (play ({}, {60}), setting (ids::enable, 1.0f))),
         {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayingHarness h;
        c.before (h);
        h.hostBypassed = true;
        c.meanwhile (h);

        for (int block = 0; block < 20; ++block)
            h.process();

        h.hostBypassed = false;
        Lines noteOns;

        // Just under one pass of the phrase (3840 ticks, 88200 samples).
        for (int block = 0; block < 172; ++block)
            for (const auto& line : h.processLines())
                if (const auto at = line.find (": on "); at != std::string::npos)
                    noteOns.push_back (line.substr (at + 2));

        std::sort (noteOns.begin(), noteOns.end());
        EXPECT_EQ (noteOns, c.expected);
    }
}

TEST (ProcessMidi, StoppedHostWithDawTransportOnlyOutputsNothing)
{
    PlayingHarness h;
    h.set (ids::notePassthrough, 1.0f);
    h.set (ids::inputCcPassthrough, 1.0f);
    h.hold ({60});
    h.playHead.stop();

    const auto input = makeBuffer ({{3, on (1, 62, 100)}, {4, cc (1, 1, 1)}});

    // The phrase's 60 and the passed-through 60 are both released.
    EXPECT_EQ (h.processLines (input), (Lines{"0: off 1 60 0", "0: off 1 60 0"}));
    EXPECT_TRUE (h.processLines (input).empty());

    h.playHead.available = false;
    EXPECT_TRUE (h.processLines (input).empty());
}

TEST (ProcessMidi, InternalTransportPlaysWhileTheHostIsStopped)
{
    PlayingHarness h;
    h.set (ids::dawTransportOnly, 0.0f);
    h.playHead.stop();
    h.playHead.setPpq (37.25); // where the host stopped; the internal transport has its own position

    EXPECT_EQ (run (h, 44, makeBuffer ({{0, on (1, 60, 100)}, {0, on (1, 64, 100)}})),
               (Lines{"0: on 1 60 100", "22050: off 1 60 0", "22050: on 2 64 90"}));

    // The host starts while the internal transport runs: the switch releases what sounds, and
    // those note-offs come before what the host's position plays in the same block.
    h.playHead.play (16.0);
    EXPECT_EQ (h.processLines (makeBuffer ({{0, on (1, 60, 100)}})),
               (Lines{"0: off 2 64 0", "0: on 1 60 100"}));

    // The host stops again and the internal transport takes over, with its own reset.
    h.playHead.stop();
    EXPECT_EQ (h.processLines(), (Lines{"0: off 1 60 0"}));
}

TEST (ProcessMidi, SwitchingDawTransportOnlyOnReleasesTheInternalTransportsNotes)
{
    PlayingHarness h;
    h.set (ids::dawTransportOnly, 0.0f);
    h.playHead.stop();
    h.hold ({60});

    h.set (ids::dawTransportOnly, 1.0f);
    EXPECT_EQ (h.processLines(), (Lines{"0: off 1 60 0"}));
    EXPECT_TRUE (h.processLines().empty());
}

namespace
{
/** The restarted phrase's first note-on, -1 when there is none. */
int restartSample (const juce::MidiBuffer& output)
{
    for (const auto metadata : output)
        if (mirel::isSoundingNoteOn (metadata.data, metadata.numBytes))
            return metadata.samplePosition;

    return -1;
}
} // namespace

TEST (ProcessMidi, InputRetriggerRestartsThePhraseAtTheFirstQualifyingNote)
{
    struct Case
    {
        InputRetriggerMode mode;
        juce::MidiBuffer input;
        int expectedSample;
    };

    const Case cases[] = {
        {InputRetriggerMode::NoteOn,
         makeBuffer ({{50, off (1, 61)}, {100, on (1, 64, 100)}, {200, on (1, 67, 100)}}), 100},
        {InputRetriggerMode::NoteOff, makeBuffer ({{100, on (1, 64, 100)}, {300, off (1, 61)}}), 300},
        {InputRetriggerMode::NoteOnAndOff, makeBuffer ({{150, off (1, 61)}, {200, on (1, 64, 100)}}), 150},
        {InputRetriggerMode::Off, makeBuffer ({{100, on (1, 64, 100)}}), -1},
        // Keyswitch notes never retrigger (here with keyswitches off, so note 24 is simply held).
        {InputRetriggerMode::NoteOn, makeBuffer ({{100, on (1, 24, 100)}}), -1},
    };

    for (const auto& c : cases)
    {
        PlayingHarness h;
        h.set (ids::keyswitchEnable, 0.0f);
        h.set (ids::inputRetrigger, (float)c.mode);
        h.hold ({60});
        run (h, 10);

        const auto output = h.process (c.input);
        const auto sample = restartSample (output);

        if (c.expectedSample < 0)
        {
            EXPECT_TRUE (output.isEmpty()) << "mode " << (int)c.mode;
            continue;
        }

        // The restart moves the phrase's timeline: what sounded is released, and the phrase
        // start plays again at the note.
        EXPECT_EQ (describe (output).front(), "0: off 1 60 0") << "mode " << (int)c.mode;
        EXPECT_EQ (sample, c.expectedSample) << "mode " << (int)c.mode;
    }
}

TEST (ProcessMidi, AllNotesOffRetriggerWaitsForTheFirstKeyAfterAllWereReleased)
{
    PlayingHarness h;
    h.set (ids::inputRetrigger, (float)InputRetriggerMode::AllNotesOff);
    h.hold ({60});
    run (h, 10);

    EXPECT_EQ (h.processLines (makeBuffer ({{20, on (1, 64, 100)}})), Lines{});
    const auto output =
        h.process (makeBuffer ({{20, off (1, 60)}, {30, off (1, 64)}, {40, on (1, 62, 100)}}));
    EXPECT_EQ (describe (output).front(), "0: off 1 60 0");
    EXPECT_EQ (restartSample (output), 40);
}

TEST (ProcessMidi, KeyswitchesSwitchPhrasesAndNeverReachTheOutput)
{
    PlayingHarness h;
    h.set (ids::notePassthrough, 1.0f);
    h.setPhrase (1, makePhrase ({{1, 0, 480, 70}}, 960));
    EXPECT_EQ (h.hold ({60, 64}), (Lines{"0: on 1 60 100", "0: on 1 60 100", "0: on 1 64 100"}));

    // Note 25 (C#0) is phrase 2's key in the default range "C0 : B0".
    EXPECT_EQ (h.processLines (makeBuffer ({{10, on (1, 25, 100)}, {20, off (1, 25)}})),
               (Lines{"10: off 1 60 0"}));
    EXPECT_EQ (h.processor.getPhraseManager().getCurrentIndex(), 1);

    // Phrase 2 plays its one-beat loop from the next beat on; row 1 takes the second held note.
    EXPECT_EQ (run (h, 70), (Lines{"21026: on 2 64 70", "32051: off 2 64 0"}));
}

TEST (ProcessMidi, WithKeyswitchesOffKeyswitchNotesAreHeldAndPassedThrough)
{
    PlayingHarness h;
    h.set (ids::keyswitchEnable, 0.0f);
    h.set (ids::notePassthrough, 1.0f);

    EXPECT_EQ (h.hold ({25}), (Lines{"0: on 1 25 100", "0: on 1 25 100"}));
    EXPECT_EQ (h.processor.getPhraseManager().getCurrentIndex(), 0);
}

TEST (ProcessMidi, LatchKeepsReleasedKeysHeld)
{
    for (const auto latch : {true, false})
    {
        PlayingHarness h;
        h.set (ids::inputLatch, latch ? 1.0f : 0.0f);
        h.hold ({60});
        h.process (makeBuffer ({{5, off (1, 60)}}));

        // Row 1 (second held pitch) at the second beat: with fill on, one held note gives 72.
        const auto lines = run (h, 44);

        if (latch)
            EXPECT_EQ (lines, (Lines{"21026: off 1 60 0", "21026: on 2 72 90"}));
        else
            EXPECT_EQ (lines, (Lines{"21026: off 1 60 0"}));
    }
}

TEST (ProcessMidi, PassthroughNotesFollowTheGeneratedOnesSnappedWithKeyLock)
{
    struct Case
    {
        bool lockToKey, passthroughScale;
        Lines expected;
    };

    const Case cases[] = {
        {false, false, {"0: on 1 61 100", "5: on 1 61 100", "9: off 1 61 0"}},
        {true, false, {"0: on 1 62 100", "5: on 1 61 100", "9: off 1 61 0"}},
        {true, true, {"0: on 1 62 100", "5: on 1 62 100", "9: off 1 62 0"}},
        {false, true, {"0: on 1 61 100", "5: on 1 61 100", "9: off 1 61 0"}},
    };

    for (const auto& c : cases)
    {
        PlayingHarness h;
        h.set (ids::notePassthrough, 1.0f);
        h.set (ids::lockToKey, c.lockToKey ? 1.0f : 0.0f);
        h.set (ids::notePassthroughScale, c.passthroughScale ? 1.0f : 0.0f);

        // The release of 63, which never went out, is not passed on; 61's goes out at the pitch
        // its note-on went out at.
        auto lines = h.processLines (makeBuffer ({{5, on (1, 61, 100)}, {7, off (1, 63)}}));
        const auto release = h.processLines (makeBuffer ({{9, off (1, 61)}}));
        lines.insert (lines.end(), release.begin(), release.end());
        EXPECT_EQ (lines, c.expected) << c.lockToKey << c.passthroughScale;
    }
}

TEST (ProcessMidi, KeyLockSnapsToTheKeySignatureSetAsAWhole)
{
    PlayingHarness h;
    h.set (ids::lockToKey, 1.0f);

    juce::Array<bool> octaves;
    octaves.resize (12);
    octaves.set (0, true);
    h.processor.setKeySignature (KeySignature (Scale ("Octaves", octaves), 2));

    EXPECT_EQ (h.hold ({65}), (Lines{"0: on 1 62 100"}));
    EXPECT_EQ (h.processor.getKeySignature().getName(), "D Octaves");
}

TEST (ProcessMidi, ChangingTheKeyReleasesWhatSoundsBeforeTheNewKeyApplies)
{
    PlayingHarness h;
    h.set (ids::lockToKey, 1.0f);
    EXPECT_EQ (h.hold ({61}), (Lines{"0: on 1 62 100"}));

    juce::Array<bool> octaves;
    octaves.resize (12);
    octaves.set (0, true);
    h.processor.setKeySignature (KeySignature (Scale ("Octaves", octaves), 0));

    // The note-off of the note snapped to the old key goes out now, not snapped to the new key;
    // the next note plays in the new key (row 1 takes the fill note 73, which snaps to 72).
    EXPECT_EQ (h.processLines(), (Lines{"0: off 1 62 0"}));
    EXPECT_EQ (run (h, 44), (Lines{"21026: on 2 72 90"}));
}

TEST (ProcessMidi, TheResetOfAKeyOrKeyLockChangeAlsoReleasesTheOutputKeyboard)
{
    const std::pair<const char*, std::function<void (PlayingHarness&)>> changes[] = {
        {"key",
         [] (PlayingHarness& h)
         {
             juce::Array<bool> octaves;
             octaves.resize (12);
             octaves.set (0, true);
             h.processor.setKeySignature (KeySignature (Scale ("Octaves", octaves), 0));
         }},
        {"key lock", [] (PlayingHarness& h) { h.set (ids::lockToKey, 0.0f); }},
    };

    for (const auto& [name, change] : changes)
    {
        PlayingHarness h;
        h.set (ids::lockToKey, 1.0f);
        EXPECT_EQ (h.hold ({61}), (Lines{"0: on 1 62 100"})) << name;
        auto& keyboard = h.processor.getOutputKeyboardState();
        EXPECT_TRUE (keyboard.isNoteOn (1, 62)) << name;

        change (h);
        EXPECT_EQ (h.processLines(), (Lines{"0: off 1 62 0"})) << name;
        EXPECT_FALSE (keyboard.isNoteOn (1, 62)) << name << ": the released key still shows";
    }
}

TEST (ProcessMidi, VelocityEffectsRowVelocityAndScaling)
{
    PlayingHarness h;
    h.set (ids::velocityScaleLow, 64.0f);
    h.set (ids::velocityScaleHigh, 64.0f);
    EXPECT_EQ (h.hold ({60}), (Lines{"0: on 1 60 64"}));

    h.set (ids::velocityScaleLow, 100.0f);
    h.set (ids::velocityScaleHigh, 20.0f);
    h.set (ids::velocityPassthrough, 1.0f);
    h.set (ids::randomVelocity, 0.0f);

    // Velocity passthrough takes the held velocity (100, the loudest) before the scaler maps it downward.
    EXPECT_EQ (run (h, 44, makeBuffer ({{0, on (1, 67, 127)}})),
               (Lines{"21538: off 1 60 100", "21538: on 2 67 20"}));
}

TEST (ProcessMidi, RandomVelocityStaysWithinItsAmount)
{
    PlayingHarness h;
    h.set (ids::randomVelocity, 10.0f);
    h.setPhrase (0, makePhrase ({{0, 0, 10, 120}, {0, 20, 10, 120}, {0, 40, 10, 120}, {0, 60, 10, 120}}, 80));
    h.hold ({60});

    for (const auto metadata : h.process (juce::MidiBuffer{}, 4096))
    {
        if (metadata.getMessage().isNoteOn())
        {
            EXPECT_GE (metadata.getMessage().getVelocity(), 110);
        }
    }
}

TEST (ProcessMidi, SwingDelaysTheOffbeatSixteenth)
{
    for (const auto amount : {0.0f, 100.0f})
    {
        ProcessorHarness h;
        h.set (ids::swingAmount, amount);
        h.setRows ({makeRow (RowTriggerType::Pitch, 0)});
        h.setPhrase (0, makePhrase ({{0, 240, 120}}));
        h.playHead.play();

        // The second sixteenth (phase 0.5 of a 0.5-beat period) moves by 0.125 beat at full swing.
        const auto lines = run (h, 20, makeBuffer ({{0, on (1, 60, 100)}}));
        ASSERT_EQ (lines.size(), 2u);
        EXPECT_EQ (lines.front(), amount == 0.0f ? "5513: on 1 60 100" : "8269: on 1 60 100");
    }
}

TEST (ProcessMidi, OutputRangeDropsNotesButNeverTheReleaseOfASoundingNote)
{
    PlayingHarness h;
    EXPECT_EQ (h.hold ({60, 64}), (Lines{"0: on 1 60 100"}));

    h.set (ids::noteOutputRangeLow, 62.0f);
    EXPECT_EQ (run (h, 44), (Lines{"21538: off 1 60 0", "21538: on 2 64 90"}));

    // Narrowed further while 64 sounds: a transport stop still releases it.
    h.set (ids::noteOutputRangeHigh, 63.0f);
    h.playHead.stop();
    EXPECT_EQ (h.processLines(), (Lines{"0: off 2 64 0"}));
}

TEST (ProcessMidi, ResetNoteOffsAreNotDelayedBySwing)
{
    ProcessorHarness h;
    h.set (ids::swingAmount, 100.0f);
    h.setRows ({makeRow (RowTriggerType::Pitch, 0)});
    h.setPhrase (0, makePhrase ({{0, 0, 3000}}));
    h.playHead.play();
    h.process (makeBuffer ({{0, on (1, 60, 100)}}));
    run (h, 5); // now in the middle of a swing period

    h.processor.selectPhrase (0);
    EXPECT_EQ (h.processLines(), (Lines{"0: off 1 60 0"}));
}

TEST (ProcessMidi, InputControllersFollowTheGeneratedEventsWhenPassedThrough)
{
    for (const auto passthrough : {true, false})
    {
        PlayingHarness h;
        h.set (ids::inputCcPassthrough, passthrough ? 1.0f : 0.0f);

        const auto lines =
            h.processLines (makeBuffer ({{0, cc (1, 7, 99)}, {0, on (1, 60, 100)}, {30, cc (2, 1, 5)}}));

        if (passthrough)
            EXPECT_EQ (lines, (Lines{"0: on 1 60 100", "0: cc 1 7 99", "30: cc 2 1 5"}));
        else
            EXPECT_EQ (lines, (Lines{"0: on 1 60 100"}));
    }
}

TEST (ProcessMidi, RowMappingForEveryTriggerType)
{
    struct Case
    {
        RowSettings row;
        bool velocityPassthrough;
        Lines expected;
    };

    // Held in arrival order: 60 (velocity 100), 67 (velocity 50).
    const Case cases[] = {
        {makeRow (RowTriggerType::Pitch, 1, 1, 2), false, {"0: on 1 69 90"}},
        {makeRow (RowTriggerType::Pitch, 2, 5, 0, 1), true, {"0: on 5 84 100"}},
        {makeRow (RowTriggerType::Velocity, 8, 3, 0, 1), true, {"0: on 3 72 100"}},
        {makeRow (RowTriggerType::Velocity, 0, 16), true, {"0: on 16 67 50"}},
        {makeRow (RowTriggerType::Timing, 8, 4, -3), false, {"0: on 4 64 90"}},
        {makeRow (RowTriggerType::Fixed, 36, 2, 0, -1), true, {"0: on 2 24 127"}},
        {makeRow (RowTriggerType::All, 0, 6, 0, -1), false, {"0: on 6 48 90", "0: on 6 55 90"}},
    };

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        h.set (ids::velocityPassthrough, c.velocityPassthrough ? 1.0f : 0.0f);
        h.setRows ({c.row});
        h.setPhrase (0, makePhrase ({{0, 0, 960, 90}}));
        h.playHead.play();

        EXPECT_EQ (h.processLines (makeBuffer ({{0, on (1, 60, 100)}, {0, on (1, 67, 50)}})), c.expected)
            << "type " << c.row.type << " value " << c.row.value;
    }
}

// Every output note ends at its own note's end: a note-off ends the note of its own pitch and tag,
// so a plain note of a row does not end a transposed one of that row, in either order.
TEST (ProcessMidi, EveryNoteOfARowEndsAtItsOwnEndWhateverItsTag)
{
    for (const auto& [first, second] :
         {std::pair (0, 5), std::pair (5, 0), std::pair (3, 5), std::pair (0, -12)})
    {
        SCOPED_TRACE ("tags " + std::to_string (first) + " and " + std::to_string (second));
        ProcessorHarness h;
        h.setRows ({makeRow (RowTriggerType::Pitch, 0)});

        mirel::MidiSequence phrase;
        phrase.setLength (3840);

        for (const auto& [tick, length, tag] : {std::tuple (240, 760, first), std::tuple (480, 2400, second)})
        {
            mirel::SequenceNote note (0, juce::Range<int> (100, 100), tick, length, 1);
            note.transposeMin = note.transposeMax = tag;
            phrase.getNotes().add (note);
        }

        phrase.sortAndUpdate();
        h.setPhrase (0, phrase);
        h.playHead.play();

        Lines notes;
        auto input = makeBuffer ({{0, on (1, 60, 100)}});

        for (int block = 0; block * ProcessorHarness::blockSize < sampleOfTick (3000); ++block)
            for (const auto metadata : h.process (std::exchange (input, {})))
                notes.push_back (describe (block * ProcessorHarness::blockSize + metadata.samplePosition,
                                           metadata.data, metadata.numBytes));

        const auto pitch = [] (int tag) { return " 1 " + std::to_string (60 + tag); };
        EXPECT_EQ (notes, (Lines{std::to_string (sampleOfTick (240)) + ": on" + pitch (first) + " 100",
                                 std::to_string (sampleOfTick (480)) + ": on" + pitch (second) + " 100",
                                 std::to_string (sampleOfTick (1000)) + ": off" + pitch (first) + " 0",
                                 std::to_string (sampleOfTick (2880)) + ": off" + pitch (second) + " 0"}));
    }
}

TEST (ProcessMidi, EditingTheCurrentPhraseResetsTheOutput)
{
    PlayingHarness h;
    h.hold ({60});

    h.processor.getPhraseManager().editPhrase (0, makePhrase ({{0, 480, 480}}), nullptr);
    EXPECT_EQ (h.processLines(), (Lines{"0: off 1 60 0"}));

    // A phrase other than the current one leaves the output alone.
    h.processor.getPhraseManager().editPhrase (3, makePhrase ({{0, 0, 480}}), nullptr);
    EXPECT_TRUE (h.processLines().empty());
}

TEST (ProcessMidi, TransportStopAndBypassEmptyTheSwingQueue)
{
    for (const auto bypass : {false, true})
    {
        ProcessorHarness h;
        h.set (ids::swingAmount, 100.0f);
        h.processor.setSwingRate (3);
        h.setRows ({makeRow (RowTriggerType::Pitch, 0)});
        h.setPhrase (0, makePhrase ({{0, 480, 240}}));
        h.playHead.play();
        h.process (makeBuffer ({{0, on (1, 60, 100)}}));
        run (h, 30); // the note-on at sample 11025 waits until 22050

        if (bypass)
        {
            h.set (ids::enable, 0.0f);
            h.process();
            h.set (ids::enable, 1.0f);
        }
        else
        {
            h.playHead.stop();
            h.process();
            h.playHead.play (2.0); // past the note, where the phrase has nothing until its loop
        }

        EXPECT_EQ (run (h, 30), Lines{}) << (bypass ? "bypass" : "stop");
    }
}

TEST (ProcessMidi, AKeyswitchRangeChangeWhilePlayingMovesTheKeys)
{
    PlayingHarness h;
    h.setPhrase (1, makePhrase ({{1, 0, 480, 70}}, 960));
    h.hold ({60});

    // "C2 : B2": phrase 2 is on note 37 now, and 25 is a plain note again.
    h.set (ids::keyswitchRange, 3.0f);
    h.process (makeBuffer ({{10, on (1, 25, 100)}, {20, off (1, 25)}}));
    EXPECT_EQ (h.processor.getPhraseManager().getCurrentIndex(), 0);

    const auto internalBefore = h.get (ids::internal);
    h.process (makeBuffer ({{10, on (1, 37, 100)}, {20, off (1, 37)}}));
    EXPECT_EQ (h.processor.getPhraseManager().getCurrentIndex(), 1);

    // The switch tells the host the project changed.
    h.processor.handleDeferredRequests();
    EXPECT_NE (h.get (ids::internal), internalBefore);
}

TEST (ProcessMidi, RandomVelocityVariesEveryOutputNoteWithinItsAmount)
{
    PlayingHarness h;
    h.set (ids::randomVelocity, 20.0f);
    auto phrase = makePhrase ({}, 960);

    for (int i = 0; i < 32; ++i)
        phrase.getNotes().add (mirel::SequenceNote (0, juce::Range<int> (100, 100), i * 30, 10, 1));

    phrase.sortAndUpdate();
    h.setPhrase (0, phrase);
    h.hold ({60});

    std::set<int> velocities;
    int noteOns = 0;

    for (int block = 0; block < 44; ++block)
    {
        for (const auto metadata : h.process())
        {
            if (mirel::isSoundingNoteOn (metadata.data, metadata.numBytes))
            {
                ++noteOns;
                velocities.insert (metadata.data[2]);
                EXPECT_GE (metadata.data[2], 80);
                EXPECT_LE (metadata.data[2], 120);
            }
        }
    }

    EXPECT_GE (noteOns, 30);
    EXPECT_GT (velocities.size(), 5u);
}

TEST (ProcessMidi, SampleRatesAndOddBlockSizesPlayOnTheSameSamples)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
    };

    // What 512-sample blocks play at each rate, as "absolute sample: event".
    const auto play = [] (double sampleRate, int blockSize)
    {
        ProcessorHarness h;
        h.processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        h.processor.prepareToPlay (sampleRate, blockSize);
        h.setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Pitch, 1, 2)});
        h.setPhrase (0, makePhrase ({{0, 0, 700}, {1, 333, 960, 90}, {0, 1001, 77}}, 1920));
        h.playHead.play();

        Lines lines;
        const auto total = (juce::int64) (sampleRate * 2.5); // past one loop of the phrase

        for (juce::int64 start = 0; start < total; start += blockSize)
        {
            juce::AudioBuffer<float> audio (2, blockSize);
            juce::MidiBuffer midi;

            if (start == 0)
                midi.addEvent (on (1, 60, 100), 0);

            h.processor.getPhraseManager().waitForRenderings();
            h.processor.processBlock (audio, midi);
            h.playHead.advance (blockSize, sampleRate);

            for (const auto metadata : midi)
                lines.push_back (
                    describe ((int)(start + metadata.samplePosition), metadata.data, metadata.numBytes));
        }

        return lines;
    };

    const Case cases[] = {{44100.0, 1}, {44100.0, 7}, {44100.0, 441},
                          {48000.0, 1}, {48000.0, 7}, {48000.0, 441}};

    for (const auto& c : cases)
    {
        const auto reference = play (c.sampleRate, 512);
        ASSERT_GE (reference.size(), 8u) << c.sampleRate;
        EXPECT_EQ (play (c.sampleRate, c.blockSize), reference)
            << c.sampleRate << " in blocks of " << c.blockSize;
    }
}

namespace
{
/** Full swing of one beat on row 0: the note at tick 480 (half a beat) waits until three quarters. */
void swingTheEighthOffbeat (ProcessorHarness& h)
{
    h.set (ids::swingAmount, 100.0f);
    h.processor.setSwingRate (3);
    h.setRows ({makeRow (RowTriggerType::Pitch, 0)});
    h.setPhrase (0, makePhrase ({{0, 480, 240}}));
    h.playHead.play();
}

bool hasNoteOn (const Lines& lines)
{
    return std::any_of (lines.begin(), lines.end(),
                        [] (const std::string& line) { return line.find (": on ") != std::string::npos; });
}

} // namespace

// A note-on that swing holds back belongs to where the transport was: a host jump or a wrap at
// the host's loop end drops it.
TEST (ProcessMidi, AHostJumpOrLoopDropsTheNoteOnsSwingHoldsBack)
{
    for (const auto loop : {false, true})
    {
        ProcessorHarness h;
        swingTheEighthOffbeat (h);

        if (loop)
        {
            h.playHead.position.setIsLooping (true);
            h.playHead.position.setLoopPoints (juce::AudioPlayHead::LoopPoints{0.0, 0.75});
        }

        Lines lines;
        h.process (makeBuffer ({{0, on (1, 60, 100)}}));

        for (int block = 1; block < 100; ++block)
        {
            for (const auto& line : h.processLines())
                lines.push_back (line);

            const auto ppq = *h.playHead.position.getPpqPosition();

            if (loop && ppq >= 0.75)
                h.playHead.setPpq (ppq - 0.75);
            else if (!loop && block == 30) // the note-on waits from sample 11025 to 16538
                h.playHead.setPpq (8.75);  // where the phrase has nothing for three beats
        }

        EXPECT_FALSE (hasNoteOn (lines)) << (loop ? "loop" : "jump");
    }
}

namespace
{
/** Prepares the processor for rate and blockSize and plays `blocks` blocks from a held C4; every
    event as "sample: event" counted from the start, each checked to lie inside its block. */
Lines playAtRate (ProcessorHarness& h, double rate, int blockSize, int blocks)
{
    h.processor.setRateAndBufferSizeDetails (rate, blockSize);
    h.processor.prepareToPlay (rate, blockSize);
    Lines lines;

    for (int block = 0; block < blocks; ++block)
    {
        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;

        if (block == 0)
            midi.addEvent (on (1, 60, 100), 0);

        h.processor.getPhraseManager().waitForRenderings();
        h.processor.processBlock (audio, midi);
        h.playHead.advance (blockSize, rate);

        for (const auto metadata : midi)
        {
            EXPECT_LT (metadata.samplePosition, blockSize);
            lines.push_back (
                describe (block * blockSize + metadata.samplePosition, metadata.data, metadata.numBytes));
        }
    }

    return lines;
}
} // namespace

// A delay that ends exactly on a block's end comes out at sample 0 of the next block: at 48 kHz
// the note half a beat in (sample 12000) waits until three quarters, sample 18000, which starts
// the 37th block of 500 samples.
TEST (ProcessMidi, ASwingDelayEndingOnTheBlockEndLandsOnTheNextBlocksFirstSample)
{
    ProcessorHarness h;
    swingTheEighthOffbeat (h);
    const auto lines = playAtRate (h, 48000.0, 500, 40);
    ASSERT_FALSE (lines.empty());
    EXPECT_EQ (lines.front(), "18000: on 1 60 100");
}

// The processor's jump clock runs at the prepared sample rate: at other rates and block sizes a
// steady block is no jump, and the swung sixteenth plays.
TEST (ProcessMidi, SwingPlaysAtOtherSampleRatesAndBlockSizes)
{
    for (const auto& [rate, blockSize] : {std::pair{96000.0, 512}, std::pair{48000.0, 1024}})
    {
        ProcessorHarness h;
        h.set (ids::swingAmount, 100.0f);
        h.setRows ({makeRow (RowTriggerType::Pitch, 0)});
        h.setPhrase (0, makePhrase ({{0, 240, 120}}));
        h.playHead.play();
        const auto lines = playAtRate (h, rate, blockSize, 80);

        // The second sixteenth, a quarter beat in, moves on by an eighth of a beat.
        const auto samplesPerBeat = rate / 2.0;
        ASSERT_FALSE (lines.empty()) << rate;
        EXPECT_EQ (lines.front(), std::to_string ((int)(samplesPerBeat * 0.375)) + ": on 1 60 100") << rate;
    }
}

// A stop resets a counted phrase's passes: paused after its last pass and continued, a phrase
// that plays once plays the rest of the pass it continues in.
TEST (ProcessMidi, PauseAndContinueAfterTheLastPassOfACountedPhrasePlaysAgain)
{
    ProcessorHarness h;
    h.setRows ({makeRow (RowTriggerType::Pitch, 0)});
    auto once = makePhrase ({{0, 0, 240}, {0, 2880, 240}}, 3840);
    once.setLoopCount (1);
    h.setPhrase (0, once);
    h.playHead.play();
    h.process (makeBuffer ({{0, on (1, 60, 100)}}));

    // Past the first pass (172 blocks) into the second, which is silent.
    run (h, 200);
    EXPECT_FALSE (hasNoteOn (run (h, 60)));

    const auto pausedAt = *h.playHead.position.getPpqPosition();
    h.playHead.stop();
    h.process();
    h.playHead.play (pausedAt);
    EXPECT_TRUE (hasNoteOn (run (h, 60))) << "the note at beat 3 of the continued pass";
}
