/*******************************************************************************
 BEGIN_JUCE_MODULE_DECLARATION

  ID:                 tarnwick_module
  vendor:             tarnwick
  version:            2.0.2
  name:               Tarnwick plug-in frame
  description:        Processor and editor base, presets, toasts, log, themes and the standalone holder.
  minimumCppStandard: 17

  dependencies:       juce_audio_utils, juce_gui_extra, mirel_lib

 END_JUCE_MODULE_DECLARATION
*******************************************************************************/

#pragma once
#define TARNWICK_MODULE_H_INCLUDED

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <mirel_lib/mirel_lib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

// Order matters in the blocks below: each header builds on the ones above it.
#include "TarnwickIds.h"

#include "FrameLocations.h"

//==============================================================================
// files
#include "files/ChildrenWrittenLater.h"
#include "files/OutsideBase64.h"
#include "files/OutsideXmlReader.h"
#include "files/SafeFileWriter.h"
#include "files/XmlTextWriter.h"

// Each topic folder has its own unity source (tarnwick_module_<topic>.cpp) and
// its own block of includes below, so topics can grow independently.

//==============================================================================
// log
#include "log/TarnwickLogger.h"

//==============================================================================
// toasts
#include "toasts/ToastLevel.h"

#include "toasts/Toast.h"
#include "toasts/ToastManager.h"

//==============================================================================
// presets
#include "presets/PresetRecord.h"
#include "presets/StateTreeType.h"

#include "presets/PresetIndex.h"
#include "presets/PresetManager.h"

//==============================================================================
// processor
#include "processor/FrameSettingsFile.h"
#include "processor/ParameterTree.h"
#include "processor/ProgramLoadThread.h"
#include "processor/TarnwickProcessor.h"

//==============================================================================
// themes
#include "themes/TarnwickLookAndFeel.h"
#include "themes/ToastColourIds.h"

//==============================================================================
// editor (tarnwick_module_editor.cpp; the browser has tarnwick_module_browser.cpp)
// clang-format off
#include "editor/SystemLauncher.h"

#include "editor/modals/ModalWindow.h"
#include "editor/modals/FileListener.h"
#include "editor/modals/SettingsModal.h"
#include "editor/modals/SavePresetModal.h"

#include "editor/sliders/CommaValueSlider.h"
#include "editor/sliders/ParameterLabelSliderLayout.h"
#include "editor/sliders/ParameterLabelSlider.h"
#include "editor/sliders/ParameterLabelRangeSlider.h"

#include "editor/browser/CategoryBadge.h"
#include "editor/browser/FilterOptionsToggle.h"
#include "editor/browser/PresetTree.h"
#include "editor/browser/PresetTableView.h"
#include "editor/browser/PresetDisplay.h"
#include "editor/browser/PresetBrowser.h"

#include "editor/TopBar.h"
#include "editor/TarnwickEditor.h"
// clang-format on

//==============================================================================
// standalone
// clang-format off
#include "standalone/StandalonePlayhead.h"
#include "standalone/StandalonePluginHolder.h"
#include "standalone/StandaloneSettingsComponent.h"
#include "standalone/StandaloneContentComponent.h"
#include "standalone/StandaloneConstrainer.h"
#include "standalone/StandaloneWindow.h"
#include "standalone/TarnwickStandaloneApp.h"
// clang-format on
