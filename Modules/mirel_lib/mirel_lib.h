/*******************************************************************************
 BEGIN_JUCE_MODULE_DECLARATION

  ID:                 mirel_lib
  vendor:             mirel
  version:            2.0.2
  name:               Mirel in-house library
  description:        Sequence model, players, MIDI effects and note editor components.
  minimumCppStandard: 17

  dependencies:       juce_audio_basics, juce_audio_processors, juce_gui_basics, juce_data_structures

 END_JUCE_MODULE_DECLARATION
*******************************************************************************/

#pragma once
#define MIREL_LIB_H_INCLUDED

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>
#include <queue>

// Each topic folder has its own unity source (mirel_lib_<topic>.cpp) and its
// own block of includes below, so topics can grow independently.

//==============================================================================
// sequence
#include "sequence/MirelIds.h"
#include "sequence/OutsideNumber.h"
#include "sequence/NoteLength.h"
#include "sequence/NoteRepeat.h"
#include "sequence/RowLoop.h"
#include "sequence/TimeSignature.h"
#include "sequence/ControllerPoint.h"
#include "sequence/ControllerLane.h"
#include "sequence/SequenceNote.h"
#include "sequence/MidiSequence.h"

//==============================================================================
// rendering
#include "rendering/PreparedRendering.h"
#include "rendering/LaneWalk.h"
#include "rendering/RowOccurrences.h"
#include "rendering/PhraseLayout.h"
#include "rendering/PassRenderer.h"

//==============================================================================
// playback (its templates use the note helpers of effects)
#include "effects/MidiNoteHelpers.h"
#include "playback/ReservedArray.h"
#include "playback/ReservedMidiBufferBytes.h"
#include "playback/TaggedNote.h"
#include "playback/MidiBufferAppender.h"
#include "playback/TransportClock.h"
#include "playback/SoundingNoteTracker.h"
#include "playback/LateNotePairs.h"
#include "playback/RealtimeListenerList.h"
#include "playback/PlaybackOptions.h"
#include "playback/KeyswitchEntry.h"
#include "playback/HeldKeyswitches.h"
#include "playback/WakeSignal.h"
#include "playback/WakeableThread.h"
#include "playback/MidiMessageSequencePlayer.h"
#include "playback/SwitchableSequencePlayer.h"

//==============================================================================
// effects
#include "effects/BaseEffectProcessor.h"
#include "effects/MidiEffectProcessor.h"
#include "effects/NoteLatcher.h"
#include "effects/NoteRangeClipper.h"
#include "effects/VelocityRandomiser.h"
#include "effects/VelocityScaler.h"

//==============================================================================
// editor
#include "editor/ThemeColourIds.h"
#include "editor/ShownArea.h"
#include "editor/XmlTextFilter.h"
#include "editor/Panel.h"
#include "editor/TooltipPanel.h"
#include "editor/MusicGridBase.h"
#include "editor/MirelLibLookAndFeel.h"
#include "editor/MenuTracker.h"
#include "editor/IconButton.h"
#include "editor/FileChooserIconButton.h"
#include "editor/BetterTextButton.h"
#include "editor/ParameterChoiceButtons.h"
#include "editor/SequenceLengthComponentValue.h"
#include "editor/SequenceLengthComponent.h"
#include "editor/TimeSignatureComponentValue.h"
#include "editor/TimeSignatureComponent.h"

//==============================================================================
// editor/notegrid
#include "editor/notegrid/NoteGridColourIds.h"
#include "editor/notegrid/GatheredRepaints.h"
#include "editor/notegrid/PlayheadLine.h"
#include "editor/notegrid/BlackBox.h"
#include "editor/notegrid/MarqueeComponent.h"
#include "editor/notegrid/DrawableMouseCursor.h"
#include "editor/notegrid/NoteEditorTimeline.h"
#include "editor/notegrid/VerticalPianoComponent.h"
#include "editor/notegrid/NoteEditorBackground.h"
#include "editor/notegrid/RoundedBoxImages.h"
#include "editor/notegrid/SlotPool.h"
#include "editor/notegrid/NoteEditor.h"
#include "editor/notegrid/NoteEditorNote.h"
#include "editor/notegrid/NoteEditorLoopRegion.h"

//==============================================================================
// editor/lanes: the value lane and the controller curve editor
#include "editor/lanes/NoteSlider.h"
#include "editor/lanes/SliderSectionBackground.h"
#include "editor/lanes/VelocityEditorPencilOverlay.h"
#include "editor/lanes/VelocityEditorLineOverlay.h"
#include "editor/lanes/VelocityEditorScale.h"
#include "editor/lanes/VelocityEditor.h"
#include "editor/lanes/CurveEditor.h"

//==============================================================================
// editor/pianoroll
#include "editor/pianoroll/PianoRollIds.h"
#include "editor/pianoroll/ScrollableNoteEditor.h"
#include "editor/pianoroll/ScrollableSection.h"
#include "editor/pianoroll/ResizableBar.h"
#include "editor/pianoroll/PianoRoll.h"

//==============================================================================
// manager
#include "manager/SharedSnapshot.h"
#include "manager/AdvancedSequenceManager.h"
