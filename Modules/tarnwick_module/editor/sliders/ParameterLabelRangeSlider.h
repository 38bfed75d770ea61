#pragma once

namespace tarnwick
{
/**
    A low and a high host parameter edited on one two-value horizontal slider, with a name
    label and a value label "low | high". Both thumbs use the low parameter's range.
    Dragging a thumb sends a change gesture for its own parameter; a change the drag makes
    to the other one (shift-drags move both thumbs) is sent as a complete gesture of its own.

    Both ids must name parameters; a missing one asserts in debug builds and leaves a
    disabled slider. Message thread only.
*/
class ParameterLabelRangeSlider : public juce::Component, public juce::SettableTooltipClient
{
public:
    ParameterLabelRangeSlider (const juce::String& labelText, const juce::String& lowParameterID,
                               const juce::String& highParameterID,
                               juce::AudioProcessorValueTreeState& parameters);
    ~ParameterLabelRangeSlider() override;

    /** The value label: both parameters' current values as text, joined by " | ". */
    void updateValueText();

    /** Gives the tooltip to the slider and both labels. */
    void setTooltip (const juce::String& newTooltip) override;

    void resized() override;

    juce::Slider& getSlider() noexcept { return slider; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }

    /** -1 outside drags, 1 while the minimum thumb is dragged, 2 for the maximum thumb. */
    int getDraggedThumb() const noexcept { return draggedThumb; }

private:
    void dragStarted();
    void valueChanged();
    void dragEnded();

    juce::RangedAudioParameter* lowParameter = nullptr;
    juce::RangedAudioParameter* highParameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> lowAttachment;
    std::unique_ptr<juce::ParameterAttachment> highAttachment;
    juce::Slider slider;
    juce::Label nameLabel;
    juce::Label valueLabel;
    int draggedThumb = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLabelRangeSlider)
};
} // namespace tarnwick
