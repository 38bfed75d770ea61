// The standalone application: holder, playhead, window and its pages.
#include "tarnwick_module.h"

#include "standalone/StandalonePlayhead.cpp"
#include "standalone/StandalonePluginHolder.cpp"
#include "standalone/StandaloneSettingsComponent.cpp"
#include "standalone/StandaloneContentComponent.cpp"
#include "standalone/StandaloneConstrainer.cpp"
#include "standalone/StandaloneWindow.cpp"
#include "standalone/TarnwickStandaloneApp.cpp"
