/*
 * Checks the sequence model's defaults and derived values. Each test builds its own objects, so
 * nothing carries over from one to the next. Notes and points go straight into the arrays the
 * sequence hands out, so a test calls sortAndUpdate before it reads the start order or the content
 * end. The value types beside the sequence, such as note lengths, time signatures and lanes, are
 * mostly checked on their own through tables of cases.
 */
#include <gtest/gtest.h>
#include <mirel_lib/mirel_lib.h>

using namespace mirel;

namespace
{
// Velocity stays at 100 and the channel at 1, so tests vary only row, start and length.
SequenceNote makeNote (int row, int timestamp, int length = 240)
{
    return {row, {100, 100}, timestamp, length, 1};
}
} // namespace

TEST (MidiSequenceModel, DefaultSequence)
{
    MidiSequence sequence;
    EXPECT_EQ (sequence.getNumNotes(), 0);
    EXPECT_EQ (sequence.getRowLoops().size(), 128);

    for (auto& loop : sequence.getRowLoops())
        EXPECT_EQ (loop, RowLoop::none());

    EXPECT_TRUE (sequence.getLanes().isEmpty());
    EXPECT_FALSE (sequence.isTaggedOutput());
    EXPECT_EQ (sequence.getLength(), 3840);
    EXPECT_EQ (sequence.getContentEnd(), 0);
    EXPECT_EQ (sequence.getTimeSignature(), (TimeSignature{4, 4}));
    EXPECT_TRUE (sequence.getName().isEmpty());
    EXPECT_EQ (sequence.getLoopCount(), -1);
    // Rows just outside 0 to 127 read as a default loop instead of indexing past the table.
    EXPECT_EQ (sequence.getRowLoop (-1), RowLoop());
    EXPECT_EQ (sequence.getRowLoop (128), RowLoop());
}

TEST (MidiSequenceModel, NoteConstructorRaisesVelocityEndAndSetsDefaults)
{
    // The velocity pair is given the wrong way round: the upper end is raised to 90, and the two
    // are not swapped into 40 to 90.
    SequenceNote note (5, {90, 40}, 480, 120, 3);
    EXPECT_EQ (note.velocityMin, 90);
    EXPECT_EQ (note.velocityMax, 90);
    EXPECT_EQ (note.chance, 100);
    EXPECT_EQ (note.transposeMin, 0);
    EXPECT_EQ (note.octaveMax, 0);
    EXPECT_FALSE (note.repeat.isActive());
    EXPECT_EQ (note.channel, 3);
}

TEST (MidiSequenceModel, SortAndUpdateKeepsInvariants)
{
    MidiSequence sequence;
    // The notes end at 1060, 2000 and 490. The latest end belongs to the note that starts first,
    // so the content end cannot be taken from the last note in start order.
    sequence.getNotes().add (makeNote (1, 960, 100));
    sequence.getNotes().add (makeNote (2, 0, 2000));
    sequence.getNotes().add (makeNote (3, 480, 10));

    ControllerLane lane;
    // 5000 also lies past the default length of 3840, so the content end is not capped by the
    // phrase length.
    lane.getPoints().add ({5000, 64, 0.5f, 0});
    sequence.getLanes().add (lane);
    sequence.sortAndUpdate();

    EXPECT_EQ (sequence.getNotes()[0].timestamp, 0);
    EXPECT_EQ (sequence.getNotes()[1].timestamp, 480);
    EXPECT_EQ (sequence.getNotes()[2].timestamp, 960);
    EXPECT_EQ (sequence.getContentEnd(), 5000) << "a controller point later than every note end counts";

    sequence.getLanes().clear();
    sequence.sortAndUpdate();
    EXPECT_EQ (sequence.getContentEnd(), 2000);
}

TEST (MidiSequenceModel, LoopCoveringTheWholeLengthIsNoLoop)
{
    MidiSequence sequence;
    // 3840 is the default length, so this loop would repeat the whole phrase and is stored as
    // none.
    sequence.setRowLoop (4, {0, 3840});
    EXPECT_EQ (sequence.getRowLoop (4), RowLoop::none());

    sequence.setRowLoop (5, {0, 1920});
    sequence.setRowLoop (6, {480, 1920});
    // Shortening the phrase applies the same rule to loops already stored. Row 5's loop now spans
    // everything and goes; row 6's ends at the new end but starts at 480, so it stays.
    sequence.setLength (1920);
    EXPECT_EQ (sequence.getRowLoop (5), RowLoop::none());
    EXPECT_EQ (sequence.getRowLoop (6), (RowLoop{480, 1920}));

    sequence.setRowLoop (200, {0, 10}); // ignored, no write outside the 128 rows
    EXPECT_EQ (sequence.getRowLoops().size(), 128);

    sequence.setAllRowLoops ({0, 960});
    EXPECT_EQ (sequence.getRowLoop (127), (RowLoop{0, 960}));
    sequence.setAllRowLoops (RowLoop::none());
    EXPECT_EQ (sequence.getRowLoop (127), RowLoop::none());

    // An array shorter than the table must not shrink it: its one entry goes to row 0, and row 1
    // reads as no loop.
    juce::Array<RowLoop> tooFew;
    tooFew.add ({240, 480});
    sequence.setRowLoops (tooFew);
    EXPECT_EQ (sequence.getRowLoops().size(), 128);
    EXPECT_EQ (sequence.getRowLoop (0), (RowLoop{240, 480}));
    EXPECT_EQ (sequence.getRowLoop (1), RowLoop::none());
}

TEST (MidiSequenceModel, CopiesAreDeepAndMovesTakeTheNotes)
{
    MidiSequence original;
    original.getNotes().add (makeNote (1, 0));
    original.getLanes().add (ControllerLane());
    original.setName ("Intro");
    original.setLoopCount (2);
    original.setTaggedOutput (true);
    original.setRowLoop (3, {240, 480});

    MidiSequence copy (original);
    // Editing the copy's note must leave the original's row at 1, which fails if the two share
    // note storage.
    copy.getNotes().getReference (0).number = 9;
    EXPECT_EQ (original.getNotes()[0].number, 1);
    EXPECT_TRUE (copy.isTaggedOutput());
    EXPECT_EQ (copy.getName(), "Intro");
    EXPECT_EQ (copy.getLoopCount(), 2);
    EXPECT_EQ (copy.getRowLoop (3), (RowLoop{240, 480}));

    MidiSequence assigned;
    assigned = original;
    EXPECT_EQ (assigned.getNumNotes(), 1);
    EXPECT_EQ (assigned.getLanes().size(), 1);

    MidiSequence moved (std::move (assigned));
    EXPECT_EQ (moved.getNumNotes(), 1);
    EXPECT_EQ (moved.getRowLoop (3), (RowLoop{240, 480}));

    // The swap works both ways: the fresh sequence gets the note and the name, and the other is
    // left with no notes.
    MidiSequence other;
    other.swapWith (moved);
    EXPECT_EQ (other.getNumNotes(), 1);
    EXPECT_EQ (other.getName(), "Intro");
    EXPECT_EQ (moved.getNumNotes(), 0);
}

TEST (MidiSequenceModel, NoteLengthTable)
{
    // The table holds three groups of eight, straight, dotted and triplet, each running from 1/1
    // to 1/128.
    auto& all = NoteLength::getAll();
    ASSERT_EQ (all.size(), 24);
    EXPECT_EQ (all[0].getLabel(), "1/1");
    EXPECT_EQ (all[8].getLabel(), "1/1d");
    EXPECT_EQ (all[16].getLabel(), "1/1t");

    struct Case
    {
        int denominator, kind, id, ticks;
        const char* label;
    };

    // An id is 100, 110 or 120 for the kind plus the place in its group, so 1/4t is 120 + 2. Ticks
    // start from 3840 for a whole note: dotted takes one and a half times (30 becomes 45 for
    // 1/128), triplet two thirds (960 becomes 640 for 1/4).
    for (auto c :
         {Case{1, NoteLength::Straight, 100, 3840, "1/1"}, Case{16, NoteLength::Straight, 104, 240, "1/16"},
          Case{1, NoteLength::Dotted, 110, 5760, "1/1d"}, Case{128, NoteLength::Dotted, 117, 45, "1/128d"},
          Case{4, NoteLength::Triplet, 122, 640, "1/4t"}, Case{128, NoteLength::Triplet, 127, 20, "1/128t"}})
    {
        NoteLength length (c.denominator, c.kind);
        EXPECT_EQ (length.getId(), c.id) << c.label;
        EXPECT_EQ (length.getTicks(), c.ticks) << c.label;
        EXPECT_EQ (length.getLabel(), c.label);
        EXPECT_EQ (NoteLength::fromId (c.id).getTicks(), c.ticks) << c.label;
    }

    EXPECT_EQ (NoteLength().getId(), 104);
    // An unknown id falls back to 1/16, the same as the default length, and a repeat rate does
    // likewise.
    EXPECT_EQ (NoteLength::fromId (999).getId(), 104);
    EXPECT_EQ (NoteRepeat (NoteRepeat::Sync, 999).rate.getTicks(), 240);
    EXPECT_EQ (NoteRepeat (NoteRepeat::Sync, 103).rate.getTicks(), 480);
    // Without a repeat style the count given is dropped.
    EXPECT_EQ (NoteRepeat (NoteRepeat::None, 5).count, 0);
    EXPECT_EQ (NoteRepeat (NoteRepeat::Equal, 3).count, 3);
}

TEST (MidiSequenceModel, NoteLengthMenuHoldsOnlyTheAskedSubmenus)
{
    auto menu = NoteLength::createMenu (104, NoteLength::Dotted);
    juce::StringArray texts;
    int ticked = 0;

    // The iterator stays on the top level, so the dotted lengths show up only as their submenu's
    // title.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        texts.add (item.text);

        if (item.isTicked)
            ticked = item.itemID;

        if (item.text == "Dotted")
        {
            ASSERT_NE (item.subMenu, nullptr);
            EXPECT_EQ (item.subMenu->getNumItems(), 8);
        }
    }

    EXPECT_EQ (texts.joinIntoString (","), "1/1,1/2,1/4,1/8,1/16,1/32,1/64,1/128,Dotted");
    EXPECT_EQ (ticked, 104);

    // The kinds combine as bit flags: eight straight items plus two submenus make ten.
    auto both = NoteLength::createMenu (0, NoteLength::Dotted | NoteLength::Triplet);
    EXPECT_EQ (both.getNumItems(), 10);
}

TEST (MidiSequenceModel, TimeSignaturePositions)
{
    struct Case
    {
        TimeSignature signature;
        int length;
        std::vector<int> expected;
        bool bars;
    };

    // Only starts before the length count: 6/8 has beats of 480, and 1440 itself is left out. A
    // zero denominator gives an empty list instead of a division by zero.
    for (auto& c :
         {Case{{4, 4}, 3840, {0}, true}, Case{{3, 4}, 7680, {0, 2880, 5760}, true},
          Case{{6, 8}, 1440, {0, 480, 960}, false}, Case{{4, 4}, 0, {}, false}, Case{{4, 0}, 3840, {}, true}})
    {
        auto starts = c.bars ? c.signature.getBarStarts (c.length) : c.signature.getBeatStarts (c.length);
        EXPECT_EQ (std::vector<int> (starts.begin(), starts.end()), c.expected)
            << c.signature.numerator << "/" << c.signature.denominator << " length " << c.length;
    }

    struct RoundCase
    {
        TimeSignature signature;
        int tick, expected;
    };

    // A tick already on a bar line stays, and a negative one gives 0. A 7/8 bar is 3360 ticks, so
    // 3361 goes up to 6720.
    for (auto c :
         {RoundCase{{4, 4}, 1, 3840}, RoundCase{{4, 4}, 3840, 3840}, RoundCase{{4, 4}, 0, 0},
          RoundCase{{9, 4}, 1, 8640}, RoundCase{{32, 4}, 100, 30720}, RoundCase{{4, 4}, 384000, 384000},
          RoundCase{{4, 4}, 38392321, 38396160}, RoundCase{{7, 8}, 3361, 6720}, RoundCase{{4, 4}, -5, 0}})
        EXPECT_EQ (c.signature.roundUpToBar (c.tick), c.expected) << c.signature.numerator << " " << c.tick;

    MidiSequence sequence;
    sequence.setTimeSignature ({3, 4});
    // 7680 ticks hold two full 3/4 bars of 2880 and part of a third, whose start still counts;
    // beats of 960 give exactly eight.
    sequence.setLength (7680);
    EXPECT_EQ (sequence.getBarStarts().size(), 3);
    EXPECT_EQ (sequence.getBeatStarts().size(), 8);
}

TEST (MidiSequenceModel, ControllerCurveGeometry)
{
    ControllerLane lane;
    EXPECT_TRUE (lane.createPath().isEmpty());

    // A lone point draws a level line from tick 0 to its own time, at its value.
    lane.getPoints().add ({480, 64, 0.0f, 0});
    auto flat = lane.createPath();
    EXPECT_EQ (flat.getBounds(), juce::Rectangle<float> (0.0f, 64.0f, 480.0f, 0.0f));

    ControllerPoint start{0, 0, 0.0f, 0};
    ControllerPoint bend{960, 100, 0.25f, 1};
    // The curve of 0.25 puts x a quarter of the way along, 960 * 0.25 = 240, and y at the
    // remaining share, 100 * 0.75 = 75. The flag swaps the two shares, giving 720 and 25.
    EXPECT_EQ (bend.getControlPoint (start, false), juce::Point<int> (240, 75));
    EXPECT_EQ (bend.getControlPoint (start, true), juce::Point<int> (720, 25));

    ControllerLane curved;
    curved.getPoints().add (start);
    curved.getPoints().add (bend);
    curved.getPoints().add ({1920, 0, 0.5f, 2});
    curved.getPoints().add ({2880, 50, 0.5f, 7}); // unknown shape: no segment
    auto path = curved.createPath();
    // The path stops at 1920, the last point with a known shape; a segment to the fourth point
    // would reach 2880.
    EXPECT_FLOAT_EQ (path.getBounds().getRight(), 1920.0f);
    EXPECT_TRUE (path.getCurrentPosition() == juce::Point<float> (1920.0f, 0.0f));
}

TEST (MidiSequenceModel, LaneDisplayNames)
{
    using Lane = ControllerLane;

    struct Case
    {
        Lane::LaneType type;
        const char* expected;
    };

    // Channel 1 is not shown, and a controller without a known name gets its number alone. A
    // custom name replaces the number too but keeps the channel suffix. A kind that is neither of
    // the two reads as a plain pitch bend.
    for (auto& c :
         {Case{{Lane::ControllerChange, 1, 1}, "CC 1 - Modulation Wheel"},
          Case{{Lane::ControllerChange, 7, 3}, "CC 7 - Volume (Ch: 3)"},
          Case{{Lane::ControllerChange, 3, 2}, "CC 3 (Ch: 2)"}, Case{{Lane::PitchBend, -1, 1}, "Pitch Bend"},
          Case{{Lane::PitchBend, -1, 4}, "Pitch Bend (Ch: 4)"}, Case{{7, -1, 4}, "Pitch Bend"},
          Case{{Lane::ControllerChange, 1, 2, "Filter"}, "Filter (Ch: 2)"}})
        EXPECT_EQ (Lane (c.type).getDisplayName(), c.expected);

    // The two defaults differ: a lane made without a type is controller 1, while a default type is
    // pitch bend.
    EXPECT_EQ (Lane().getType(), (Lane::LaneType{Lane::ControllerChange, 1, 1}));
    EXPECT_EQ (Lane::LaneType(), (Lane::LaneType{Lane::PitchBend, -1, 1}));
}
