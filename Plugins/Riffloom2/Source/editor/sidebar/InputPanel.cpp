/*
 * Binds three toggles and one choice box to their parameters and adds them to the column, toggles
 * first and the labelled box last. The constructor does all the work; afterwards the bindings
 * carry changes between controls and parameters.
 */
#include "editor/sidebar/InputPanel.h"

#include "RiffloomIds.h"
#include "editor/sidebar/BoundComboBox.h"

namespace ids = RiffloomIds::Parameters;

InputPanel::InputPanel (juce::AudioProcessorValueTreeState& parameters, juce::StringArray retriggerNames)
    : latchToggle ("Latch", ids::inputLatch, parameters)
    , fillToggle ("Fill", ids::inputFill, parameters)
    , dawTimelineToggle ("DAW Timeline", ids::dawTransportOnly, parameters)
{
    setName ("Input");

    const std::pair<ParameterLabeledToggleButton*, const char*> toggles[] = {
        {&latchToggle,
         "Input Latch: Notes will stay playing after note off, and stop when a new input is detected"},
        {&fillToggle, "Input Fill: Notes will be intelligently created in octaves above what is played in"},
        {&dawTimelineToggle,
         "DAW Timeline Only: When disabled, playback will continue when the DAW is stopped"},
    };

    // Table order is also screen order: each pass adds the next line, 20 pixels high.
    for (const auto& [toggle, tooltip] : toggles)
    {
        addAndMakeVisible (*toggle);
        toggle->setTooltip (tooltip);
        addItem (juce::FlexItem (*toggle), 20.0f);
    }

    addAndMakeVisible (retriggerBox);
    // The returned attachment has to be kept, because box and parameter stay linked only while it
    // lives.
    retriggerAttachment = bindChoiceBox (retriggerBox, parameters, ids::inputRetrigger, retriggerNames);
    retriggerBox.setTooltip ("Input Retrigger: Any new notes played in will retrigger the sequence");
    retriggerBox.setBufferedToImage (true);

    addAndMakeVisible (retriggerLabel);
    retriggerLabel.setText ("Retrigger", juce::dontSendNotification);

    addRow (juce::FlexItem (retriggerLabel), 1.0f, juce::FlexItem (retriggerBox), 1.5f, 0.0f, 20.0f);
}

// The attachment refers to retriggerBox, so it is released while the box still exists.
InputPanel::~InputPanel() { retriggerAttachment.reset(); }
