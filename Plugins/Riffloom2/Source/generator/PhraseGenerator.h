#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <mirel_lib/mirel_lib.h>

#include <bitset>

namespace consts
{
/** What one generator run replaces; Phrase replaces everything it can. */
enum class RegenerationMode
{
    Phrase = 0,
    Notes = 1,
    Controllers = 2,
    Velocity = 3,
    Chance = 4,
    Transpose = 5,
    Octave = 6
};
} // namespace consts

/**
    Fills a phrase with random notes and controller curves, or regenerates one aspect of it.

    The editor owns one generator. It hands `generate` a copy of the phrase, the processor's parameter tree
    (the "g_" parameters), the numbers of the rows whose generation lock is off, the mode and the processor's
    "generation" tree (one "cc_generator" child per controller lane). Notes on rows that are not in the list
    are never touched.

    The random generator is seeded from the system once, when the generator is made, and every run draws on
    from where the last one stopped, so runs differ however quickly they follow each other; `setSeed` seeds
    it again (tests).

    Message thread only; the generator takes no locks.
*/
class PhraseGenerator
{
public:
    PhraseGenerator();

    /** Seeds the random generator; the following runs draw on from there. */
    void setSeed (juce::int64 newSeed);

    /** Returns the regenerated phrase. An empty row list (every row locked) returns it unchanged.
        Row numbers outside 0 to 127 are ignored and duplicates count once.

        Phrase replaces the notes on the selected rows (with their velocity, chance, transpose and octave),
        refills every enabled controller lane and clears all row loops; Notes does the same but keeps lanes
        and loops; Controllers refills only the enabled lanes; Velocity, Chance, Transpose and Octave redraw
        only that attribute of the notes on the selected rows.
    */
    mirel::MidiSequence generate (mirel::MidiSequence phrase,
                                  juce::AudioProcessorValueTreeState& parameterTree,
                                  juce::Array<int> selectedRows, consts::RegenerationMode regenerationMode,
                                  juce::ValueTree generationTree);

private:
    void generateNotes (mirel::MidiSequence& phrase);
    void applyNoteMode (mirel::MidiSequence& phrase);
    void applyModifiers (mirel::MidiSequence& phrase);
    void generateControllers (mirel::MidiSequence& phrase);

    void respondRows (juce::Array<mirel::SequenceNote>& copies);
    static void invertRows (juce::Array<mirel::SequenceNote>& copies);

    int randomRow();
    /** One of the selected rows that is not in `used`, drawn uniformly; -1 when every row is used. */
    int randomRowExcept (const juce::Array<int>& used);
    int randomNoteLength();
    juce::Range<int> getLengthVariationRange() const;

    /** A draw in [low, high]; low without a draw when high < low. */
    int drawBetween (int low, int high);
    /** True with a chance of `percent` in 100. */
    bool passesPercent (int percent);

    float readParameter (const juce::String& id) const;
    int readRoundedParameter (const juce::String& id) const;
    bool isSelectedRow (int row) const;
    bool modeIsOneOf (std::initializer_list<consts::RegenerationMode> modes) const;

    int noteMode = 0;
    int polyphony = 0;
    consts::RegenerationMode mode = consts::RegenerationMode::Phrase;
    juce::ValueTree generationSettings;
    juce::Random random;
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    int phraseLength = 0;
    int noteLengthIndex = 0;
    juce::Range<int> lengthVariation; // inclusive bounds of the random addition to the length exponent
    const int maxLengthExponent = 6;
    juce::Array<int> rows;
    std::bitset<128> rowIsSelected; // rows as a set, for the per-note tests

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhraseGenerator)
};
