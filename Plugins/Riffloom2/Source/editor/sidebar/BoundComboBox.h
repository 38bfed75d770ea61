#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Binds a side panel's combo box to a choice parameter: the attachment first (while the box is
    still empty), then the choice texts with ids from 1, then the item of the parameter's current
    index, selected with an asynchronous notification that finds the parameter already there.

    Returns no attachment when the id names no parameter; the box then only shows the texts.
    Message thread only.
*/
inline std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>
bindChoiceBox (juce::ComboBox& box, juce::AudioProcessorValueTreeState& parameters,
               const juce::String& parameterID, const juce::StringArray& names)
{
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    if (parameters.getParameter (parameterID) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            parameters, parameterID, box);

    box.addItemList (names, 1);

    if (auto* raw = parameters.getRawParameterValue (parameterID))
        box.setSelectedId (juce::roundToInt (raw->load()) + 1, juce::sendNotificationAsync);

    return attachment;
}
