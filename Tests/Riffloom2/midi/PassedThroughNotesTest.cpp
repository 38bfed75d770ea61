#include "midi/PassedThroughNotes.h"
#include "MidiTestHelpers.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

// Every note-on that goes out has exactly one note-off, at the pitch it went out at: a key struck
// again before its release, a release of a key that never went out, and an output reset.
TEST (PassedThroughNotes, EveryNoteOnThatWentOutGetsOneNoteOff)
{
    PassedThroughNotes notes;
    juce::MidiBuffer out;

    notes.noteOn (out, on (1, 60, 100), 60, 0);
    notes.noteOn (out, on (1, 60, 90), 62, 5); // struck again, moved by the key lock this time
    EXPECT_TRUE (notes.noteOff (out, off (1, 60, 30), 9));
    EXPECT_FALSE (notes.noteOff (out, off (1, 60), 10)); // nothing of it is out any more
    EXPECT_FALSE (notes.noteOff (out, off (2, 60), 10)); // another channel's key never went out

    notes.noteOn (out, on (2, 64, 80), 64, 11);
    notes.controllerSent (2, 64, 127);
    EXPECT_FALSE (notes.isEmpty());
    notes.releaseAll (out, 12);
    EXPECT_TRUE (notes.isEmpty());

    EXPECT_EQ (describe (out), (Lines{"0: on 1 60 100", "5: off 1 60 0", "5: on 1 62 90", "9: off 1 62 30",
                                      "11: on 2 64 80", "12: off 2 64 0", "12: cc 2 64 0"}));
}
