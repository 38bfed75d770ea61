#include "tarnwick_module.h"

#include "presets/PresetIndex.cpp"
#include "presets/PresetManager.cpp"
#include "presets/PresetRecord.cpp"
