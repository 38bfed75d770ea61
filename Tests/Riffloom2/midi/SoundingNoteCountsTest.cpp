/*
 * Sends short blocks through the gate of SoundingNoteCounts and compares what remains, so each
 * case shows which releases the running counts let pass.
 */
#include "midi/SoundingNoteCounts.h"
#include "MidiTestHelpers.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

TEST (SoundingNoteCounts, GateDropsOnlyReleasesOfPitchesThatDoNotSoundAndKeepsTheRestInOrder)
{
    struct Case
    {
        const char* what;
        juce::MidiBuffer block;
        Lines expected;
    };

    // Counts belong to a channel and pitch together: in the third case the velocity-0 note-on for
    // 62 on channel 3 is dropped although 62 sounds on channel 2.
    const Case cases[] = {
        {"nothing to drop",
         makeBuffer ({{0, on (1, 60, 100)}, {0, cc (1, 7, 1)}, {4, off (1, 60)}}),
         {"0: on 1 60 100", "0: cc 1 7 1", "4: off 1 60 0"}},
        {"a release in the middle",
         makeBuffer ({{0, on (1, 60, 100)},
                      {0, cc (1, 7, 1)},
                      {3, off (1, 61)},
                      {3, off (1, 60)},
                      {5, cc (1, 7, 2)}}),
         {"0: on 1 60 100", "0: cc 1 7 1", "3: off 1 60 0", "5: cc 1 7 2"}},
        {"the first event, and a velocity-0 note-on",
         makeBuffer ({{0, off (2, 62)}, {1, on (2, 62, 90)}, {2, on (2, 62, 0)}, {2, on (3, 62, 0)}}),
         {"1: on 2 62 90", "2: on 2 62 0"}},
        {"a pitch sounded twice takes two releases",
         makeBuffer ({{0, on (1, 64, 100)},
                      {0, on (1, 64, 100)},
                      {1, off (1, 64)},
                      {2, off (1, 64)},
                      {3, off (1, 64)}}),
         {"0: on 1 64 100", "0: on 1 64 100", "1: off 1 64 0", "2: off 1 64 0"}},
    };

    for (const auto& c : cases)
    {
        // A fresh counter means that nothing sounds before the block's first event.
        SoundingNoteCounts counts;
        juce::MidiBuffer scratch;
        // The gate edits its block in place and the cases are const, hence the copy.
        auto block = c.block;
        counts.gate (block, scratch);
        EXPECT_EQ (describe (block), c.expected) << c.what;
    }
}
