#include "tarnwick_module.h"

#include "processor/FrameSettingsFile.cpp"
#include "processor/TarnwickProcessor.cpp"
