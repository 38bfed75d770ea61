#include "tarnwick_module.h"

#include "files/SafeFileWriter.cpp"
