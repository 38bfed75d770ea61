#include "midi/SwingStage.h"
#include "MidiTestHelpers.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
juce::AudioPlayHead::PositionInfo positionAt (double ppq, double bpm = 120.0)
{
    juce::AudioPlayHead::PositionInfo position;
    position.setBpm (bpm);
    position.setPpqPosition (ppq);
    position.setIsPlaying (true);
    return position;
}

struct SwingFixture : ::testing::Test
{
    SwingFixture()
    {
        swing.setSampleRate (48000.0); // 24000 samples per beat at 120 bpm
        swing.setAmount (1.0);
    }

    Lines run (juce::MidiBuffer midi, int blockLength, const juce::AudioPlayHead::PositionInfo& position)
    {
        juce::AudioBuffer<float> block (1, blockLength);
        swing.process (block, midi, position);
        return describe (midi);
    }

    SwingStage swing;
};
} // namespace

TEST (SwingStage, WarpKeepsPeriodEndsAndMovesTheMiddle)
{
    const std::tuple<double, double, double> cases[] = {
        {0.0, 1.0, 0.0}, {0.25, 1.0, 0.375}, {0.5, 1.0, 0.75}, {0.75, 1.0, 0.875},
        {1.0, 1.0, 1.0}, {0.5, 0.5, 0.625},  {0.3, 0.0, 0.3},  {0.8, 0.0, 0.8},
    };

    for (const auto& [phase, amount, expected] : cases)
        EXPECT_DOUBLE_EQ (SwingStage::warpPhase (phase, amount), expected) << phase << " at " << amount;
}

TEST (SwingStage, RatesGiveTheirPeriods)
{
    SwingStage swing;
    EXPECT_EQ (swing.getRate(), 2);
    EXPECT_EQ (swing.getPeriod(), 0.5);

    for (const auto& [code, period] : {std::pair{1, 0.25}, {2, 0.5}, {3, 1.0}, {0, 1.0}, {7, 1.0}})
    {
        swing.setRate (code);
        EXPECT_EQ (swing.getPeriod(), period) << code;
    }
}

TEST_F (SwingFixture, SixteenthSwingDelaysTheOffbeat)
{
    // On the period start nothing moves; the second sixteenth (p = 0.5) moves by a
    // quarter of the period, 3000 samples. Controllers swing like notes.
    EXPECT_EQ (run (makeBuffer ({{0, on (1, 60, 100)},
                                 {6000, on (1, 62, 100)},
                                 {6000, cc (1, 1, 5)},
                                 {12000, on (1, 64, 100)}}),
                    13000, positionAt (0.0)),
               (Lines{"0: on 1 60 100", "9000: on 1 62 100", "9000: cc 1 1 5", "12000: on 1 64 100"}));
}

// Short messages wait inside the queue and longer ones apart from it; both come out whole, in
// the order they came.
TEST_F (SwingFixture, MessagesOfEverySizeWaitAndComeOutWhole)
{
    const juce::uint8 sysEx[] = {0xf0, 0x7d, 0x01, 0x02, 0x03, 0xf7};
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::channelPressureChange (2, 40), 6000);
    midi.addEvent (sysEx, (int)sizeof (sysEx), 6000);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 5), 6000);
    midi.addEvent (sysEx, (int)sizeof (sysEx), 6000);

    EXPECT_EQ (run (midi, 8000, positionAt (0.0)), Lines{});
    EXPECT_EQ (run ({}, 8000, positionAt (8000.0 / 24000.0)),
               (Lines{"1000: d1 28", "1000: f0 7d 01 02 03 f7", "1000: cc 1 1 5",
                      "1000: f0 7d 01 02 03 f7"}));
}

TEST_F (SwingFixture, EighthSwingDelaysEachQuarterOfTheBeat)
{
    swing.setRate (3);
    EXPECT_EQ (
        run (makeBuffer ({{6000, on (1, 60, 100)},
                          {12000, on (1, 61, 100)},
                          {18000, on (1, 62, 100)},
                          {24000, on (1, 63, 100)}}),
             30000, positionAt (4.0)),
        (Lines{"9000: on 1 60 100", "18000: on 1 61 100", "21000: on 1 62 100", "24000: on 1 63 100"}));
}

TEST_F (SwingFixture, EventsDelayedPastTheBlockComeOutInTheNextBlock)
{
    // t = 400 has p = 1/30, so its delay is 200 samples: due at 600, 88 into the next block.
    EXPECT_EQ (run (makeBuffer ({{400, on (1, 60, 100)}}), 512, positionAt (0.0)), Lines{});
    // The next block starts 512 samples on; its event at 0 is delayed by 256.
    EXPECT_EQ (run (makeBuffer ({{0, off (1, 60)}}), 512, positionAt (512.0 / 24000.0)),
               (Lines{"88: on 1 60 100", "256: off 1 60 0"}));
}

TEST_F (SwingFixture, NegativePositionsAreOnlyEverDelayed)
{
    // Pre-roll a quarter beat before zero: sample 0 is the middle of a period.
    EXPECT_EQ (run (makeBuffer ({{0, on (1, 60, 100)}}), 4000, positionAt (-0.25)),
               Lines{"3000: on 1 60 100"});
    EXPECT_EQ (run (makeBuffer ({{0, on (1, 60, 100)}}), 4000, positionAt (-0.5)), Lines{"0: on 1 60 100"});
}

TEST_F (SwingFixture, PositionsThatCannotSwingPassEventsUnchanged)
{
    juce::AudioPlayHead::PositionInfo noTempo, noPpq;
    noTempo.setPpqPosition (0.25);
    noPpq.setBpm (120.0);

    const auto events = makeBuffer ({{0, on (1, 60, 100)}, {6000, on (1, 62, 100)}});
    const juce::AudioPlayHead::PositionInfo positions[] = {noTempo, noPpq, positionAt (0.25, 0.0),
                                                           positionAt (0.25, -120.0)};

    for (const auto& position : positions)
        EXPECT_EQ (run (events, 8000, position), describe (events));

    swing.setSampleRate (0.0);
    EXPECT_EQ (run (events, 8000, positionAt (0.25)), describe (events));
}

TEST_F (SwingFixture, QueuedEventsStillComeOutWhenSwingIsTurnedOff)
{
    run (makeBuffer ({{400, off (1, 60)}}), 512, positionAt (0.0));
    swing.setAmount (0.0);

    EXPECT_EQ (run (makeBuffer ({{10, on (1, 62, 100)}, {88, on (1, 64, 100)}}), 512, positionAt (0.02)),
               (Lines{"10: on 1 62 100", "88: off 1 60 0", "88: on 1 64 100"}));
    EXPECT_EQ (run (makeBuffer ({{700, on (1, 65, 100)}}), 512, positionAt (0.04)),
               Lines{"700: on 1 65 100"});
}

TEST_F (SwingFixture, ClearingDropsQueuedEvents)
{
    run (makeBuffer ({{400, on (1, 60, 100)}}), 512, positionAt (0.0));
    swing.clear();
    EXPECT_EQ (run ({}, 512, positionAt (512.0 / 24000.0)), Lines{});

    run (makeBuffer ({{400, on (1, 60, 100)}}), 512, positionAt (0.0));
    swing.setSampleRate (44100.0);
    EXPECT_EQ (run ({}, 512, positionAt (512.0 / 24000.0)), Lines{});
}

TEST_F (SwingFixture, AFractionalDelayRoundsUpToTheNextSample)
{
    // Half swing: s = 0.625, so in the first half of a period the delay is a quarter of t:
    // 1001 samples move by 250.25, rounded up to 251.
    swing.setAmount (0.5);
    EXPECT_EQ (run (makeBuffer ({{1001, on (1, 60, 100)}, {1004, off (1, 60)}}), 2048, positionAt (0.0)),
               (Lines{"1252: on 1 60 100", "1255: off 1 60 0"}));
}

TEST_F (SwingFixture, ANoteOffNeverOvertakesItsQueuedNoteOn)
{
    // The note-on waits until 600 (88 into the next block); swing is then turned off, and the
    // note-off arriving at 10 waits for it. Other notes are not held back.
    run (makeBuffer ({{400, on (1, 60, 100)}}), 512, positionAt (0.0));
    swing.setAmount (0.0);
    EXPECT_EQ (run (makeBuffer ({{10, off (1, 60)}, {20, off (1, 61)}}), 512, positionAt (512.0 / 24000.0)),
               (Lines{"20: off 1 61 0", "88: on 1 60 100", "88: off 1 60 0"}));
}

TEST_F (SwingFixture, AJumpSendsQueuedNoteOffsOfSoundingNotesAndDropsQueuedNoteOns)
{
    // All wait past the block: note-offs of notes that sound (60 twice on channel 1, 64 once on
    // channel 2), a third note-off of 60, the note-off of a note that never went out (61), a
    // note-on and a controller. Of a pitch only as many note-offs go as the output has sounding.
    run (makeBuffer ({{400, off (2, 64)},
                      {400, off (1, 60)},
                      {402, off (1, 61)},
                      {404, off (1, 60)},
                      {406, off (1, 60)},
                      {410, on (1, 62, 100)},
                      {420, cc (1, 1, 5)}}),
         512, positionAt (0.0));

    SoundingNoteCounts sounding;
    sounding.noteOn (1, 60);
    sounding.noteOn (1, 60);
    sounding.noteOn (2, 64);

    juce::MidiBuffer released;
    swing.releaseForJump (released, sounding);
    EXPECT_EQ (describe (released), (Lines{"0: off 2 64 0", "0: off 1 60 0", "0: off 1 60 0"}));
    EXPECT_TRUE (swing.hasQueuedEvents()) << "the controller still waits";
    EXPECT_EQ (run ({}, 512, positionAt (8.0)), (Lines{"118: cc 1 1 5"}));
}

TEST_F (SwingFixture, AQueueLongerThanItsFirstStorageKeepsEveryEventInOrder)
{
    // 3000 controllers in one 1-sample block on an offbeat sixteenth all wait the same delay
    // (3000 samples), and come out together, in the order they came.
    juce::MidiBuffer many;
    Lines expected;

    for (int i = 0; i < 3000; ++i)
    {
        many.addEvent (cc (1 + i % 16, 1 + i % 100, i % 128), 0);
        expected.push_back (describe (makeBuffer ({{2999, cc (1 + i % 16, 1 + i % 100, i % 128)}}))[0]);
    }

    EXPECT_EQ (run (many, 1, positionAt (0.25)), Lines{});
    EXPECT_EQ (run ({}, 8192, positionAt (0.25 + 1.0 / 24000.0)), expected);
    EXPECT_FALSE (swing.hasQueuedEvents());
}

TEST_F (SwingFixture, AStreamOfBlocksComesOutWholeWhileOldEventsLeaveAndNewOnesWait)
{
    // Eight controllers in every 64-sample block, each naming its place in the stream. At full
    // swing they wait up to 3000 samples, so hundreds wait while earlier ones go out. At a steady
    // amount the stream keeps its order; with the amount changing every block, later events fall
    // due before waiting ones, but none is lost or sent twice.
    constexpr int blockLength = 64, numBlocks = 600, perBlock = 8;

    for (const auto steady : {true, false})
    {
        swing.clear();
        std::vector<int> sent, expected;
        juce::AudioBuffer<float> block (1, blockLength);

        for (int b = 0; b < numBlocks || swing.hasQueuedEvents(); ++b)
        {
            juce::MidiBuffer midi;

            for (int i = 0; i < perBlock && b < numBlocks; ++i)
            {
                const auto id = (int)expected.size();
                midi.addEvent (cc (1, id / 128, id % 128), i * (blockLength / perBlock));
                expected.push_back (id);
            }

            swing.setAmount (steady || b % 2 == 0 ? 1.0 : 0.2);
            swing.process (block, midi, positionAt (b * blockLength / 24000.0));

            for (const auto metadata : midi)
                sent.push_back (metadata.data[1] * 128 + metadata.data[2]);
        }

        if (!steady)
            std::sort (sent.begin(), sent.end());

        EXPECT_EQ (sent, expected) << (steady ? "steady" : "changing");
    }
}
