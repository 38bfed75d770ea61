/*
 * Checks the edits a sequence offers on its notes, row loops and controller lanes, along with the
 * equality that tells whether an edit changed anything. Tests build a small phrase with the
 * helpers, apply one edit and read the arrays back. The helpers fix the spacing and default values
 * that many expected numbers rest on, so a change to them shifts results across the tests. The
 * last test runs the same edits near the largest int.
 */
#include <gtest/gtest.h>
#include <mirel_lib/mirel_lib.h>

using namespace mirel;
using Lane = ControllerLane;

namespace
{
// Each pair is a row and a start; the notes share one length, velocity 100 and channel 1. Sorting
// at the end puts them in start order whatever order they were passed in.
MidiSequence makeSequence (std::initializer_list<std::pair<int, int>> rowsAndStarts, int length = 240)
{
    MidiSequence sequence;

    for (auto [row, start] : rowsAndStarts)
        sequence.getNotes().add ({row, {100, 100}, start, length, 1});

    sequence.sortAndUpdate();
    return sequence;
}

// Reads the rows in array order, which after makeSequence means start order. Tests comparing the
// result give each note its own start, so that order is unambiguous and a note can be followed
// through a row change.
std::vector<int> rowsInInsertionOrder (const MidiSequence& sequence)
{
    std::vector<int> rows;

    for (auto& note : sequence.getNotes())
        rows.push_back (note.number);

    return rows;
}

Lane makeLane (Lane::LaneType type, std::initializer_list<int> values)
{
    Lane lane (type);
    int tick = 0;

    // The tick advances before it is used, so the first point lies at 240, not 0, and the second
    // at 480. The scaling and equality tests rely on these times.
    for (auto value : values)
        lane.getPoints().add ({tick += 240, value, 0.5f, 0});

    return lane;
}
} // namespace

TEST (SequenceEdit, QuantiseRoundsHalvesToTheEvenLine)
{
    auto sequence = makeSequence ({{1, 100}, {2, 120}, {3, 121}, {4, 360}});
    sequence.quantise (NoteLength (16, NoteLength::Straight));

    std::vector<int> starts;
    for (auto& note : sequence.getNotes())
        starts.push_back (note.timestamp);

    // Sorted here so that the check does not depend on the order quantise leaves the notes in.
    std::sort (starts.begin(), starts.end());
    EXPECT_EQ (starts, (std::vector<int>{0, 0, 240, 480}));
    EXPECT_EQ (sequence.getNotes().getLast().length, 240);
}

TEST (SequenceEdit, Legato)
{
    auto sequence = makeSequence ({{1, 0}, {2, 0}});
    // Added after the sort, but it starts last, so the array is still in start order.
    sequence.getNotes().add ({3, {100, 100}, 480, 60, 1});
    sequence.makeLegato();

    // The two notes starting together at 0 become one, stretched to the next start at 480. The
    // last note has nothing to reach for and keeps its 60 ticks, just as a single note keeps its
    // length below.
    ASSERT_EQ (sequence.getNumNotes(), 2);
    EXPECT_EQ (sequence.getNotes()[0].timestamp, 0);
    EXPECT_EQ (sequence.getNotes()[0].length, 480);
    EXPECT_EQ (sequence.getNotes()[1].number, 3);
    EXPECT_EQ (sequence.getNotes()[1].length, 60);

    auto single = makeSequence ({{5, 960}}, 30);
    single.makeLegato();
    ASSERT_EQ (single.getNumNotes(), 1);
    EXPECT_EQ (single.getNotes()[0].length, 30);

    MidiSequence empty;
    empty.makeLegato();
    EXPECT_EQ (empty.getNumNotes(), 0);
}

TEST (SequenceEdit, ScaleTimeScalesNotesLoopsPointsAndLength)
{
    struct Case
    {
        float factor;
        RowLoop before, after;
    };

    // The loop from 0 to 960 stays a partial loop, because the phrase doubles to 7680 along with
    // it. A row without a loop must stay without one rather than have its marker values scaled.
    for (auto c : {Case{2.0f, {480, 720}, {960, 1440}}, Case{2.0f, {0, 960}, {0, 1920}},
                   Case{2.0f, RowLoop::none(), RowLoop::none()}, Case{0.5f, {240, 960}, {120, 480}}})
    {
        auto sequence = makeSequence ({{1, 480}}, 240);
        sequence.getLanes().add (makeLane ({Lane::ControllerChange, 1, 1}, {64}));
        sequence.setRowLoop (1, c.before);
        sequence.scaleTime (c.factor);

        EXPECT_EQ (sequence.getRowLoop (1), c.after)
            << c.factor << " " << c.before.start << ".." << c.before.end;
        EXPECT_EQ (sequence.getLength(), juce::roundToInt (3840 * c.factor));
        EXPECT_EQ (sequence.getNotes()[0].timestamp, juce::roundToInt (480 * c.factor));
        EXPECT_EQ (sequence.getNotes()[0].length, juce::roundToInt (240 * c.factor));
        // The lane's only point starts at 240, where makeLane puts it; its time scales but its
        // value does not.
        EXPECT_EQ (sequence.getLanes()[0].getPoints()[0].timestamp, juce::roundToInt (240 * c.factor));
        EXPECT_EQ (sequence.getLanes()[0].getPoints()[0].value, 64);
    }
}

TEST (SequenceEdit, DeleteRowMovesHigherRowsAndTheirLoopsDown)
{
    auto sequence = makeSequence ({{1, 0}, {2, 240}, {5, 480}});
    sequence.setRowLoop (5, {240, 480});
    sequence.setRowLoop (127, {0, 960});
    // The note on row 2 goes with its row, and the note on row 5 drops to row 4 with its loop. Row
    // 127 has no row above to take a loop from, so it ends up with none.
    sequence.deleteRow (2);

    EXPECT_EQ (rowsInInsertionOrder (sequence), (std::vector<int>{1, 4}));
    EXPECT_EQ (sequence.getRowLoop (4), (RowLoop{240, 480}));
    EXPECT_EQ (sequence.getRowLoop (5), RowLoop::none());
    EXPECT_EQ (sequence.getRowLoop (126), (RowLoop{0, 960}));
    EXPECT_EQ (sequence.getRowLoop (127), RowLoop::none());
    EXPECT_EQ (sequence.getRowLoops().size(), 128);
}

TEST (SequenceEdit, MoveRowShiftsTheRowsBetween)
{
    struct Case
    {
        int from, to;
        std::vector<int> rows;
    };

    // Moving row 1 to 3 brings rows 2 and 3 down by one; moving 3 to 1 pushes rows 1 and 2 up. Row
    // 4 lies outside the move and stays. The moved row takes its loop along.
    for (auto& c : {Case{1, 3, {3, 1, 2, 4}}, Case{3, 1, {2, 3, 1, 4}}, Case{2, 2, {1, 2, 3, 4}}})
    {
        auto sequence = makeSequence ({{1, 0}, {2, 240}, {3, 480}, {4, 720}});
        sequence.setRowLoop (c.from, {240, 480});
        sequence.moveRow (c.from, c.to);

        EXPECT_EQ (rowsInInsertionOrder (sequence), c.rows) << c.from << " -> " << c.to;
        EXPECT_EQ (sequence.getRowLoop (c.to), (RowLoop{240, 480})) << c.from << " -> " << c.to;
    }
}

TEST (SequenceEdit, RowAndLaneIndicesOutsideTheirRangeChangeNothing)
{
    auto sequence = makeSequence ({{1, 0}, {127, 240}});
    sequence.setRowLoop (127, {240, 480});
    sequence.getLanes().add (makeLane ({Lane::ControllerChange, 1, 1}, {10}));
    // The whole phrase is compared as XML, so a stray change to anything stored there shows, not
    // only one to the row or lane addressed.
    auto before = sequence.toValueTree().toXmlString();

    sequence.deleteRow (-1);
    sequence.deleteRow (128);
    sequence.moveRow (1, 200);
    sequence.moveRow (-3, 1);
    sequence.setRowLoop (128, {0, 240});
    // There is one lane, so index 1 is the first one past the end.
    sequence.setControllerType (1, {Lane::PitchBend, -1, 1});
    sequence.setControllerType (-1, {Lane::PitchBend, -1, 1});
    // First a bad destination, then a bad source: either one must cancel the copy.
    sequence.copyLanePoints (0, 3);
    sequence.copyLanePoints (-1, 0);

    EXPECT_EQ (sequence.toValueTree().toXmlString(), before);
    EXPECT_EQ (sequence.getRowLoop (127), (RowLoop{240, 480}));
}

TEST (SequenceEdit, RowRange)
{
    EXPECT_EQ (MidiSequence().getRowRange(), std::make_pair (-1, -1));
    // In start order the rows run 7, 3, 12, so the lowest is neither first nor last and every note
    // has to be looked at.
    EXPECT_EQ (makeSequence ({{7, 0}, {3, 240}, {12, 480}}).getRowRange(), std::make_pair (3, 12));
}

TEST (SequenceEdit, GetAndSaveControllerLanes)
{
    MidiSequence sequence;
    sequence.getLanes().add (makeLane ({Lane::PitchBend, -1, 1}, {100}));
    sequence.getLanes().add (makeLane ({Lane::ControllerChange, 7, 1, "Vol"}, {20}));

    auto found = sequence.getControllerLane ({Lane::ControllerChange, 7, 2});
    EXPECT_EQ (found.getType().channel, 1) << "the channel takes no part in finding a lane";
    EXPECT_EQ (found.getPoints()[0].value, 20);

    // A lane that is not there comes back empty with the type asked for, and is not added to the
    // sequence: the count after the next save is three, not four.
    auto missing = sequence.getControllerLane ({Lane::ControllerChange, 8, 2});
    EXPECT_EQ (missing.getType(), (Lane::LaneType{Lane::ControllerChange, 8, 2}));
    EXPECT_TRUE (missing.getPoints().isEmpty());

    // Saving does compare the channel, unlike finding, so this lane does not overwrite the one on
    // channel 1.
    sequence.saveControllerLane (makeLane ({Lane::ControllerChange, 7, 2}, {1}));
    ASSERT_EQ (sequence.getLanes().size(), 3) << "another channel appends a lane";

    // Kind, number and channel match the second lane, so it is replaced in place. The name takes
    // no part in the match and is updated with the points.
    sequence.saveControllerLane (makeLane ({Lane::ControllerChange, 7, 1, "Volume"}, {99, 98}));
    ASSERT_EQ (sequence.getLanes().size(), 3);
    EXPECT_EQ (sequence.getLanes()[1].getType().name, "Volume");
    EXPECT_EQ (sequence.getLanes()[1].getPoints().size(), 2);

    // The source comes first, then the destination: the two points just saved replace the single
    // pitch-bend point.
    sequence.copyLanePoints (1, 0);
    EXPECT_EQ (sequence.getLanes()[0].getPoints().size(), 2);
    EXPECT_EQ (sequence.getLanes()[0].getType().kind, Lane::PitchBend) << "the destination keeps its type";
}

TEST (SequenceEdit, ControllerRetypingConvertsValues)
{
    MidiSequence sequence;
    sequence.getLanes().add (makeLane ({Lane::ControllerChange, 1, 1}, {0, 1, 64, 127}));

    auto values = [&sequence]
    {
        std::vector<int> result;
        for (auto& point : sequence.getLanes().getReference (0).getPoints())
            result.push_back (point.value);
        return result;
    };

    sequence.setControllerType (0, {Lane::ControllerChange, 11, 3, "Expr"});
    EXPECT_EQ (values(), (std::vector<int>{0, 1, 64, 127})) << "same kind: values stay";
    EXPECT_EQ (sequence.getLanes()[0].getType().name, "Expr");

    sequence.setControllerType (0, {Lane::PitchBend, -1, 1});
    // Values are stretched from 0..127 to -8192..8191, 129 steps for each controller step: 1
    // becomes -8192 + 129 = -8063, and 64 becomes -8192 + 8256 = 64.
    EXPECT_EQ (values(), (std::vector<int>{-8192, -8063, 64, 8191}));

    sequence.setControllerType (0, {Lane::ControllerChange, 1, 1});
    EXPECT_EQ (values(), (std::vector<int>{0, 1, 64, 127}));

    sequence.getLanes().set (0, makeLane ({Lane::PitchBend, -1, 1}, {-8192, 0, 8191}));
    sequence.setControllerType (0, {Lane::ControllerChange, 1, 1});
    // A centred bend is 8192 / 129, about 63.5, and the fraction is dropped, so it becomes 63 and
    // not 64.
    EXPECT_EQ (values(), (std::vector<int>{0, 63, 127}));
}

TEST (SequenceEdit, Equality)
{
    auto base = makeSequence ({{1, 0}, {2, 480}});
    base.getLanes().add (makeLane ({Lane::ControllerChange, 1, 1}, {10}));
    base.getLanes().add (makeLane ({Lane::PitchBend, -1, 1}, {0, 100}));
    // Set to plus zero so that the cases below can differ from it by the sign alone or by the
    // smallest possible step.
    base.getLanes().getReference (1).getPoints().getReference (1).curve = 0.0f;

    // Picks the second point of the pitch-bend lane, at tick 480, by reference so that a case
    // edits it in place.
    const auto point = [] (MidiSequence& s) -> ControllerPoint&
    { return s.getLanes().getReference (1).getPoints().getReference (1); };

    struct Case
    {
        const char* change;
        std::function<void (MidiSequence&)> apply;
        bool equal;
    };

    // The cases marked true list what equality ignores: tagged output, chance above 100, which
    // counts as 100, the rate and count of a repeat that is not active, and the controller number
    // of a pitch-bend lane. Minus zero must count as a change, which a plain float comparison
    // would miss.
    const Case cases[] = {
        {"nothing", [] (MidiSequence&) {}, true},
        {"tagged output", [] (MidiSequence& s) { s.setTaggedOutput (true); }, true},
        {"chance 100 to 120", [] (MidiSequence& s) { s.getNotes().getReference (0).chance = 120; }, true},
        {"repeat rate only",
         [] (MidiSequence& s) { s.getNotes().getReference (0).repeat.rate = NoteLength (8, 1); }, true},
        {"repeat count without a repeat",
         [] (MidiSequence& s) { s.getNotes().getReference (0).repeat.count = 3; }, true},
        {"chance 99", [] (MidiSequence& s) { s.getNotes().getReference (0).chance = 99; }, false},
        {"transpose maximum", [] (MidiSequence& s) { s.getNotes().getReference (1).transposeMax = 2; },
         false},
        {"octave minimum", [] (MidiSequence& s) { s.getNotes().getReference (1).octaveMin = -1; }, false},
        {"repeat count",
         [] (MidiSequence& s) { s.getNotes().getReference (0).repeat = NoteRepeat (NoteRepeat::Equal, 3); },
         false},
        {"channel", [] (MidiSequence& s) { s.getNotes().getReference (1).channel = 2; }, false},
        {"name", [] (MidiSequence& s) { s.setName ("x"); }, false},
        {"loop count", [] (MidiSequence& s) { s.setLoopCount (2); }, false},
        {"length", [] (MidiSequence& s) { s.setLength (7680); }, false},
        {"time signature",
         [] (MidiSequence& s) {
             s.setTimeSignature ({3, 4});
         },
         false},
        {"row 127 loop",
         [] (MidiSequence& s) {
             // The last row, so a comparison that stops before the end of the loop table fails
             // here.
             s.setRowLoop (127, {0, 240});
         },
         false},
        {"note count", [] (MidiSequence& s) { s.getNotes().removeLast(); }, false},
        {"lane point",
         [] (MidiSequence& s) { s.getLanes().getReference (0).getPoints().getReference (0).value = 11; },
         false},
        {"lane name", [] (MidiSequence& s) { s.getLanes().getReference (0).setName ("Mod"); }, false},
        {"note order", [] (MidiSequence& s) { s.getNotes().swap (0, 1); }, false},
        {"lane order", [] (MidiSequence& s) { s.getLanes().swap (0, 1); }, false},
        {"lane count", [] (MidiSequence& s) { s.getLanes().removeLast(); }, false},
        {"lane channel",
         [] (MidiSequence& s) {
             s.getLanes().getReference (1).setType ({Lane::PitchBend, -1, 2});
         },
         false},
        {"controller number",
         [] (MidiSequence& s) {
             s.getLanes().getReference (0).setType ({Lane::ControllerChange, 7, 1});
         },
         false},
        {"controller number of a pitch-bend lane",
         [] (MidiSequence& s) {
             s.getLanes().getReference (1).setType ({Lane::PitchBend, 7, 1});
         },
         true},
        {"point time", [point] (MidiSequence& s) { point (s).timestamp = 481; }, false},
        {"point curve", [point] (MidiSequence& s) { point (s).curve = 0.25f; }, false},
        {"point curve by its last bit",
         [point] (MidiSequence& s) { point (s).curve = std::nextafter (0.0f, 1.0f); }, false},
        {"point curve of minus zero", [point] (MidiSequence& s) { point (s).curve = -0.0f; }, false},
        {"point shape", [point] (MidiSequence& s) { point (s).shape = ControllerPoint::SCurve; }, false},
        {"point added", [] (MidiSequence& s) { s.getLanes().getReference (1).getPoints().add ({}); }, false},
    };

    for (auto& c : cases)
    {
        // Each case starts from a fresh copy, so changes do not add up. Both directions are
        // compared, since equality has to be symmetric.
        auto changed = base;
        c.apply (changed);
        EXPECT_EQ (base.isEqualTo (changed), c.equal) << c.change;
        EXPECT_EQ (changed.isEqualTo (base), c.equal) << c.change;
    }

    SequenceNote a (1, {100, 100}, 0, 240, 1), b = a;
    b.chance = 150;
    EXPECT_TRUE (a.isEqualTo (b));
    b.velocityMax = 101;
    EXPECT_TRUE (a.isNotEqualTo (b));
}

TEST (SequenceEdit, TimesAtTheLengthLimitDoNotOverflow)
{
    // 9999 bars of 32/1, the longest phrase the length control allows.
    const int longest = 9999 * 32 * 3840;
    // The note ends exactly at the phrase end, 1228677120 ticks, which still fits an int.
    auto sequence = makeSequence ({{1, longest - 3840}}, 3840);
    sequence.setLength (longest);
    // Its end would be 990 past the largest int. Computed in int it would wrap to a negative
    // number; the content end must stop at the maximum instead.
    sequence.getNotes().add ({2, {100, 100}, std::numeric_limits<int>::max() - 10, 1000, 1});
    sequence.sortAndUpdate();
    EXPECT_EQ (sequence.getContentEnd(), std::numeric_limits<int>::max());

    // Doubling the length gives 2457354240, more than an int holds. The checks ask only that the
    // results stay large and positive, not for an exact limit.
    sequence.scaleTime (2.0f);
    EXPECT_GT (sequence.getLength(), longest);
    EXPECT_GT (sequence.getNotes()[0].timestamp, 0);
}
