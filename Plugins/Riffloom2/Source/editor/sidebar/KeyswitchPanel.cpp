/*
 * Shows the keyswitch parameters as three toggles above a labelled octave box. The constructor
 * binds each control, sets its tooltip and adds it to the column; after that the bindings keep
 * controls and parameters in step.
 */
#include "editor/sidebar/KeyswitchPanel.h"

#include "RiffloomIds.h"
#include "editor/sidebar/BoundComboBox.h"

namespace ids = RiffloomIds::Parameters;

KeyswitchPanel::KeyswitchPanel (juce::AudioProcessorValueTreeState& parameters, juce::StringArray rangeNames)
    : enableToggle ("Enable", ids::keyswitchEnable, parameters)
    , holdToggle ("Hold", ids::keyswitchHold, parameters)
    , retriggerToggle ("Retrigger", ids::keyswitchRetrigger, parameters)
{
    setName ("Keyswitches");

    const std::pair<ParameterLabeledToggleButton*, const char*> toggles[] = {
        {&enableToggle, "Enable: Enable switching phrases using keyswitches"},
        {&holdToggle, "Hold: The phrase only plays while keeping the keyswitch held"},
        {&retriggerToggle, "Retrigger: Keyswitching will retrigger the phrase back to the beginning"},
    };

    for (const auto& [toggle, tooltip] : toggles)
    {
        addAndMakeVisible (*toggle);
        toggle->setTooltip (tooltip);
        addItem (juce::FlexItem (*toggle), 20.0f);
    }

    addAndMakeVisible (rangeBox);
    // rangeNames must follow the parameter's index order, since a text's position decides which
    // octave it selects.
    rangeAttachment = bindChoiceBox (rangeBox, parameters, ids::keyswitchRange, rangeNames);
    rangeBox.setTooltip ("Range: Which octave the keyswitches are in");
    rangeBox.setBufferedToImage (true);

    addAndMakeVisible (rangeLabel);
    rangeLabel.setText ("Range", juce::dontSendNotification);
    // Same text as on the box, so the hint appears over either half of the row; change both
    // together.
    rangeLabel.setTooltip ("Range: Which octave the keyswitches are in");

    addRow (juce::FlexItem (rangeLabel), 1.0f, juce::FlexItem (rangeBox), 1.0f, 0.0f, 20.0f);
}

// Unlinks the box from its parameter before the box member is destroyed.
KeyswitchPanel::~KeyswitchPanel() { rangeAttachment.reset(); }
