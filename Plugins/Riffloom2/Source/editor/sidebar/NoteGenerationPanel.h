#pragma once

#include "editor/sidebar/VerticalControlPanel.h"

#include <tarnwick_module/tarnwick_module.h>

/**
    "Notes" of the generation side bar: how the generator picks pitches, how many notes it may
    stack, and the density and lengths of the notes it writes. "Chord Density" is enabled only
    while the polyphony box shows "Chords", whether the user or the host chose it.

    Every control is bound to its host parameter; the controls are open for tests to drive.
    Message thread only.
*/
class NoteGenerationPanel : public VerticalControlPanel
{
public:
    explicit NoteGenerationPanel (juce::AudioProcessorValueTreeState& parameters);
    ~NoteGenerationPanel() override;

    tarnwick::ParameterLabelSlider noteDensitySlider, noteLengthSlider, lengthVariationSlider,
        chordDensitySlider;
    juce::ComboBox modeBox, polyphonyBox;
    juce::Label modeLabel, polyphonyLabel;

private:
    // Released first by the destructor, before the boxes they drive.
    std::unique_ptr<juce::ParameterAttachment> modeAttachment, polyphonyAttachment;

    void bindChoiceBox (juce::ComboBox& box, std::unique_ptr<juce::ParameterAttachment>& attachment,
                        juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterID,
                        const juce::StringArray& names, const juce::String& tooltip);
    void updateChordDensityEnablement();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteGenerationPanel)
};
