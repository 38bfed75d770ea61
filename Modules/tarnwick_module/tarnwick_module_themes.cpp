#include "tarnwick_module.h"

#include "themes/TarnwickLookAndFeel.cpp"
