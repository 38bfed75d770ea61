#pragma once

namespace mirel
{
/** One drag-to-change field of the time-signature control. A linear field holds its value;
    a logarithmic one holds the base-2 logarithm and stands for 2 to the power of it.
    Message thread. */
class TimeSignatureComponentValue : public juce::Slider
{
public:
    explicit TimeSignatureComponentValue (bool isLinear);

    /** Sets the value (or its logarithm) without notification. */
    void setIntValue (int value);

    /** The value, or 2 to the power of the slider value, truncated. */
    int getIntValue() const;

    void paint (juce::Graphics&) override;

    const bool isLinear;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeSignatureComponentValue)
};
} // namespace mirel
