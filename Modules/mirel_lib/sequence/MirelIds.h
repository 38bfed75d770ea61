/*
 * Declares the names under which phrase data is saved and read back. SequenceNote::toValueTree
 * writes a note under these identifiers and fromValueTree matches stored names against the same
 * objects, so both directions share one spelling. If a note field's text changes, values stored
 * under the old text are no longer recognised and the field falls back to its default.
 */
#pragma once

namespace mirel::ids
{
// Saved phrase form: types and property names exactly as they appear in host state and presets.
inline const juce::Identifier sequence{"sequence"};
inline const juce::Identifier length{"length"};
inline const juce::Identifier timeSignatureNumerator{"time_signature_numerator"};
inline const juce::Identifier timeSignatureDenominator{"time_signature_denominator"};
inline const juce::Identifier name{"name"};
inline const juce::Identifier loopCount{"loop_count"};

inline const juce::Identifier notes{"notes"};
inline const juce::Identifier note{"note"};
inline const juce::Identifier number{"number"};
inline const juce::Identifier velocityMin{"velocity_min"};
inline const juce::Identifier velocityMax{"velocity_max"};
inline const juce::Identifier timestamp{"timestamp"};
inline const juce::Identifier channel{"channel"};

// Child tree of a note, left out when it would be empty; SequenceNote looks for the modifier names
// below only inside it.
inline const juce::Identifier mods{"mods"};
inline const juce::Identifier chance{"chance"};
inline const juce::Identifier transposeMin{"transpose_min"};
inline const juce::Identifier transposeMax{"transpose_max"};
inline const juce::Identifier octaveMin{"octave_min"};
inline const juce::Identifier octaveMax{"octave_max"};
// Saved as the NoteRepeat::Style number, so renumbering that enum would change the meaning of
// stored notes.
inline const juce::Identifier repeatStyle{"repeat_style"};
// Read according to the style: 113 under Sync means 1/8d, while 4 under Equal means four parts.
inline const juce::Identifier repeatCount{"repeat_count"};

inline const juce::Identifier loops{"loops"};
inline const juce::Identifier loop{"loop"};
inline const juce::Identifier row{"row"};
inline const juce::Identifier start{"start"};
inline const juce::Identifier end{"end"};

inline const juce::Identifier controllers{"controllers"};
inline const juce::Identifier controller{"controller"};
inline const juce::Identifier controllerType{"controller_type"};
inline const juce::Identifier type{"type"};
inline const juce::Identifier points{"points"};
inline const juce::Identifier point{"point"};
inline const juce::Identifier value{"value"};
inline const juce::Identifier curve{"curve"};
inline const juce::Identifier shape{"shape"};
} // namespace mirel::ids
