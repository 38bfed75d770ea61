#pragma once

#include <mirel_lib/mirel_lib.h>

/**
    Writes step patterns into a phrase: a grid step in ticks, then one call per note or per
    pattern line; chance, repeat and octave calls change the note added last. Used only by
    the factory preset maker, so each factory phrase reads as a short score rather than a
    list of tick numbers.
*/
class PhraseBuilder
{
public:
    static constexpr int quarter = 960;
    static constexpr int eighth = quarter / 2;
    static constexpr int sixteenth = quarter / 4;
    static constexpr int eighthTriplet = quarter / 3;

    /** A phrase of that many bars of the time signature, on a grid of step ticks. */
    PhraseBuilder (const juce::String& name, int bars, int step, mirel::TimeSignature timeSignature = {4, 4});

    /** One note on row at grid step atStep, lasting steps grid steps. */
    PhraseBuilder& note (int row, int atStep, double steps = 1.0, juce::Range<int> velocity = {100, 100});

    /** A note per character, one character per step from atStep on: 'x' velocity 110, 'o' 80,
        '.' a rest. Every note lasts gate steps. */
    PhraseBuilder& pattern (int row, const juce::String& steps, double gate = 0.9, int atStep = 0);

    PhraseBuilder& chance (int percent);
    PhraseBuilder& repeat (mirel::NoteRepeat noteRepeat);
    PhraseBuilder& octaves (int low, int high);

    mirel::MidiSequence build() const;

private:
    mirel::SequenceNote& last();

    mirel::MidiSequence phrase;
    const int step;
};
