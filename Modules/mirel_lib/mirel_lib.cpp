// The module's topics are compiled by their own mirel_lib_<topic>.cpp files.
#include "mirel_lib.h"
