#include "mirel_lib.h"

#include "manager/AdvancedSequenceManager.cpp"
