#include "tarnwick_module.h"

#include "editor/browser/CategoryBadge.cpp"
#include "editor/browser/FilterOptionsToggle.cpp"
#include "editor/browser/PresetBrowser.cpp"
#include "editor/browser/PresetDisplay.cpp"
#include "editor/browser/PresetTableView.cpp"
#include "editor/browser/PresetTree.cpp"
