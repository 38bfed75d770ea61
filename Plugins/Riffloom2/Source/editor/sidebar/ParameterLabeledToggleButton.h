#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <mirel_lib/mirel_lib.h>

/**
    One line of a side panel: a name label with a check-mark toggle at its right end, bound to a
    bool host parameter by id. The check mark shows only while the toggle is on.

    An id that names no parameter leaves the toggle unbound: it still flips, but changes nothing.
    The tooltip goes to the label and the button, so it shows over either. Message thread only.
*/
class ParameterLabeledToggleButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int buttonSize = 20;

    ParameterLabeledToggleButton (const juce::String& labelText, const juce::String& parameterID,
                                  juce::AudioProcessorValueTreeState& parameters);
    ~ParameterLabeledToggleButton() override;

    void setTooltip (const juce::String& newTooltip) override;
    void resized() override;

    mirel::IconButton& getButton() noexcept { return button; }
    juce::Label& getLabel() noexcept { return label; }
    bool isBound() const noexcept { return attachment != nullptr; }

private:
    mirel::IconButton button;
    juce::Label label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLabeledToggleButton)
};
