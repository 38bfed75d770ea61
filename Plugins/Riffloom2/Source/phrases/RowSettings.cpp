/*
 * Turns a row's raw stored numbers into usable values and texts, and carries rows to and from
 * ValueTrees. The trigger type is resolved first, because the range of value depends on it. The
 * descriptions are then built from the clamped value and channel, and a row's own name takes
 * precedence over them. Saving and loading bypass the clamping, so an out-of-range number survives
 * a round trip unchanged and is limited only when an accessor reads it.
 */
#include "phrases/RowSettings.h"

#include "RiffloomIds.h"

RowTriggerType RowSettings::getTriggerType() const noexcept
{
    // The range test comes before the cast, so the switches below only meet one of the six
    // enumerators; a stored 6 or -1 gives Pitch.
    return juce::isPositiveAndNotGreaterThan (type, (int)RowTriggerType::All) ? (RowTriggerType)type
                                                                              : RowTriggerType::Pitch;
}

// A bad channel falls back to 1 instead of the nearest limit: a stored 20 gives 1, not 16.
int RowSettings::getSafeChannel() const noexcept { return channel >= 1 && channel <= 16 ? channel : 1; }

int RowSettings::getSafeValue() const noexcept
{
    // The same stored number can give different results: 100 becomes 16 for Pitch, 8 for Velocity
    // and Timing, and stays 100 for Fixed.
    switch (getTriggerType())
    {
        case RowTriggerType::Pitch:
            return juce::jlimit (0, 16, value);
        case RowTriggerType::Velocity:
        case RowTriggerType::Timing:
            return juce::jlimit (0, 8, value);
        case RowTriggerType::Fixed:
            return juce::jlimit (0, 127, value);
        case RowTriggerType::Random:
        case RowTriggerType::All:
            break;
    }

    return 0;
}

int RowSettings::getSafeTranspose() const noexcept { return juce::jlimit (-24, 24, transpose); }

int RowSettings::getSafeOctave() const noexcept { return juce::jlimit (-3, 3, octave); }

juce::String RowSettings::getTriggerDescription (bool lowestLabel) const
{
    auto rank = getSafeValue();
    // Ranks are stored from 0 but shown from 1: a Pitch value of 2 reads "Pitch 3", while a stored
    // 20 arrives clamped to 16 and reads "Highest". With a null firstLabel, rank 0 stays a number,
    // "Pitch 1".
    auto ranked = [rank] (const char* prefix, int last, const char* lastLabel, const char* firstLabel)
    {
        if (rank == last)
            return juce::String (lastLabel);

        if (rank == 0 && firstLabel != nullptr)
            return juce::String (firstLabel);

        return juce::String (prefix) + juce::String (rank + 1);
    };

    juce::String text;

    switch (getTriggerType())
    {
        case RowTriggerType::Pitch:
            text = ranked ("Pitch ", 16, "Highest", lowestLabel ? "Lowest" : nullptr);
            break;
        case RowTriggerType::Velocity:
            text = ranked ("Velocity ", 8, "Loudest", "Quietest");
            break;
        case RowTriggerType::Timing:
            text = ranked ("Timing ", 8, "Latest", "Oldest");
            break;
        case RowTriggerType::Fixed:
            // Here rank is a note number. It is written with sharps and an octave, numbered so
            // that note 60 is C3.
            text = juce::MidiMessage::getMidiNoteName (rank, true, true, 3);
            break;
        case RowTriggerType::Random:
            text = "Random";
            break;
        case RowTriggerType::All:
            text = "All";
            break;
    }

    auto outputChannel = getSafeChannel();

    if (outputChannel > 1)
        text << " (Ch " << outputChannel << ")";

    return text;
}

juce::String RowSettings::getDisplayName (bool lowestLabel) const
{
    if (name.isEmpty())
        return getTriggerDescription (lowestLabel);

    auto outputChannel = getSafeChannel();
    return outputChannel > 1 ? name + " (Ch " + juce::String (outputChannel) + ")" : name;
}

juce::ValueTree RowSettings::toValueTree() const
{
    juce::ValueTree tree (RiffloomIds::Rows::riffloomRow);
    tree.setProperty (RiffloomIds::Rows::transpose, transpose, nullptr);
    tree.setProperty (RiffloomIds::Rows::octave, octave, nullptr);
    tree.setProperty (RiffloomIds::Rows::channel, channel, nullptr);
    tree.setProperty (RiffloomIds::Rows::type, type, nullptr);
    tree.setProperty (RiffloomIds::Rows::value, value, nullptr);
    tree.setProperty (RiffloomIds::Rows::name, name, nullptr);
    tree.setProperty (RiffloomIds::Rows::colour, colour, nullptr);
    tree.setProperty (RiffloomIds::Rows::muted, muted, nullptr);
    tree.setProperty (RiffloomIds::Rows::generationLock, generationLock, nullptr);
    return tree;
}

RowSettings RowSettings::fromValueTree (const juce::ValueTree& tree)
{
    RowSettings row;

    // This early return keeps the struct's defaults, channel 1 included. A missing channel
    // property reads 0 below, which getSafeChannel also turns into 1.
    if (!tree.hasType (RiffloomIds::Rows::riffloomRow))
        return row;

    row.transpose = tree.getProperty (RiffloomIds::Rows::transpose, 0);
    row.octave = tree.getProperty (RiffloomIds::Rows::octave, 0);
    row.channel = tree.getProperty (RiffloomIds::Rows::channel, 0);
    row.type = tree.getProperty (RiffloomIds::Rows::type, 0);
    row.value = tree.getProperty (RiffloomIds::Rows::value, 0);
    row.name = tree.getProperty (RiffloomIds::Rows::name).toString();
    row.colour = tree.getProperty (RiffloomIds::Rows::colour, 0);
    row.muted = tree.getProperty (RiffloomIds::Rows::muted, false);
    row.generationLock = tree.getProperty (RiffloomIds::Rows::generationLock, false);
    return row;
}

juce::ValueTree RowSettings::listToValueTree (const juce::Array<RowSettings>& rows)
{
    juce::ValueTree tree (RiffloomIds::Rows::riffloomRows);

    for (auto& row : rows)
        tree.appendChild (row.toValueTree(), nullptr);

    return tree;
}

void RowSettings::listFromValueTree (juce::Array<RowSettings>& rows, const juce::ValueTree& tree)
{
    if (!tree.isValid())
        return;

    // A valid tree without children leaves the list empty. clearQuick keeps the allocated storage
    // for the rows added next.
    rows.clearQuick();

    for (auto child : tree)
        rows.add (fromValueTree (child));
}
