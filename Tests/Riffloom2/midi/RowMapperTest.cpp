/*
 * Checks the step that turns rendered row notes into the notes that go out. A rendered note's
 * number is the index of a row; the mapper asks the pool for that row's held notes, applies the
 * row's octave, transpose, channel and velocity choice, and rewrites the block in place. It
 * records what each note-on started under the row, rendered channel and tag, so that the matching
 * note-off, often in a later block, ends exactly those pitches. Changes to the held keys or the
 * row settings in between must not affect that.
 */
#include "midi/RowMapper.h"
#include "MidiTestHelpers.h"
#include "RowTestHelpers.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
// The tag does two jobs in these tests: it is added to the pitch in semitones, and it tells
// overlapping notes of one row apart when they are released.
juce::MidiMessage tagged (const juce::MidiMessage& note, int tag)
{
    return mirel::TaggedNote::encode (note, tag);
}

/** A mapper, a pool and a row list; map() runs one rendered block through. */
struct Mapping
{
    // With filling on, a pitch index past the held notes would reach into the octave ladder
    // instead of finding nothing.
    Mapping() { pool.fillOctaves = false; }

    // The order of the list is the arrival order, which Timing and All rows depend on.
    void hold (std::initializer_list<std::pair<int, int>> notesAndVelocities)
    {
        for (const auto& [note, velocity] : notesAndVelocities)
            pool.add (on (1, note, velocity));
    }

    // The block is a copy that the mapper rewrites, while rows, pool and mapper live on between
    // calls. That lets a test start a note in one call and release it in the next.
    Lines map (juce::MidiBuffer block, bool velocityPassthrough = false)
    {
        mapper.mapRowNotes (block, rows, pool, velocityPassthrough);
        return describe (block);
    }

    // Must be declared before the pool, which is constructed with it; members are built in
    // declaration order.
    juce::Random random{7};
    HeldNotePool pool{random};
    juce::Array<RowSettings> rows;
    RowMapper mapper;
};
} // namespace

TEST (RowMapper, AllRowSendsEveryHeldNoteAndReleasesWhatItStarted)
{
    Mapping m;
    m.rows.add (makeRow (RowTriggerType::All, 0, 2, 0, 1));
    m.hold ({{48, 100}, {52, 90}});

    // The row adds one octave: 48 + 12 = 60 and 52 + 12 = 64. The velocity is the rendered 80, not
    // the held 100 and 90, since passthrough is off.
    EXPECT_EQ (m.map (makeBuffer ({{10, on (1, 0, 80)}})), (Lines{"10: on 2 60 80", "10: on 2 64 80"}));

    // The held notes change before the note-off: it still releases exactly 60 and 64.
    m.pool.clear();
    m.hold ({{55, 100}});
    EXPECT_EQ (m.map (makeBuffer ({{3, off (1, 0)}})), (Lines{"3: off 2 60 0", "3: off 2 64 0"}));
    EXPECT_EQ (m.mapper.getNumActiveRowNotes(), 0);
}

TEST (RowMapper, EachTriggerTypeWithItsOffsetsChannelAndVelocity)
{
    struct Case
    {
        RowSettings row;
        bool velocityPassthrough;
        int tag;
        Lines expected;
    };

    // Held in arrival order: 64 (vel 100), 60 (vel 50), 67 (vel 127).
    const Case cases[] = {
        {makeRow (RowTriggerType::Pitch, 1), false, 0, {"0: on 1 64 90"}},
        {makeRow (RowTriggerType::Pitch, 16, 3, 2), false, 0, {"0: on 3 69 90"}},
        {makeRow (RowTriggerType::Pitch, 0, 1, 0, -1), true, 0, {"0: on 1 48 50"}},
        {makeRow (RowTriggerType::Velocity, 8, 16), true, 0, {"0: on 16 67 127"}},
        {makeRow (RowTriggerType::Timing, 0, 1, -5), false, 0, {"0: on 1 59 90"}},
        {makeRow (RowTriggerType::Fixed, 40, 4, 1), true, 0, {"0: on 4 41 127"}},
        {makeRow (RowTriggerType::All, 0, 1, 0, 2),
         false,
         0,
         {"0: on 1 88 90", "0: on 1 84 90", "0: on 1 91 90"}},
        // A tagged note adds its tag to the row's offsets.
        {makeRow (RowTriggerType::Pitch, 0, 1, 2), false, 12, {"0: on 1 74 90"}},
        // Pitches outside 0..127 are skipped, the others of the same note still sound.
        {makeRow (RowTriggerType::All, 0, 1, 0, 3), false, 25, {"0: on 1 125 90", "0: on 1 121 90"}},
        // Stored values outside their ranges play through the safe accessors.
        {makeRow (RowTriggerType::Pitch, 0, 0, 30), false, 0, {"0: on 1 84 90"}},
    };

    for (const auto& c : cases)
    {
        // A new mapper for each case, so no record of a sounding note carries over.
        Mapping m;
        m.rows.add (c.row);
        m.hold ({{64, 100}, {60, 50}, {67, 127}});

        const auto note = on (1, 0, 90);
        EXPECT_EQ (
            m.map (makeBuffer ({{0, c.tag != 0 ? tagged (note, c.tag) : note}}), c.velocityPassthrough),
            c.expected)
            << "type " << c.row.type << " value " << c.row.value << " tag " << c.tag;
    }
}

TEST (RowMapper, NothingHeldSoundsNothingAndItsNoteOffSendsNothing)
{
    Mapping m;
    m.rows.add (makeRow (RowTriggerType::Pitch, 0));
    m.rows.add (makeRow (RowTriggerType::All, 0));

    EXPECT_TRUE (m.map (makeBuffer ({{0, on (1, 0, 90)}, {0, on (1, 1, 90)}})).empty());
    // A key pressed after the silent note-on must not be mistaken for something that note started,
    // so the note-offs below stay without effect.
    m.hold ({{60, 100}});
    EXPECT_TRUE (m.map (makeBuffer ({{5, off (1, 0)}, {5, off (1, 1)}})).empty());
}

TEST (RowMapper, ARowBeyondTheListPlaysAsTheDefaultRow)
{
    Mapping m;
    m.hold ({{62, 100}, {57, 100}});
    // The list is empty, so row 9 uses default settings: the lowest held note, 57, on channel 1.
    // The rendered channel 3 does not become the output channel.
    EXPECT_EQ (m.map (makeBuffer ({{0, on (3, 9, 70)}})), (Lines{"0: on 1 57 70"}));
}

TEST (RowMapper, NoteOffsGoOutOnTheChannelAndPitchesTheirNoteOnUsed)
{
    Mapping m;
    m.rows.add (makeRow (RowTriggerType::Pitch, 0, 5));
    m.hold ({{60, 100}});

    EXPECT_EQ (m.map (makeBuffer ({{0, on (1, 0, 90)}})), (Lines{"0: on 5 60 90"}));
    // A release worked out from the current settings would go to pitch 67 on channel 9 and leave
    // 60 sounding on channel 5.
    m.rows.getReference (0).channel = 9;
    m.rows.getReference (0).transpose = 7;
    EXPECT_EQ (m.map (makeBuffer ({{8, off (1, 0)}})), (Lines{"8: off 5 60 0"}));
}

TEST (RowMapper, OverlappingNotesOnOneRowAreEachReleased)
{
    Mapping m;
    m.rows.add (makeRow (RowTriggerType::Pitch, 0));
    m.hold ({{60, 100}});

    EXPECT_EQ (m.map (makeBuffer ({{0, on (1, 0, 90)}})), (Lines{"0: on 1 60 90"}));
    // 60 + 4 = 64 joins the plain 60 on the same row; neither replaces the other.
    EXPECT_EQ (m.map (makeBuffer ({{0, tagged (on (1, 0, 90), 4)}})), (Lines{"0: on 1 64 90"}));

    // Each note-off releases only the note of its own tag, a plain one only the plain note.
    EXPECT_EQ (m.map (makeBuffer ({{1, tagged (on (1, 0, 90), 7)}, {2, tagged (off (1, 0), 4)}})),
               (Lines{"1: on 1 67 90", "2: off 1 64 0"}));
    EXPECT_EQ (m.map (makeBuffer ({{3, off (1, 0)}})), (Lines{"3: off 1 60 0"}));
    EXPECT_EQ (m.map (makeBuffer ({{4, tagged (off (1, 0), 7)}})), (Lines{"4: off 1 67 0"}));
    EXPECT_EQ (m.mapper.getNumActiveRowNotes(), 0);
}

TEST (RowMapper, RowNotesAreToldApartByTheirRenderedChannel)
{
    Mapping m;
    m.rows.add (makeRow (RowTriggerType::Pitch, 0, 1));
    m.hold ({{60, 100}, {64, 100}});

    m.map (makeBuffer ({{0, on (1, 0, 90)}}));
    // The pool is swapped so that the two notes of row 0 get different pitches, 60 and 70. Both go
    // out on channel 1, so just the rendered channel can tell which one a release means.
    m.pool.clear();
    m.hold ({{70, 100}});
    m.map (makeBuffer ({{0, on (2, 0, 90)}}));

    EXPECT_EQ (m.map (makeBuffer ({{4, off (2, 0)}})), (Lines{"4: off 1 70 0"}));
    EXPECT_EQ (m.map (makeBuffer ({{5, off (1, 0)}})), (Lines{"5: off 1 60 0"}));
}

TEST (RowMapper, MutingARowReleasesWhatItSoundsAndStartsNothing)
{
    Mapping m;
    m.rows.add (makeRow (RowTriggerType::All, 0, 3));
    m.rows.add (makeRow (RowTriggerType::Pitch, 0, 4));
    m.hold ({{60, 100}, {67, 100}});

    m.map (makeBuffer ({{0, on (1, 0, 90)}, {0, on (1, 1, 90)}}));
    m.rows.getReference (0).muted = true;

    // The muted row is silenced at sample 0, before the block's own events. Its note-on at 20
    // starts nothing, so its note-off at 30 has nothing left to end, while row 1 is released as
    // usual.
    EXPECT_EQ (m.map (makeBuffer ({{20, on (1, 0, 90)}, {30, off (1, 0)}, {30, off (1, 1)}})),
               (Lines{"0: off 3 60 0", "0: off 3 67 0", "30: off 4 60 0"}));
    EXPECT_EQ (m.mapper.getNumActiveRowNotes(), 0);
}

TEST (RowMapper, LaneEventsPassMarkersGoAndNoteOffsComeFirst)
{
    Mapping m;
    m.rows.add (makeRow (RowTriggerType::Pitch, 0, 1));
    m.rows.add (makeRow (RowTriggerType::Pitch, 1, 2));
    m.hold ({{60, 100}, {62, 100}});

    const juce::uint8 marker[] = {0xf0, 0x2a, 0x01, 0xf7};
    m.map (makeBuffer ({{0, on (1, 1, 90)}}));

    // At sample 6 the release goes out first although it was added last; the note-on and the
    // controller keep their order. The SysEx message is dropped and the pitch wheel passes
    // unchanged: 9000 = 70 * 128 + 40, sent as 28 46 in hex on channel 2 (e1).
    EXPECT_EQ (m.map (makeBuffer ({{0, juce::MidiMessage (marker, 4)},
                                   {6, on (1, 0, 90)},
                                   {6, cc (1, 7, 100)},
                                   {6, off (1, 1)},
                                   {9, juce::MidiMessage::pitchWheel (2, 9000)}})),
               (Lines{"6: off 2 62 0", "6: on 1 60 90", "6: cc 1 7 100", "9: e1 28 46"}));
}

TEST (RowMapper, ClearForgetsEveryRecord)
{
    Mapping m;
    m.rows.add (makeRow (RowTriggerType::Pitch, 0));
    m.hold ({{60, 100}});

    m.map (makeBuffer ({{0, on (1, 0, 90)}}));
    // Clearing drops the records without sending note-offs, so the later release finds nothing;
    // what still sounds has to be silenced by other means.
    m.mapper.clear();
    EXPECT_TRUE (m.map (makeBuffer ({{1, off (1, 0)}})).empty());
}

TEST (RowMapper, ThousandsOfNotesReleasedWhereTheyStartSendNothingAndLeaveTheOthersWhole)
{
    // All at one sample: a note that stays, thousands of notes of no length, one note started
    // among them and released after thousands more, and a last note that stays. Only the two
    // that stay go out, and each whole.
    Mapping m;

    for (int row = 0; row < 4; ++row)
        m.rows.add (makeRow (RowTriggerType::Pitch, row));

    m.hold ({{60, 100}, {62, 100}, {64, 100}, {65, 100}});

    juce::MidiBuffer block;
    const auto add = [&block] (const juce::MidiMessage& message) { block.addEvent (message, 5); };
    // Putting releases first at a shared sample would send such a note's note-off ahead of its own
    // note-on and leave it hanging, so a pair that starts and ends at one sample has to cancel
    // out.
    const auto addNotesOfNoLength = [&add] (int row, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            add (on (1, row, 90));
            add (off (1, row));
        }
    };

    add (on (1, 3, 80));
    addNotesOfNoLength (0, 3000);
    add (on (1, 2, 70));
    addNotesOfNoLength (1, 5000);
    // Ends the note that row 2 started before the 5000 pairs; the match has to be found across all
    // of them.
    add (off (1, 2));
    // Row 0 has had 3000 releases at this sample already. None of them may be taken for this note,
    // which starts after them and stays.
    add (on (1, 0, 60));

    EXPECT_EQ (m.map (block), (Lines{"5: on 1 65 80", "5: on 1 60 60"}));
    EXPECT_EQ (m.mapper.getNumActiveRowNotes(), 2);
    EXPECT_EQ (m.map (makeBuffer ({{9, off (1, 3)}, {9, off (1, 0)}})),
               (Lines{"9: off 1 65 0", "9: off 1 60 0"}));
}
