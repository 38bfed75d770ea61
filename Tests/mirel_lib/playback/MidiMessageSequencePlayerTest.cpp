#include "PlaybackTestSupport.h"

using namespace playback_test;

namespace
{
std::vector<juce::uint8> bytes (std::initializer_list<int> b) { return {b.begin(), b.end()}; }

struct PlayerTest : ::testing::Test
{
    mirel::MidiMessageSequencePlayer player;
    BlockDriver driver;
};
} // namespace

TEST_F (PlayerTest, PlacesEventsAtTheirSampleOffsets)
{
    // 120 bpm at 44.1 kHz: 22.96875 samples per tick, rounded up.
    player.setSequenceNow (makeStream (3840, {on (60, 10), off (60, 20)}));
    const auto events = driver.next (512, renderWith (player));

    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].offset, 230);
    EXPECT_EQ (events[0].bytes, bytes ({0x90, 60, 100}));
    EXPECT_EQ (events[1].offset, 460);
}

TEST_F (PlayerTest, WrapsAtTheLoopEndAndLeavesOutNoteOnsLyingOnIt)
{
    player.setSequenceNow (
        makeStream (960, {on (60, 0), off (60, 480), on (61, 900), off (61, 960), on (62, 960)}));
    driver.runUntil (940.0, 512, renderWith (player));
    const auto start = driver.tick;
    const auto events = driver.next (512, renderWith (player));

    // The tail's note-off at 960 comes where the loop ends (the note-on lying there is
    // not played), then the next pass's note-on at tick 0 at the same sample. The loop end
    // lies exactly at sample 22050 of the transport (960 ticks of 22.96875 samples).
    const auto atLoopEnd = 22050 - (int)std::llround (start * 22.96875);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].bytes, bytes ({0x80, 61, 0}));
    EXPECT_EQ (events[0].offset, atLoopEnd);
    EXPECT_EQ (events[1].bytes, bytes ({0x90, 60, 100}));
    EXPECT_EQ (events[1].offset, atLoopEnd);
    EXPECT_EQ (player.getLoopsPlayed(), 1);
}

TEST_F (PlayerTest, LoopCountLimitsThePasses)
{
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {-1, 4}};

    // From -1e-6, every 50th block of 441 samples ends a hair before a loop end: such a
    // pass end must count once, not again when the next block starts.
    for (const auto startTick : {0.0, -1e-6})
    {
        for (const auto& [loopCount, expectedNoteOns] : cases)
        {
            mirel::MidiMessageSequencePlayer p;
            p.setSequenceNow (makeStream (960, {on (60, 0), off (60, 480)}, loopCount));
            EXPECT_EQ (p.getMaxLoops(), loopCount);

            BlockDriver d;
            d.tick = startTick;
            d.runUntil (4 * 960 - 1, 441, renderWith (p));
            EXPECT_EQ (count (d.all, &OutEvent::isNoteOn), expectedNoteOns)
                << loopCount << " from " << startTick;
            EXPECT_TRUE (soundingAfter (d.all).empty()) << loopCount;
        }
    }
}

TEST_F (PlayerTest, AStartInMidLoopPlaysOnlyTheRestOfThePass)
{
    player.setSequenceNow (makeStream (960, {on (60, 0), off (60, 100), on (61, 600), off (61, 700)}, 1));
    driver.tick = 500.0;
    driver.runUntil (5 * 960, 441, renderWith (player));

    EXPECT_EQ (count (driver.all, &OutEvent::isNoteOn), 1);
    EXPECT_EQ (driver.all.front().note(), 61);
}

TEST_F (PlayerTest, CarriesEventsPastTheBlockEndToTheNextBlock)
{
    // A 437-sample block ends at tick 19.03; the event at 19 would land on sample 437.
    player.setSequenceNow (makeStream (3840, {on (60, 19)}));
    EXPECT_TRUE (driver.next (437, renderWith (player)).empty());

    const auto second = driver.next (437, renderWith (player));
    ASSERT_EQ (second.size(), 1u);
    EXPECT_EQ (second[0].offset, 0);
}

TEST_F (PlayerTest, DropsEventsPastABlockThatEndsOnTheHostLoopEnd)
{
    player.setSequenceNow (makeStream (3840, {on (60, 19)}));
    driver.host.looping = true;
    driver.host.loopStartPpq = 0.0;
    driver.host.loopEndPpq = 437.0 / 22050.0;

    EXPECT_TRUE (driver.next (437, renderWith (player)).empty());

    // Had it been carried, it would come out here, where the host goes on without a jump.
    driver.host.looping = false;
    EXPECT_TRUE (driver.next (437, renderWith (player)).empty());
}

TEST_F (PlayerTest, NeverUsesTheLastSampleInLogic)
{
    mirel::MidiMessageSequencePlayer logicPlayer (juce::PluginHostType::AppleLogic);
    // The event at tick 19 lands on sample 437 of a 438-sample block: the last one.
    for (auto* p : {&player, &logicPlayer})
        p->setSequenceNow (makeStream (3840, {on (60, 19)}));

    BlockDriver other;
    const auto plain = driver.next (438, renderWith (player));
    ASSERT_EQ (plain.size(), 1u);
    EXPECT_EQ (plain[0].offset, 437);

    EXPECT_TRUE (other.next (438, renderWith (logicPlayer)).empty());
    const auto carried = other.next (438, renderWith (logicPlayer));
    ASSERT_EQ (carried.size(), 1u);
    EXPECT_EQ (carried[0].offset, 0);
}

TEST_F (PlayerTest, ABlockEndingOnTheLoopEndCarriesTheEventsLyingThere)
{
    // 441 samples are 19.2 ticks; this block ends a hair before the loop end.
    player.setSequenceNow (makeStream (960, {on (60, 0), off (60, 960)}));
    driver.tick = 940.8 - 1e-7;
    EXPECT_TRUE (driver.next (441, renderWith (player)).empty());

    const auto next = driver.next (441, renderWith (player));
    ASSERT_EQ (next.size(), 2u);
    EXPECT_TRUE (next[0].isNoteOff());
    EXPECT_EQ (next[0].offset, 0);
    EXPECT_TRUE (next[1].isNoteOn());
    EXPECT_LE (next[1].offset, 1);
}

TEST_F (PlayerTest, ASwapAtABlockEndingOnTheLoopEndReleasesOnTheLoopEnd)
{
    // The note starting at 950 sounds in the last block of the pass and ends on the loop
    // end, where the pending rendering is swapped in: its note-off comes at the next block's
    // first sample, which is the loop end, as it would inside a longer block.
    const auto stream = makeStream (960, {on (60, 0), off (60, 100), on (61, 950), off (61, 960)});
    player.setSequenceNow (stream);
    driver.tick = 921.6 - 1e-7;
    driver.next (441, renderWith (player));

    player.setPendingSequence (stream);
    const auto last = driver.next (441, renderWith (player)); // ends a hair before the loop end

    ASSERT_EQ (last.size(), 1u);
    EXPECT_TRUE (last[0].isNoteOn());
    EXPECT_FALSE (player.hasPendingSequence());

    const auto next = driver.next (441, renderWith (player));
    ASSERT_FALSE (next.empty());
    EXPECT_EQ (next[0].bytes, bytes ({0x80, 61, 0}));
    EXPECT_EQ (next[0].offset, 0);

    driver.runUntil (3 * 960 + 200, 441, renderWith (player));
    EXPECT_TRUE (soundingAfter (driver.all).empty());
}

TEST_F (PlayerTest, ASwapAtAWrapStillSendsTheEventsCarriedFromTheLastBlock)
{
    const auto stream = makeStream (960, {on (60, 925), off (60, 940)});
    player.setSequenceNow (stream);
    driver.tick = 920.0;
    const auto first = driver.next (460, renderWith (player)); // the note-off at 940 falls on sample 460
    ASSERT_EQ (first.size(), 1u);

    player.setPendingSequence (stream);
    const auto wrap = driver.next (1000, renderWith (player));
    ASSERT_FALSE (wrap.empty());
    EXPECT_EQ (wrap[0].bytes, bytes ({0x80, 60, 0}));
    EXPECT_EQ (wrap[0].offset, 0);
    EXPECT_FALSE (player.hasPendingSequence());
    EXPECT_TRUE (soundingAfter (driver.all).empty());
}

TEST_F (PlayerTest, OddBlockSizesPlayEveryEventOnceAtItsOwnSample)
{
    const auto stream = makeStream (
        960, {on (60, 0), off (60, 10), on (61, 333), off (61, 334), on (62, 959), off (62, 960)});
    const int sizes[] = {1, 7, 64, 441, 1013};

    for (const auto size : sizes)
    {
        mirel::MidiMessageSequencePlayer p;
        p.setSequenceNow (stream);
        BlockDriver d;
        d.runUntil (2 * 960 + 100, size, renderWith (p));

        std::vector<double> absolute;
        for (const auto& e : d.all)
            absolute.push_back (e.block * size + e.offset);

        // Absolute sample = ceil (tick x 22.96875); the note-off on the loop end (sample
        // 22050) may come one sample early when a block ends exactly there.
        const double expected[] = {0, 230, 7649, 7672, 22028, 22050};
        ASSERT_GE (absolute.size(), 6u) << size;

        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (absolute[(size_t)i], expected[i]) << "block size " << size << ", event " << i;

        EXPECT_NEAR (absolute[5], expected[5], 1.0) << size;

        EXPECT_EQ (count (d.all, &OutEvent::isNoteOn), 7) << size; // two passes and the third's first note
        EXPECT_TRUE (soundingAfter (d.all).empty()) << size;
    }
}

TEST_F (PlayerTest, AJumpReleasesSoundingNotesAndFollowsTheNewPosition)
{
    player.setSequenceNow (makeStream (3840, {on (60, 0), off (60, 2000), on (61, 3010)}));
    driver.next (512, renderWith (player));
    driver.tick = 3000.0;
    const auto events = driver.next (512, renderWith (player));

    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].bytes, bytes ({0x80, 60, 0}));
    EXPECT_EQ (events[0].offset, 0);
    EXPECT_EQ (events[1].note(), 61);
    EXPECT_EQ (events[1].offset, 230);
}

TEST_F (PlayerTest, ABlockAcrossTheHostLoopEndPlaysFromTheHostLoopStart)
{
    player.setSequenceNow (makeStream (3840, {on (60, 0), off (60, 100), on (61, 1800), off (61, 1950)}));
    driver.host.looping = true;
    driver.host.loopEndPpq = 2.0; // tick 1920
    driver.tick = 1700.0;
    driver.runUntil (1900.0, 441, renderWith (player));
    const auto start = driver.tick;

    // This block straddles the host loop end: it counts as a jump back before tick 0, so
    // the sounding note is released and tick 0 plays where the host loop starts again.
    const auto events = driver.next (600, renderWith (player));
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].bytes, bytes ({0x80, 61, 0}));
    EXPECT_EQ (events[0].offset, 0);
    EXPECT_EQ (events[1].bytes, bytes ({0x90, 60, 100}));
    EXPECT_EQ (events[1].offset, (int)std::ceil ((1920.0 - start) * 22.96875));
}

TEST_F (PlayerTest, StoppedOrTimelessHostsPlayNothing)
{
    player.setSequenceNow (makeStream (960, {on (60, 0), off (60, 480)}));

    driver.host.playing = false;
    EXPECT_TRUE (driver.next (512, renderWith (player)).empty());

    juce::MidiBuffer buffer;
    juce::AudioPlayHead::PositionInfo noTempo;
    noTempo.setIsPlaying (true);
    noTempo.setPpqPosition (0.0);
    player.renderNextBlock (buffer, 512, noTempo, -1, -1, false);
    EXPECT_TRUE (buffer.isEmpty());

    auto noPpq = driver.host.atTick (0.0);
    noPpq.setIsPlaying (true);
    noPpq.setPpqPosition ({});
    player.renderNextBlock (buffer, 512, noPpq, -1, -1, false);
    EXPECT_TRUE (buffer.isEmpty());
}

TEST_F (PlayerTest, RenderingsThatCannotAdvancePlayNothing)
{
    juce::MidiMessageSequence noEndOfTrack;
    noEndOfTrack.addEvent (on (60, 0));

    const juce::MidiMessageSequence cases[] = {makeStream (0, {on (60, 0), off (60, 0)}), noEndOfTrack,
                                               juce::MidiMessageSequence()};

    for (const auto& stream : cases)
    {
        mirel::MidiMessageSequencePlayer p;
        p.setSequenceNow (stream);
        BlockDriver d;
        d.runUntil (2000.0, 441, renderWith (p));
        EXPECT_TRUE (d.all.empty());
    }
}

TEST_F (PlayerTest, SetSequenceNowReleasesTheOldNotesEvenForAnEmptyRendering)
{
    player.setSequenceNow (makeStream (3840, {on (60, 0), off (60, 2000)}));
    driver.next (512, renderWith (player));

    player.setSequenceNow (juce::MidiMessageSequence());
    const auto events = driver.next (512, renderWith (player));
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].bytes, bytes ({0x80, 60, 0}));
    EXPECT_TRUE (driver.next (512, renderWith (player)).empty());
}

TEST_F (PlayerTest, QueuesOnlyRenderingsOfTheSameLength)
{
    player.setSequenceNow (makeStream (960, {on (60, 0)}));
    player.setPendingSequence (makeStream (960, {on (61, 0)}));
    EXPECT_TRUE (player.hasPendingSequence());

    player.setPendingSequence (makeStream (1920, {on (62, 0)}));
    EXPECT_FALSE (player.hasPendingSequence());

    player.setPendingSequence (makeStream (960, {on (63, 0)}));
    driver.next (512, renderWith (player)); // the first block swaps the pending rendering in
    const auto current = player.getCurrentSequence();
    ASSERT_EQ (current.getNumEvents(), 2) << "the marker is gone";
    EXPECT_EQ (current.getEventPointer (0)->message.getNoteNumber(), 63);
}

TEST_F (PlayerTest, KeyswitchPressReleasesSoundingNotesWithoutHold)
{
    player.setSequenceNow (makeStream (3840, {on (60, 0), off (60, 2000)}));
    driver.next (512, renderWith (player));
    const auto events = driver.next (512, renderWith (player, 100));

    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].bytes, bytes ({0x80, 60, 0}));
    EXPECT_EQ (events[0].offset, 100);
}

TEST_F (PlayerTest, WithHoldThePhraseSoundsOnlyWhileItsKeyIsHeld)
{
    player.setPlaybackOptions ({true, true, false});
    player.setSequenceNow (makeStream (3840, {on (60, 5), off (60, 2000), on (61, 30), off (61, 40)}));

    // Not held: skipped, and not carried either.
    EXPECT_TRUE (driver.next (200, renderWith (player)).empty());

    const auto held = driver.next (512, renderWith (player, 0));
    ASSERT_FALSE (held.empty());

    const auto released = driver.next (512, renderWith (player, -1, 50));
    ASSERT_FALSE (released.empty());
    EXPECT_EQ (released.back().offset, 50);
    EXPECT_TRUE (soundingAfter (driver.all).empty());
}

TEST_F (PlayerTest, RetriggerMakesThePressLoopPositionZero)
{
    player.setPlaybackOptions ({true, false, true});
    player.setSequenceNow (makeStream (3840, {on (60, 0), off (60, 100)}));
    driver.tick = 0.0;
    const auto events = driver.next (512, renderWith (player, 100));

    ASSERT_FALSE (events.empty());
    EXPECT_EQ (events[0].bytes, bytes ({0x90, 60, 100}));
    EXPECT_EQ (events[0].offset, 100);

    // Retrigger needs keyswitches enabled; otherwise the loop follows the host.
    mirel::MidiMessageSequencePlayer plain;
    plain.setPlaybackOptions ({false, false, true});
    plain.setSequenceNow (makeStream (3840, {on (60, 0), off (60, 100)}));
    BlockDriver other;
    const auto host = other.next (512, renderWith (plain, 100));
    ASSERT_FALSE (host.empty());
    EXPECT_EQ (host[0].offset, 0);
}

// A flush releases a tagged note with its tag: the row mapping ends that note's record, not the
// row's other notes.
TEST_F (PlayerTest, TaggedNotesPassThroughAndAreReleasedWithTheirTag)
{
    const auto taggedOn = mirel::TaggedNote::encode (on (5, 0), 3);
    const auto taggedOff = mirel::TaggedNote::encode (off (5, 3000), 3);
    player.setSequenceNow (makeStream (3840, {taggedOn, taggedOff}));
    const auto first = driver.next (512, renderWith (player));
    ASSERT_EQ (first.size(), 1u);
    EXPECT_EQ (first[0].bytes.size(), 7u);

    const auto flushed = driver.next (512, renderWith (player, 0));
    ASSERT_EQ (flushed.size(), 1u);
    EXPECT_EQ (flushed[0].bytes,
               std::vector<juce::uint8> (taggedOff.getRawData(),
                                         taggedOff.getRawData() + taggedOff.getRawDataSize()));
}

TEST_F (PlayerTest, ListenersHearEveryWrapAndSwap)
{
    struct Counter : mirel::MidiMessageSequencePlayer::Listener
    {
        mirel::MidiMessageSequencePlayer* player = nullptr;
        juce::MidiMessageSequence next;
        int swaps = 0, loops = 0;

        void sequenceSwapped (mirel::MidiMessageSequencePlayer* p) override
        {
            ++swaps;
            p->setPendingSequence (next); // queued from inside the render, as the manager does
        }

        void sequenceLooped (mirel::MidiMessageSequencePlayer*) override { ++loops; }
    } counter;

    counter.next = makeStream (960, {on (60, 0), off (60, 10)});
    player.addListener (&counter);
    player.setSequenceNow (counter.next);
    player.setPendingSequence (counter.next);
    driver.runUntil (3 * 960 + 100, 441, renderWith (player));

    EXPECT_EQ (counter.loops, 3);
    EXPECT_EQ (counter.swaps, 4) << "the first block and every wrap";
    EXPECT_EQ (count (driver.all, &OutEvent::isNoteOn), 4);
    player.removeListener (&counter);
}
