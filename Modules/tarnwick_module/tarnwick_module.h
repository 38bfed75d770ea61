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
#include <memory>
#include <mutex>
#include <set>

// Order matters in the blocks below: each header builds on the ones above it.
#include "TarnwickIds.h"

#include "FrameLocations.h"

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

#include "presets/PresetManager.h"

//==============================================================================
// processor
#include "processor/FrameSettingsFile.h"
#include "processor/TarnwickProcessor.h"

//==============================================================================
// themes
#include "themes/ToastColourIds.h"
#include "themes/TarnwickLookAndFeel.h"

//==============================================================================
// editor

//==============================================================================
// standalone
