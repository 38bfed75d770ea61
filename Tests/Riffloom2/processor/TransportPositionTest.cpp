/*
 * Checks two classes that rewrite a host's position in place: one puts its own running beat count
 * in place of the host's, the other shifts the host's beats so that a retrigger lands on zero.
 * Both carry state from block to block, so the order of calls within a test matters.
 */
#include "midi/InternalTransport.h"
#include "midi/RetriggerAnchor.h"

#include <gtest/gtest.h>

namespace
{
// At 120 bpm and 48 kHz a beat is 24000 samples. The playing flag keeps its default, false, so a
// true one later comes from the code under test.
juce::AudioPlayHead::PositionInfo hostPosition (double ppq, double lastBarStart)
{
    juce::AudioPlayHead::PositionInfo position;
    position.setBpm (120.0);
    position.setPpqPosition (ppq);
    position.setPpqPositionOfLastBarStart (lastBarStart);
    position.setIsLooping (true);
    return position;
}
} // namespace

TEST (InternalTransport, RunsOnFromWhereItStoppedAtTheHostsTempo)
{
    InternalTransport transport;
    transport.setSampleRate (48000.0);

    // 480 samples at 120 bpm and 48 kHz are 0.02 beat.
    for (const auto expected : {0.0, 0.02})
    {
        // Rebuilt with the same 7.5 each pass, so only the transport's own count can move the
        // result.
        auto position = hostPosition (7.5, 4.0);
        transport.advance (position, 480);
        EXPECT_DOUBLE_EQ (*position.getPpqPosition(), expected);
        EXPECT_TRUE (position.getIsPlaying());
        EXPECT_FALSE (position.getIsLooping());
    }

    auto position = hostPosition (7.5, 4.0);
    transport.advance (position, 480);
    EXPECT_DOUBLE_EQ (*position.getPpqPositionOfLastBarStart(), 0.02);
    // Three blocks of 0.02 beat: the count already stands at the next block's start.
    EXPECT_DOUBLE_EQ (transport.getPpq(), 0.06);
}

TEST (InternalTransport, IncompletePositionsStayAsTheHostGaveThem)
{
    InternalTransport transport;
    transport.setSampleRate (48000.0);

    auto noBarStart = hostPosition (7.5, 0.0);
    noBarStart.setPpqPositionOfLastBarStart ({});
    auto noTempo = hostPosition (7.5, 4.0);
    noTempo.setBpm ({});

    for (auto position : {noBarStart, noTempo})
    {
        transport.advance (position, 480);
        EXPECT_EQ (*position.getPpqPosition(), 7.5);
        EXPECT_FALSE (position.getIsPlaying());
    }

    // Neither incomplete block moved the count.
    EXPECT_EQ (transport.getPpq(), 0.0);
}

TEST (RetriggerAnchor, RetriggerSampleBecomesPpqZeroForThisAndLaterBlocks)
{
    RetriggerAnchor anchor;
    anchor.setSampleRate (48000.0);

    auto first = hostPosition (10.0, 8.0);
    first.setLoopPoints (juce::AudioPlayHead::LoopPoints{8.0, 16.0});
    anchor.apply (first, 256);

    // The retrigger falls 256 samples into the block, so the block's own start becomes negative.
    const auto offset = 10.0 + 256.0 / 24000.0;
    EXPECT_DOUBLE_EQ (*first.getPpqPosition(), 10.0 - offset); // -0.010666...
    EXPECT_DOUBLE_EQ (*first.getPpqPositionOfLastBarStart(), 8.0 - offset);
    EXPECT_DOUBLE_EQ (first.getLoopPoints()->ppqStart, 8.0 - offset);
    EXPECT_DOUBLE_EQ (first.getLoopPoints()->ppqEnd, 16.0 - offset);

    // This block starts 512 samples after the first, hence 256 after the retrigger; -1 brings no
    // new one, so the stored offset applies.
    auto next = hostPosition (10.0 + 512.0 / 24000.0, 8.0);
    anchor.apply (next, -1);
    EXPECT_NEAR (*next.getPpqPosition(), 256.0 / 24000.0, 1.0e-12);
    EXPECT_FALSE (next.getLoopPoints().hasValue());

    anchor.reset();
    auto afterReset = hostPosition (12.0, 8.0);
    anchor.apply (afterReset, -1);
    EXPECT_EQ (*afterReset.getPpqPosition(), 12.0);
}

TEST (RetriggerAnchor, IncompletePositionsAreNotShiftedAndDoNotMoveTheAnchor)
{
    RetriggerAnchor anchor;
    anchor.setSampleRate (48000.0);

    auto noTempo = hostPosition (10.0, 8.0);
    noTempo.setBpm ({});
    // Sample 0 is a retrigger too, but without a tempo it leaves the offset at zero.
    anchor.apply (noTempo, 0);

    EXPECT_EQ (*noTempo.getPpqPosition(), 10.0);
    EXPECT_EQ (anchor.getPpqOffset(), 0.0);
}
