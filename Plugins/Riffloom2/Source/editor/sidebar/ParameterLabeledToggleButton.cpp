/*
 * Ties a toggle to a host parameter through a ButtonAttachment and keeps it at the right end of
 * its label.
 */
#include "editor/sidebar/ParameterLabeledToggleButton.h"

#include <BinaryData.h>

ParameterLabeledToggleButton::ParameterLabeledToggleButton (const juce::String& labelText,
                                                            const juce::String& parameterID,
                                                            juce::AudioProcessorValueTreeState& parameters)
    : button (BinaryData::check_svg, BinaryData::check_svgSize, 5)
{
    button.iconOnlyWhenOn = true;

    addAndMakeVisible (label);
    label.setText (labelText, juce::dontSendNotification);
    label.setBufferedToImage (true);

    addAndMakeVisible (button);

    // The attachment is made only for an id that exists, because isBound reads a null attachment
    // as "not bound".
    if (parameters.getParameter (parameterID) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            parameters, parameterID, button);

    button.setClickingTogglesState (true);
}

// The attachment refers to the button, so it has to go while the button is still alive.
ParameterLabeledToggleButton::~ParameterLabeledToggleButton() { attachment.reset(); }

void ParameterLabeledToggleButton::setTooltip (const juce::String& newTooltip)
{
    button.setTooltip (newTooltip);
    label.setTooltip (newTooltip);
}

void ParameterLabeledToggleButton::resized()
{
    // At a width of 150 the label gets 130 pixels and the button starts at 130. Below 20 pixels
    // the label shrinks to nothing and the button starts at 0.
    label.setBounds (0, 0, juce::jmax (0, getWidth() - buttonSize), getHeight());
    button.setBounds (label.getRight(), 0, buttonSize, buttonSize);
}
