// The module's topics are compiled by their own tarnwick_module_<topic>.cpp files.
#include "tarnwick_module.h"
