#pragma once

namespace tarnwick
{
/**
    One host parameter as a labelled slider: a name label, a value label and a slider bound
    to the parameter by id, arranged in one of the ParameterLabelSliderLayout layouts.
    The slider follows the parameter (automation, preset loads) and the value label follows
    the slider. Holding Ctrl, Alt or Cmd while dragging switches to fine velocity dragging.

    An id that names no parameter is a programming error: it asserts in debug builds and
    leaves a disabled, unbound slider. Message thread only.
*/
class ParameterLabelSlider : public juce::Component, public juce::SettableTooltipClient
{
public:
    ParameterLabelSlider (const juce::String& labelText, const juce::String& parameterID,
                          juce::AudioProcessorValueTreeState& parameters);
    ~ParameterLabelSlider() override;

    /** Chooses the layout and switches the mouse wheel off. */
    void setLayout (ParameterLabelSliderLayout newLayout);
    ParameterLabelSliderLayout getLayout() const noexcept { return layout; }

    /** Applies the layout's slider style, text box and label justifications. */
    void updateLayout();

    /** Gives the tooltip to the slider and both labels. */
    void setTooltip (const juce::String& newTooltip) override;

    /** True when the id named a parameter and the slider is bound to it. */
    bool isBound() const noexcept { return attachment != nullptr; }

    void resized() override;
    void colourChanged() override;

    CommaValueSlider& getSlider() noexcept { return slider; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }

    /** The width of the name label in the fixedNameLeft layout. */
    int labelWidth = 85;

private:
    void refreshValueLabel();

    ParameterLabelSliderLayout layout = ParameterLabelSliderLayout::rotary;
    juce::Label nameLabel;
    juce::Label valueLabel;
    CommaValueSlider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    bool textBoxEditable = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLabelSlider)
};
} // namespace tarnwick
