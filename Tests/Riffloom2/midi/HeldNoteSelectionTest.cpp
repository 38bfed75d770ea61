/*
 * Checks which held notes a row plays, given its trigger type, value and channel. The pool is
 * filled with note-ons, selectForRow picks from it, and the result is compared as text of
 * note/velocity/channel. Types that choose a single note return an empty note, shown as -1/0/-1,
 * when there is nothing to choose; the All type returns a list that may be empty. Fixed rows do
 * not depend on the pool.
 */
#include "midi/HeldNotePool.h"
#include "MidiTestHelpers.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
// The type is stored as a plain int, so a test can pass a number that no trigger type has, as the
// case with 9 does.
RowSettings row (RowTriggerType type, int value, int channel = 1)
{
    RowSettings settings;
    settings.type = (int)type;
    settings.value = value;
    settings.channel = channel;
    return settings;
}

juce::String describe (const juce::Array<HeldNote>& notes)
{
    juce::StringArray parts;
    for (const auto& n : notes)
        parts.add (juce::String (n.note) + "/" + juce::String (n.getVelocityByte()) + "/"
                   + juce::String (n.channel));
    return parts.joinIntoString (" ");
}
} // namespace

TEST (HeldNoteSelection, EachTriggerTypePicksItsNote)
{
    juce::Random random (1);
    HeldNotePool pool (random);
    // Arrival order 64, 60, 67; 64 and 67 are equally loud.
    pool.updateFromBuffer (makeBuffer ({{0, on (1, 64, 100)}, {1, on (2, 60, 50)}, {2, on (3, 67, 100)}}));

    struct Case
    {
        RowSettings row;
        bool fill;
        const char* expected;
    };

    // Pitch counts up from the lowest note and may run into the ladder: value 3 is 72, with the
    // velocity and channel of 60. Value 16 means the highest held note, not the ladder's index 16.
    // Velocity counts up from the quietest, with ties in arrival order, so 64 comes before 67;
    // Timing counts by arrival. For both, 8 means the last one, while other values past the held
    // notes give the empty note. All keeps arrival order and leaves the ladder out even with fill
    // on.
    const Case cases[] = {
        {row (RowTriggerType::Pitch, 0), true, "60/50/2"},
        {row (RowTriggerType::Pitch, 2), true, "67/100/3"},
        {row (RowTriggerType::Pitch, 3), true, "72/50/2"},
        {row (RowTriggerType::Pitch, 3), false, "-1/0/-1"},
        {row (RowTriggerType::Pitch, 16), true, "67/100/3"},
        {row (RowTriggerType::Pitch, 16), false, "67/100/3"},
        {row (RowTriggerType::Velocity, 0), true, "60/50/2"},
        {row (RowTriggerType::Velocity, 1), true, "64/100/1"},
        {row (RowTriggerType::Velocity, 2), true, "67/100/3"},
        {row (RowTriggerType::Velocity, 8), true, "67/100/3"},
        {row (RowTriggerType::Velocity, 3), true, "-1/0/-1"},
        {row (RowTriggerType::Timing, 0), true, "64/100/1"},
        {row (RowTriggerType::Timing, 2), true, "67/100/3"},
        {row (RowTriggerType::Timing, 8), true, "67/100/3"},
        {row (RowTriggerType::Timing, 5), true, "-1/0/-1"},
        {row (RowTriggerType::Fixed, 72, 5), true, "72/127/5"},
        {row (RowTriggerType::All, 0), true, "64/100/1 60/50/2 67/100/3"},
        // A stored type outside 0..5 plays as Pitch; a channel outside 1..16 as channel 1.
        {row ((RowTriggerType)9, 0), true, "60/50/2"},
        {row (RowTriggerType::Fixed, 40, 0), true, "40/127/1"},
    };

    for (const auto& c : cases)
    {
        // The pool stays the same for all cases; switching the flag takes effect at the next
        // selection.
        pool.fillOctaves = c.fill;
        EXPECT_EQ (describe (pool.selectForRow (c.row)), c.expected)
            << "type " << c.row.type << " value " << c.row.value << (c.fill ? " with fill" : "");
    }
}

TEST (HeldNoteSelection, WithNothingHeldOnlyFixedRowsPlay)
{
    HeldNotePool pool;

    for (const auto type :
         {RowTriggerType::Pitch, RowTriggerType::Velocity, RowTriggerType::Timing, RowTriggerType::Random})
        for (const auto value : {0, 8, 16})
            EXPECT_EQ (describe (pool.selectForRow (row (type, value))), "-1/0/-1")
                << (int)type << " " << value;

    EXPECT_EQ (describe (pool.selectForRow (row (RowTriggerType::Fixed, 36, 10))), "36/127/10");
    // An empty list, unlike the single empty note of the types above.
    EXPECT_TRUE (pool.selectForRow (row (RowTriggerType::All, 0)).isEmpty());
}

TEST (HeldNoteSelection, LatestIsTheOnlyNoteWhenOneIsHeld)
{
    HeldNotePool pool;
    pool.add (on (4, 50, 64));
    // Value 8 is not an index, so it finds the note even when one key is held.
    EXPECT_EQ (describe (pool.selectForRow (row (RowTriggerType::Timing, 8))), "50/64/4");
    EXPECT_EQ (describe (pool.selectForRow (row (RowTriggerType::Velocity, 8))), "50/64/4");
}

TEST (HeldNoteSelection, RandomRowsDrawEveryHeldNote)
{
    // The fixed seed makes the draws repeatable, so the count limits below cannot fail now and
    // then.
    juce::Random random (99);
    HeldNotePool pool (random);
    pool.updateFromBuffer (makeBuffer ({{0, on (1, 60, 100)}, {0, on (1, 64, 100)}, {0, on (1, 67, 100)}}));

    std::map<int, int> counts;
    juce::Array<HeldNote> result;
    result.ensureStorageAllocated (128);

    for (int i = 0; i < 300; ++i)
    {
        // The same array is passed in on each turn; a size of 1 shows that the old result is
        // replaced, not added to.
        pool.selectForRow (row (RowTriggerType::Random, 0), result);
        ASSERT_EQ (result.size(), 1);
        ++counts[result[0].note];
    }

    // A note that was never drawn has no entry in the map, so the loop below could not notice it.
    // An even spread of 300 draws would be about 100 per note, which leaves a wide margin above
    // 50.
    EXPECT_EQ (counts.size(), 3u);
    for (const auto& [note, count] : counts)
        EXPECT_GT (count, 50) << note;
}
