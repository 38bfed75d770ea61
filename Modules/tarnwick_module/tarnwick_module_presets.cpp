#include "tarnwick_module.h"

#include "presets/PresetManager.cpp"
#include "presets/PresetRecord.cpp"
