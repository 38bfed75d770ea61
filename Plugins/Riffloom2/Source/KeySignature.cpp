/*
 * Names a scale on a root note and converts the pair to and from a value tree. The tree's name is
 * derived from root and scale when written, so reading needs those two alone.
 */
#include "KeySignature.h"

#include "RiffloomIds.h"

#include <juce_audio_basics/juce_audio_basics.h>

KeySignature::KeySignature()
    : scale (getMajorScale())
{
}

KeySignature::KeySignature (const Scale& scaleToUse, int rootToUse)
    : scale (scaleToUse)
    , root (rootToUse)
{
}

Scale KeySignature::getMajorScale()
{
    return {"Major", {true, false, true, false, true, true, false, true, false, true, false, true}};
}

juce::String KeySignature::getName() const
{
    // Sharps without an octave number: root 1 and root 13 both give "C#".
    auto noteName = juce::isPositiveAndBelow (root, 128)
                        ? juce::MidiMessage::getMidiNoteName (root, true, false, 3)
                        : juce::String();
    return noteName + " " + scale.name;
}

juce::ValueTree KeySignature::toValueTree() const
{
    juce::ValueTree tree (RiffloomIds::Keys::keySignature);
    tree.setProperty (RiffloomIds::Keys::name, getName(), nullptr);
    tree.setProperty (RiffloomIds::Keys::root, root, nullptr);
    tree.appendChild (scale.toValueTree(), nullptr);
    return tree;
}

void KeySignature::fromValueTree (const juce::ValueTree& tree)
{
    if (!tree.isValid() || !tree.hasType (RiffloomIds::Keys::keySignature))
        return;

    // Only the pitch class matters to naming and snapping; keeping it in 0..11 keeps the arithmetic safe.
    root = ((int)tree.getProperty (RiffloomIds::Keys::root, 0) % 12 + 12) % 12;
    scale.fromValueTree (tree.getChildWithName (RiffloomIds::Keys::scale));
}
