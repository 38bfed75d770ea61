#pragma once

namespace tarnwick
{
/** A slider whose typed values may use a decimal comma: "0,5" reads as "0.5". */
class CommaValueSlider : public juce::Slider
{
public:
    CommaValueSlider() = default;

    double getValueFromText (const juce::String& text) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommaValueSlider)
};
} // namespace tarnwick
