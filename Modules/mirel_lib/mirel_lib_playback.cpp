#include "mirel_lib.h"

#include "playback/TaggedNote.cpp"
#include "playback/TransportClock.cpp"
#include "playback/SoundingNoteTracker.cpp"
#include "playback/LateNotePairs.cpp"
#include "playback/MidiMessageSequencePlayer.cpp"
#include "playback/SwitchableSequencePlayer.cpp"
