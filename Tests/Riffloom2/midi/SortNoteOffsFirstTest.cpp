/*
 * Feeds one crowded buffer to sortNoteOffsFirst and compares the listing afterwards.
 */
#include "midi/SortNoteOffsFirst.h"
#include "MidiTestHelpers.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

TEST (SortNoteOffsFirst, PutsReleasesFirstAtEachPositionKeepingEachGroupsOrder)
{
    // At position 0 the velocity-0 note-on counts as a release, so it moves ahead with the
    // note-off, yet both are still printed as they came in.
    auto midi = makeBuffer ({{0, on (1, 60, 100)},
                             {0, cc (1, 7, 1)},
                             {0, off (1, 62)},
                             {0, on (1, 64, 0)},
                             {5, on (1, 65, 100)},
                             {5, off (1, 65)},
                             {9, cc (1, 7, 2)}});
    juce::MidiBuffer scratch;
    sortNoteOffsFirst (midi, scratch);

    EXPECT_EQ (describe (midi), (Lines{"0: off 1 62 0", "0: on 1 64 0", "0: on 1 60 100", "0: cc 1 7 1",
                                       "5: off 1 65 0", "5: on 1 65 100", "9: cc 1 7 2"}));
}
