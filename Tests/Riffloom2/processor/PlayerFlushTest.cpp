#include "ProcessorTestSupport.h"
#include "RiffloomIds.h"

#include <gtest/gtest.h>

using namespace riffloom::test;
namespace ids = RiffloomIds::Parameters;

namespace
{
// The keyswitch of phrase 0 in the default range, and of phrase 2.
constexpr int phrase0Key = 24;
constexpr int phrase2Key = 26;

/** A processor whose output goes through a ledger, block by block. */
struct FlushHarness : ProcessorHarness
{
    explicit FlushHarness (int samplesPerBlock = ProcessorHarness::blockSize)
        : size (samplesPerBlock)
    {
        setRows ({makeRow (RowTriggerType::Pitch, 0)});
    }

    /** One block; true when it started a note. */
    bool step (juce::MidiBuffer input = {})
    {
        const auto output = process (std::move (input), size);
        ledger.take (output);
        return std::any_of (output.begin(), output.end(),
                            [] (const juce::MidiMessageMetadata& m)
                            { return mirel::isSoundingNoteOn (m.data, m.numBytes); });
    }

    /** Blocks up to the given tick; true when any of them started a note. */
    bool playTo (double tick)
    {
        auto started = false;

        while (*playHead.position.getPpqPosition() * 960.0 < tick)
            started = step() || started;

        return started;
    }

    const int size;
    NoteLedger ledger;
};

mirel::SequenceNote rowNote (int tick, int length, int tag = 0)
{
    mirel::SequenceNote note (0, juce::Range<int> (100, 100), tick, length, 1);
    note.transposeMin = note.transposeMax = tag;
    return note;
}

/** Row 0 on a quarter note of every beat. */
mirel::MidiSequence everyBeat()
{
    return makePhrase ({{0, 0, 480}, {0, 960, 480}, {0, 1920, 480}, {0, 2880, 480}});
}
} // namespace

// Two overlapping notes of one row with other tags: the first ends, then the player flushes while
// the second sounds. The flush releases it, whatever the tags and whatever flushes.
TEST (PlayerFlush, EveryFlushReleasesOverlappingNotesOfEveryTag)
{
    enum class Flush
    {
        holdRelease,      ///< the keyswitch's release with "keyswitch_hold"
        pressWithoutHold, ///< a keyswitch press without it
        jumpForward,      ///< the host jumps past the notes' ends
        jumpBack          ///< the host jumps back to the loop start, as at a host loop's end
    };

    for (const auto flush :
         {Flush::holdRelease, Flush::pressWithoutHold, Flush::jumpForward, Flush::jumpBack})
    {
        for (const auto& [first, second] : {std::pair (3, 5), std::pair (3, 0), std::pair (3, 3)})
        {
            SCOPED_TRACE ("flush " + std::to_string ((int)flush) + ", tags " + std::to_string (first)
                          + " and " + std::to_string (second));
            const auto hold = flush == Flush::holdRelease;
            FlushHarness h;
            h.set (ids::keyswitchEnable, 1.0f);
            h.set (ids::keyswitchHold, hold ? 1.0f : 0.0f);

            mirel::MidiSequence phrase;
            phrase.setLength (3840);
            phrase.getNotes().add (rowNote (240, 760, first));   // ends at 1000
            phrase.getNotes().add (rowNote (480, 2400, second)); // ends at 2880
            phrase.sortAndUpdate();
            h.setPhrase (0, phrase);
            h.playHead.play();

            // With hold, the phrase sounds while its keyswitch is down.
            h.step (hold ? makeBuffer ({{0, on (1, 60, 100)}, {0, on (1, phrase0Key, 100)}})
                         : makeBuffer ({{0, on (1, 60, 100)}}));
            h.playTo (1200.0);
            EXPECT_EQ (h.ledger.stillSounding(), (Lines{"1/" + std::to_string (60 + second) + " x1"}));

            if (flush == Flush::holdRelease)
                h.step (makeBuffer ({{0, off (1, phrase0Key)}}));
            else if (flush == Flush::pressWithoutHold)
                h.step (makeBuffer ({{0, on (1, phrase0Key, 100)}}));
            else
                h.playHead.setPpq (flush == Flush::jumpForward ? 3.25 : 0.0);

            // Checked before anything starts again.
            h.step();
            h.playTo (flush == Flush::jumpForward ? 3200.0 : flush == Flush::jumpBack ? 20.0 : 1300.0);
            EXPECT_EQ (h.ledger.stillSounding(), Lines{});
            EXPECT_EQ (h.ledger.faults, Lines{});
        }
    }
}

// A key that went into the held notes while it was no keyswitch leaves them when it comes up,
// though it is a keyswitch by then: the rows stop playing it.
TEST (PlayerFlush, AKeyThatBecameAKeyswitchWhileHeldLeavesTheHeldNotes)
{
    struct Case
    {
        const char* name;
        int key;
        std::function<void (FlushHarness&)> whileHeld;
    };

    const Case cases[] = {
        {"keyswitches switched on", phrase2Key, [] (FlushHarness& h) { h.set (ids::keyswitchEnable, 1.0f); }},
        {"the keyswitch range moved onto the key", 40,
         [] (FlushHarness& h)
         {
             h.set (ids::keyswitchEnable, 1.0f);
             h.set (ids::keyswitchRange, 3.0f); // 36 to 47
         }},
        {"a host restore that switches keyswitches on", phrase2Key,
         [] (FlushHarness& h)
         {
             h.set (ids::keyswitchEnable, 1.0f);
             juce::MemoryBlock state;
             h.processor.getStateInformation (state);
             h.set (ids::keyswitchEnable, 0.0f);
             h.step();
             h.processor.setStateInformation (state.getData(), (int)state.getSize());
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FlushHarness h;
        h.set (ids::keyswitchEnable, 0.0f);
        h.setPhrase (0, everyBeat());
        h.playHead.play();

        h.step (makeBuffer ({{0, on (1, c.key, 100)}}));
        EXPECT_TRUE (h.playTo (1000.0));
        c.whileHeld (h);
        h.playTo (1500.0);
        h.step (makeBuffer ({{7, off (1, c.key)}}));

        // A whole pass with every key up: no row has a note to play.
        EXPECT_FALSE (h.playTo (1500.0 + 2 * 3840.0));
        EXPECT_EQ (h.ledger.stillSounding(), Lines{});
        EXPECT_EQ (h.ledger.faults, Lines{});
    }
}

// With "keyswitch_hold", a keyswitch pressed and released inside one block is a tap like one
// across two blocks: the phrase stops.
TEST (PlayerFlush, AKeyswitchTappedInsideOneBlockStopsTheHeldPhrase)
{
    for (const auto blockSize : {256, 1024, 2048})
    {
        for (const auto acrossTwoBlocks : {false, true})
        {
            SCOPED_TRACE (std::to_string (blockSize)
                          + (acrossTwoBlocks ? ", across two blocks" : ", in one block"));
            FlushHarness h (blockSize);
            h.set (ids::keyswitchEnable, 1.0f);
            h.set (ids::keyswitchHold, 1.0f);
            h.setPhrase (0, everyBeat());
            h.playHead.play();

            // Held across a beat, the phrase plays; then the tap.
            h.step (makeBuffer ({{0, on (1, 60, 100)}, {0, on (1, phrase0Key, 100)}}));
            EXPECT_TRUE (h.playTo (1000.0));
            h.step (makeBuffer ({{5, off (1, phrase0Key)}}));

            if (acrossTwoBlocks)
            {
                h.step (makeBuffer ({{blockSize - 5, on (1, phrase0Key, 100)}}));
                h.step (makeBuffer ({{5, off (1, phrase0Key)}}));
            }
            else
            {
                h.step (makeBuffer ({{5, on (1, phrase0Key, 100)}, {blockSize - 5, off (1, phrase0Key)}}));
            }

            EXPECT_FALSE (h.playTo (1000.0 + 2 * 3840.0));
            EXPECT_EQ (h.ledger.stillSounding(), Lines{});
            EXPECT_EQ (h.ledger.faults, Lines{});
        }
    }
}

// With "keyswitch_hold", the release of the keyswitch whose press started the phrase ends it,
// whatever became of the key or the plug-in in between; nothing done afterwards brings it back.
TEST (PlayerFlush, AHeldKeyswitchEndsItsPhraseAtItsReleaseWhateverChangedMeanwhile)
{
    struct Case
    {
        const char* name;
        std::function<void (FlushHarness&)> whileHeld, afterRelease;
    };

    const auto nothing = [] (FlushHarness&) {};
    const auto restoreRange = [] (float range)
    {
        return [range] (FlushHarness& h)
        {
            const auto range0 = h.get (ids::keyswitchRange);
            h.set (ids::keyswitchRange, range);
            juce::MemoryBlock state;
            h.processor.getStateInformation (state);
            h.set (ids::keyswitchRange, range0);
            h.processor.setStateInformation (state.getData(), (int)state.getSize());
        };
    };

    const Case cases[] = {
        {"the range moved off the key", [] (FlushHarness& h) { h.set (ids::keyswitchRange, 4.0f); }, nothing},
        {"keyswitches switched off, then on again after the release",
         [] (FlushHarness& h) { h.set (ids::keyswitchEnable, 0.0f); },
         [] (FlushHarness& h) { h.set (ids::keyswitchEnable, 1.0f); }},
        {"a host restore with another range", restoreRange (4.0f), nothing},
        {"a host restore with another range, and one with the first range after the release",
         restoreRange (4.0f), restoreRange (2.0f)},
        {"the transport stopped, started after the release",
         [] (FlushHarness& h)
         {
             h.playHead.stop();
             h.step();
         },
         [] (FlushHarness& h) { h.playHead.play (*h.playHead.position.getPpqPosition()); }},
        {"bypassed, switched on after the release",
         [] (FlushHarness& h)
         {
             h.set (ids::enable, 0.0f);
             h.step();
         },
         [] (FlushHarness& h)
         {
             // The held notes are let go while bypassed; C4 is struck again.
             h.set (ids::enable, 1.0f);
             h.step (makeBuffer ({{0, off (1, 60)}}));
             h.step (makeBuffer ({{0, on (1, 60, 100)}}));
         }},
        {"another phrase chosen in the editor, this one again after the release",
         [] (FlushHarness& h)
         {
             h.processor.selectPhrase (1);
             h.step();
         },
         [] (FlushHarness& h) { h.processor.selectPhrase (0); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FlushHarness h;
        h.set (ids::keyswitchEnable, 1.0f);
        h.set (ids::keyswitchHold, 1.0f);
        h.setPhrase (0, everyBeat());
        h.setPhrase (1, everyBeat());
        h.playHead.play();

        h.step (makeBuffer ({{0, on (1, 60, 100)}, {0, on (1, phrase0Key, 100)}}));
        EXPECT_TRUE (h.playTo (1000.0));
        c.whileHeld (h);

        for (int i = 0; i < 40; ++i)
            h.step();

        h.step (makeBuffer ({{7, off (1, phrase0Key)}}));
        c.afterRelease (h);

        // C4 is still down, but no keyswitch: the phrase stays silent for a whole pass and more.
        EXPECT_FALSE (h.playTo (*h.playHead.position.getPpqPosition() * 960.0 + 3840.0 + 960.0));
        EXPECT_EQ (h.ledger.stillSounding(), Lines{});
        EXPECT_EQ (h.ledger.faults, Lines{});
    }
}

// With "keyswitch_hold", buffer order tells a tap from a hold, also where a keyswitch note has no
// length: its note-on and then its note-off on one sample is a tap, and the phrase stops; a release
// and then a press on one sample leaves the key down, and the phrase plays on.
TEST (PlayerFlush, AKeyswitchOnAndOffOnOneSampleIsATapAndOffThenOnIsAHold)
{
    for (const auto blockSize : {512, 64, 1})
    {
        for (const auto afterAHeldPress : {false, true})
        {
            SCOPED_TRACE (std::to_string (blockSize)
                          + (afterAHeldPress ? ", after a held press" : ", first press"));
            FlushHarness h (blockSize);
            h.set (ids::keyswitchEnable, 1.0f);
            h.set (ids::keyswitchHold, 1.0f);
            h.setPhrase (0, everyBeat());
            h.playHead.play();
            h.step (makeBuffer ({{0, on (1, 60, 100)}}));

            if (afterAHeldPress)
            {
                h.step (makeBuffer ({{0, on (1, phrase0Key, 100)}}));
                EXPECT_TRUE (h.playTo (1000.0));
                h.step (makeBuffer ({{0, off (1, phrase0Key)}}));
            }

            const auto at = blockSize / 2;
            h.step (makeBuffer ({{at, on (1, phrase0Key, 100)}, {at, off (1, phrase0Key)}}));
            const auto now = *h.playHead.position.getPpqPosition() * 960.0;
            EXPECT_FALSE (h.playTo (now + 3840.0 + 960.0));
            EXPECT_EQ (h.ledger.stillSounding(), Lines{});

            // Down again, then up and down on one sample: it stays down.
            h.step (makeBuffer ({{at, on (1, phrase0Key, 100)}}));
            h.playTo (now + 3840.0 + 1200.0);
            h.step (makeBuffer ({{at, off (1, phrase0Key)}, {at, on (1, phrase0Key, 100)}}));
            EXPECT_TRUE (h.playTo (now + 2 * 3840.0 + 1200.0));
            EXPECT_EQ (h.ledger.faults, Lines{});
        }
    }
}

// "keyswitch_hold" switched on while the phrase plays and no keyswitch is down silences the phrase,
// and what it has sounding is released then, not left without its note-off.
TEST (PlayerFlush, SwitchingHoldOnWhileThePhrasePlaysReleasesWhatItSounds)
{
    FlushHarness h;
    h.set (ids::keyswitchEnable, 1.0f);
    h.set (ids::keyswitchHold, 0.0f);
    h.setPhrase (0, makePhrase ({{0, 240, 2400}}));
    h.playHead.play();

    h.step (makeBuffer ({{0, on (1, 60, 100)}}));
    EXPECT_TRUE (h.playTo (1000.0));
    EXPECT_EQ (h.ledger.stillSounding(), (Lines{"1/60 x1"}));

    h.set (ids::keyswitchHold, 1.0f);
    h.step();
    h.step (makeBuffer ({{0, off (1, 60)}}));
    EXPECT_FALSE (h.playTo (1000.0 + 2 * 3840.0));
    EXPECT_EQ (h.ledger.stillSounding(), Lines{});
    EXPECT_EQ (h.ledger.faults, Lines{});
}

// With "keyswitch_hold", whether the current phrase is held its own keyswitch tells: the block's
// first press chooses phrase 0, and another key pressed and released after it (on later samples or
// on the same one, in a block of 512 or 4096 samples) leaves phrase 0 with its key up. So is it
// with retrigger, with the other key released blocks later, and with hold switched on (or brought
// by a preset) after such a block played with hold off.
TEST (PlayerFlush, TheCurrentPhraseIsHeldByItsOwnKeyswitchOnlyWhenTwoMoveInOneBlock)
{
    struct Move
    {
        int at, note;
        bool down;
    };

    enum class Then
    {
        nothing,
        releasePhrase2KeyLater,
        switchHoldOn,
        loadPresetWithHold
    };

    struct Case
    {
        const char* name;
        int blockSize;
        std::vector<Move> moves;
        bool retrigger = false, holdBefore = true;
        Then then = Then::nothing;
        bool plays = false; ///< phrase 0's key is down at the end
    };

    const std::vector<Move> tapBothSpread{
        {10, phrase0Key, true}, {20, phrase0Key, false}, {30, phrase2Key, true}, {40, phrase2Key, false}};
    const std::vector<Move> tapBothAtOnce{
        {100, phrase0Key, true}, {100, phrase0Key, false}, {100, phrase2Key, true}, {100, phrase2Key, false}};

    const Case cases[] = {
        {"both tapped, spread", 512, tapBothSpread},
        {"both tapped, spread over a long block",
         4096,
         {{500, phrase0Key, true},
          {1500, phrase0Key, false},
          {2500, phrase2Key, true},
          {3500, phrase2Key, false}}},
        {"both tapped on one sample", 512, tapBothAtOnce},
        {"both tapped on one sample of a long block", 4096, tapBothAtOnce},
        {"the other key pressed after the tap, released blocks later",
         512,
         {{10, phrase0Key, true}, {20, phrase0Key, false}, {30, phrase2Key, true}},
         false,
         true,
         Then::releasePhrase2KeyLater},
        {"the other key pressed and released after the tap, on one sample",
         512,
         {{10, phrase0Key, true}, {10, phrase0Key, false}, {10, phrase2Key, true}},
         false,
         true,
         Then::releasePhrase2KeyLater},
        {"both tapped with retrigger", 512, tapBothSpread, true},
        {"both tapped on one sample with retrigger", 512, tapBothAtOnce, true},
        {"both tapped with hold off, hold switched on", 512, tapBothSpread, false, false, Then::switchHoldOn},
        {"both tapped with hold off, a preset brings hold", 512, tapBothAtOnce, false, false,
         Then::loadPresetWithHold},
        // Another key's release does not end the hold of a key still down.
        {"the other key tapped after a press",
         512,
         {{10, phrase0Key, true}, {20, phrase2Key, true}, {30, phrase2Key, false}},
         false,
         true,
         Then::nothing,
         true},
        {"the other key released before a press on one sample",
         512,
         {{10, phrase2Key, false}, {10, phrase0Key, true}},
         true,
         true,
         Then::nothing,
         true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FlushHarness h (c.blockSize);
        h.setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Fixed, 50, 4)});
        h.set (ids::keyswitchEnable, 1.0f);
        h.set (ids::keyswitchRetrigger, c.retrigger ? 1.0f : 0.0f);

        const auto bothRows = makePhrase ({{0, 0, 480}, {1, 0, 480}, {0, 960, 480}, {1, 1920, 480}});
        h.setPhrase (0, bothRows);
        h.setPhrase (2, bothRows);
        auto& presets = h.processor.getPresetManager();

        if (c.then == Then::loadPresetWithHold)
        {
            h.set (ids::keyswitchHold, 1.0f);
            const auto user = presets.getFolders().user;
            user.createDirectory();
            presets.setSaveFileChooser (
                [user] (const juce::File&, std::function<void (const juce::File&)> completion)
                { completion (user.getChildFile ("Held.tpre")); });
            presets.savePreset ("Held", "", "", "");
        }

        h.set (ids::keyswitchHold, c.holdBefore ? 1.0f : 0.0f);
        h.playHead.play();
        h.step (makeBuffer ({{0, on (1, 60, 100)}}));

        juce::MidiBuffer moves;

        for (const auto& move : c.moves)
            moves.addEvent (move.down ? on (1, move.note, 100) : off (1, move.note), move.at);

        h.step (moves);

        if (c.then == Then::releasePhrase2KeyLater)
        {
            h.playTo (*h.playHead.position.getPpqPosition() * 960.0 + 1000.0);
            h.step (makeBuffer ({{5, off (1, phrase2Key)}}));
        }
        else if (c.then == Then::switchHoldOn)
        {
            h.playTo (*h.playHead.position.getPpqPosition() * 960.0 + 1000.0);
            h.set (ids::keyswitchHold, 1.0f);
        }
        else if (c.then == Then::loadPresetWithHold)
        {
            h.playTo (*h.playHead.position.getPpqPosition() * 960.0 + 1000.0);

            for (int i = 0; i < presets.getNumPresets(); ++i)
                if (presets.getPresetByIndex (i).name == "Held")
                {
                    ASSERT_TRUE (presets.loadPreset (i));
                }

            ASSERT_EQ (h.get (ids::keyswitchHold), 1.0f);
        }

        h.step();

        // Two passes and more, the Fixed row's note among them, which needs no chord key.
        EXPECT_EQ (h.playTo (*h.playHead.position.getPpqPosition() * 960.0 + 2 * 3840.0 + 960.0), c.plays);
        EXPECT_EQ (h.processor.getPhraseManager().getCurrentIndex(), 0);

        if (!c.plays)
        {
            EXPECT_EQ (h.ledger.stillSounding(), Lines{});
        }

        EXPECT_EQ (h.ledger.faults, Lines{});
    }
}
