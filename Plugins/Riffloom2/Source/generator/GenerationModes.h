#pragma once

#include <juce_core/juce_core.h>

/** How the generator picks new pitches; stored as the index of "g_note_mode". */
enum class NoteGenerationMode
{
    Random = 0,
    Response,
    Invert,
    Reverse
};

/** How many notes the generator may stack; stored as the index of "g_note_polyphony". */
enum class PolyphonyMode
{
    Mono = 0,
    Poly,
    Chords
};

/** Choice texts of "g_note_mode", in enum order. */
inline const juce::StringArray noteGenerationModeNames{"Random", "Response", "Invert", "Reverse"};

/** Choice texts of "g_note_polyphony", in enum order. */
inline const juce::StringArray polyphonyModeNames{"Mono", "Poly", "Chords"};

/** Choice texts of "g_note_length": a thirty-second note up to a whole note. */
inline const juce::StringArray generationNoteLengthNames{"1/32", "1/16", "1/8", "1/4", "1/2", "1/1"};
