/*
 * Pins down how a row of the phrase's trigger table describes itself, guards its numbers and
 * survives being stored. Rows hold plain integers, so a type, value or channel out of range can be
 * kept as it is; the getters bring it into range when it is read. The storage tests send rows
 * through value trees, where a missing property, a foreign tree type and an invalid tree each have
 * their own outcome.
 */
#include "phrases/RowSettings.h"

#include <gtest/gtest.h>

namespace
{
// Stores the arguments unchecked, with the type cast to the int the row keeps.
RowSettings makeRow (RowTriggerType type, int value, int channel = 1, const juce::String& name = {})
{
    RowSettings row;
    row.type = (int)type;
    row.value = value;
    row.channel = channel;
    row.name = name;
    return row;
}
} // namespace

TEST (RowSettings, DescriptionsAndDisplayNames)
{
    using T = RowTriggerType;

    struct Case
    {
        RowSettings row;
        // Set, it makes a Pitch row of value 0 read "Lowest" instead of "Pitch 1"; a custom name
        // still wins over both.
        bool lowestLabel;
        const char* expected;
    };

    // Steps are stored from 0 and shown from 1, so Pitch 2 reads "Pitch 3", while the ends of a
    // range get words. Fixed notes count octaves from -2: 72 / 12 - 2 gives C4. The channel is
    // added unless it is 1, after a custom name too.
    for (auto& c :
         {Case{{}, false, "Pitch 1"}, Case{{}, true, "Lowest"},
          Case{makeRow (T::Pitch, 2, 2), true, "Pitch 3 (Ch 2)"},
          Case{makeRow (T::Pitch, 16), false, "Highest"},
          Case{makeRow (T::Velocity, 8, 3), false, "Loudest (Ch 3)"},
          Case{makeRow (T::Velocity, 0), false, "Quietest"},
          Case{makeRow (T::Velocity, 4), true, "Velocity 5"}, Case{makeRow (T::Timing, 8), false, "Latest"},
          Case{makeRow (T::Timing, 0), false, "Oldest"}, Case{makeRow (T::Timing, 1), false, "Timing 2"},
          Case{makeRow (T::Fixed, 72), false, "C4"}, Case{makeRow (T::Fixed, 60), false, "C3"},
          Case{makeRow (T::Fixed, 0), false, "C-2"}, Case{makeRow (T::Random, 3), false, "Random"},
          Case{makeRow (T::All, 0, 16), false, "All (Ch 16)"},
          Case{makeRow (T::Pitch, 0, 1, "Bass"), true, "Bass"},
          Case{makeRow (T::Pitch, 0, 10, "Bass"), true, "Bass (Ch 10)"}})
        EXPECT_EQ (c.row.getDisplayName (c.lowestLabel), c.expected);

    // The trigger description passes over the custom name but keeps the channel.
    EXPECT_EQ (makeRow (T::Pitch, 0, 10, "Bass").getTriggerDescription (false), "Pitch 1 (Ch 10)");
}

TEST (RowSettings, OutOfRangeRowsPlayAndReadSafely)
{
    struct Case
    {
        int type, value, channel, transpose, octave;
        RowTriggerType safeType;
        int safeValue, safeChannel, pitchOffset;
        const char* description;
    };

    // An unknown type falls back to Pitch, and the value is then held to that type's range, so 40
    // becomes 16. A channel outside 1 to 16 becomes 1, not the nearest end: 17 gives 1. Transpose
    // stops at 24 semitones and octave at 3 either way, so 30 and 5 give 24 + 36.
    for (auto& c : {Case{0, 3, 0, 0, 0, RowTriggerType::Pitch, 3, 1, 0, "Pitch 4"},
                    Case{9, 40, 17, 30, 5, RowTriggerType::Pitch, 16, 1, 24 + 36, "Highest"},
                    Case{-1, -5, -3, -30, -5, RowTriggerType::Pitch, 0, 1, -24 - 36, "Pitch 1"},
                    Case{1, 20, 16, 2, -1, RowTriggerType::Velocity, 8, 16, -10, "Loudest (Ch 16)"},
                    Case{3, 300, 2, 0, 0, RowTriggerType::Fixed, 127, 2, 0, "G8 (Ch 2)"},
                    Case{4, 77, 1, 0, 0, RowTriggerType::Random, 0, 1, 0, "Random"}})
    {
        RowSettings row;
        row.type = c.type;
        row.value = c.value;
        row.channel = c.channel;
        row.transpose = c.transpose;
        row.octave = c.octave;

        EXPECT_EQ (row.getTriggerType(), c.safeType) << c.description;
        EXPECT_EQ (row.getSafeValue(), c.safeValue) << c.description;
        EXPECT_EQ (row.getSafeChannel(), c.safeChannel) << c.description;
        EXPECT_EQ (row.getPitchOffset(), c.pitchOffset) << c.description;
        EXPECT_EQ (row.getTriggerDescription (false), c.description);
    }
}

TEST (RowSettings, TreeRoundTripAndReaderDefaults)
{
    RowSettings row;
    row.transpose = -5;
    row.octave = 2;
    row.channel = 9;
    row.type = (int)RowTriggerType::Fixed;
    row.value = 64;
    row.name = "Lead";
    row.colour = 6;
    row.muted = true;
    row.generationLock = true;

    auto tree = row.toValueTree();
    EXPECT_EQ (tree.getType().toString(), "riffloom_row");
    // Stops the test on a wrong count, since index 8 is looked up below.
    ASSERT_EQ (tree.getNumProperties(), 9);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "transpose");
    EXPECT_EQ (tree.getPropertyName (8).toString(), "generation_lock");

    // Through XML text, as host state and presets carry it.
    auto read = RowSettings::fromValueTree (juce::ValueTree::fromXml (tree.toXmlString()));
    EXPECT_EQ (read.transpose, -5);
    EXPECT_EQ (read.octave, 2);
    EXPECT_EQ (read.channel, 9);
    EXPECT_EQ (read.type, (int)RowTriggerType::Fixed);
    EXPECT_EQ (read.value, 64);
    EXPECT_EQ (read.name, "Lead");
    EXPECT_EQ (read.colour, 6);
    EXPECT_TRUE (read.muted);
    EXPECT_TRUE (read.generationLock);

    // The tree type matches here, so absent properties are read as zero or false instead of
    // keeping a new row's defaults.
    auto sparse =
        RowSettings::fromValueTree (juce::ValueTree ("riffloom_row").setProperty ("muted", true, nullptr));
    EXPECT_EQ (sparse.channel, 0) << "a missing channel reads 0 ...";
    EXPECT_EQ (sparse.getSafeChannel(), 1) << "... and sends on channel 1";
    EXPECT_FALSE (sparse.generationLock);
    EXPECT_TRUE (sparse.muted);

    // With a foreign type nothing is read: channel 5 is ignored and the default 1 stays.
    auto other =
        RowSettings::fromValueTree (juce::ValueTree ("something").setProperty ("channel", 5, nullptr));
    EXPECT_EQ (other.channel, 1);
}

TEST (RowSettings, ListTrees)
{
    juce::Array<RowSettings> rows;
    rows.add (makeRow (RowTriggerType::Pitch, 0));
    rows.add (makeRow (RowTriggerType::Timing, 3, 4, "Hat"));

    auto tree = RowSettings::listToValueTree (rows);
    EXPECT_EQ (tree.getType().toString(), "riffloom_rows");
    EXPECT_EQ (tree.getNumProperties(), 0);
    // Goes in between the two rows, so the list must keep its place: "Hat" moves to index 2.
    tree.addChild (juce::ValueTree ("not_a_row").setProperty ("value", 9, nullptr), 1, nullptr);

    juce::Array<RowSettings> read;
    // A leftover row, so a size of 3 proves that reading replaces the list; appending would give
    // 4.
    read.add ({});
    RowSettings::listFromValueTree (read, tree);
    ASSERT_EQ (read.size(), 3);
    EXPECT_EQ (read[1].value, 0) << "a child of another type becomes a default row";
    EXPECT_EQ (read[1].channel, 1);
    EXPECT_EQ (read[2].name, "Hat");
    EXPECT_EQ (read[2].channel, 4);

    RowSettings::listFromValueTree (read, juce::ValueTree());
    EXPECT_EQ (read.size(), 3) << "an invalid tree leaves the list alone";
}
