/*
 * Checks that a key moves pitches to the nearest pitch of its scale, for single numbers, a MIDI
 * buffer and an array of messages. A scale is a list of on/off flags counted in semitones from the
 * root, so one list can serve different roots. The single-pitch cases pin the search rule; the
 * buffer and array cases then show a note-on and its note-off landing on the same pitch.
 */
#include "key/KeySignature.h"
#include "MidiTestHelpers.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
Scale scaleOf (const char* name, std::initializer_list<int> flags)
{
    juce::Array<bool> intervals;
    for (auto f : flags)
        intervals.add (f != 0);
    return {name, intervals};
}

const Scale dorian = scaleOf ("Dorian", {1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0});
const Scale octaves = scaleOf ("Octaves", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
const Scale silent = scaleOf ("None", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
} // namespace

TEST (KeySignatureSnap, SnapsToTheNearestScalePitchUpwardFirst)
{
    struct Case
    {
        KeySignature key;
        int pitch, expected;
    };

    // The nearest scale pitch wins and a tie goes up: in C major 66 lies between 65 and 67 and
    // becomes 67. Distance comes before direction, so with octaves on C 65 drops 5 to 60 instead
    // of rising 7 to 72. A scale with no flags set leaves the pitch alone.
    const Case cases[] = {
        {{}, 60, 60},
        {{}, 61, 62},
        {{}, 66, 67},
        {{}, 126, 127},
        {{dorian, 2}, 64, 64},
        {{dorian, 2}, 63, 64},
        {{dorian, 2}, 61, 62},
        {{octaves, 0}, 66, 72},
        {{octaves, 0}, 65, 60},
        {{silent, 0}, 61, 61},
        // Candidates outside the MIDI range are never taken.
        {{octaves, 0}, 127, 120},
        {{octaves, 11}, 0, 11},
        {{octaves, 1}, 127, 121},
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.key.snapNote (c.pitch), c.expected) << c.key.getName() << " " << c.pitch;
}

TEST (KeySignatureSnap, ScaleMembershipWrapsNegativePitches)
{
    // Flags are looked up by distance from the root, wrapped into 0..11: -10 - 2 = -12 lands on
    // flag 0, while -9 lands on flag 1, which major leaves off.
    const KeySignature dMajor (KeySignature::getMajorScale(), 2);
    EXPECT_TRUE (dMajor.isInScale (-10)); // -10 is D
    EXPECT_FALSE (dMajor.isInScale (-9));
    EXPECT_FALSE (KeySignature (scaleOf ("Short", {1, 1}), 0).isInScale (2)) << "a missing flag is out";
}

TEST (KeySignatureSnap, BufferSnapsOnlyNotesAndPutsReleasesFirst)
{
    const KeySignature cMajor;
    auto midi = makeBuffer ({{10, on (2, 61, 90)},
                             {10, off (2, 61, 30)},
                             {10, cc (2, 61, 5)},
                             {12, juce::MidiMessage::aftertouchChange (1, 61, 40)},
                             {20, on (1, 64, 1)}});
    juce::MidiBuffer scratch;
    cMajor.snapBuffer (midi, scratch);

    // Both notes move from 61 to 62. The release must precede the note-on at sample 10, or it
    // would end the note just started. Controller number 61 and the aftertouch on 61 (hex 3d) are
    // not moved.
    EXPECT_EQ (describe (midi), (Lines{"10: off 2 62 30", "10: on 2 62 90", "10: cc 2 61 5", "12: a0 3d 28",
                                       "20: on 1 64 1"}));
}

TEST (KeySignatureSnap, MessagesSnapInPlace)
{
    juce::Array<juce::MidiMessage> messages{on (1, 66, 100), off (3, 66), cc (1, 66, 66),
                                            juce::MidiMessage::pitchWheel (1, 100)};
    KeySignature (octaves, 0).snapMessages (messages);

    EXPECT_EQ (messages[0].getNoteNumber(), 72);
    EXPECT_EQ (messages[1].getNoteNumber(), 72);
    EXPECT_TRUE (messages[1].isNoteOff());
    EXPECT_EQ (messages[1].getChannel(), 3);
    EXPECT_EQ (messages[2].getControllerValue(), 66);
    EXPECT_EQ (messages[2].getControllerNumber(), 66);
    EXPECT_EQ (messages[3].getPitchWheelValue(), 100);
}
