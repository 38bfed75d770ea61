/*
 * Turns a scale into a tree and back, with the flags stored as text, and leaves exactly 12 flags
 * after reading a tree of the right type.
 */
#include "key/Scale.h"

#include "RiffloomIds.h"

Scale::Scale (const juce::String& nameToUse, const juce::Array<bool>& intervalsToUse)
    : name (nameToUse)
    , intervals (intervalsToUse)
{
}

juce::ValueTree Scale::toValueTree() const
{
    juce::String text;

    for (auto flag : intervals)
        text << (flag ? "1 " : "0 ");

    juce::ValueTree tree (RiffloomIds::Keys::scale);
    tree.setProperty (RiffloomIds::Keys::name, name, nullptr);
    tree.setProperty (RiffloomIds::Keys::intervals, text.trimEnd(), nullptr);
    return tree;
}

void Scale::fromValueTree (const juce::ValueTree& tree)
{
    if (!tree.isValid() || !tree.hasType (RiffloomIds::Keys::scale))
        return;

    name = tree.getProperty (RiffloomIds::Keys::name).toString();

    juce::StringArray tokens;
    tokens.addTokens (tree.getProperty (RiffloomIds::Keys::intervals).toString(), " ", "");

    // Snapping reads exactly 12 flags, whatever the stored text held.
    intervals.clearQuick();

    // Any non-zero number sets a flag, and text without a leading number reads as 0. The size is
    // tested first, so a short text is filled up with false.
    for (int semitone = 0; semitone < numSemitones; ++semitone)
        intervals.add (semitone < tokens.size() && tokens[semitone].getIntValue() != 0);
}
