#pragma once

#include "editor/sidebar/VerticalControlPanel.h"

#include <tarnwick_module/tarnwick_module.h>

/**
    "Modifiers" of the generation side bar: the ranges of velocity, chance, transpose and octave
    the generator writes into notes, and how often a note gets a transpose or octave at all.

    Every control is bound to its host parameters. Message thread only.
*/
class ModifierGenerationPanel : public VerticalControlPanel
{
public:
    explicit ModifierGenerationPanel (juce::AudioProcessorValueTreeState& parameters);
    ~ModifierGenerationPanel() override;

    tarnwick::ParameterLabelRangeSlider velocitySlider, chanceSlider, transposeSlider, octaveSlider;
    tarnwick::ParameterLabelSlider transposeChanceSlider, octaveChanceSlider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModifierGenerationPanel)
};
