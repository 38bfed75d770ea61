#include "mirel_lib.h"

#include "BinaryData.h"

#include "editor/notegrid/BlackBox.cpp"
#include "editor/notegrid/DrawableMouseCursor.cpp"
#include "editor/notegrid/MarqueeComponent.cpp"
#include "editor/notegrid/NoteEditor.cpp"
#include "editor/notegrid/NoteEditorBackground.cpp"
#include "editor/notegrid/NoteEditorLoopRegion.cpp"
#include "editor/notegrid/NoteEditorNote.cpp"
#include "editor/notegrid/NoteEditorTimeline.cpp"
#include "editor/notegrid/PlayheadLine.cpp"
#include "editor/notegrid/VerticalPianoComponent.cpp"
