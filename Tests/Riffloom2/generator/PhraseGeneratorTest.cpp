/*
 * Checks the phrase generator by running it with chosen settings and a fixed seed, then inspecting
 * the notes, controller points and row loops it returns. The fixture holds a real processor, so
 * settings go in through its parameter tree, while lane settings travel in a separate value tree
 * passed to the run. Tests either look at single notes or compare whole phrases as saved XML text,
 * which also shows changes nobody looked for. Settings persist between the blocks of one test, so
 * the order of blocks matters and some blocks restore what they changed.
 */
#include "generator/PhraseGenerator.h"
#include "generator/GenerationModes.h"
#include "processor/Riffloom2AudioProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using Mode = consts::RegenerationMode;
using mirel::ControllerLane;
using mirel::MidiSequence;
using mirel::SequenceNote;

// Returns copies in the phrase's own order. Because the vector owns its notes, a caller can loop
// directly over the notes of a temporary phrase, as in notesOf (run (...)), without keeping the
// phrase alive.
std::vector<SequenceNote> notesOf (const MidiSequence& phrase)
{
    std::vector<SequenceNote> notes;

    for (const auto& note : phrase.getNotes())
        notes.push_back (note);

    return notes;
}

// Filters without reordering, so the notes of a single row can be walked as a timeline when the
// phrase is in start order.
std::vector<SequenceNote> notesOnRows (const MidiSequence& phrase, const std::set<int>& rows)
{
    std::vector<SequenceNote> notes;

    for (const auto& note : notesOf (phrase))
        if (rows.count (note.number) > 0)
            notes.push_back (note);

    return notes;
}

// Turns the notes, lanes and row loops into one comparable string. Equal strings mean equal
// phrases only as far as toValueTree() writes the data.
juce::String savedText (const MidiSequence& phrase) { return phrase.toValueTree().toXmlString(); }

// Builds a note whose velocity 64, chance 50, transposition 3 and octave -1 lie outside the ranges
// PartialModesChangeOnlyTheirAttribute draws from, so a kept value can't be mistaken for a new one
// there.
SequenceNote makeNote (int row, int start, int length)
{
    SequenceNote note (row, {64, 64}, start, length, 1);
    note.chance = 50;
    note.transposeMin = note.transposeMax = 3;
    note.octaveMin = note.octaveMax = -1;
    return note;
}

// Makes the settings of one controller lane. Settings belong to lanes by position: the first child
// of the generation tree goes with lane 0, the second with lane 1. The enable value is a double so
// that a test can pass fractions such as 0.4 and see how they round.
juce::ValueTree laneSettings (double enable, int density, double rangeMin = 0.0, double rangeMax = 1.0)
{
    return juce::ValueTree (
        "cc_generator",
        {{"enable", enable}, {"density", density}, {"range_min", rangeMin}, {"range_max", rangeMax}});
}

// Gives each test its own processor, parameters and generator, so changed settings never reach
// another test. Within a test they stay until set again.
class PhraseGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Deterministic mid-range settings; single tests change what they show.
        set ("g_note_polyphony", static_cast<float> (PolyphonyMode::Mono));
        set ("g_note_mode", static_cast<float> (NoteGenerationMode::Random));
        // Density 100 with length setting 1, a sixteenth of 240 ticks, and no variation fills the
        // default 3840 ticks with exactly 16 notes. Many counts below rest on this.
        set ("g_note_density", 100);
        set ("g_note_length", 1);
        set ("g_note_length_variation", 0);
    }

    // Takes the value in the parameter's own units, such as 100 for a density, and converts it to
    // the 0 to 1 scale that setValueNotifyingHost() expects. The assertion returns from this
    // helper before a null parameter is used; it doesn't end the calling test.
    void set (const juce::String& id, float value)
    {
        auto* parameter = parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The rows are those the generator may change; notes on other rows are locked. The default
    // generation tree has no children, so no controller lane gets settings.
    MidiSequence run (const MidiSequence& phrase, juce::Array<int> rows, Mode mode,
                      juce::ValueTree generation = juce::ValueTree ("generation"), juce::int64 seed = 1)
    {
        // Seeding before every run makes the result depend only on the arguments and the current
        // settings, not on how many runs came before.
        generator.setSeed (seed);
        return generator.generate (phrase, parameters, rows, mode, generation);
    }

    // The processor must be declared before the parameters, because members are initialised in
    // declaration order and the reference is taken from the processor.
    Riffloom2AudioProcessor processor;
    juce::AudioProcessorValueTreeState& parameters = processor.getValueTreeState();
    PhraseGenerator generator;
};

TEST_F (PhraseGeneratorTest, RandomMonoFillsEverySixteenthOnSelectedRows)
{
    const auto result = run ({}, {3, 7, 11}, Mode::Phrase);
    const auto notes = notesOf (result);

    ASSERT_EQ (notes.size(), 16u);

    for (size_t i = 0; i < notes.size(); ++i)
    {
        // Sixteen steps of 240 ticks: the last note starts at 15 * 240 = 3600 and ends at 3840,
        // the end of the phrase.
        EXPECT_EQ (notes[i].timestamp, static_cast<int> (i) * 240);
        EXPECT_EQ (notes[i].length, 240);
        EXPECT_TRUE (notes[i].number == 3 || notes[i].number == 7 || notes[i].number == 11);
        EXPECT_EQ (notes[i].channel, 1);
    }

    EXPECT_EQ (savedText (result), savedText (run ({}, {3, 7, 11}, Mode::Phrase)))
        << "the seed repeats a run";
}

TEST_F (PhraseGeneratorTest, NoteModesFillTheSecondHalfFromTheFirst)
{
    // Picks the notes starting in the first 1920 of 3840 ticks. These are the drawn ones; the
    // modes tested here derive the second half from them.
    const auto firstHalf = [] (const std::vector<SequenceNote>& notes)
    {
        std::vector<SequenceNote> half;
        std::copy_if (notes.begin(), notes.end(), std::back_inserter (half),
                      [] (const SequenceNote& n) { return n.timestamp < 1920; });
        return half;
    };
    // Finds the first note at a start tick. A fatal assertion can't be used in a function that
    // returns a value, so a miss is recorded as a failure and a note on row -1 is returned, which
    // lets the remaining checks run without dereferencing the end iterator.
    const auto noteAt = [] (const std::vector<SequenceNote>& notes, int start)
    {
        const auto found = std::find_if (notes.begin(), notes.end(),
                                         [start] (const SequenceNote& n) { return n.timestamp == start; });
        EXPECT_NE (found, notes.end()) << "no note at " << start;
        return found != notes.end() ? *found : SequenceNote (-1, {}, -1, -1, -1);
    };

    {
        SCOPED_TRACE ("Reverse");
        set ("g_note_mode", static_cast<float> (NoteGenerationMode::Reverse));
        const auto notes = notesOf (run ({}, {1, 2, 3}, Mode::Phrase));
        const auto original = firstHalf (notes);

        ASSERT_EQ (notes.size(), 16u);
        ASSERT_EQ (original.size(), 8u);

        for (const auto& note : original)
        {
            // Reversing turns a note's end into its mirrored start, hence the subtracted length. A
            // note at 0 lasting 240 lands at 3840 - 0 - 240 = 3600, and one at 1680 lands at 1920.
            const auto mirror = noteAt (notes, 3840 - note.timestamp - note.length);
            EXPECT_EQ (mirror.number, note.number);
            EXPECT_EQ (mirror.length, note.length);
        }

        EXPECT_EQ (noteAt (notes, 3600).number, noteAt (notes, 0).number);
    }

    {
        SCOPED_TRACE ("Invert");
        set ("g_note_mode", static_cast<float> (NoteGenerationMode::Invert));
        // Inversion flips the order of the rows in use: the lowest and highest swap places and the
        // middle one, 5, maps to itself.
        const std::map<int, int> inverted{{2, 9}, {5, 5}, {9, 2}};
        auto fullExamples = 0;

        // Eight random notes needn't touch all three rows, so several seeds are tried and only
        // those that use 2, 5 and 9 are checked against the map.
        for (juce::int64 seed = 1; seed <= 20; ++seed)
        {
            const auto notes =
                notesOf (run ({}, {2, 5, 9}, Mode::Phrase, juce::ValueTree ("generation"), seed));
            const auto original = firstHalf (notes);
            std::set<int> usedRows;

            for (const auto& note : original)
                usedRows.insert (note.number);

            // With one or two rows in use the inversion is among those; the full example needs all three.
            if (usedRows.size() != 3)
                continue;

            ++fullExamples;

            // Inversion keeps the timing and shifts by half the phrase: the note at 240 is
            // answered at 2160.
            for (const auto& note : original)
                EXPECT_EQ (noteAt (notes, note.timestamp + 1920).number, inverted.at (note.number));
        }

        // Without this the block would pass even if every seed had been skipped.
        EXPECT_GT (fullExamples, 0);
    }

    {
        SCOPED_TRACE ("Response with chords: copies sharing a start keep distinct rows");
        set ("g_note_mode", static_cast<float> (NoteGenerationMode::Response));
        set ("g_note_polyphony", static_cast<float> (PolyphonyMode::Chords));
        set ("g_chord_density", 100);
        const auto notes = notesOf (run ({}, {0, 4, 8, 12}, Mode::Phrase));
        std::map<int, std::set<int>> rowsByStart;

        for (const auto& note : notes)
        {
            // Only the copied half is collected. Inserting a row that is already in the set for
            // that start returns false, which is how two copies on the same row and tick would
            // show up.
            if (note.timestamp >= 1920)
            {
                EXPECT_TRUE (rowsByStart[note.timestamp].insert (note.number).second)
                    << "at " << note.timestamp;
            }
        }

        // Half of the 16 starts lie in the second half. With chord density 100, each must hold all
        // four selected rows.
        ASSERT_EQ (rowsByStart.size(), 8u);

        for (const auto& [start, rows] : rowsByStart)
            EXPECT_EQ (rows, (std::set<int>{0, 4, 8, 12})) << "at " << start;
    }
}

TEST_F (PhraseGeneratorTest, NotesReachingPastTheGeneratedSpanAreCut)
{
    // Response generates the first half and copies it, so the generated span is half the phrase
    // length.
    set ("g_note_mode", static_cast<float> (NoteGenerationMode::Response));

    {
        SCOPED_TRACE ("1/8 notes in a span of 1500 ticks: the fourth lasts the 60 ticks left");
        set ("g_note_length", 2);
        MidiSequence phrase;
        phrase.setLength (3000);
        const auto notes = notesOf (run (phrase, {0}, Mode::Phrase));

        ASSERT_EQ (notes.size(), 8u);
        // Length setting 2 gives 480 ticks, so the fourth note starts at 3 * 480 = 1440 and has
        // 1500 - 1440 = 60 ticks left.
        EXPECT_EQ (notes[3].timestamp, 1440);
        EXPECT_EQ (notes[3].length, 60);
        // The copy moves by the span of 1500, not by a whole number of notes: 1440 + 1500 = 2940,
        // and 60 ticks later the phrase ends at 3000.
        EXPECT_EQ (notes[7].timestamp, 2940);
        EXPECT_EQ (notes[7].length, 60);
    }

    {
        SCOPED_TRACE ("drawn lengths up to 7680 still tile the first half exactly");
        // Setting 3 is 960 ticks, and full variation can double it up to 7680. A note of 1920 or
        // more drawn at tick 0 therefore fills the whole half by itself, cut if longer.
        set ("g_note_length", 3);
        set ("g_note_length_variation", 100);

        for (juce::int64 seed = 1; seed <= 20; ++seed)
        {
            auto end = 0;

            for (const auto& note :
                 notesOf (run ({}, {0}, Mode::Phrase, juce::ValueTree ("generation"), seed)))
            {
                // Leaving the loop here relies on the notes coming in start order. Copies in the
                // second half aren't part of the tiling check.
                if (note.timestamp >= 1920)
                    break;

                // The running end has to meet the next start exactly, so both a gap and an overlap
                // fail.
                EXPECT_EQ (note.timestamp, end);
                end = note.timestamp + note.length;
            }

            EXPECT_EQ (end, 1920);
        }
    }
}

TEST_F (PhraseGeneratorTest, PolyphonyModesStackAsDescribed)
{
    {
        SCOPED_TRACE ("Chords at chord density 100 use all rows at every start");
        set ("g_note_polyphony", static_cast<float> (PolyphonyMode::Chords));
        set ("g_chord_density", 100);
        // Collects the rows at each start; a row placed twice at one tick fails on insertion, so
        // the later size check counts distinct notes.
        std::map<int, std::set<int>> rowsByStart;

        for (const auto& note : notesOf (run ({}, {1, 2, 3, 4}, Mode::Phrase)))
            EXPECT_TRUE (rowsByStart[note.timestamp].insert (note.number).second);

        EXPECT_EQ (rowsByStart.size(), 16u);

        for (const auto& [start, rows] : rowsByStart)
            EXPECT_EQ (rows.size(), 4u) << "at " << start;
    }

    {
        SCOPED_TRACE ("Poly fills every row back to back, each on its own");
        set ("g_note_polyphony", static_cast<float> (PolyphonyMode::Poly));
        // Varied lengths make the rows drift apart, so the check can't succeed merely because all
        // rows share the same starts.
        set ("g_note_length_variation", 100);
        const auto result = run ({}, {5, 6, 7}, Mode::Phrase);

        for (auto row : {5, 6, 7})
        {
            // Each row is followed on its own from 0 to 3840. Notes of different rows may overlap,
            // but within a row each starts where the previous one ended.
            auto end = 0;

            for (const auto& note : notesOnRows (result, {row}))
            {
                EXPECT_EQ (note.timestamp, end) << "row " << row;
                end = note.timestamp + note.length;
            }

            EXPECT_EQ (end, 3840) << "row " << row;
        }
    }
}

TEST_F (PhraseGeneratorTest, LockedRowsKeepTheirNotesAndTheirStartTicks)
{
    MidiSequence phrase;
    // Row 0 is left out of the selection below and so is locked; the note on row 1 is free to be
    // replaced or changed.
    phrase.getNotes().add (makeNote (0, 0, 240));
    phrase.getNotes().add (makeNote (0, 960, 480));
    phrase.getNotes().add (makeNote (1, 480, 240));
    phrase.sortAndUpdate();

    for (auto mode : {Mode::Phrase, Mode::Notes, Mode::Velocity, Mode::Chance, Mode::Transpose, Mode::Octave})
    {
        SCOPED_TRACE (static_cast<int> (mode));
        const auto result = run (phrase, {1, 2}, mode);
        const auto locked = notesOnRows (result, {0});

        ASSERT_EQ (locked.size(), 2u);
        EXPECT_TRUE (locked[0].isEqualTo (makeNote (0, 0, 240)));
        EXPECT_TRUE (locked[1].isEqualTo (makeNote (0, 960, 480)));

        // Only these two modes place new notes. The others keep the note on row 1 and just redraw
        // one of its fields. The check covers start ticks alone: a new note at 1200, under the
        // locked note lasting from 960 to 1440, would pass.
        if (mode == Mode::Phrase || mode == Mode::Notes)
        {
            for (const auto& note : notesOnRows (result, {1, 2}))
                EXPECT_TRUE (note.timestamp != 0 && note.timestamp != 960) << "Mono avoids taken starts";
        }
    }

    // Built by a lambda called on the spot, so the finished phrase can be const. All 16 sixteenth
    // starts are occupied by locked notes on row 0.
    const auto everyStartTaken = [&]
    {
        MidiSequence full;

        for (auto t = 0; t < 3840; t += 240)
            full.getNotes().add (makeNote (0, t, 240));

        full.sortAndUpdate();
        return full;
    }();

    // The 16 notes counted are the locked ones. The run also has to return at all, although Mono
    // finds no free start for row 1.
    EXPECT_EQ (notesOf (run (everyStartTaken, {1}, Mode::Phrase)).size(), 16u)
        << "with every start taken nothing is placed and the attempts give up";
}

TEST_F (PhraseGeneratorTest, EveryRowLockedReturnsThePhraseUnchanged)
{
    // The phrase carries a note, a lane with a point and a row loop, and the lane's settings are
    // enabled, so a mode that ignored the empty selection would have something to alter in the
    // saved text.
    MidiSequence phrase;
    phrase.getNotes().add (makeNote (4, 0, 960));
    phrase.getLanes().add (ControllerLane ({ControllerLane::ControllerChange, 1, 1}));
    phrase.getLanes().getReference (0).getPoints().add ({0, 64, 0.5f, 1});
    phrase.setRowLoop (4, {0, 1920});
    phrase.sortAndUpdate();

    juce::ValueTree generation ("generation");
    generation.appendChild (laneSettings (1, 100), nullptr);

    for (auto mode : {Mode::Phrase, Mode::Notes, Mode::Controllers, Mode::Velocity, Mode::Chance,
                      Mode::Transpose, Mode::Octave})
    {
        EXPECT_EQ (savedText (run (phrase, {}, mode, generation)), savedText (phrase))
            << static_cast<int> (mode);
        EXPECT_EQ (savedText (run (phrase, {-1, 128, 500}, mode, generation)), savedText (phrase))
            << "rows outside 0 to 127 count as no selection";
    }
}

TEST_F (PhraseGeneratorTest, PartialModesChangeOnlyTheirAttribute)
{
    MidiSequence phrase;

    // Eight notes on rows 0, 1, 2, 0, 1, 2, 0, 1. Runs below select rows 0 and 1, which leaves the
    // notes on row 2 locked.
    for (auto t = 0; t < 3840; t += 480)
        phrase.getNotes().add (makeNote (t / 480 % 3, t, 240));

    phrase.getLanes().add (ControllerLane ({ControllerLane::ControllerChange, 7, 1}));
    phrase.getLanes().getReference (0).getPoints().add ({240, 10, 0.25f, 2});
    phrase.setRowLoop (1, {0, 960});
    phrase.sortAndUpdate();

    juce::ValueTree generation ("generation");
    generation.appendChild (laneSettings (1, 100), nullptr);

    // These ranges are narrow and exclude the values from makeNote(): velocity 20 to 30 against
    // 64, chance 5 or 6 against 50, transposition 7 or 8 against 3, octave 2 against -1. A note
    // that wasn't redrawn fails its range check.
    set ("g_velocity_min", 20);
    set ("g_velocity_max", 30);
    set ("g_note_chance_min", 5);
    set ("g_note_chance_max", 6);
    set ("g_transpose_chance", 100);
    set ("g_transpose_min", 7);
    set ("g_transpose_max", 8);
    set ("g_octave_chance", 100);
    set ("g_octave_min", 2);
    set ("g_octave_max", 2);

    // Pairs a mode with a function that checks the generated note, its second argument, and copies
    // just that mode's field into the expected note, its first.
    struct Case
    {
        Mode mode;
        std::function<void (SequenceNote&, const SequenceNote&)> takeChangedField;
    };

    const std::vector<Case> cases{
        {Mode::Velocity,
         [] (SequenceNote& n, const SequenceNote& r)
         {
             EXPECT_EQ (r.velocityMin, r.velocityMax);
             EXPECT_TRUE (r.velocityMin >= 20 && r.velocityMin <= 30);
             n.velocityMin = r.velocityMin;
             n.velocityMax = r.velocityMax;
         }},
        {Mode::Chance,
         [] (SequenceNote& n, const SequenceNote& r)
         {
             EXPECT_TRUE (r.chance == 5 || r.chance == 6);
             n.chance = r.chance;
         }},
        {Mode::Transpose,
         [] (SequenceNote& n, const SequenceNote& r)
         {
             EXPECT_EQ (r.transposeMin, r.transposeMax);
             EXPECT_TRUE (r.transposeMin == 7 || r.transposeMin == 8);
             n.transposeMin = r.transposeMin;
             n.transposeMax = r.transposeMax;
         }},
        {Mode::Octave,
         [] (SequenceNote& n, const SequenceNote& r)
         {
             EXPECT_EQ (r.octaveMin, 2);
             EXPECT_EQ (r.octaveMax, 2);
             n.octaveMin = r.octaveMin;
             n.octaveMax = r.octaveMax;
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (static_cast<int> (c.mode));
        const auto result = run (phrase, {0, 1}, c.mode, generation);
        const auto before = notesOf (phrase);
        const auto after = notesOf (result);
        ASSERT_EQ (after.size(), before.size());

        // The expectation starts as a copy of the input and takes over only the random field from
        // the result. Any other difference, in notes, lanes or loops, then shows in the text
        // comparison.
        auto expected = phrase;
        auto& expectedNotes = expected.getNotes();

        for (size_t i = 0; i < after.size(); ++i)
        {
            // Notes are paired by index, which is valid only while both phrases keep the same
            // order, so a moved start stops the test here.
            ASSERT_EQ (after[i].timestamp, before[i].timestamp);

            // Locked notes on row 2 keep their input values in the expectation, so a change to one
            // of them fails the comparison.
            if (before[i].number != 2)
                c.takeChangedField (expectedNotes.getReference (static_cast<int> (i)), after[i]);
        }

        EXPECT_EQ (savedText (result), savedText (expected))
            << "only the mode's field of unlocked notes changes";
    }

    {
        SCOPED_TRACE ("Controllers");
        const auto result = run (phrase, {0, 1}, Mode::Controllers, generation);
        auto expected = phrase;
        // The drawn points can't be predicted, so they are taken from the result and only their
        // number is checked: 3840 / 240 = 16 at density 100.
        expected.getLanes().getReference (0).getPoints() = result.getLanes().getReference (0).getPoints();
        EXPECT_EQ (result.getLanes().getReference (0).getPoints().size(), 16);
        EXPECT_EQ (savedText (result), savedText (expected));
    }

    {
        SCOPED_TRACE ("Notes keeps lanes and row loops; Phrase clears the loops");
        const auto notes = run (phrase, {0, 1}, Mode::Notes, generation);
        EXPECT_EQ (notes.getRowLoop (1), (mirel::RowLoop{0, 960}));
        // The single point is the one added by hand; Notes leaves the lane alone although its
        // settings are enabled.
        EXPECT_EQ (notes.getLanes().getReference (0).getPoints().size(), 1);
        EXPECT_EQ (run (phrase, {0, 1}, Mode::Phrase, generation).getRowLoop (1), mirel::RowLoop::none());
    }
}

TEST_F (PhraseGeneratorTest, ModifierChancesAndEmptyRanges)
{
    MidiSequence phrase;

    for (auto t = 0; t < 3840; t += 240)
        phrase.getNotes().add (makeNote (0, t, 240));

    phrase.sortAndUpdate();

    // The settings are applied before the run, and the predicate must hold for all 16 notes. Notes
    // start with transposition 3 and octave -1, so "keeps" and "changes" give different values.
    struct Case
    {
        const char* name;
        Mode mode;
        std::vector<std::pair<const char*, float>> settings;
        std::function<bool (const SequenceNote&)> holdsForEveryNote;
    };

    const std::vector<Case> cases{
        {"transpose chance 0 keeps transposition",
         Mode::Transpose,
         {{"g_transpose_chance", 0}, {"g_transpose_min", -5}, {"g_transpose_max", 5}},
         [] (const SequenceNote& n) { return n.transposeMin == 3 && n.transposeMax == 3; }},
        {"transpose chance 100 always transposes",
         Mode::Transpose,
         {{"g_transpose_chance", 100}, {"g_transpose_min", -9}, {"g_transpose_max", -8}},
         [] (const SequenceNote& n) { return n.transposeMin == n.transposeMax && n.transposeMin <= -8; }},
        {"octave chance 0 keeps the octave",
         Mode::Octave,
         {{"g_octave_chance", 0}, {"g_octave_min", 3}, {"g_octave_max", 4}},
         [] (const SequenceNote& n) { return n.octaveMin == -1 && n.octaveMax == -1; }},
        {"velocity maximum below minimum gives the minimum",
         Mode::Velocity,
         {{"g_velocity_min", 90}, {"g_velocity_max", 10}},
         [] (const SequenceNote& n) { return n.velocityMin == 90 && n.velocityMax == 90; }},
        {"chance maximum below minimum gives the minimum",
         Mode::Chance,
         {{"g_note_chance_min", 70}, {"g_note_chance_max", 0}},
         [] (const SequenceNote& n) { return n.chance == 70; }},
        {"octave maximum below minimum gives the minimum",
         Mode::Octave,
         {{"g_octave_chance", 100}, {"g_octave_min", 2}, {"g_octave_max", -3}},
         [] (const SequenceNote& n) { return n.octaveMin == 2 && n.octaveMax == 2; }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Settings carry over from one case to the next, so each case sets every value it depends
        // on. The last octave case, for example, must raise the chance that an earlier case set to
        // 0.
        for (const auto& [id, value] : c.settings)
            set (id, value);

        for (const auto& note : notesOf (run (phrase, {0}, c.mode)))
            EXPECT_TRUE (c.holdsForEveryNote (note));
    }
}

TEST_F (PhraseGeneratorTest, ControllerLanesFollowTheirSettings)
{
    MidiSequence phrase;
    // Eight times 3840 is 30720 ticks, or 128 sixteenths, enough points to judge how the values
    // spread.
    phrase.setLength (3840 * 8);
    phrase.getLanes().add (ControllerLane ({ControllerLane::ControllerChange, 1, 1}));
    phrase.getLanes().add (ControllerLane ({ControllerLane::PitchBend, -1, 1}));
    phrase.getLanes().add (ControllerLane ({ControllerLane::ControllerChange, 2, 1}));
    phrase.getLanes().add (ControllerLane ({ControllerLane::PitchBend, -1, 2}));
    // Lanes 0 and 3 should be left alone; their existing points make an unwanted clear or redraw
    // visible.
    phrase.getLanes().getReference (0).getPoints().add ({100, 5, 0.5f, 0});
    phrase.getLanes().getReference (3).getPoints().add ({200, -5, 0.5f, 0});
    phrase.sortAndUpdate();

    juce::ValueTree generation ("generation");
    generation.appendChild (laneSettings (0.4, 100), nullptr);            // rounds to 0: left alone
    generation.appendChild (laneSettings (1, 100), nullptr);              // full pitch-bend range
    generation.appendChild (laneSettings (0.6, 100, 0.25, 0.5), nullptr); // rounds to 1
    // The fourth lane has no settings: left alone.

    const auto result = run (phrase, {0}, Mode::Phrase, generation);
    const auto& lanes = result.getLanes();

    EXPECT_EQ (lanes.getReference (0).getPoints(), phrase.getLanes().getReference (0).getPoints());
    EXPECT_EQ (lanes.getReference (3).getPoints(), phrase.getLanes().getReference (3).getPoints());

    // Checks the grid, the limits and the spread of one generated lane, with both bounds
    // inclusive.
    const auto checkLane = [] (const ControllerLane& lane, int lo, int hi)
    {
        const auto& points = lane.getPoints();
        ASSERT_EQ (points.size(), 128) << "one point per sixteenth at density 100";
        // The extremes start swapped, so the first point within the range replaces both.
        auto lowest = hi, highest = lo;

        for (auto i = 0; i < points.size(); ++i)
        {
            EXPECT_EQ (points[i].timestamp, i * 240);
            EXPECT_TRUE (points[i].value >= lo && points[i].value <= hi) << points[i].value;
            EXPECT_TRUE (points[i].curve >= 0.0f && points[i].curve < 1.0f);
            EXPECT_TRUE (points[i].shape >= 0 && points[i].shape <= 2);
            lowest = juce::jmin (lowest, points[i].value);
            highest = juce::jmax (highest, points[i].value);
        }

        // Some value must fall in the lowest quarter and some in the highest. For 32 to 64 that
        // means below 40 and above 56.
        EXPECT_LT (lowest, lo + (hi - lo) / 4) << "values spread over the range";
        EXPECT_GT (highest, hi - (hi - lo) / 4);
    };

    checkLane (lanes.getReference (1), -8192, 8191);
    // The fractions scale the lane's 0 to 127: 0.25 * 127 = 31.75 rounds to 32, and 0.5 * 127 =
    // 63.5 rounds to 64.
    checkLane (lanes.getReference (2), 32, 64);

    {
        SCOPED_TRACE ("fractions outside 0 to 1 stay within the lane's values; density 0 clears the lane");
        juce::ValueTree outside ("generation");
        // Fractions are limited to 0 to 1 first, so -3 to 7 becomes the full range, while 5 to -2
        // becomes 1 to 0. That second range is inverted and collapses to its low end, the
        // pitch-bend maximum 8191. The fourth lane reaches the same value with 1 to 0 given
        // directly.
        outside.appendChild (laneSettings (1, 100, -3.0, 7.0), nullptr);
        outside.appendChild (laneSettings (1, 100, 5.0, -2.0), nullptr);
        outside.appendChild (laneSettings (1, 0), nullptr);
        outside.appendChild (laneSettings (1, 100, 1.0, 0.0), nullptr);

        const auto clamped = run (phrase, {0}, Mode::Controllers, outside);
        const auto& clampedLanes = clamped.getLanes();
        checkLane (clampedLanes.getReference (0), 0, 127);

        for (const auto& point : clampedLanes.getReference (1).getPoints())
            EXPECT_EQ (point.value, 8191) << "an inverted range gives its low end";

        EXPECT_TRUE (clampedLanes.getReference (2).getPoints().isEmpty());

        for (const auto& point : clampedLanes.getReference (3).getPoints())
            EXPECT_EQ (point.value, 8191);

        // A value outside what a lane can hold might not survive loading, so the limited values
        // are also sent through a save and reload.
        const auto reloaded = MidiSequence::fromValueTree (clamped.toValueTree());
        EXPECT_EQ (savedText (reloaded), savedText (clamped));
    }
}

TEST_F (PhraseGeneratorTest, GeneratedPhrasesSaveAndReloadUnchanged)
{
    MidiSequence phrase;
    // With 3841 ticks the halves are 1920 and 1921, and sixteen sixteenths leave one tick over,
    // which tests the cutting of notes at both ends of the derived half.
    phrase.setLength (3841); // an odd length: the halves differ by one tick
    phrase.getLanes().add (ControllerLane ({ControllerLane::PitchBend, -1, 1}));
    phrase.sortAndUpdate();

    juce::ValueTree generation ("generation");
    generation.appendChild (laneSettings (1, 60), nullptr);

    // Wide ranges let the runs produce varied values, including negative ones, for the reload
    // comparison.
    set ("g_note_chance_min", 0);
    set ("g_note_chance_max", 100);
    set ("g_velocity_min", 1);
    set ("g_velocity_max", 127);
    set ("g_transpose_chance", 50);
    set ("g_transpose_min", -24);
    set ("g_transpose_max", 24);
    set ("g_octave_chance", 50);
    set ("g_octave_min", -4);
    set ("g_octave_max", 4);
    set ("g_note_length", 0);
    set ("g_note_length_variation", 100);
    set ("g_chord_density", 50);

    for (auto polyphony : {PolyphonyMode::Mono, PolyphonyMode::Poly, PolyphonyMode::Chords})
    {
        for (auto noteMode : {NoteGenerationMode::Random, NoteGenerationMode::Response,
                              NoteGenerationMode::Invert, NoteGenerationMode::Reverse})
        {
            SCOPED_TRACE (juce::String (static_cast<int> (polyphony)) + " "
                          + juce::String (static_cast<int> (noteMode)));
            set ("g_note_polyphony", static_cast<float> (polyphony));
            set ("g_note_mode", static_cast<float> (noteMode));
            set ("g_note_density", 40);

            // The selection holds row 127 twice and row 200, which is out of range, next to both
            // ends of the valid rows; neither may upset the run or the reload.
            const auto result = run (phrase, {0, 1, 126, 127, 127, 200}, Mode::Phrase, generation);
            EXPECT_EQ (savedText (MidiSequence::fromValueTree (result.toValueTree())), savedText (result));

            for (const auto& note : notesOf (result))
            {
                // Cutting may shorten a note to a single tick but never to nothing, and a note may
                // end exactly at 3841 but not beyond it.
                EXPECT_GE (note.timestamp, 0);
                EXPECT_GE (note.length, 1);
                EXPECT_LE (note.timestamp + note.length, 3841);
            }
        }
    }
}

TEST_F (PhraseGeneratorTest, DensityZeroGeneratesNothing)
{
    set ("g_note_density", 0);
    EXPECT_TRUE (notesOf (run ({}, {0, 1}, Mode::Phrase)).empty());
}

// Distributions over many seeds; the bounds are several standard deviations wide.
TEST_F (PhraseGeneratorTest, DrawsFollowTheirDistributions)
{
    // Seeds are fixed, so the measured shares are the same on each execution; the tolerances allow
    // for the sample, not for chance between executions.
    constexpr int runs = 200;

    {
        SCOPED_TRACE ("note density is the share of placed sixteenths");
        set ("g_note_density", 30);
        auto placed = 0;

        for (juce::int64 seed = 0; seed < runs; ++seed)
            placed += static_cast<int> (
                notesOf (run ({}, {0}, Mode::Phrase, juce::ValueTree ("generation"), seed)).size());

        // 200 runs of 16 steps make 3200 draws. At a share of 0.3 the standard deviation is about
        // 0.008, so 0.03 is well over three of them.
        EXPECT_NEAR (static_cast<double> (placed) / (runs * 16), 0.3, 0.03);
        // Back to full density, since the following blocks count on notes in every step.
        set ("g_note_density", 100);
    }

    {
        SCOPED_TRACE ("length variation adds 0 to round(6 * variation / 100) to the exponent, capped at 6");
        set ("g_note_length", 4);            // 1/2
        set ("g_note_length_variation", 34); // round(2.04) = 2
        MidiSequence longPhrase;
        longPhrase.setLength (3840 * 64);
        std::map<int, int> lengths;

        // Notes touching the end of the phrase are left out because they may have been cut. A 7680
        // note with 5760 ticks left would add a fourth length and distort the shares.
        for (juce::int64 seed = 0; seed < runs / 4; ++seed)
            for (const auto& note :
                 notesOf (run (longPhrase, {0}, Mode::Phrase, juce::ValueTree ("generation"), seed)))
                if (note.timestamp + note.length < longPhrase.getLength())
                    ++lengths[note.length];

        ASSERT_EQ (lengths.size(), 3u);
        // Read only after the size check. These lookups would insert a missing length with count
        // 0, and a length other than these three would be absent from the total.
        const auto total = lengths[1920] + lengths[3840] + lengths[7680];

        for (const auto& [length, count] : lengths) // every step draws one of exponents 4, 5, 6 evenly
            EXPECT_NEAR (static_cast<double> (count) / total, 1.0 / 3.0, 0.03) << length;

        // 6 * 1 / 100 rounds to 0 and is raised to 1, so the exponents are 4 and 5: lengths 1920
        // and 3840.
        set ("g_note_length_variation", 1); // any variation above 0 allows at least one step
        lengths.clear();

        // No filter for the end is needed here. The phrase is a multiple of 1920, so a 3840 note
        // cut at the end becomes 1920, which is already one of the two lengths.
        for (juce::int64 seed = 0; seed < runs / 4; ++seed)
            for (const auto& note :
                 notesOf (run (longPhrase, {0}, Mode::Phrase, juce::ValueTree ("generation"), seed)))
                ++lengths[note.length];

        EXPECT_EQ (lengths.size(), 2u);
        // Returns to plain sixteenths, so the next block gets 16 notes per run and 3200 in all.
        set ("g_note_length", 1);
        set ("g_note_length_variation", 0);
    }

    {
        SCOPED_TRACE ("chance, velocity and transpose are uniform over their inclusive ranges");
        set ("g_note_chance_min", 20);
        set ("g_note_chance_max", 23);
        set ("g_velocity_min", 126.6f); // rounds to 127
        set ("g_velocity_max", 127);
        set ("g_transpose_chance", 25);
        set ("g_transpose_min", -2);
        set ("g_transpose_max", 2);
        std::map<int, int> chances, transposes;
        auto transposed = 0, total = 0;

        // One pass gathers all three attributes, as Phrase mode draws them together for each note.
        for (juce::int64 seed = 0; seed < runs; ++seed)
        {
            for (const auto& note :
                 notesOf (run ({}, {0}, Mode::Phrase, juce::ValueTree ("generation"), seed)))
            {
                ++total;
                ++chances[note.chance];
                EXPECT_EQ (note.velocityMin, 127);

                if (note.transposeMin != 0)
                    ++transposed;

                ++transposes[note.transposeMin];
            }
        }

        // The range 20 to 23 includes both ends, giving four values with a share of a quarter
        // each.
        ASSERT_EQ (chances.size(), 4u);

        for (const auto& [chance, count] : chances)
            EXPECT_NEAR (static_cast<double> (count) / total, 0.25, 0.03) << chance;

        // A drawn 0 also counts as a transposition, so a quarter of the notes draw and four fifths of those
        // land away from 0.
        EXPECT_NEAR (static_cast<double> (transposed) / total, 0.25 * 0.8, 0.03);
        // The five values are -2 to 2. Zero comes both from notes that weren't transposed and from
        // those that drew it.
        EXPECT_EQ (transposes.size(), 5u);
    }
}
} // namespace
