#include "MidiTestHelpers.h"
#include "RowTestHelpers.h"
#include "midi/RowMapper.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
/** A mapper and its pool holding the same notes, on rows that draw nothing at random. */
struct Mapping
{
    Mapping()
    {
        pool.fillOctaves = false;

        for (const auto note : {48, 52, 55, 59})
            pool.add (on (1, note, 90));

        rows.add (makeRow (RowTriggerType::Pitch, 0));
        rows.add (makeRow (RowTriggerType::Pitch, 2, 2));
        rows.add (makeRow (RowTriggerType::All, 0, 3));
        rows.add (makeRow (RowTriggerType::Fixed, 70, 4));
    }

    Lines map (juce::MidiBuffer block)
    {
        mapper.mapRowNotes (block, rows, pool, false);
        return describe (block);
    }

    juce::Random random{1};
    HeldNotePool pool{random};
    juce::Array<RowSettings> rows;
    RowMapper mapper;
};

juce::MidiBuffer atSampleZero (const std::vector<juce::MidiMessage>& events)
{
    juce::MidiBuffer buffer;

    for (const auto& event : events)
        buffer.addEvent (event, 0);

    return buffer;
}
} // namespace

// Late events all go out at one sample. Random runs of them (plain and tagged notes on a few rows and
// channels, overlapping, after notes already sounding, among lane events) give the mapper the same
// block, and leave it holding the same notes, whether it gets the whole run or the run without the
// notes the player leaves out.
TEST (LateNotePairs, LeavingOutThePairsChangesNothingTheRowMapperSends)
{
    for (int seed = 1; seed <= 2000; ++seed)
    {
        SCOPED_TRACE (seed);
        juce::Random random (seed);
        const auto randomNote = [&] (bool noteOn)
        {
            const auto channel = 1 + random.nextInt (2), row = random.nextInt (4);
            const auto note = noteOn ? on (channel, row, 1 + random.nextInt (127)) : off (channel, row);
            return random.nextBool() ? note : mirel::TaggedNote::encode (note, random.nextInt (3));
        };

        // Notes that sound before the run, as the player's tracker holds them: by plain note.
        std::vector<juce::MidiMessage> before, run;
        mirel::SoundingNoteTracker sounding;

        for (int i = random.nextInt (6); --i >= 0;)
        {
            before.push_back (randomNote (true));
            int tag = 0;
            sounding.trackMessage (mirel::TaggedNote::decode (before.back(), tag));
        }

        for (int i = 4 + random.nextInt (16); --i >= 0;)
            run.push_back (random.nextInt (8) == 0 ? cc (1, 1, random.nextInt (128))
                                                   : randomNote (random.nextBool()));

        mirel::LateNotePairs pairs;
        std::vector<juce::MidiMessage> kept;

        for (const auto& event : run)
            pairs.add (event, sounding);

        pairs.sendAndClear ([&] (const juce::MidiMessage& event) { kept.push_back (event); });

        Mapping whole, left;
        EXPECT_EQ (whole.map (atSampleZero (before)), left.map (atSampleZero (before)));
        EXPECT_EQ (whole.map (atSampleZero (run)), left.map (atSampleZero (kept)));

        // The same notes are left sounding: a note-off of every row, channel and tag for every
        // note-on there was releases them all.
        std::vector<juce::MidiMessage> releaseAll;

        for (auto i = before.size() + run.size(); i > 0; --i)
            for (int channel = 1; channel <= 2; ++channel)
                for (int row = 0; row < 4; ++row)
                    for (int tag = 0; tag < 3; ++tag)
                        releaseAll.push_back (mirel::TaggedNote::encode (off (channel, row), tag));

        EXPECT_EQ (whole.map (atSampleZero (releaseAll)), left.map (atSampleZero (releaseAll)));
    }
}
