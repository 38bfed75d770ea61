/*
 * Parses the XML text, then builds the record in stages: parameters first, then the phrases, then
 * the fixed row list. The order matters because readSequence depends on the step count, speed
 * factor and controller numbers that readParams leaves in the members, wherever those elements
 * stand in the text. Results gather in the members and are moved into the returned record at the
 * end.
 */
#include "import/Version1PresetReader.h"

#include <tarnwick_module/tarnwick_module.h>

namespace
{
constexpr int numPhrases = 12;
constexpr int numLanes = 8;
constexpr int numRows = 17;
constexpr int defaultSpeed = 5; // 1/16 steps
constexpr int defaultSteps = 16;
const juce::String sequencePrefix = "SEQUENCE:";

/** Version 1's speed codes: a factor from its time units to ticks; 8 and above are triplets. */
float speedFactorOf (int speed)
{
    static constexpr float table[] = {16.0f, 8.0f, 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f};
    const auto factor = table[speed % 7] * 0.5f;
    return speed >= 8 ? factor * 1.3333334f : factor;
}

juce::StringArray splitAtWhitespace (const juce::String& text)
{
    juce::StringArray items;
    items.addTokens (text, " \t\r\n", {});
    return items;
}

/** An integer as the framework's text reader takes it (blanks, a minus, then digits), but
    saturating at a billion instead of wrapping: what is computed from a file's number, such
    as a row from a row code, can then never overflow. */
int readInt (const juce::String& text)
{
    // Before the clamp a value is at most a billion times ten plus nine, which 64 bits hold
    // easily, so a digit string of any length is read to its end: "4294967297" gives 1000000000
    // rather than wrapping to 1.
    constexpr juce::int64 limit = 1000000000;
    auto c = text.getCharPointer().findEndOfWhitespace();
    const auto negative = *c == '-';

    if (negative)
        ++c;

    juce::int64 value = 0;

    for (; *c >= '0' && *c <= '9'; ++c)
        value = juce::jmin (limit, value * 10 + (*c - '0'));

    return (int)(negative ? -value : value);
}

// An index past the last field gives an empty string from StringArray and so reads as 0, which
// lets short entries leave out trailing fields.
int field (const juce::StringArray& fields, int index) { return readInt (fields[index]); }
} // namespace

Version1Preset Version1PresetReader::read (const juce::String& fileText)
{
    document = tarnwick::OutsideXmlReader::parse (fileText);

    if (document == nullptr || document->getTagName() != "riffloom")
        return {};

    readParams();
    readSequences();
    makeDefaultRows();

    Version1Preset preset;
    preset.valid = true;
    preset.phrases = std::move (phrases);
    preset.rows = std::move (rows);
    preset.fill = fill;
    return preset;
}

void Version1PresetReader::readParams()
{
    for (const auto* child : document->getChildIterator())
    {
        if (child->getTagName() == "PARAM" && child->hasAttribute ("id"))
        {
            const auto id = child->getStringAttribute ("id");

            if (id == "speed")
            {
                const auto speed = readInt (child->getStringAttribute ("value"));
                speedFactor = speedFactorOf (speed >= 0 ? speed : defaultSpeed);
            }
            else if (id == "steps")
            {
                steps = readInt (child->getStringAttribute ("value"));
            }
            else if (id == "fill")
            {
                fill = child->getBoolAttribute ("fill");
            }
        }
        else if (child->getTagName() == "CONTROLLER" && child->hasAttribute ("numbers"))
        {
            juce::StringArray numbers;
            numbers.addTokens (child->getStringAttribute ("numbers"), ",", {});

            for (const auto& number : numbers)
                controllerNumbers.add (readInt (number));
        }
    }

    // Still negative means that no speed parameter was met; code 5 then gives 0.5 * 0.5 = 0.25.
    if (speedFactor < 0.0f)
        speedFactor = speedFactorOf (defaultSpeed);

    if (steps < 1)
        steps = defaultSteps;
}

void Version1PresetReader::readSequences()
{
    // Every slot first gets a phrase with its eight lanes and no notes, so a phrase the file
    // leaves out still holds its place and the list keeps 12 entries in index order.
    for (int i = 0; i < numPhrases; ++i)
    {
        mirel::MidiSequence phrase;

        for (int lane = 0; lane < numLanes; ++lane)
            phrase.getLanes().add (mirel::ControllerLane (getLaneType (lane)));

        phrase.sortAndUpdate();
        phrases.add (std::move (phrase));
    }

    for (const auto* child : document->getChildIterator())
    {
        if (!child->getTagName().startsWith (sequencePrefix))
            continue;

        const auto index = readInt (child->getTagName().fromFirstOccurrenceOf (":", false, false));

        // A number outside 0 to 11 is ignored, as set would append for an index past the end. If a
        // number occurs twice, the later element replaces the earlier one.
        if (juce::isPositiveAndBelow (index, numPhrases))
            phrases.set (index, readSequence (*child));
    }
}

mirel::MidiSequence Version1PresetReader::readSequence (const juce::XmlElement& element) const
{
    mirel::MidiSequence phrase;
    // At the default speed one step of 96 units is 96 * 10 * 0.25 = 240 ticks, so 16 steps make
    // 3840.
    phrase.setLength (toTicks ((juce::int64)steps * 96));

    for (const auto& item : splitAtWhitespace (element.getStringAttribute ("sequence")))
    {
        juce::StringArray fields;
        fields.addTokens (item, "|", {});
        // Row codes count down: 17 is row 0 and 1 is row 16. An empty item from doubled blanks has
        // no fields, reads as code 0 and gives row 17, which the check below drops.
        const auto row = 17 - field (fields, 0);

        if (fields.size() == 1 || !juce::isPositiveAndBelow (row, numRows))
            continue;

        const auto velocity = field (fields, 2);
        // The stored length is one unit short, so one is added: 23 becomes 24 units, which is 60
        // ticks at the default speed. The single stored velocity serves as both ends of the range.
        mirel::SequenceNote note (row, {velocity, velocity}, toTicks (field (fields, 1)),
                                  toTicks ((juce::int64)field (fields, 3) + 1), 1);
        note.transposeMin = note.transposeMax = field (fields, 4);
        note.octaveMin = note.octaveMax = field (fields, 5);
        note.chance = field (fields, 6);
        phrase.getNotes().add (note);
    }

    // A missing attribute leaves its lane without points, yet the lane is added, so lane numbers
    // keep matching the controller list.
    for (int lane = 0; lane < numLanes; ++lane)
    {
        mirel::ControllerLane controllerLane (getLaneType (lane));
        const auto isPitchBend = controllerLane.getType().kind == mirel::ControllerLane::PitchBend;

        for (const auto& point : splitAtWhitespace (element.getStringAttribute ("cc" + juce::String (lane))))
        {
            juce::StringArray fields;
            fields.addTokens (point, "|", {});
            // Pitch bend is shifted to lie around zero: a stored 8192, the centre of the 14-bit
            // range, becomes 0.
            controllerLane.getPoints().add (
                {toTicks (field (fields, 0)), field (fields, 1) - (isPitchBend ? 8192 : 0), 0.5f, 0});
        }

        phrase.getLanes().add (controllerLane);
    }

    phrase.sortAndUpdate();

    // The model's own reader clamps every note, point, length and loop to what the editors allow.
    return mirel::MidiSequence::makeSafe (std::move (phrase));
}

// Rows 0 to 7 pick held notes by pitch, lowest first; rows 8 to 16 come from the table, so row 15
// is entry 7, Pitch with value 16. The notes refer to rows by index, so this order must stay.
void Version1PresetReader::makeDefaultRows()
{
    struct Entry
    {
        RowTriggerType type;
        int value, colour;
    };

    static constexpr Entry table[numRows - 8] = {
        {RowTriggerType::Random, 0, 3},   {RowTriggerType::Fixed, 0, 3},  {RowTriggerType::Velocity, 0, 1},
        {RowTriggerType::Velocity, 8, 1}, {RowTriggerType::Timing, 0, 2}, {RowTriggerType::Timing, 8, 2},
        {RowTriggerType::Pitch, 0, 0},    {RowTriggerType::Pitch, 16, 0}, {RowTriggerType::All, 0, 0}};

    for (int i = 0; i < numRows; ++i)
    {
        RowSettings row;
        const auto entry = i < 8 ? Entry{RowTriggerType::Pitch, i, 0} : table[i - 8];
        row.type = (int)entry.type;
        row.value = entry.value;
        row.colour = entry.colour;
        rows.add (row);
    }
}

mirel::ControllerLane::LaneType Version1PresetReader::getLaneType (int lane) const
{
    const auto number = lane < controllerNumbers.size() ? controllerNumbers[lane] : 0;

    if (number == -1)
        return {mirel::ControllerLane::PitchBend, -1, 1};

    // The controllers the editors offer; a damaged file's -5 or 200 keeps the nearest one.
    return {mirel::ControllerLane::ControllerChange, juce::jlimit (0, 127, number), 1};
}

int Version1PresetReader::toTicks (juce::int64 units) const
{
    // Version-1 units are tenths; computed in 64 bits and kept inside the int range, so no
    // file can overflow a time.
    const auto ticks = (double)(units * 10) * (double)speedFactor;
    return juce::roundToInt (juce::jlimit (-1.0e9, 1.0e9, ticks));
}
