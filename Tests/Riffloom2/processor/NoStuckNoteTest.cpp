#include "ProcessorTestSupport.h"
#include "RiffloomIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>

using namespace riffloom::test;
namespace ids = RiffloomIds::Parameters;

namespace
{
/** Row 0 plays a quarter note at the phrase start, row 1 one at the second beat; every block's
    output goes through a ledger, and `finish` checks that nothing is left sounding. */
struct LedgerHarness : ProcessorHarness
{
    LedgerHarness()
    {
        setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Pitch, 1, 2)});
        setPhrase (0, makePhrase ({{0, 0, 960}, {1, 960, 960, 90}}));
        playHead.play();
    }

    Lines step (juce::MidiBuffer input = {})
    {
        for (const auto metadata : input)
        {
            const auto key = std::make_pair ((metadata.data[0] & 0x0f) + 1, (int)metadata.data[1]);

            if (mirel::isSoundingNoteOn (metadata.data, metadata.numBytes))
                keysDown.insert (key);
            else if (mirel::isNoteOffLike (metadata.data, metadata.numBytes))
                keysDown.erase (key);
        }

        const auto output = process (std::move (input));
        ledger.take (output);
        return describe (output);
    }

    /** Every event of `count` blocks, as "block/sample: event" counted from now. */
    Lines blocks (int count)
    {
        Lines all;

        for (int b = 0; b < count; ++b)
            for (const auto& line : step())
                all.push_back (std::to_string (b) + "/" + line);

        return all;
    }

    static juce::MidiBuffer keys (std::initializer_list<int> notes, bool down, int at = 0, int velocity = 100)
    {
        juce::MidiBuffer input;

        for (auto note : notes)
            input.addEvent (down ? on (1, note, velocity) : off (1, note), at);

        return input;
    }

    /** The transport stops, every key comes up, a few blocks pass: nothing may sound then. */
    void finish()
    {
        set (ids::enable, 1.0f);
        set (ids::dawTransportOnly, 1.0f);
        set (ids::inputLatch, 0.0f);
        playHead.stop();
        step();

        juce::MidiBuffer releases;

        for (const auto& [channel, note] : keysDown)
            releases.addEvent (off (channel, note), 0);

        step (releases);
        blocks (4);

        EXPECT_EQ (ledger.faults, Lines{});
        EXPECT_EQ (ledger.stillSounding(), Lines{});
    }

    NoteLedger ledger;
    std::set<std::pair<int, int>> keysDown;
};

bool contains (const Lines& lines, const std::string& line)
{
    return std::find (lines.begin(), lines.end(), line) != lines.end();
}

bool containsText (const Lines& lines, const std::string& text)
{
    return std::any_of (lines.begin(), lines.end(),
                        [&] (const std::string& line) { return line.find (text) != std::string::npos; });
}

Lines concat (Lines a, const Lines& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

KeySignature onlyC()
{
    juce::Array<bool> octaves;
    octaves.resize (12);
    octaves.set (0, true);
    return KeySignature (Scale ("Octaves", octaves), 0);
}
} // namespace

// Each case is a sequence of events that once hung, cut or lost a note; every one ends with the
// transport stopped and every key up, and then nothing may sound.
TEST (NoStuckNote, EverySequenceReleasesWhatItLetOut)
{
    struct Case
    {
        const char* name;
        std::function<void (LedgerHarness&)> script;
    };

    const Case cases[] = {
        {"a passed-through note is released when the host stops",
         [] (LedgerHarness& h)
         {
             h.set (ids::notePassthrough, 1.0f);
             h.step (h.keys ({64}, true));
             h.playHead.stop();
             EXPECT_TRUE (contains (h.step(), "0: off 1 64 0"));
             h.step (h.keys ({64}, false));
         }},
        {"a passed-through sustain pedal comes up when the host stops",
         [] (LedgerHarness& h)
         {
             h.set (ids::inputCcPassthrough, 1.0f);
             h.step (makeBuffer ({{3, cc (1, 64, 127)}}));
             h.playHead.stop();
             EXPECT_EQ (concat (h.step(), h.step (makeBuffer ({{5, cc (1, 64, 0)}}))),
                        (Lines{"0: cc 1 64 0"}));
         }},
        {"a pedal that went out comes up with controller passthrough off",
         [] (LedgerHarness& h)
         {
             h.set (ids::inputCcPassthrough, 1.0f);
             h.step (makeBuffer ({{3, cc (1, 64, 127)}}));
             h.set (ids::inputCcPassthrough, 0.0f);
             EXPECT_EQ (h.step (makeBuffer ({{5, cc (1, 64, 0)}, {6, cc (1, 1, 9)}})),
                        (Lines{"5: cc 1 64 0"}));
         }},
        {"a key pressed while bypassed is released after enabling",
         [] (LedgerHarness& h)
         {
             h.set (ids::enable, 0.0f);
             EXPECT_EQ (h.step (h.keys ({64}, true)), (Lines{"0: on 1 64 100"}));
             h.set (ids::enable, 1.0f);

             // It ends before the phrase plays over the key; the key's release has nothing left.
             EXPECT_TRUE (contains (h.step(), "0: off 1 64 0"));
             EXPECT_FALSE (containsText (h.step (h.keys ({64}, false, 5)), "off 1 64"));
         }},
        {"passthrough switched off while a passed note sounds",
         [] (LedgerHarness& h)
         {
             h.set (ids::notePassthrough, 1.0f);
             h.step (h.keys ({64}, true));
             h.set (ids::notePassthrough, 0.0f);
             EXPECT_TRUE (contains (h.step (h.keys ({64}, false, 5)), "5: off 1 64 0"));
         }},
        {"keyswitches switched on while a passed keyswitch note sounds",
         [] (LedgerHarness& h)
         {
             h.set (ids::keyswitchEnable, 0.0f);
             h.set (ids::notePassthrough, 1.0f);
             h.step (h.keys ({25}, true));
             h.set (ids::keyswitchEnable, 1.0f);
             EXPECT_TRUE (contains (h.step (h.keys ({25}, false, 5)), "5: off 1 25 0"));
         }},
        {"a key pressed in the editor's message block plays the rows",
         [] (LedgerHarness& h)
         {
             h.processor.setPendingMessage (on (3, 50, 20));
             EXPECT_EQ (h.step (h.keys ({60}, true, 0, 50)), (Lines{"0: on 3 50 20", "0: on 1 60 100"}));
             h.processor.setPendingMessage (off (3, 50));
             h.step();
         }},
        {"a key released in the editor's message block leaves the held notes",
         [] (LedgerHarness& h)
         {
             h.step (h.keys ({60}, true));
             h.processor.setPendingMessage (on (3, 50, 20));
             h.step (h.keys ({60}, false, 5));
             h.processor.setPendingMessage (off (3, 50));

             // Row 1 at the second beat finds nothing held.
             EXPECT_FALSE (containsText (h.blocks (44), "on 2"));
         }},
        {"a relocation while swing holds back a note-on",
         [] (LedgerHarness& h)
         {
             h.set (ids::swingAmount, 100.0f);
             h.processor.setSwingRate (3);
             h.setPhrase (0, makePhrase ({{0, 480, 240}}));
             h.step (h.keys ({60}, true));
             h.blocks (30); // the note-on at sample 11025 waits until 22050
             h.playHead.play (8.0);
             h.blocks (60);
         }},
        {"bypass while the internal transport plays",
         [] (LedgerHarness& h)
         {
             h.set (ids::dawTransportOnly, 0.0f);
             h.playHead.stop();
             EXPECT_EQ (h.step (h.keys ({60}, true)), (Lines{"0: on 1 60 100"}));
             h.set (ids::enable, 0.0f);
             EXPECT_EQ (h.step(), (Lines{"0: off 1 60 0"}));
         }},
        {"keys released with the latch off do not stay down for it",
         [] (LedgerHarness& h)
         {
             h.set (ids::inputLatch, 1.0f);
             h.step (h.keys ({60}, true));
             h.set (ids::inputLatch, 0.0f);
             h.step();
             h.step (h.keys ({60}, false));
             h.set (ids::inputLatch, 1.0f);
             h.step (h.keys ({64}, true));
             h.step (h.keys ({64}, false));
             h.step (h.keys ({67}, true));

             // Only 67 is latched now: row 1 takes its fill octave, not a piled-up 67.
             const auto lines = h.blocks (40);
             EXPECT_TRUE (containsText (lines, "on 2 79 90"));
             EXPECT_FALSE (containsText (lines, "on 2 67"));
         }},
        {"the key changes between the block's reads",
         [] (LedgerHarness& h)
         {
             h.set (ids::lockToKey, 1.0f);
             h.step (h.keys ({61}, true));
             h.blocks (42);

             // In the block where row 1 starts, the editor sets a new key while the block runs.
             auto fired = false;
             h.playHead.onGetPosition = [&]
             {
                 if (!std::exchange (fired, true))
                     h.processor.setKeySignature (onlyC());
             };
             h.blocks (50);
             h.playHead.onGetPosition = nullptr;
         }},
        {"two rows sound one pitch and the host stops between their note-offs",
         [] (LedgerHarness& h)
         {
             h.setRows ({makeRow (RowTriggerType::Fixed, 60), makeRow (RowTriggerType::Fixed, 60)});
             h.setPhrase (0, makePhrase ({{0, 0, 960}, {1, 480, 1440}}));
             h.blocks (54); // past the first note-off at tick 960, before the second at 1920
         }},
        {"a chord held before the transport starts plays",
         [] (LedgerHarness& h)
         {
             h.playHead.stop();
             EXPECT_EQ (h.step (h.keys ({60, 64}, true)), Lines{});
             h.playHead.play();
             EXPECT_EQ (h.step(), (Lines{"0: on 1 60 100"}));
         }},
        {"a keyswitch pressed while stopped switches the phrase",
         [] (LedgerHarness& h)
         {
             h.setPhrase (1, makePhrase ({{1, 0, 480, 70}}, 960));
             h.playHead.stop();
             EXPECT_EQ (h.step (makeBuffer ({{3, on (1, 25, 100)}, {9, off (1, 25)}})), Lines{});
             EXPECT_EQ (h.processor.getPhraseManager().getCurrentIndex(), 1);
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LedgerHarness h;
        c.script (h);
        h.finish();
    }
}

TEST (NoStuckNote, NonFiniteParameterValuesFromAChunkReadAsTheDefault)
{
    for (const auto* text : {"nan", "inf", "-inf"})
    {
        ProcessorHarness h;
        h.set (ids::swingAmount, 40.0f);

        juce::MemoryBlock chunk;
        h.processor.getStateInformation (chunk);
        auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == ids::swingAmount
                || param->getStringAttribute ("id") == ids::velocityScaleHigh)
                param->setAttribute ("value", text);

        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*xml, edited);
        h.processor.setStateInformation (edited.getData(), (int)edited.getSize());

        EXPECT_EQ (h.get (ids::swingAmount), 0.0f) << text;
        EXPECT_EQ (h.get (ids::velocityScaleHigh), 127.0f) << text;

        // With swing at its default the offbeat sixteenth plays on time.
        h.setRows ({makeRow (RowTriggerType::Pitch, 0)});
        h.setPhrase (0, makePhrase ({{0, 240, 120}}));
        h.playHead.play();
        h.process (makeBuffer ({{0, on (1, 60, 100)}}));

        Lines lines;

        for (int block = 1; block < 20; ++block)
            for (const auto metadata : h.process())
                lines.push_back (
                    describe (block * 512 + metadata.samplePosition, metadata.data, metadata.numBytes));

        ASSERT_FALSE (lines.empty()) << text;
        EXPECT_EQ (lines.front(), "5513: on 1 60 100") << text;
    }
}

namespace
{
/** A host at 48 kHz and 120 bpm that gives each block's position on its own grid of 1/1920
    quarter note, and every few blocks a sample early or late. */
struct RoundingPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setIsPlaying (true);
        position.setBpm (120.0);
        position.setTimeSignature (TimeSignature{4, 4});
        const auto jitter = (double)(random.nextInt (3) - 1);
        const auto ppq = std::round ((double)(sample + jitter) / 24000.0 * 1920.0) / 1920.0;
        position.setPpqPosition (std::max (0.0, ppq));
        position.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
        return position;
    }

    juce::int64 sample = 0;
    mutable juce::Random random{3};
};
} // namespace

TEST (NoStuckNote, ASteadyHostThatRoundsItsPositionNeverCutsANote)
{
    ProcessorHarness h;
    RoundingPlayHead host;
    h.processor.setPlayHead (&host);
    h.processor.setRateAndBufferSizeDetails (48000.0, 1024);
    h.processor.prepareToPlay (48000.0, 1024);

    // An eighth, a half and a quarter note, one after the other, on a held chord.
    h.setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Pitch, 1),
                makeRow (RowTriggerType::Pitch, 2)});
    h.setPhrase (0, makePhrase ({{0, 0, 480}, {1, 480, 1920}, {2, 2400, 960}}));

    std::map<int, juce::int64> started;
    std::map<int, std::vector<juce::int64>> lengths;

    for (int block = 0; block < 2 * 96; ++block) // two passes of the 4-bar phrase
    {
        juce::AudioBuffer<float> audio (2, 1024);
        juce::MidiBuffer midi;

        if (block == 0)
            for (auto note : {60, 64, 67})
                midi.addEvent (on (1, note, 100), 0);

        h.processor.getPhraseManager().waitForRenderings();
        h.processor.processBlock (audio, midi);

        for (const auto metadata : midi)
        {
            const auto at = host.sample + metadata.samplePosition;
            const auto note = (int)metadata.data[1];

            if (mirel::isSoundingNoteOn (metadata.data, metadata.numBytes))
                started[note] = at;
            else if (mirel::isNoteOffLike (metadata.data, metadata.numBytes))
                lengths[note].push_back (at - started[note]);
        }

        host.sample += 1024;
    }

    h.processor.setPlayHead (&h.playHead);

    // 25 samples per tick; a sample of jitter and the host's grid may move an end by a sample or two.
    const std::pair<int, juce::int64> expected[] = {{60, 12000}, {64, 48000}, {67, 24000}};

    for (const auto& [note, length] : expected)
    {
        ASSERT_EQ (lengths[note].size(), 2u) << note;

        for (const auto measured : lengths[note])
            EXPECT_NEAR ((double)measured, (double)length, 3.0) << note;
    }
}

namespace
{
mirel::MidiSequence randomPhrase (juce::Random& random, int numRows)
{
    const int lengths[] = {1920, 3840, 7680};
    const auto length = lengths[random.nextInt (3)];
    mirel::MidiSequence phrase;
    phrase.setLength (length);

    for (int i = random.nextInt (12) + 1; --i >= 0;)
    {
        const auto row = random.nextInt (numRows);
        auto tick = random.nextInt (length);
        auto noteLength = random.nextInt (960) + 1;
        const auto velocity = random.nextInt (127) + 1;

        // The places and shapes that once hung a note: a note ending at the phrase end, a note at
        // its row's loop end, a one-tick note with more repeats than ticks.
        const auto kind = random.nextInt (8);

        if (kind == 0)
            tick = length - noteLength;
        else if (kind == 1)
            tick = phrase.getRowLoop (row).isPlayable() ? phrase.getRowLoop (row).end : tick;
        else if (kind == 2)
            noteLength = 1;

        mirel::SequenceNote note (row, juce::Range<int> (velocity, velocity), std::max (0, tick), noteLength,
                                  random.nextInt (2) + 1);

        if (kind == 2 || random.nextInt (6) == 0)
            note.repeat = mirel::NoteRepeat (mirel::NoteRepeat::Equal, 2 + random.nextInt (15));

        // Tagged notes: the occurrence's transpose and octave are drawn.
        if (random.nextInt (3) == 0)
        {
            note.transposeMin = -random.nextInt (3);
            note.transposeMax = random.nextInt (3);
            note.octaveMax = random.nextInt (2);
        }

        // Two overlapping notes of the row with other fixed tags (at times a plain one among them):
        // the first ends while the second sounds.
        if (random.nextInt (4) == 0)
        {
            auto overlap = note;
            overlap.timestamp = std::min (length - 2, note.timestamp + 1 + random.nextInt (noteLength));
            overlap.length = 1 + random.nextInt (960);
            note.transposeMin = note.transposeMax = random.nextInt (7) - 3;
            overlap.transposeMin = overlap.transposeMax = 4 + random.nextInt (3);
            note.octaveMax = overlap.octaveMax = 0;
            phrase.getNotes().add (overlap);
        }

        phrase.getNotes().add (note);

        if (random.nextInt (4) == 0)
        {
            const auto start = random.nextInt (length / 2);
            phrase.setRowLoop (row, {start, start + 1 + random.nextInt (length / 2)});
        }
    }

    phrase.sortAndUpdate();
    return phrase;
}

/** What a session checked and how often it met the shapes that once hung a phrase with
    "keyswitch_hold" on. */
struct SessionResult
{
    Lines problems;
    int quietCheckedBlocks = 0;
    int holdQuietCheckedBlocks = 0;     ///< of those, blocks with "keyswitch_hold" on
    int zeroLengthTaps = 0;             ///< keyswitch note-on and note-off on one sample
    int restrikes = 0;                  ///< a held keyswitch's note-off and note-on on one sample
    int rangeMovesWhileHeld = 0;        ///< the range moved off a held keyswitch, hold on
    int enableMovesWhileHeld = 0;       ///< keyswitches switched off or on while one is held, hold on
    int restoresWhileHeld = 0;          ///< a host restore with another range while one is held, hold on
    int twoKeyswitchBlocks = 0;         ///< two keyswitches moved in one block
    int twoKeyswitchesOnOneSample = 0;  ///< of those, every movement on one sample
    int twoKeyswitchesSecondDown = 0;   ///< of those, the second key left down
    int bypassSpans = 0;                ///< the host's bypass switched on
    int bypassSpansWhileSounding = 0;   ///< of those, while notes sounded
    int bypassedBlocksWithKeys = 0;     ///< bypassed blocks in which keys moved
    int bypassSpansKeysHeldThrough = 0; ///< spans that ended with a key down since before them
    int bypassSpansKeysPressedHeld = 0; ///< spans that ended with a key pressed during them down
    int quietPhasesInBypass = 0;        ///< quiet phases whose keys came up while bypassed
    int lateEventBlocks = 0;            ///< blocks with events at or past their end
    int lateReleases = 0;               ///< a key released at or past the block's end
    int timelessReleases = 0;           ///< a key released in a block of no samples
    int timelessBlocksWithSeveral = 0;  ///< blocks of no samples with two events or more
    int lateKeyswitchReleasesHeld = 0;  ///< of the late and timeless releases, held keyswitches, hold on
    int bypassEndsWhileSounding = 0;    ///< the host's bypass ended while what it passed sounded
    int passedKeysKeptAfterBypass = 0;  ///< of those ends, with a key that went out through it kept down
    int enableEndsWhileSounding = 0;    ///< "enable" came on while what its off road passed sounded

    SessionResult& operator+= (const SessionResult& other)
    {
        problems.insert (problems.end(), other.problems.begin(), other.problems.end());
        quietCheckedBlocks += other.quietCheckedBlocks;
        holdQuietCheckedBlocks += other.holdQuietCheckedBlocks;
        zeroLengthTaps += other.zeroLengthTaps;
        restrikes += other.restrikes;
        rangeMovesWhileHeld += other.rangeMovesWhileHeld;
        enableMovesWhileHeld += other.enableMovesWhileHeld;
        restoresWhileHeld += other.restoresWhileHeld;
        twoKeyswitchBlocks += other.twoKeyswitchBlocks;
        twoKeyswitchesOnOneSample += other.twoKeyswitchesOnOneSample;
        twoKeyswitchesSecondDown += other.twoKeyswitchesSecondDown;
        bypassSpans += other.bypassSpans;
        bypassSpansWhileSounding += other.bypassSpansWhileSounding;
        bypassedBlocksWithKeys += other.bypassedBlocksWithKeys;
        bypassSpansKeysHeldThrough += other.bypassSpansKeysHeldThrough;
        bypassSpansKeysPressedHeld += other.bypassSpansKeysPressedHeld;
        quietPhasesInBypass += other.quietPhasesInBypass;
        lateEventBlocks += other.lateEventBlocks;
        lateReleases += other.lateReleases;
        timelessReleases += other.timelessReleases;
        timelessBlocksWithSeveral += other.timelessBlocksWithSeveral;
        lateKeyswitchReleasesHeld += other.lateKeyswitchReleasesHeld;
        bypassEndsWhileSounding += other.bypassEndsWhileSounding;
        passedKeysKeptAfterBypass += other.passedKeysKeptAfterBypass;
        enableEndsWhileSounding += other.enableEndsWhileSounding;
        return *this;
    }
};

/** The Fixed row sounds with no key held, by design; it plays on a channel of its own. */
constexpr int fixedRowChannel = 4;

/** What sounds, the Fixed row's channel left out. */
Lines soundingWithoutAKey (const NoteLedger& ledger)
{
    Lines lines;

    for (const auto& line : ledger.stillSounding())
        if (line.rfind (std::to_string (fixedRowChannel) + "/", 0) != 0)
            lines.push_back (line);

    return lines;
}

/** One seeded run of random transport moves, keys and switches, with quiet phases in which every
    key is up and the latch off for two phrase lengths; gives the ledger's faults, what sounds once
    every key has been up for longer than any phrase, and what still sounds after everything
    stopped, and how many blocks the quiet check ran in. waitForRenderer false lets the windows
    come as late as the renderer makes them. */
SessionResult runRandomSession (int seed, int numBlocks, bool waitForRenderer)
{
    juce::Random random (seed);
    ProcessorHarness h;
    h.waitForRenderer = waitForRenderer;
    auto& position = h.playHead.position;

    h.setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Pitch, 1, 2),
                makeRow (RowTriggerType::All, 0, 3, 0, 1),
                makeRow (RowTriggerType::Fixed, 60, fixedRowChannel),
                makeRow (RowTriggerType::Pitch, 2, 2, 1)});

    for (int phrase = 0; phrase < 3; ++phrase)
        h.setPhrase (phrase, randomPhrase (random, 5));

    NoteLedger ledger;
    std::set<int> keysDown;
    std::set<int> keyswitchesDown; // of keysDown, those pressed as keyswitches
    auto auditionSounding = false;
    auto roadWasOn = true, roadWasOffByTheHost = false; // as the last block with samples ran
    SessionResult result;
    auto& problems = result.problems;
    juce::MemoryBlock savedState;

    // Ticks played since the last key came up: past the longest phrase and a beat of swing, the
    // notes those keys started have all ended. A quiet phase lasts one phrase length longer.
    constexpr double longestPhrase = 7680.0;
    constexpr double quietAfterTicks = longestPhrase + 2 * 960.0;
    auto ticksSinceKeysUp = 0.0, ticksWithHoldOn = 0.0;
    auto quietPhase = false;
    const auto chance = [&random] (double probability) { return random.nextDouble() < probability; };

    const auto isOn = [&h] (const char* id) { return juce::roundToInt (h.get (id)) != 0; };
    const auto toggle = [&] (const char* id) { h.set (id, isOn (id) ? 0.0f : 1.0f); };
    const auto anotherRange = [&]
    {
        const auto range = juce::roundToInt (h.get (ids::keyswitchRange));
        const int others[] = {range == 2 ? 4 : 2, range == 5 ? 4 : 5};
        return (float)others[random.nextInt (2)];
    };

    // The host's bypass ends: the played keys down then were down all through it or went down
    // meanwhile, and the phrase plays over them. Those that went down meanwhile went out as they
    // were; at times every key stays down for two bars more while the host plays, so that the
    // phrase strikes their pitches.
    std::set<int> keysAtBypassStart, keptAfterBypass;
    auto holdThroughBypass = false; // the keys down when the bypass began stay down through it
    auto ticksSinceBypass = 0.0;
    const auto endBypass = [&] (const std::set<int>& keysAtEnd)
    {
        if (!std::exchange (h.hostBypassed, false))
            return;

        auto heldThrough = false, pressedMeanwhile = false;

        const auto keep = chance (0.8);
        keptAfterBypass.clear();
        ticksSinceBypass = 0.0;

        for (auto note : keysAtEnd)
        {
            if (keyswitchesDown.count (note) != 0)
                continue;

            (keysAtBypassStart.count (note) != 0 ? heldThrough : pressedMeanwhile) = true;

            if (keep)
                keptAfterBypass.insert (note);
        }

        if (!keptAfterBypass.empty() && !position.getIsPlaying())
            h.playHead.play (*position.getPpqPosition());

        result.bypassSpansKeysHeldThrough += heldThrough ? 1 : 0;
        result.bypassSpansKeysPressedHeld += pressedMeanwhile ? 1 : 0;
        result.passedKeysKeptAfterBypass += keep && pressedMeanwhile ? 1 : 0;
    };

    for (int block = 0; block < numBlocks; ++block)
    {
        // At times a block of no samples, as hosts pass with a change of buses, and events at or past
        // a block's end, as a host may give and the VST3 wrapper hands over unclamped.
        const auto numSamples =
            chance (0.02) ? 0 : (chance (0.25) ? random.nextInt (2048) + 1 : 64 << random.nextInt (4));
        const auto offsetInBlock = [&]
        {
            if (chance (0.03))
                return numSamples + (chance (0.5) ? 0 : 100);

            return random.nextInt (std::max (1, numSamples));
        };
        const auto keysAtBlockStart = keysDown;
        juce::MidiBuffer input;

        // The transport: start, stop, jump, loop, tempo and metre. A quiet phase plays on: a stop
        // or a bypass, the latch switched on, a panic or a restore would release what hangs. So do
        // the keys kept after a bypass: a stop would release what went out through it.
        if (chance (0.03) && !quietPhase && keptAfterBypass.empty())
            position.getIsPlaying() ? h.playHead.stop() : h.playHead.play (*position.getPpqPosition());
        if (chance (0.02))
            h.playHead.setPpq (random.nextDouble() * 32.0);
        if (chance (0.02))
        {
            const auto start = (double)random.nextInt (8);
            position.setIsLooping (!position.getIsLooping());
            position.setLoopPoints (juce::AudioPlayHead::LoopPoints{start, start + 1.0 + random.nextInt (8)});
        }
        if (chance (0.01))
            position.setBpm (60.0 + random.nextInt (141));
        if (chance (0.01))
            position.setTimeSignature (juce::AudioPlayHead::TimeSignature{random.nextInt (7) + 1, 4});

        // A quiet phase: every key comes up and the latch goes off, and they stay so, while the
        // phrases play. At times they come up in the host's last bypassed block.
        if (!quietPhase && chance (0.002))
        {
            quietPhase = true;
            h.set (ids::enable, 1.0f);

            if (h.hostBypassed && chance (0.5))
                ++result.quietPhasesInBypass;
            else
                endBypass (keysAtBlockStart);

            if (!position.getIsPlaying())
                h.playHead.play (*position.getPpqPosition());

            for (auto note : keysDown)
                input.addEvent (off (1, note), 0);

            keysDown.clear();
            keptAfterBypass.clear();
            keyswitchesDown.clear();
            h.set (ids::inputLatch, 0.0f);

            if (auditionSounding)
                h.processor.setPendingMessage (off (16, 100));

            auditionSounding = false;
        }
        else if (quietPhase)
        {
            endBypass (keysAtBlockStart);
            quietPhase = ticksSinceKeysUp <= quietAfterTicks + longestPhrase;
        }

        // The player's hands: keys, keyswitches, a pedal.
        // Offsets in rising order, so the keys go down and up in the order the ledger assumes.
        int offsets[] = {offsetInBlock(), offsetInBlock()};
        std::sort (std::begin (offsets), std::end (offsets));
        const auto keyswitchBase = 12 * juce::roundToInt (h.get (ids::keyswitchRange));

        for (int i = 0, count = quietPhase ? 0 : random.nextInt (3); i < count; ++i)
        {
            const auto at = offsets[i];

            if (!keysDown.empty() && chance (0.5))
            {
                auto it = keysDown.begin();
                std::advance (it, random.nextInt ((int)keysDown.size()));

                if ((holdThroughBypass && h.hostBypassed && keysAtBypassStart.count (*it) != 0)
                    || keptAfterBypass.count (*it) != 0)
                    continue;

                input.addEvent (off (1, *it), at);

                if (numSamples == 0 || at >= numSamples)
                {
                    ++(numSamples == 0 ? result.timelessReleases : result.lateReleases);
                    result.lateKeyswitchReleasesHeld +=
                        keyswitchesDown.count (*it) != 0 && isOn (ids::keyswitchHold) ? 1 : 0;
                }

                keyswitchesDown.erase (*it);
                keysDown.erase (it);
            }
            else if (chance (0.4))
            {
                const auto note =
                    chance (0.1) ? keyswitchBase + random.nextInt (12) : 48 + random.nextInt (25);

                if (keysDown.insert (note).second)
                {
                    input.addEvent (on (1, note, random.nextInt (127) + 1), at);

                    if (isOn (ids::keyswitchEnable) && note >= keyswitchBase && note < keyswitchBase + 12)
                        keyswitchesDown.insert (note);
                }
            }
        }

        // A keyswitch tapped inside the block, as a short note on a sequencer track; in a quiet
        // phase only while it is no played key.
        if (const auto tapped = keyswitchBase + random.nextInt (12);
            (!quietPhase || juce::roundToInt (h.get (ids::keyswitchEnable)) != 0) && offsets[0] < offsets[1]
            && keysDown.count (tapped) == 0 && chance (0.01))
        {
            input.addEvent (on (1, tapped, 100), offsets[0]);
            input.addEvent (off (1, tapped), offsets[1]);
        }
        // A keyswitch note of no length, on and then off on one sample; a held keyswitch off and
        // on again on one sample, which leaves it down.
        if (const auto tapped = keyswitchBase + random.nextInt (12);
            (!quietPhase || isOn (ids::keyswitchEnable)) && keysDown.count (tapped) == 0 && chance (0.01))
        {
            input.addEvent (on (1, tapped, 100), offsets[1]);
            input.addEvent (off (1, tapped), offsets[1]);
            ++result.zeroLengthTaps;
        }
        if (!keyswitchesDown.empty() && chance (0.03))
        {
            const auto restruck = *keyswitchesDown.begin();
            input.addEvent (off (1, restruck), offsets[1]);
            input.addEvent (on (1, restruck, 100), offsets[1]);
            ++result.restrikes;

            if (!isOn (ids::keyswitchEnable) || restruck < keyswitchBase || restruck >= keyswitchBase + 12)
                keyswitchesDown.erase (restruck); // down as a played key now
        }
        // Two keyswitches moved in one block: tapped one after the other, one inside the other's
        // tap or across it, spread over the block or on one sample; at times the second stays down.
        // The first press chooses the phrase, and only its own key holds it.
        if (const auto first = random.nextInt (12), second = (first + 1 + random.nextInt (11)) % 12;
            (!quietPhase || isOn (ids::keyswitchEnable)) && keysDown.count (keyswitchBase + first) == 0
            && keysDown.count (keyswitchBase + second) == 0 && chance (0.01))
        {
            const auto oneSample = chance (0.3);
            const auto secondStaysDown = !quietPhase && chance (0.3);
            const std::pair<int, bool> shapes[3][4] = {
                {{first, true}, {first, false}, {second, true}, {second, false}},
                {{first, true}, {second, true}, {second, false}, {first, false}},
                {{first, true}, {second, true}, {first, false}, {second, false}}};
            int at[] = {offsets[1], offsets[1], offsets[1], offsets[1]};

            if (!oneSample)
                for (auto& offset : at)
                    offset = offsetInBlock();

            std::sort (std::begin (at), std::end (at));
            auto next = 0;

            for (const auto& [key, down] : shapes[random.nextInt (3)])
                if (down || key != second || !secondStaysDown)
                    input.addEvent (down ? on (1, keyswitchBase + key, 100) : off (1, keyswitchBase + key),
                                    at[next++]);

            if (secondStaysDown)
            {
                keysDown.insert (keyswitchBase + second);

                if (isOn (ids::keyswitchEnable))
                    keyswitchesDown.insert (keyswitchBase + second);
            }

            ++result.twoKeyswitchBlocks;
            result.twoKeyswitchesOnOneSample += oneSample ? 1 : 0;
            result.twoKeyswitchesSecondDown += secondStaysDown ? 1 : 0;
        }
        if (chance (0.02))
            input.addEvent (cc (1, 64, chance (0.5) ? 127 : 0), offsetInBlock());

        // The switches and the editor.
        const char* switches[] = {ids::inputLatch,
                                  ids::inputFill,
                                  ids::notePassthrough,
                                  ids::inputCcPassthrough,
                                  ids::enable,
                                  ids::lockToKey,
                                  ids::dawTransportOnly,
                                  ids::keyswitchEnable,
                                  ids::keyswitchHold,
                                  ids::notePassthroughScale,
                                  ids::velocityPassthrough};

        for (const auto* id : switches)
            if (chance (0.005)
                && !(quietPhase
                     && (id == ids::inputLatch || id == ids::enable || id == ids::keyswitchEnable)))
                toggle (id);

        // The host's bypass, on for a span of blocks while notes sound and keys move.
        if (!quietPhase && chance (0.004))
        {
            if (h.hostBypassed)
            {
                endBypass (keysAtBlockStart);
            }
            else
            {
                h.hostBypassed = true;
                keysAtBypassStart = keysAtBlockStart;
                holdThroughBypass = chance (0.5);
                ++result.bypassSpans;
                result.bypassSpansWhileSounding += ledger.stillSounding().empty() ? 0 : 1;
            }
        }
        if (h.hostBypassed
            && std::any_of (input.begin(), input.end(),
                            [] (const juce::MidiMessageMetadata& m)
                            { return mirel::isNoteEvent (m.data, m.numBytes); }))
            ++result.bypassedBlocksWithKeys;

        // The keyswitch range moves, at times onto keys held down.
        if (chance (0.005))
            h.set (ids::keyswitchRange, (float)(chance (0.5) ? 2 : 4 + random.nextInt (2)));

        // A keyswitch held with "keyswitch_hold" on stops being one: the range moves off it,
        // keyswitches are switched off or on, a host restore brings another range. Its release
        // must still end the phrase.
        if (!keyswitchesDown.empty() && isOn (ids::keyswitchHold))
        {
            if (chance (0.05))
            {
                h.set (ids::keyswitchRange, anotherRange());
                ++result.rangeMovesWhileHeld;
            }
            if (chance (0.05))
            {
                toggle (ids::keyswitchEnable);
                ++result.enableMovesWhileHeld;
            }
            if (chance (0.03))
            {
                const auto range = h.get (ids::keyswitchRange);
                juce::MemoryBlock moved;
                h.set (ids::keyswitchRange, anotherRange());
                h.processor.getStateInformation (moved);
                h.set (ids::keyswitchRange, range);
                h.processor.setStateInformation (moved.getData(), (int)moved.getSize());
                ++result.restoresWhileHeld;
            }
        }

        // A host saves its state and restores it later, at times between a key's press and release.
        if (chance (0.003))
            h.processor.getStateInformation (savedState);
        if (!quietPhase && !savedState.isEmpty() && chance (0.003))
            h.processor.setStateInformation (savedState.getData(), (int)savedState.getSize());

        if (chance (0.005))
            h.set (ids::inputRetrigger, chance (0.6) ? 0.0f : (float)random.nextInt (5));
        if (chance (0.01))
            h.set (ids::swingAmount, (float)random.nextInt (101));
        if (chance (0.005))
            h.processor.setSwingRate (random.nextInt (3) + 1);
        if (chance (0.01))
            h.set (chance (0.5) ? ids::noteOutputRangeLow : ids::noteOutputRangeHigh,
                   (float)random.nextInt (128));
        if (chance (0.005))
            h.set (ids::randomVelocity, (float)random.nextInt (40));
        if (chance (0.005))
            h.set (ids::velocityScaleLow, (float)random.nextInt (128));
        if (chance (0.005))
        {
            juce::Array<bool> flags;

            for (int i = 0; i < 12; ++i)
                flags.add (i == 0 || chance (0.5));

            h.processor.setKeySignature (KeySignature (Scale ("Random", flags), random.nextInt (12)));
        }
        auto auditionStarts = false;

        // The editor's note and panic of a block of no samples go out with the next block, where the
        // next note could replace one not yet sent; they are tried in blocks with samples.
        if (numSamples > 0 && !quietPhase && chance (0.01))
        {
            h.processor.setPendingMessage (auditionSounding ? off (16, 100) : on (16, 100, 90));
            auditionSounding = !auditionSounding;
            auditionStarts = auditionSounding;
        }
        if (chance (0.005))
            h.processor.getPhraseManager().editPhrase (h.processor.getPhraseManager().getCurrentIndex(),
                                                       randomPhrase (random, 5), nullptr);

        const auto panic = numSamples > 0 && chance (0.003) && !quietPhase;

        // The editor's note goes out after the panic of its block.
        if (panic)
        {
            h.processor.panicRequested = true;
            auditionSounding = auditionStarts;
        }

        result.lateEventBlocks +=
            numSamples > 0 && !input.isEmpty() && input.getLastEventTime() >= numSamples ? 1 : 0;
        result.timelessBlocksWithSeveral += numSamples == 0 && input.getNumEvents() > 1 ? 1 : 0;

        // When the road comes on, nothing that sounds from the road off may be struck again.
        const auto roadOn = !h.hostBypassed && isOn (ids::enable);

        if (numSamples > 0 && roadOn && !roadWasOn && !ledger.stillSounding().empty())
        {
            ledger.guardSounding();
            ++(roadWasOffByTheHost ? result.bypassEndsWhileSounding : result.enableEndsWhileSounding);
        }

        if (numSamples > 0)
        {
            roadWasOn = roadOn;
            roadWasOffByTheHost = h.hostBypassed;
        }

        const auto output = h.process (input, numSamples);
        ledger.take (output, panic);

        for (const auto metadata : output)
            if ((metadata.samplePosition < 0 || metadata.samplePosition >= numSamples) && problems.size() < 5)
                problems.push_back ("block " + std::to_string (block) + " of " + std::to_string (numSamples)
                                    + " samples writes "
                                    + describe (metadata.samplePosition, metadata.data, metadata.numBytes));

        const auto ticksPlayed =
            numSamples / ProcessorHarness::sampleRate * *position.getBpm() / 60.0 * 960.0;
        ticksWithHoldOn = isOn (ids::keyswitchHold) ? ticksWithHoldOn + ticksPlayed : 0.0;

        if ((ticksSinceBypass += ticksPlayed) > 8 * 960.0)
            keptAfterBypass.clear();

        if (!keysDown.empty() || auditionSounding || juce::roundToInt (h.get (ids::inputLatch)) != 0)
            ticksSinceKeysUp = 0.0;
        else
            ticksSinceKeysUp += ticksPlayed;

        if (ticksSinceKeysUp > quietAfterTicks)
        {
            ++result.quietCheckedBlocks;

            if (const auto sounding = soundingWithoutAKey (ledger); !sounding.empty() && problems.size() < 5)
                problems.push_back ("block " + std::to_string (block) + ", every key up for "
                                    + std::to_string ((int)ticksSinceKeysUp)
                                    + " ticks, still sounding: " + sounding.front());

            // With "keyswitch_hold" and no keyswitch down the phrase starts nothing, not even the
            // Fixed row, which needs no key: a note-on of it here, once swing has let go of what it
            // held back when hold came on, is a phrase held for ever.
            if (ticksWithHoldOn > 2 * 960.0)
            {
                ++result.holdQuietCheckedBlocks;

                for (const auto metadata : output)
                    if (mirel::isSoundingNoteOn (metadata.data, metadata.numBytes)
                        && (metadata.data[0] & 0x0f) + 1 == fixedRowChannel && problems.size() < 5)
                        problems.push_back (
                            "block " + std::to_string (block) + ", hold on and every key up for "
                            + std::to_string ((int)ticksSinceKeysUp) + " ticks, a note starts: "
                            + describe (metadata.samplePosition, metadata.data, metadata.numBytes));
            }
        }

        // The host wraps at its loop end.
        if (position.getIsPlaying() && position.getIsLooping())
            if (const auto loop = position.getLoopPoints(); *position.getPpqPosition() >= loop->ppqEnd)
                h.playHead.setPpq (*position.getPpqPosition() - (loop->ppqEnd - loop->ppqStart));
    }

    // Everything stops and every key comes up; a few blocks later nothing may sound.
    h.set (ids::enable, 1.0f);
    h.hostBypassed = false;
    h.set (ids::dawTransportOnly, 1.0f);
    h.set (ids::inputLatch, 0.0f);
    h.playHead.stop();

    if (auditionSounding)
        h.processor.setPendingMessage (off (16, 100));

    juce::MidiBuffer releases;

    for (auto note : keysDown)
        releases.addEvent (off (1, note), 0);

    releases.addEvent (cc (1, 64, 0), 0);
    ledger.take (h.process (releases));

    for (int i = 0; i < 4; ++i)
        ledger.take (h.process());

    problems.insert (problems.end(), ledger.faults.begin(), ledger.faults.end());

    for (const auto& line : ledger.stillSounding())
        problems.push_back ("still sounding at the end: " + line);

    return result;
}
} // namespace

// No note-off ever comes before its note-on; while every key is up nothing sounds for longer
// than a phrase (but the Fixed row); once the transport is stopped and every key is up, nothing
// sounds. Nothing goes out outside its block, and when the road comes on after the host's bypass
// or "enable" off, nothing that sounds is struck again. Every third seed does not wait for the renderer. RIFFLOOM_SESSION_FIRST_SEED,
// RIFFLOOM_SESSION_SEEDS and RIFFLOOM_SESSION_BLOCKS run other and longer sessions by hand.
TEST (NoStuckNote, RandomSessionsKeepTheLedgerStraight)
{
    const auto fromEnvironment = [] (const char* name, int fallback)
    {
        const auto* given = std::getenv (name);
        return given != nullptr ? std::max (1, std::atoi (given)) : fallback;
    };

    const auto firstSeed = fromEnvironment ("RIFFLOOM_SESSION_FIRST_SEED", 1);
    const auto numSeeds = fromEnvironment ("RIFFLOOM_SESSION_SEEDS", 32);
    const auto numBlocks = fromEnvironment ("RIFFLOOM_SESSION_BLOCKS", 2000);

    SessionResult all;

    for (int seed = firstSeed; seed < firstSeed + numSeeds; ++seed)
    {
        auto session = runRandomSession (seed, numBlocks, seed % 3 != 0);
        const Lines firstFew (session.problems.begin(),
                              session.problems.begin()
                                  + (std::ptrdiff_t)std::min<size_t> (session.problems.size(), 5));
        EXPECT_EQ (firstFew, Lines{}) << "seed " << seed;
        session.problems.clear();
        all += session;
    }

    // The quiet phases take about a fifth of a session's blocks; the checks must run in them, and
    // the shapes must come up. The floors lie at about half of each shape's rate over many seeds, so
    // any batch of seeds meets them.
    const auto totalBlocks = (double)numSeeds * numBlocks;
    RecordProperty ("quietCheckedBlocks", all.quietCheckedBlocks);
    RecordProperty ("holdQuietCheckedBlocks", all.holdQuietCheckedBlocks);
    std::cout << "quiet-checked blocks: " << all.quietCheckedBlocks << " of " << (juce::int64)totalBlocks
              << ", with hold on: " << all.holdQuietCheckedBlocks << "; zero-length keyswitch taps "
              << all.zeroLengthTaps << ", restrikes " << all.restrikes
              << "; while a keyswitch was held with hold on: range moves " << all.rangeMovesWhileHeld
              << ", keyswitch switches " << all.enableMovesWhileHeld << ", restores " << all.restoresWhileHeld
              << "; two keyswitches in a block " << all.twoKeyswitchBlocks << " (on one sample "
              << all.twoKeyswitchesOnOneSample << ", the second left down " << all.twoKeyswitchesSecondDown
              << "); host bypass spans " << all.bypassSpans << " (while notes sounded "
              << all.bypassSpansWhileSounding << "), bypassed blocks with keys " << all.bypassedBlocksWithKeys
              << ", spans ending with a key held through " << all.bypassSpansKeysHeldThrough
              << ", with a key pressed meanwhile held " << all.bypassSpansKeysPressedHeld
              << ", quiet phases begun while bypassed " << all.quietPhasesInBypass
              << "; blocks with events at or past their end " << all.lateEventBlocks << ", late releases "
              << all.lateReleases << ", releases in blocks of no samples " << all.timelessReleases
              << ", blocks of no samples with several events " << all.timelessBlocksWithSeveral
              << ", of the late and timeless releases held keyswitches with hold on "
              << all.lateKeyswitchReleasesHeld << "; ends with passed notes sounding: of the host's bypass "
              << all.bypassEndsWhileSounding << " (keys that went out through it kept down "
              << all.passedKeysKeptAfterBypass << "), of \"enable\" off " << all.enableEndsWhileSounding
              << std::endl;
    EXPECT_GT (all.quietCheckedBlocks, totalBlocks / 20);
    EXPECT_GT (all.holdQuietCheckedBlocks, totalBlocks / 100);
    EXPECT_GT (all.zeroLengthTaps, totalBlocks / 200);
    EXPECT_GT (all.restrikes, totalBlocks / 2000);
    EXPECT_GT (all.rangeMovesWhileHeld, totalBlocks / 4000);
    EXPECT_GT (all.enableMovesWhileHeld, totalBlocks / 4000);
    EXPECT_GT (all.restoresWhileHeld, totalBlocks / 6000);
    EXPECT_GT (all.twoKeyswitchBlocks, totalBlocks / 300);
    EXPECT_GT (all.twoKeyswitchesOnOneSample, totalBlocks / 900);
    EXPECT_GT (all.twoKeyswitchesSecondDown, totalBlocks / 1800);
    EXPECT_GT (all.bypassSpans, totalBlocks / 2000);
    EXPECT_GT (all.bypassSpansWhileSounding, totalBlocks / 3000);
    EXPECT_GT (all.bypassedBlocksWithKeys, totalBlocks / 30);
    EXPECT_GT (all.bypassSpansKeysHeldThrough, totalBlocks / 9000);
    EXPECT_GT (all.bypassSpansKeysPressedHeld, totalBlocks / 5000);
    EXPECT_GT (all.quietPhasesInBypass, totalBlocks / 12500);
    EXPECT_GT (all.lateEventBlocks, totalBlocks / 320);
    EXPECT_GT (all.lateReleases, totalBlocks / 900);
    EXPECT_GT (all.timelessReleases, totalBlocks / 900);
    EXPECT_GT (all.timelessBlocksWithSeveral, totalBlocks / 1700);
    EXPECT_GT (all.lateKeyswitchReleasesHeld, totalBlocks / 11000);
    EXPECT_GT (all.bypassEndsWhileSounding, totalBlocks / 5000);
    EXPECT_GT (all.passedKeysKeptAfterBypass, totalBlocks / 6000);
    EXPECT_GT (all.enableEndsWhileSounding, totalBlocks / 3500);
}

namespace
{
/** Plays `phrase` on a held C4 in `blockSize`-sample blocks up to `quietTick` of its third pass,
    where it has no note, and gives what sounds there. */
Lines soundingInTheThirdPassAt (const mirel::MidiSequence& phrase, int quietTick, int blockSize)
{
    ProcessorHarness h;
    h.setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Pitch, 0),
                makeRow (RowTriggerType::Pitch, 0)});
    h.setPhrase (0, phrase);
    h.playHead.play();

    NoteLedger ledger;
    juce::MidiBuffer key;
    key.addEvent (on (1, 60, 100), 0);
    ledger.take (h.process (key, blockSize));

    const auto quietSample = (int)((2 * phrase.getLength() + quietTick) * 44100.0 / 1920.0);

    for (int played = blockSize; played < quietSample - blockSize; played += blockSize)
        ledger.take (h.process ({}, blockSize));

    auto lines = ledger.faults;

    for (const auto& line : ledger.stillSounding())
        lines.push_back ("still sounding: " + line);

    return lines;
}

mirel::SequenceNote phraseNote (int row, int tick, int length)
{
    return mirel::SequenceNote (row, juce::Range<int> (100, 100), tick, length, 1);
}
} // namespace

// A row note whose release falls on the sample of its own note-on plays nothing; it never
// leaves a note sounding.
TEST (NoStuckNote, ANoteReleasedWhereItStartsNeverHangs)
{
    mirel::MidiSequence atLoopEnd;
    atLoopEnd.setLength (1920);
    atLoopEnd.getNotes().add (phraseNote (0, 0, 240));
    atLoopEnd.getNotes().add (phraseNote (0, 480, 240)); // at the loop end: on and off at one tick
    atLoopEnd.setRowLoop (0, {0, 480});
    atLoopEnd.sortAndUpdate();

    mirel::MidiSequence ratchet;
    ratchet.setLength (1920);
    auto oneTick = phraseNote (1, 0, 1);
    oneTick.repeat = mirel::NoteRepeat (mirel::NoteRepeat::Equal, 16); // more repeats than ticks
    ratchet.getNotes().add (oneTick);
    ratchet.sortAndUpdate();

    mirel::MidiSequence taggedOnAStrike;
    taggedOnAStrike.setLength (1920);
    auto transposed = phraseNote (2, 480, 240);
    transposed.transposeMin = transposed.transposeMax = 2;
    taggedOnAStrike.getNotes().add (phraseNote (2, 0, 960));
    taggedOnAStrike.getNotes().add (transposed);
    taggedOnAStrike.getNotes().add (phraseNote (2, 480, 240)); // strikes the sounding key again
    taggedOnAStrike.sortAndUpdate();

    const std::pair<const char*, const mirel::MidiSequence*> phrases[] = {
        {"a note at its row's loop end", &atLoopEnd},
        {"a one-tick note with 16 equal repeats", &ratchet},
        {"a tagged note where its row's key is struck again", &taggedOnAStrike}};

    for (const auto& [name, phrase] : phrases)
        for (const auto blockSize : {64, 512})
            EXPECT_EQ (soundingInTheThirdPassAt (*phrase, 1800, blockSize), Lines{})
                << name << ", " << blockSize;
}

// A row loop's last copy is cut at the phrase end: its note-off does not fall into the next pass.
TEST (NoStuckNote, ARowLoopCopyEndsAtThePhraseEnd)
{
    mirel::MidiSequence phrase;
    phrase.setLength (1920);
    // Copies at 700 and 1400, the last cut at 1920. Tagged, so that a note-off releases one record
    // of the row, not every one: a hung copy is not hidden by the next pass's note-off.
    auto note = phraseNote (0, 0, 600);
    note.transposeMin = note.transposeMax = 2;
    phrase.getNotes().add (note);
    phrase.setRowLoop (0, {0, 700});
    phrase.sortAndUpdate();

    EXPECT_EQ (soundingInTheThirdPassAt (phrase, 650, 512), Lines{});
}

// With "keyswitch_hold", every release of the keyswitch silences the phrase: what was carried
// from a block's last sample, caught up or left at a wrap does not start a note whose note-off
// the silenced blocks skip.
TEST (NoStuckNote, HoldModeSilencesThePhraseOnceItsKeyswitchIsUp)
{
    constexpr int blockSize = 441;
    ProcessorHarness h;
    h.set (ids::keyswitchEnable, 1.0f);
    h.set (ids::keyswitchHold, 1.0f);
    h.setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Pitch, 1),
                makeRow (RowTriggerType::Pitch, 2)});

    // A thirty-second note on every 32nd tick or so, so that some fall on a block's last sample.
    mirel::MidiSequence dense;
    dense.setLength (3840);

    for (int i = 0; i < 128; ++i)
        dense.getNotes().add (phraseNote (i % 3, i * 30, 29));

    dense.sortAndUpdate();
    h.setPhrase (0, dense);
    h.playHead.play();

    NoteLedger ledger;
    juce::Random random (11);
    auto held = false;
    auto upSince = -1;
    Lines faults;
    ledger.take (h.process (makeBuffer ({{0, on (1, 60, 100)}, {0, on (1, 64, 100)}, {0, on (1, 67, 100)}}),
                            blockSize));

    for (int block = 1; block < 2000; ++block)
    {
        juce::MidiBuffer input;

        if (random.nextInt (8) == 0)
        {
            input.addEvent (held ? off (1, 24) : on (1, 24, 100), random.nextInt (blockSize));
            held = !held;

            if (!held)
                upSince = block;
        }

        ledger.take (h.process (input, blockSize));

        if (!held && upSince >= 0 && !ledger.stillSounding().empty())
            faults.push_back ("block " + std::to_string (block) + ", keyswitch up since "
                              + std::to_string (upSince) + ": " + ledger.stillSounding().front());
    }

    EXPECT_EQ (
        Lines (faults.begin(), faults.begin() + std::min<std::ptrdiff_t> ((std::ptrdiff_t)faults.size(), 3)),
        Lines{});
    EXPECT_EQ (ledger.faults, Lines{});
}
