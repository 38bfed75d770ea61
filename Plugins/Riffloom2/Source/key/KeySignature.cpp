/*
 * Names, stores and applies a key: isInScale reduces a pitch to its semitone above the root,
 * snapNote searches outward for a pitch that passes, and the buffer, array and message methods
 * apply the result to note events. Note-ons and note-offs go through the same mapping, so a pair
 * stays matched as long as the key does not change between them.
 */
#include "key/KeySignature.h"

#include "RiffloomIds.h"
#include "midi/SortNoteOffsFirst.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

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

// The second modulo lifts a negative remainder: pitch 0 with root 2 gives -2, then 10. If the flag
// list is shorter than 12, the missing semitones count as outside the scale.
bool KeySignature::isInScale (int pitch) const noexcept
{
    const auto semitone = ((pitch - root) % 12 + 12) % 12;
    return semitone < scale.intervals.size() && scale.intervals.getUnchecked (semitone);
}

int KeySignature::snapNote (int pitch) const noexcept
{
    if (isInScale (pitch))
        return pitch;

    // With root 1 and the major flags, 127 is semitone 6 and outside; 128 is refused, so 126,
    // semitone 5, is taken.
    for (int distance = 1; distance <= 12; ++distance)
        for (const auto candidate : {pitch + distance, pitch - distance})
            if (juce::isPositiveAndBelow (candidate, 128) && isInScale (candidate))
                return candidate;

    return pitch;
}

void KeySignature::snapBuffer (juce::MidiBuffer& buffer, juce::MidiBuffer& scratch) const
{
    // Two pitches can snap to one: in C Major 61 and 62 both give 62. With note-offs first, the
    // off of one cannot cut the other's note-on at the same position.
    sortNoteOffsFirst (buffer, scratch);

    // A dense block snaps the same few pitches over and over: each is worked out once.
    std::array<juce::int16, 256> snapped;
    // -1 marks a pitch not yet worked out; 256 entries let any data byte index the table.
    snapped.fill (-1);

    for (const auto metadata : buffer)
    {
        if (!mirel::isNoteEvent (metadata.data, metadata.numBytes))
            continue;

        auto& pitch = snapped[metadata.data[1]];

        if (pitch < 0)
            pitch = (juce::int16)snapNote (metadata.data[1]);

        mirel::bytesToRewrite (metadata)[1] = (juce::uint8)pitch;
    }
}

void KeySignature::snapBuffer (juce::MidiBuffer& buffer) const
{
    juce::MidiBuffer scratch;
    snapBuffer (buffer, scratch);
}

void KeySignature::snapMessages (juce::Array<juce::MidiMessage>& messages) const
{
    for (auto& message : messages)
        snapMessage (message);
}

void KeySignature::snapMessage (juce::MidiMessage& message) const
{
    if (mirel::isNoteEvent (message))
        message.setNoteNumber (snapNote (message.getNoteNumber()));
}
