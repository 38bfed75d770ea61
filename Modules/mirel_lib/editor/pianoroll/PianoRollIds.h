#pragma once

namespace mirel::pianoRollIds
{
// The piano roll's settings tree, kept by the host with its own state.
inline const juce::Identifier pianoRoll{"piano_roll"};
inline const juce::Identifier activeEditor{"active_editor"};
inline const juce::Identifier cursorMode{"cursor_mode"};
inline const juce::Identifier sliderCursorMode{"slider_cursor_mode"};
inline const juce::Identifier controllerCursorMode{"controller_cursor_mode"};
inline const juce::Identifier gridSize{"grid_size"};
inline const juce::Identifier velocityRange{"velocity_range"};
inline const juce::Identifier transposeRange{"transpose_range"};
inline const juce::Identifier octaveRange{"octave_range"};
} // namespace mirel::pianoRollIds
