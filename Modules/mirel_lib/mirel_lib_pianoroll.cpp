#include "mirel_lib.h"

#include "editor/pianoroll/PianoRoll.cpp"
#include "editor/pianoroll/ResizableBar.cpp"
#include "editor/pianoroll/ScrollableNoteEditor.cpp"
#include "editor/pianoroll/ScrollableSection.cpp"
