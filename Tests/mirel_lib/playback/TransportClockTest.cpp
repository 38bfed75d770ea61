#include <gtest/gtest.h>
#include <mirel_lib/mirel_lib.h>

namespace
{
juce::AudioPlayHead::PositionInfo playingAt (double ppq, double bpm = 120.0)
{
    juce::AudioPlayHead::PositionInfo p;
    p.setIsPlaying (true);
    p.setBpm (bpm);
    p.setPpqPosition (ppq);
    return p;
}

juce::AudioPlayHead::PositionInfo loopingAt (double ppq, double loopStart, double loopEnd)
{
    auto p = playingAt (ppq);
    p.setIsLooping (true);
    p.setLoopPoints (juce::AudioPlayHead::LoopPoints{loopStart, loopEnd});
    return p;
}

double ppqForTick (double tick) { return tick / 960.0; }
} // namespace

TEST (TransportClock, ConvertsTempoAndBlockLengthIntoTicks)
{
    mirel::TransportClock clock;
    const auto w = clock.getBlockWindow (512, playingAt (0.0));

    EXPECT_FALSE (w.jumped);
    EXPECT_DOUBLE_EQ (w.ticksPerSecond, 1920.0);
    EXPECT_DOUBLE_EQ (w.samplesPerTick, 22.96875);
    EXPECT_NEAR (w.endTick - w.startTick, 22.29, 0.005);
    EXPECT_DOUBLE_EQ (w.secondsPerBeat, 0.5);
    EXPECT_EQ (w.ticksPerQuarter, 960);
    EXPECT_EQ (w.numSamples, 512);
}

TEST (TransportClock, UnusableTimingGivesTheEmptyWindowAndKeepsState)
{
    mirel::TransportClock clock;
    clock.getBlockWindow (512, playingAt (0.0));

    juce::AudioPlayHead::PositionInfo noTempo;
    noTempo.setIsPlaying (true);
    noTempo.setPpqPosition (8.0);

    auto noPpq = playingAt (0.0);
    noPpq.setPpqPosition ({});

    for (const auto& p : {noTempo, noPpq, playingAt (8.0, 0.0), playingAt (8.0, -120.0)})
    {
        const auto w = clock.getBlockWindow (512, p);
        EXPECT_FALSE (w.jumped);
        EXPECT_EQ (w.endTick, 0.0);
        EXPECT_EQ (w.ticksPerSample, 0.0);
        EXPECT_EQ (w.numSamples, 0);
        EXPECT_FALSE (mirel::TransportClock::isPlaying (p));
    }

    // Still expects the block that follows the first one: no jump.
    EXPECT_FALSE (clock.getBlockWindow (512, playingAt (512.0 / 22050.0)).jumped);
}

TEST (TransportClock, DetectsJumpsAndStarts)
{
    mirel::TransportClock clock;
    const auto first = clock.getBlockWindow (441, playingAt (ppqForTick (1000.0)));
    EXPECT_FALSE (first.jumped); // the first block after construction

    // A host's rounding is no jump: up to 2 ticks plus 4 samples (here 0.0435 tick each) off
    // where the last block ended, either way; beyond that it is.
    EXPECT_FALSE (clock.getBlockWindow (441, playingAt (ppqForTick (first.endTick + 2.17))).jumped);
    const auto expected = clock.getBlockWindow (441, playingAt (ppqForTick (2000.0))).endTick;
    EXPECT_TRUE (clock.getBlockWindow (441, playingAt (ppqForTick (expected + 2.18))).jumped);
    const auto behind = clock.getBlockWindow (441, playingAt (ppqForTick (3000.0))).endTick;
    EXPECT_FALSE (clock.getBlockWindow (441, playingAt (ppqForTick (behind - 2.17))).jumped);

    auto stopped = playingAt (0.0);
    stopped.setIsPlaying (false);
    EXPECT_FALSE (clock.getBlockWindow (441, stopped).jumped);
    EXPECT_TRUE (clock.getBlockWindow (441, playingAt (ppqForTick (0.0) + 441.0 / 22050.0)).jumped);

    clock.reset();
    EXPECT_FALSE (clock.getBlockWindow (441, playingAt (50.0)).jumped);
    clock.setSampleRate (48000.0);
    EXPECT_FALSE (clock.getBlockWindow (441, playingAt (10.0)).jumped);
}

TEST (TransportClock, SteadyHostOnItsOwnTickGridNeverJumpsNorStepsBack)
{
    // 48 kHz, 1024-sample blocks at 120 bpm; the host gives each block's position on a grid of
    // 1/1920 quarter note, and now and then a sample early or late.
    mirel::TransportClock clock;
    clock.setSampleRate (48000.0);
    juce::Random random (7);
    double previousEnd = -1.0;

    for (int block = 0; block < 2000; ++block)
    {
        const auto exactSample = block * 1024.0 + (double)(random.nextInt (3) - 1);
        const auto ppq = std::round (exactSample / 24000.0 * 1920.0) / 1920.0;
        const auto w = clock.getBlockWindow (1024, playingAt (ppq));

        ASSERT_FALSE (w.jumped) << "block " << block;

        // A block that reads a little behind goes on from where the last one ended.
        if (previousEnd >= 0.0)
        {
            ASSERT_GE (w.startTick, previousEnd - 1.0e-9) << "block " << block;
        }

        ASSERT_NEAR (w.startTick, ppq * 960.0, 2.5) << "block " << block;
        previousEnd = w.endTick;
    }
}

TEST (TransportClock, LongRunsOfTinyBlocksStayOnTheHostsTicks)
{
    // Five seconds at 120 bpm, then five at 90, from a host that gives each block's position from
    // its sample count: a window that went on by adding block after block would fall behind by the
    // rounding of every addition.
    constexpr juce::int64 tempoChange = 220500;
    const auto hostPpq = [] (juce::int64 sample)
    {
        return sample < tempoChange ? (double)sample * 2.0 / 44100.0
                                    : 10.0 + (double)(sample - tempoChange) * 1.5 / 44100.0;
    };

    for (const auto blockSize : {1, 7})
    {
        mirel::TransportClock clock;
        double previousEnd = 0.0;
        double worst = 0.0;

        for (juce::int64 sample = 0; sample < 2 * tempoChange; sample += blockSize)
        {
            const auto w = clock.getBlockWindow (
                blockSize, playingAt (hostPpq (sample), sample < tempoChange ? 120.0 : 90.0));
            ASSERT_FALSE (w.jumped) << "sample " << sample;
            ASSERT_EQ (w.startTick, previousEnd) << "sample " << sample;
            worst = juce::jmax (worst, std::abs (w.startTick - hostPpq (sample) * 960.0));
            previousEnd = w.endTick;
        }

        EXPECT_LT (worst, 1.0e-9) << blockSize;
    }
}

TEST (TransportClock, BlockAcrossTheHostLoopEndIsMovedBackOneLoop)
{
    mirel::TransportClock clock;
    const auto samples = (int)std::round (0.2 * 22050.0); // 0.2 quarter notes at 120 bpm
    const auto w = clock.getBlockWindow (samples, loopingAt (3.9, 0.0, 4.0));

    EXPECT_TRUE (w.wrapsInBlock);
    EXPECT_TRUE (w.jumped);
    EXPECT_FALSE (w.endsAtHostLoopEnd);
    EXPECT_NEAR (w.startTick, -96.0, 1e-6);
    EXPECT_NEAR (w.endTick, 96.0, 1e-6);
    EXPECT_NEAR (w.ppqPosition, -0.1, 1e-9);
    EXPECT_DOUBLE_EQ (w.hostLoopEndTick, 3840.0);
    EXPECT_DOUBLE_EQ (w.hostLoopStartTick, 0.0);

    // The next block is expected at tick 96.
    EXPECT_FALSE (clock.getBlockWindow (samples, loopingAt (0.1, 0.0, 4.0)).jumped);
}

TEST (TransportClock, BlockEndingOnTheHostLoopEndDoesNotWrap)
{
    mirel::TransportClock clock;
    const auto w = clock.getBlockWindow (2205, loopingAt (3.9, 0.0, 4.0)); // 2205 samples = 0.1 quarter

    EXPECT_TRUE (w.endsAtHostLoopEnd);
    EXPECT_FALSE (w.wrapsInBlock);
    EXPECT_FALSE (w.jumped);
}

TEST (TransportClock, EmptyOrInvertedHostLoopsAreIgnored)
{
    for (const auto& [start, end] : {std::pair{0.0, 0.0}, {4.0, 2.0}})
    {
        mirel::TransportClock clock;
        const auto w = clock.getBlockWindow (4410, loopingAt (0.0, start, end));
        EXPECT_FALSE (w.wrapsInBlock);
        EXPECT_FALSE (w.jumped);
        EXPECT_NEAR (w.startTick, 0.0, 1e-9);
    }
}
