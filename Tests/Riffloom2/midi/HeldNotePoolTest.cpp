/*
 * Checks the set of keys held down and the views taken from it. Note-ons and note-offs change the
 * pool, which keeps arrival order; the pitch-sorted view is derived from it and, with fillOctaves
 * on, continues above the highest held note with repeats of the held pitch classes. The release
 * scan plays a block against the held keys without changing them. The comparator test at the end
 * pins the event order in which releases come before note-ons at the same time.
 */
#include "midi/HeldNotePool.h"
#include "MidiTestHelpers.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
std::vector<int> noteNumbers (const juce::Array<HeldNote>& notes)
{
    std::vector<int> numbers;
    for (const auto& n : notes)
        numbers.push_back (n.note);
    return numbers;
}

void hold (HeldNotePool& pool, std::initializer_list<int> notes)
{
    for (auto n : notes)
        pool.add (on (1, n, 100));
}
} // namespace

TEST (HeldNotePool, SortedByPitchFillsTheOctavesAboveTheHighestNote)
{
    HeldNotePool pool;
    hold (pool, {67, 60, 64});

    // The held notes 60, 64, 67 come first, then the same classes go on upward from 72. The last
    // rung, 132 = 120 + 12, lies above the MIDI range, so code that sends these pitches must check
    // them.
    EXPECT_EQ (noteNumbers (pool.sortedByPitch()),
               (std::vector<int>{60, 64, 67, 72, 76, 79, 84, 88, 91, 96, 100, 103, 108, 112, 115, 120, 124,
                                 127, 132}));

    pool.fillOctaves = false;
    EXPECT_EQ (noteNumbers (pool.sortedByPitch()), (std::vector<int>{60, 64, 67}));
}

TEST (HeldNotePool, LadderRepeatsEachPitchClassWithItsFirstArrival)
{
    HeldNotePool single;
    hold (single, {62});
    EXPECT_EQ (noteNumbers (single.sortedByPitch()), (std::vector<int>{62, 74, 86, 98, 110, 122, 134}));

    HeldNotePool pool;
    pool.add (on (3, 72, 127));
    pool.add (on (2, 60, 50));
    pool.add (on (4, 127, 10));
    const auto sorted = pool.sortedByPitch();

    // 60 and 72 share a class and 127 is a G, so the next rung is the C at 132. It carries the
    // velocity and channel of 72, which arrived before 60: 127 / 127 = 1.0 on channel 3.
    EXPECT_EQ (noteNumbers (sorted), (std::vector<int>{60, 72, 127, 132}));
    EXPECT_EQ (sorted[3], HeldNote (132, 1.0f, 3)); // class C from 72, its first arrival
}

TEST (HeldNotePool, AKeyIsHeldOnceWhateverItsChannel)
{
    HeldNotePool pool;
    pool.updateFromBuffer (
        makeBuffer ({{0, on (1, 60, 127)}, {1, on (2, 60, 50)}, {2, on (1, 64, 100)}, {3, cc (1, 64, 127)}}));
    // The second note-on for 60 changes nothing: the first velocity and channel stay. The
    // controller is ignored although its number is 64.
    EXPECT_EQ (pool.getAll(),
               (juce::Array<HeldNote>{HeldNote (60, 1.0f, 1), HeldNote (64, 100.0f / 127.0f, 1)}));

    // Keys are matched by note number alone, so a release on channel 5 lifts a key pressed on
    // channel 1.
    pool.updateFromBuffer (makeBuffer ({{0, off (5, 60)}}));
    EXPECT_EQ (noteNumbers (pool.getAll()), std::vector<int>{64});

    // A note-on with velocity 0 is a release in MIDI.
    pool.updateFromBuffer (makeBuffer ({{0, on (1, 64, 0)}}));
    EXPECT_TRUE (pool.getAll().isEmpty());
}

TEST (HeldNotePool, NthByPitchReachesIntoTheLadderOnlyWithFill)
{
    HeldNotePool pool;
    EXPECT_TRUE (pool.nthByPitch (0).isEmpty());

    hold (pool, {64, 60, 67});
    EXPECT_EQ (pool.nthByPitch (0).note, 60);
    EXPECT_EQ (pool.nthByPitch (3).note, 72);
    // The sorted view has 19 entries here, 3 held and 16 from the ladder, so 18 is the last valid
    // index; past it an empty note comes back.
    EXPECT_EQ (pool.nthByPitch (18).note, 132);
    EXPECT_TRUE (pool.nthByPitch (19).isEmpty());
    EXPECT_TRUE (pool.nthByPitch (-1).isEmpty());

    pool.fillOctaves = false;
    EXPECT_TRUE (pool.nthByPitch (3).isEmpty());
}

TEST (HeldNotePool, ClearEmptiesThePool)
{
    HeldNotePool pool;
    hold (pool, {60, 61});
    pool.clear();
    EXPECT_TRUE (pool.getAll().isEmpty());
    hold (pool, {62});
    EXPECT_EQ (noteNumbers (pool.getAll()), std::vector<int>{62});
}

TEST (HeldNotePool, ReleaseScanFindsTheFirstNoteOnAfterAllKeysAreUp)
{
    struct Case
    {
        const char* what;
        std::initializer_list<int> held;
        juce::MidiBuffer block;
        int expected;
    };

    // The scan gives the sample of the first note-on that finds no key down, or -1. In the joining
    // case 64 arrives at 5, so the release of 60 at 10 is not enough; 64 goes at 20 and the
    // note-on at 30 counts. At a shared sample releases are applied first, even if they were added
    // later.
    const Case cases[] = {
        {"nothing held", {}, makeBuffer ({{5, on (1, 60, 100)}}), 5},
        {"all released first",
         {60, 62},
         makeBuffer ({{0, off (1, 60)}, {40, off (2, 62)}, {100, on (1, 64, 90)}}),
         100},
        {"velocity 0 releases", {60}, makeBuffer ({{10, on (1, 60, 0)}, {20, on (1, 64, 90)}}), 20},
        {"note-off first at one sample", {60}, makeBuffer ({{50, on (1, 64, 90)}, {50, off (1, 60)}}), 50},
        {"a key stays down", {60, 62}, makeBuffer ({{0, off (1, 60)}, {10, on (1, 64, 90)}}), -1},
        {"a new key joins before the release",
         {60},
         makeBuffer ({{5, on (1, 64, 90)}, {10, off (1, 60)}, {20, off (1, 64)}, {30, on (1, 67, 90)}}),
         30},
        {"only releases", {60}, makeBuffer ({{10, off (1, 60)}, {11, cc (1, 1, 2)}}), -1},
    };

    for (const auto& c : cases)
    {
        HeldNotePool pool;
        hold (pool, c.held);
        EXPECT_EQ (pool.releaseScan (c.block), c.expected) << c.what;
        EXPECT_EQ (pool.getAll().size(), (int)c.held.size()) << c.what << ": the scan changed the pool";
    }
}

TEST (NoteEventComparator, OrdersByTimeThenReleasesThenNoteNumber)
{
    const auto at = [] (juce::MidiMessage m, double time) { return m.withTimeStamp (time); };

    EXPECT_LT (NoteEventComparator::compareElements (at (on (1, 70, 1), 1.0), at (off (1, 10), 2.0)), 0);
    EXPECT_LT (NoteEventComparator::compareElements (at (off (1, 70), 1.0), at (on (1, 10, 1), 1.0)), 0);
    EXPECT_LT (NoteEventComparator::compareElements (at (on (1, 70, 0), 1.0), at (on (1, 10, 1), 1.0)), 0);
    EXPECT_LT (NoteEventComparator::compareElements (at (on (1, 10, 1), 1.0), at (on (2, 70, 1), 1.0)), 0);
    // Channel and velocity take no part in the order, so these two compare as equal.
    EXPECT_EQ (NoteEventComparator::compareElements (at (on (1, 10, 5), 1.0), at (on (2, 10, 9), 1.0)), 0);
}
