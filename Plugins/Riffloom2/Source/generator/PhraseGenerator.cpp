/*
 * Regenerates parts of a phrase by random draws steered by host parameters. generate stores the
 * settings of a run in members that the other methods read, so those methods make sense only
 * within that call. It then runs four steps in a fixed order: place notes, derive the second half
 * from the first, redraw the per-note values, fill the controller lanes. Each step checks the mode
 * itself and returns when it has no part in it. Note steps touch only selected rows, whereas the
 * lanes follow their own settings.
 */
#include "generator/PhraseGenerator.h"

#include "generator/GenerationModes.h"
#include "RiffloomIds.h"

namespace
{
using Mode = consts::RegenerationMode;
namespace ParameterIds = RiffloomIds::Parameters;

constexpr int shortestNoteTicks = 120;
constexpr int controllerStepTicks = 240;
// Bounds the retries at low densities; if this many passes all place nothing, the selected rows
// simply get no new notes.
constexpr int maxNoteAttempts = 1001;
constexpr float largestCurve = 0.9999999f;

// The ranges the phrase reader clamps to, so a generated phrase saves and reloads unchanged.
constexpr int highestRow = 127;
constexpr int lowestVelocity = 1, highestVelocity = 127;
constexpr int lowestChance = 0, highestChance = 100;
constexpr int transposeLimit = 24;
constexpr int octaveLimit = 4;

/** A fraction 0 to 1 of a lane's value range from a "cc_generator" child; outside input, so clamped. */
float readRangeFraction (const juce::ValueTree& settings, const juce::Identifier& id, float fallback)
{
    const auto value = mirel::OutsideNumber::toDouble (settings.getProperty (id, fallback), fallback);
    return static_cast<float> (juce::jlimit (0.0, 1.0, value));
}

juce::Range<int> laneValueBounds (const mirel::ControllerLane& lane, float rangeMin, float rangeMax)
{
    if (lane.getType().kind == mirel::ControllerLane::PitchBend)
        return {juce::roundToInt (16383.0f * rangeMin) - 8192,
                8191 - juce::roundToInt (16383.0f * (1.0f - rangeMax))};

    return {juce::roundToInt (127.0f * rangeMin), 127 - juce::roundToInt (127.0f * (1.0f - rangeMax))};
}
} // namespace

PhraseGenerator::PhraseGenerator() { random.setSeedRandomly(); }

// The same seed gives the same result only for the same inputs and the same order of draws, so
// adding or moving a draw anywhere below changes what a seed produces.
void PhraseGenerator::setSeed (juce::int64 newSeed) { random.setSeed (newSeed); }

mirel::MidiSequence PhraseGenerator::generate (mirel::MidiSequence phrase,
                                               juce::AudioProcessorValueTreeState& parameterTree,
                                               juce::Array<int> selectedRows,
                                               consts::RegenerationMode regenerationMode,
                                               juce::ValueTree generationTree)
{
    // The selection is kept twice: rows as a list to draw from, rowIsSelected for quick lookups.
    // Both must hold the same rows. Duplicates are dropped because they would make a row likelier
    // and overstate how many notes a chord can have.
    rows.clearQuick();
    rowIsSelected.reset();

    for (auto row : selectedRows)
    {
        if (juce::isPositiveAndNotGreaterThan (row, highestRow) && !rowIsSelected[static_cast<size_t> (row)])
        {
            rows.add (row);
            rowIsSelected.set (static_cast<size_t> (row));
        }
    }

    // An empty selection returns the phrase unchanged in every mode, including Controllers. The
    // steps below rely on at least one row, since randomRow cannot draw from none.
    if (rows.isEmpty())
        return phrase;

    generationSettings = generationTree;
    parameters = &parameterTree;
    mode = regenerationMode;

    if (mode == Mode::Phrase)
        phrase.setAllRowLoops (mirel::RowLoop::none());

    phraseLength = phrase.getLength();
    // Read once here so that generateNotes and applyNoteMode work with the same note mode even if
    // the host changes the parameter in between.
    polyphony = readRoundedParameter (ParameterIds::generationPolyphony);
    noteMode = readRoundedParameter (ParameterIds::generationMode);
    noteLengthIndex = readRoundedParameter (ParameterIds::generationNoteLength);
    lengthVariation = getLengthVariationRange();

    // Old notes on the selected rows go first, so those left are on other rows, and applyNoteMode
    // can later take every note on a selected row as newly placed.
    if (modeIsOneOf ({Mode::Phrase, Mode::Notes}))
        phrase.getNotes().removeIf ([this] (const mirel::SequenceNote& note)
                                    { return isSelectedRow (note.number); });

    // The modifiers come after the note mode, so the copies in the second half get draws of their
    // own instead of repeating those of the first half.
    generateNotes (phrase);
    applyNoteMode (phrase);
    applyModifiers (phrase);
    generateControllers (phrase);

    phrase.sortAndUpdate();
    return phrase;
}

// Walks the time span in steps of random length and decides at each step whether a note starts
// there. A whole pass is repeated while nothing has been placed.
void PhraseGenerator::generateNotes (mirel::MidiSequence& phrase)
{
    if (!modeIsOneOf ({Mode::Phrase, Mode::Notes}))
        return;

    const auto density = readRoundedParameter (ParameterIds::generationNoteDensity);
    // The density scales the number of rows beyond the first: 5 rows at 50 percent give round(0.5
    // * 4) = 2 extra notes, so chords of three.
    const auto extraChordNotes =
        polyphony == static_cast<int> (PolyphonyMode::Chords)
            ? juce::jlimit (0, rows.size() - 1,
                            juce::roundToInt (readParameter (ParameterIds::generationChordDensity) / 100.0f
                                              * static_cast<float> (rows.size() - 1)))
            : 0;
    // Modes other than Random fill only the first half here; applyNoteMode derives the second half
    // from it.
    const auto span =
        noteMode == static_cast<int> (NoteGenerationMode::Random) ? phraseLength : phraseLength / 2;

    // A density of 0 can never place a note and would use up every attempt for nothing.
    if (density <= 0 || span <= 0)
        return;

    auto& notes = phrase.getNotes();

    // Only an attempt that placed nothing is repeated, so the phrase's start ticks stay the same across
    // attempts.
    std::vector<int> takenStarts;
    takenStarts.reserve (static_cast<size_t> (notes.size()));

    for (const auto& note : notes)
        takenStarts.push_back (note.timestamp);

    // The binary search in isTaken needs the ticks in ascending order.
    std::sort (takenStarts.begin(), takenStarts.end());

    const auto isTaken = [&takenStarts] (int tick)
    { return std::binary_search (takenStarts.begin(), takenStarts.end(), tick); };

    // Placed notes are collected in this small form first, so a long phrase grows the note list once.
    struct PlacedNote
    {
        int row, start, length;
    };

    std::vector<PlacedNote> placed;
    const auto isPoly = polyphony == static_cast<int> (PolyphonyMode::Poly);
    // Poly walks the span once for each row. The other modes make a single pass and draw a row per
    // note, so their -1 is a placeholder that is never used as a row.
    const auto passRows = isPoly ? rows : juce::Array<int>{-1};
    juce::Array<int> chordRows;

    for (auto attempt = 0; attempt < maxNoteAttempts && placed.empty(); ++attempt)
    {
        for (auto passRow : passRows)
        {
            for (auto t = 0; t < span;)
            {
                // The length is cut at the end of the span: at tick 720 of 960, a drawn 480
                // becomes 240.
                const auto length = juce::jmin (randomNoteLength(), span - t);

                if (passesPercent (density))
                {
                    const auto row = isPoly ? passRow : randomRow();

                    // Outside Poly, a start tick already used by a remaining note is left alone.
                    // Only start ticks are compared, so a new note may still overlap a longer one
                    // that began earlier.
                    if (isPoly || !isTaken (t))
                    {
                        placed.push_back ({row, t, length});
                        chordRows.clearQuick();
                        chordRows.add (row);

                        // There are at most rows.size() - 1 extra notes, so a free row is left for
                        // every draw and randomRowExcept cannot answer -1 here.
                        for (auto i = 0; i < extraChordNotes; ++i)
                        {
                            const auto chordRow = randomRowExcept (chordRows);
                            chordRows.add (chordRow);
                            placed.push_back ({chordRow, t, length});
                        }
                    }
                }

                // Time moves on even when no note was placed, which leaves a rest of the drawn
                // length. The length is at least 1, so the walk ends.
                t += length;
            }
        }
    }

    notes.ensureStorageAllocated (notes.size() + static_cast<int> (placed.size()));

    for (const auto& note : placed)
        notes.add ({note.row, {100, 100}, note.start, note.length, 1});

    // Poly places its notes row by row, so they have to be put in time order before respondRows
    // compares neighbours to find chords.
    phrase.sortAndUpdate();
}

// Fills the second half of the phrase with copies of the new notes, shifted by half the length and
// then changed according to the mode.
void PhraseGenerator::applyNoteMode (mirel::MidiSequence& phrase)
{
    if (!modeIsOneOf ({Mode::Phrase, Mode::Notes})
        || noteMode == static_cast<int> (NoteGenerationMode::Random))
        return;

    const auto half = phraseLength / 2;
    auto& notes = phrase.getNotes();
    juce::Array<mirel::SequenceNote> copies;

    // The copies go to a separate array, as appending to the notes while looping over them could
    // move their storage. Only row, velocities, start, length and channel are carried over;
    // applyModifiers runs afterwards.
    for (const auto& note : notes)
        if (isSelectedRow (note.number))
            copies.add ({note.number,
                         {note.velocityMin, note.velocityMax},
                         note.timestamp + half,
                         note.length,
                         note.channel});

    if (noteMode == static_cast<int> (NoteGenerationMode::Response))
        respondRows (copies);
    else if (noteMode == static_cast<int> (NoteGenerationMode::Invert))
        invertRows (copies);
    else if (noteMode == static_cast<int> (NoteGenerationMode::Reverse))
        for (auto& copy : copies)
            copy.timestamp = phraseLength - (copy.timestamp - half) - copy.length;

    notes.addArray (copies);
    phrase.sortAndUpdate();
}

// Gives each copy a new random row and keeps the rhythm. Copies with the same start form a chord
// and get different rows, which works only while they are next to each other in the array.
void PhraseGenerator::respondRows (juce::Array<mirel::SequenceNote>& copies)
{
    juce::Array<int> rowsAtStart;

    for (auto i = 0; i < copies.size(); ++i)
    {
        auto& copy = copies.getReference (i);

        if (i > 0 && copy.timestamp == copies.getReference (i - 1).timestamp)
        {
            // A chord never holds more notes than there are selected rows, so a free row remains; should
            // none be left the copy keeps its row rather than share one.
            if (const auto row = randomRowExcept (rowsAtStart); row >= 0)
                copy.number = row;
        }
        else
        {
            rowsAtStart.clearQuick();
            copy.number = randomRow();
        }

        rowsAtStart.add (copy.number);
    }
}

// Flips the copies within the rows they use, not within the whole selection. With rows 36, 40 and
// 47 in use, 36 and 47 swap and 40 stays. The set is complete before the first row changes, so
// later lookups still find their row.
void PhraseGenerator::invertRows (juce::Array<mirel::SequenceNote>& copies)
{
    juce::SortedSet<int> usedRows;

    for (const auto& copy : copies)
        usedRows.add (copy.number);

    const auto highestIndex = usedRows.size() - 1;

    for (auto& copy : copies)
        copy.number = usedRows[highestIndex - usedRows.indexOf (copy.number)];
}

void PhraseGenerator::applyModifiers (mirel::MidiSequence& phrase)
{
    const auto velocity = modeIsOneOf ({Mode::Phrase, Mode::Notes, Mode::Velocity});
    const auto transpose = modeIsOneOf ({Mode::Phrase, Mode::Notes, Mode::Transpose});
    const auto octave = modeIsOneOf ({Mode::Phrase, Mode::Notes, Mode::Octave});
    const auto chance = modeIsOneOf ({Mode::Phrase, Mode::Notes, Mode::Chance});

    if (!(velocity || transpose || octave || chance))
        return;

    const auto velocityMin = readRoundedParameter (ParameterIds::generationVelocityMin);
    const auto velocityMax = readRoundedParameter (ParameterIds::generationVelocityMax);
    const auto transposeChance = readRoundedParameter (ParameterIds::generationTransposeChance);
    const auto transposeMin = readRoundedParameter (ParameterIds::generationTransposeMin);
    const auto transposeMax = readRoundedParameter (ParameterIds::generationTransposeMax);
    const auto octaveChance = readRoundedParameter (ParameterIds::generationOctaveChance);
    const auto octaveMin = readRoundedParameter (ParameterIds::generationOctaveMin);
    const auto octaveMax = readRoundedParameter (ParameterIds::generationOctaveMax);
    const auto chanceMin = readRoundedParameter (ParameterIds::generationNoteChanceMin);
    const auto chanceMax = readRoundedParameter (ParameterIds::generationNoteChanceMax);

    // Each draw is written to both the minimum and the maximum, so the note gets one fixed value
    // rather than a range.
    for (auto& note : phrase.getNotes())
    {
        if (!isSelectedRow (note.number))
            continue;

        if (velocity)
        {
            const auto v =
                juce::jlimit (lowestVelocity, highestVelocity, drawBetween (velocityMin, velocityMax));
            note.velocityMin = note.velocityMax = v;
        }

        // Velocity and chance are redrawn for each selected note, but transpose and octave only
        // when the percentage passes; a note that fails keeps the value it had.
        if (transpose && passesPercent (transposeChance))
        {
            const auto t =
                juce::jlimit (-transposeLimit, transposeLimit, drawBetween (transposeMin, transposeMax));
            note.transposeMin = note.transposeMax = t;
        }

        if (octave && passesPercent (octaveChance))
        {
            const auto o = juce::jlimit (-octaveLimit, octaveLimit, drawBetween (octaveMin, octaveMax));
            note.octaveMin = note.octaveMax = o;
        }

        if (chance)
            note.chance = juce::jlimit (lowestChance, highestChance, drawBetween (chanceMin, chanceMax));
    }
}

// Pairs lanes and settings by position: child i of the settings tree belongs to lane i. Lanes that
// are not enabled keep their points.
void PhraseGenerator::generateControllers (mirel::MidiSequence& phrase)
{
    if (!modeIsOneOf ({Mode::Phrase, Mode::Controllers}))
        return;

    auto& lanes = phrase.getLanes();

    for (auto laneIndex = 0; laneIndex < lanes.size(); ++laneIndex)
    {
        // A lane without settings (getChild answers an invalid tree) is not generated.
        const auto settings = generationSettings.getChild (laneIndex);

        if (juce::roundToInt (mirel::OutsideNumber::toDouble (settings[RiffloomIds::Generation::enable], 0.0))
            == 0)
            continue;

        auto& lane = lanes.getReference (laneIndex);
        auto& points = lane.getPoints();
        // The old points go before the density is known, so an enabled lane with a density of 0
        // ends up empty.
        points.clearQuick();

        const auto density = static_cast<int> (settings.getProperty (RiffloomIds::Generation::density, 0));
        const auto bounds =
            laneValueBounds (lane, readRangeFraction (settings, RiffloomIds::Generation::rangeMin, 0.0f),
                             readRangeFraction (settings, RiffloomIds::Generation::rangeMax, 1.0f));

        // Each step may hold one point: 3840 ticks offer 16 places, about 8 of which are filled at
        // a density of 50. Points are added in time order.
        for (auto t = 0; t < phraseLength; t += controllerStepTicks)
        {
            if (!passesPercent (density))
                continue;

            mirel::ControllerPoint point;
            point.timestamp = t;
            point.value = drawBetween (bounds.getStart(), bounds.getEnd());
            point.curve = juce::jmin (random.nextFloat(), largestCurve);
            point.shape = drawBetween (mirel::ControllerPoint::Line, mirel::ControllerPoint::SCurve);
            points.add (point);
        }
    }
}

// Needs at least one row, which generate ensures by returning early on an empty selection.
int PhraseGenerator::randomRow() { return rows[random.nextInt (rows.size())]; }

// Answers a random selected row that is not in used, or -1 when all are taken.
int PhraseGenerator::randomRowExcept (const juce::Array<int>& used)
{
    // Drawing among the free rows gives the same distribution as redrawing until a free row comes up, but
    // always ends.
    std::array<int, highestRow + 1> freeRows;
    auto numFree = 0;

    // Selected rows are distinct and lie between 0 and 127, so they fit the array. It starts
    // uninitialised, and only the first numFree entries are read.
    for (auto row : rows)
        if (!used.contains (row))
            freeRows[static_cast<size_t> (numFree++)] = row;

    return numFree == 0 ? -1 : freeRows[static_cast<size_t> (random.nextInt (numFree))];
}

// Doubles the shortest length once per exponent step. Index 2 with a variation of 0 or 1 gives 480
// or 960 ticks. Variation only lengthens notes, and the limit stops it at maxLengthExponent.
int PhraseGenerator::randomNoteLength()
{
    const auto variation = drawBetween (lengthVariation.getStart(), lengthVariation.getEnd());
    const auto exponent = juce::jlimit (0, maxLengthExponent, noteLengthIndex + variation);
    return shortestNoteTicks << exponent;
}

juce::Range<int> PhraseGenerator::getLengthVariationRange() const
{
    const auto variationPercent = readParameter (ParameterIds::generationNoteLengthVariation);
    auto largest = juce::roundToInt (static_cast<float> (maxLengthExponent) * variationPercent / 100.0f);

    // A small percentage can round down to 0; it is raised to 1 so that a setting above 0 still
    // has an effect.
    if (variationPercent > 0.0f && largest == 0)
        largest = 1;

    return {0, juce::jmax (0, largest)};
}

// Both ends are inclusive: nextInt leaves out the end of its range, hence the + 1, so 3 and 5 can
// give 3, 4 or 5. When high lies below low, as with crossed minimum and maximum parameters, the
// answer is low and no random number is used up.
int PhraseGenerator::drawBetween (int low, int high)
{
    return high < low ? low : random.nextInt (juce::Range<int> (low, high + 1));
}

// The draw runs from 0 to 99, so 0 never passes, 100 always does, and 30 passes for 0 to 29.
bool PhraseGenerator::passesPercent (int percent) { return random.nextInt (100) < percent; }

// The raw value is in the parameter's own range, not 0 to 1, which lets the callers use it
// directly as a percentage, an index or a limit. An unknown id reads as 0 when assertions are off.
float PhraseGenerator::readParameter (const juce::String& id) const
{
    const auto* value = parameters->getRawParameterValue (id);
    jassert (value != nullptr); // every "g_" parameter belongs to the product's layout
    return value != nullptr ? value->load() : 0.0f;
}

int PhraseGenerator::readRoundedParameter (const juce::String& id) const
{
    return juce::roundToInt (readParameter (id));
}

bool PhraseGenerator::isSelectedRow (int row) const
{
    // The range check has to come first, because indexing the bit set with a number outside 0 to
    // 127 is undefined.
    return juce::isPositiveAndNotGreaterThan (row, highestRow) && rowIsSelected[static_cast<size_t> (row)];
}

bool PhraseGenerator::modeIsOneOf (std::initializer_list<consts::RegenerationMode> modes) const
{
    return std::find (modes.begin(), modes.end(), mode) != modes.end();
}
