#include "tarnwick_module.h"

#include "processor/FrameSettingsFile.cpp"
#include "processor/ParameterTree.cpp"
#include "processor/ProgramLoadThread.cpp"
#include "processor/TarnwickProcessor.cpp"
