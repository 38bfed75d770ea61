/*
 * Builds the scales, the root names and every pairing of the two once, then serves lookups by name
 * or by combo box item id. An item id is a list index plus one, and a pair of ids is resolved by
 * comparing display names, so the root names here must be spelled as KeySignature::getName spells
 * them.
 */
#include "key/ScaleTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
Scale makeScale (const char* name, std::initializer_list<int> flags)
{
    juce::Array<bool> intervals;

    for (auto flag : flags)
        intervals.add (flag != 0);

    return {name, intervals};
}
} // namespace

ScaleTable::ScaleTable()
{
    // Same call and arguments as in KeySignature::getName; another spelling here, such as flats,
    // would make getKeySignature miss those roots.
    for (int root = 0; root < Scale::numSemitones; ++root)
        rootNames.add (juce::MidiMessage::getMidiNoteName (root, true, false, 3));

    // "Phryrgian" is the name stored in existing key signatures, so it stays spelled this way.
    scales = {makeScale ("Major", {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1}),
              makeScale ("Harmonic Minor", {1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1}),
              makeScale ("Natural Minor", {1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0}),
              makeScale ("Dorian", {1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0}),
              makeScale ("Phryrgian", {1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0}),
              makeScale ("Lydian", {1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1}),
              makeScale ("Lydian Flat 7", {1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0}),
              makeScale ("Mixolydian", {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0}),
              makeScale ("Locrian", {1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0}),
              makeScale ("Jazz Melodic Minor", {1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1}),
              makeScale ("Pentatonic Major", {1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0}),
              makeScale ("Pentatonic Minor", {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0}),
              makeScale ("Chromatic", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
              makeScale ("Octaves", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
              makeScale ("Fifths", {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0})};

    // Roots form the outer loop, so an entry's index is root * 15 + scale index: D Dorian is 2 *
    // 15 + 3 = 33.
    for (int root = 0; root < Scale::numSemitones; ++root)
        for (auto& scale : scales)
            keySignatures.add ({scale, root});
}

Scale ScaleTable::getScale (const juce::String& scaleName) const
{
    for (auto& scale : scales)
        if (scale.name == scaleName)
            return scale;

    juce::Logger::writeToLog ("Invalid scale name");
    return scales.getFirst();
}

void ScaleTable::fillComboBoxes (juce::ComboBox& rootBox, juce::ComboBox& scaleBox) const
{
    rootBox.clear (juce::dontSendNotification);
    scaleBox.clear (juce::dontSendNotification);

    // Ids start at 1 because a ComboBox uses 0 for no selection.
    for (int i = 0; i < rootNames.size(); ++i)
        rootBox.addItem (rootNames[i], i + 1);

    for (int i = 0; i < scales.size(); ++i)
        scaleBox.addItem (scales.getReference (i).name, i + 1);
}

// Ids 3 and 4 look up "D Dorian". A root id outside 1 to 12 leaves the root name empty, and "
// Dorian" matches no entry, so the default comes back.
KeySignature ScaleTable::getKeySignature (int rootId, int scaleId) const
{
    if (!juce::isPositiveAndBelow (scaleId - 1, scales.size()))
        return {};

    auto rootName =
        juce::isPositiveAndBelow (rootId - 1, rootNames.size()) ? rootNames[rootId - 1] : juce::String();
    auto wanted = rootName + " " + scales.getReference (scaleId - 1).name;

    for (auto& keySignature : keySignatures)
        if (keySignature.getName() == wanted)
            return keySignature;

    return {};
}
