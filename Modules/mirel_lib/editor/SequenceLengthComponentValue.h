#pragma once

namespace mirel
{
/** One drag-to-change number field of the length control, drawn as "n." in the text colour
    (the highlighted text colour while the pointer is over it or dragging it). Message thread. */
class SequenceLengthComponentValue : public juce::Slider
{
public:
    SequenceLengthComponentValue();
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequenceLengthComponentValue)
};
} // namespace mirel
