#include "mirel_lib.h"

#include "rendering/PreparedRendering.cpp"
#include "rendering/LaneWalk.cpp"
#include "rendering/RowOccurrences.cpp"
#include "rendering/PhraseLayout.cpp"
#include "rendering/PassRenderer.cpp"
#include "rendering/MidiSequenceRendering.cpp"
