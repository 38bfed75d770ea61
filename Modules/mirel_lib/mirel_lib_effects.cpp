#include "mirel_lib.h"

#include "effects/NoteLatcher.cpp"
#include "effects/NoteRangeClipper.cpp"
#include "effects/VelocityRandomiser.cpp"
#include "effects/VelocityScaler.cpp"
