/*
 * Feeds MIDI blocks through a note latcher and compares the events that come out as text lines.
 * While latching, note-offs are withheld and the chord sounds on until a key is pressed with no
 * other key down. The latcher keeps its held keys and chord between the blocks of one test, so the
 * order of the run() calls matters; each test starts with a new one.
 */
#include "MidiTestHelpers.h"

#include <gtest/gtest.h>
#include <mirel_lib/mirel_lib.h>

using namespace riffloom::test;

namespace
{
struct LatcherFixture : ::testing::Test
{
    // Takes the buffer by value because processBlock() rewrites it in place, and the rewritten
    // copy is what gets described.
    Lines run (juce::MidiBuffer midi)
    {
        latcher.processBlock (audio, midi);
        return describe (midi);
    }

    // Its 64 samples set the block length, so valid event positions are 0 to 63.
    juce::AudioBuffer<float> audio{2, 64};
    mirel::NoteLatcher latcher;
};
} // namespace

TEST_F (LatcherFixture, ReleasedChordSoundsUntilTheNextKeyIsPressedWithNoKeyDown)
{
    EXPECT_EQ (run (makeBuffer ({{0, on (1, 60, 100)}, {0, on (1, 64, 90)}})),
               (Lines{"0: on 1 60 100", "0: on 1 64 90"}));
    EXPECT_EQ (run (makeBuffer ({{5, off (1, 60)}, {6, off (1, 64)}})), Lines{});
    // The withheld offs come out at the new key's own position, 40, and before its note-on.
    EXPECT_EQ (run (makeBuffer ({{40, on (1, 67, 80)}})),
               (Lines{"40: off 1 60 0", "40: off 1 64 0", "40: on 1 67 80"}));
}

TEST_F (LatcherFixture, KeyPressedWhileOthersAreDownAddsToTheChord)
{
    // C, then E while C is down, C released: nothing; then E released and D
    // pressed while nothing is down releases both.
    EXPECT_EQ (run (makeBuffer ({{0, on (1, 60, 100)}, {10, on (1, 64, 100)}, {20, off (1, 60)}})),
               (Lines{"0: on 1 60 100", "10: on 1 64 100"}));
    EXPECT_EQ (run (makeBuffer ({{3, off (1, 64)}, {9, on (1, 62, 70)}})),
               (Lines{"9: off 1 60 0", "9: off 1 64 0", "9: on 1 62 70"}));
}

TEST_F (LatcherFixture, KeyStruckTwiceInOneChordIsReleasedOnce)
{
    // Note 62 stays down throughout, so striking 60 again continues the same chord instead of
    // starting a new one.
    run (makeBuffer ({{0, on (1, 60, 100)},
                      {1, on (1, 62, 100)},
                      {2, off (1, 60)},
                      {3, on (1, 60, 90)},
                      {4, off (1, 60)},
                      {5, off (1, 62)}}));
    EXPECT_EQ (run (makeBuffer ({{7, on (1, 67, 80)}})),
               (Lines{"7: off 1 60 0", "7: off 1 62 0", "7: on 1 67 80"}));
}

TEST_F (LatcherFixture, SameNoteOnAnotherChannelIsAnotherKey)
{
    run (makeBuffer ({{0, on (1, 60, 100)}, {0, on (2, 60, 100)}, {1, off (1, 60)}}));
    // Channel 2's C is still down, so this note joins the chord.
    EXPECT_EQ (run (makeBuffer ({{2, on (1, 64, 100)}})), Lines{"2: on 1 64 100"});
}

TEST_F (LatcherFixture, SwitchingTheLatchOffReleasesWithheldNotesAtTheNextBlockStart)
{
    run (makeBuffer ({{0, on (1, 60, 100)}, {5, off (1, 60)}}));
    latcher.setLatchEnabled (false);
    // The release is placed at sample 0, ahead of the new note at the same position. From here on
    // note-offs pass straight through.
    EXPECT_EQ (run (makeBuffer ({{0, on (1, 62, 100)}, {8, off (1, 62)}})),
               (Lines{"0: off 1 60 0", "0: on 1 62 100", "8: off 1 62 0"}));
    // The earlier release must not be repeated in later blocks.
    EXPECT_EQ (run (makeBuffer ({{1, on (1, 64, 100)}})), Lines{"1: on 1 64 100"});
}

TEST_F (LatcherFixture, UnlatchedInputKeepsOnlyEventsInsideTheBlock)
{
    latcher.setLatchEnabled (false);
    // Positions 0 and 63 are the first and last inside the block; -1 and 64 lie just outside and
    // are dropped.
    EXPECT_EQ (run (makeBuffer (
                   {{-1, on (1, 59, 100)}, {0, on (1, 60, 100)}, {63, off (1, 60)}, {64, on (1, 61, 100)}})),
               (Lines{"0: on 1 60 100", "63: off 1 60 0"}));
}

TEST_F (LatcherFixture, OtherEventsPassAtTheirPositionsWhileLatching)
{
    // Only the note-off at 5 is withheld. Pitch wheel 9000 is 70 x 128 + 40, sent low part first,
    // hence 28 46 in hex.
    EXPECT_EQ (run (makeBuffer ({{3, cc (1, 7, 90)},
                                 {4, on (1, 60, 100)},
                                 {5, off (1, 60)},
                                 {6, juce::MidiMessage::pitchWheel (1, 9000)}})),
               (Lines{"3: cc 1 7 90", "4: on 1 60 100", "6: e0 28 46"}));
}
