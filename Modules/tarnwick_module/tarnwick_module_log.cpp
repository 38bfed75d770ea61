#include "tarnwick_module.h"

#include "log/TarnwickLogger.cpp"
