#pragma once

#include <mirel_lib/mirel_lib.h>

/**
    One controller lane's generation settings: whether the generator fills the lane, the value
    range it uses and how densely it places points. Edits land at once in the lane's
    "cc_generator" child of the processor's "generation" tree, without undo.

    The label shows the lane's name up to its channel suffix (the first "("). Missing settings
    read as off, density 0 and the full range. Message thread only.
*/
class ControllerGenerationController : public juce::Component
{
public:
    static constexpr int rowHeight = 70;

    explicit ControllerGenerationController (juce::ValueTree laneSettings);
    ~ControllerGenerationController() override;

    void resized() override;

    juce::Label nameLabel, densityLabel, rangeLabel;
    juce::Slider rangeSlider, densitySlider;
    juce::ValueTree settings;
    mirel::IconButton enableButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerGenerationController)
};
