#include "tarnwick_module.h"

#include "toasts/Toast.cpp"
#include "toasts/ToastManager.cpp"
