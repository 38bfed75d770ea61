#include "mirel_lib.h"

#include "editor/lanes/NoteEditorAccess.h"
#include "editor/notegrid/QuietChildren.h"

#include "editor/lanes/CurveEditor.cpp"
#include "editor/lanes/NoteSlider.cpp"
#include "editor/lanes/SliderSectionBackground.cpp"
#include "editor/lanes/VelocityEditor.cpp"
#include "editor/lanes/VelocityEditorLineOverlay.cpp"
#include "editor/lanes/VelocityEditorPencilOverlay.cpp"
#include "editor/lanes/VelocityEditorScale.cpp"
