/*
 * Sets up six sliders for the value ranges and probabilities of generated note modifiers. Four
 * edit a minimum and a maximum parameter together, and two edit a single chance parameter. The
 * constructor prepares each kind in its own loop, then places them all, pairing the transpose and
 * octave ranges with their chances. From then on the sliders work through their parameter bindings
 * alone.
 */
#include "editor/sidebar/ModifierGenerationPanel.h"

#include "RiffloomIds.h"

namespace ids = RiffloomIds::Parameters;

ModifierGenerationPanel::ModifierGenerationPanel (juce::AudioProcessorValueTreeState& parameters)
    : velocitySlider ("Velocity", ids::generationVelocityMin, ids::generationVelocityMax, parameters)
    , chanceSlider ("Chance", ids::generationNoteChanceMin, ids::generationNoteChanceMax, parameters)
    , transposeSlider ("Transpose", ids::generationTransposeMin, ids::generationTransposeMax, parameters)
    , octaveSlider ("Octave", ids::generationOctaveMin, ids::generationOctaveMax, parameters)
    , transposeChanceSlider ("Chance", ids::generationTransposeChance, parameters)
    , octaveChanceSlider ("Chance", ids::generationOctaveChance, parameters)
{
    setName ("Modifiers");

    const std::pair<tarnwick::ParameterLabelRangeSlider*, const char*> ranges[] = {
        {&velocitySlider, "Note Velocity: The range of velocity values to generate"},
        {&chanceSlider, "Note Chance: The chance value to generate"},
        {&transposeSlider, "Note Transpose: The range of transpose values to generate"},
        {&octaveSlider, "Note Octave: The range of octave values to generate"},
    };

    for (const auto& [slider, tooltip] : ranges)
    {
        addAndMakeVisible (*slider);
        slider->setTooltip (tooltip);
    }

    // Three sliders in this panel carry the name "Chance", so the tooltips are what tells these
    // two from each other and from the note chance range.
    const std::pair<tarnwick::ParameterLabelSlider*, const char*> chances[] = {
        {&transposeChanceSlider, "Note Transpose Chance: The probability of a transpose modifier"},
        {&octaveChanceSlider, "Note Octave Chance: The probability of a octave modifier"},
    };

    for (const auto& [slider, tooltip] : chances)
    {
        addAndMakeVisible (*slider);
        slider->setLayout (tarnwick::ParameterLabelSliderLayout::nameAbove);
        slider->setTooltip (tooltip);
    }

    // Placement stays out of the loops because the last two rows mix both slider kinds; the order
    // of these calls is the order on screen.
    addItem (juce::FlexItem (velocitySlider), 40.0f);
    addItem (juce::FlexItem (chanceSlider), 40.0f);
    addRowWithWidths (juce::FlexItem (transposeSlider), -1.0f, juce::FlexItem (transposeChanceSlider), 50.0f,
                      10.0f, 40.0f);
    addRowWithWidths (juce::FlexItem (octaveSlider), -1.0f, juce::FlexItem (octaveChanceSlider), 50.0f, 10.0f,
                      40.0f);
}

ModifierGenerationPanel::~ModifierGenerationPanel() = default;
