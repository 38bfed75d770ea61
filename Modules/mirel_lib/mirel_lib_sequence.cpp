#include "mirel_lib.h"

#include "sequence/ControllerLane.cpp"
#include "sequence/ControllerPoint.cpp"
#include "sequence/MidiSequence.cpp"
#include "sequence/NoteLength.cpp"
#include "sequence/NoteRepeat.cpp"
#include "sequence/SequenceNote.cpp"
#include "sequence/TimeSignature.cpp"
