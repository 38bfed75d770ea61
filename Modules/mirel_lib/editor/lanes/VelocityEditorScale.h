#pragma once

namespace mirel
{
/** The value scale beside the lane: the range's end at the top, its start at the bottom and "0"
    where a range reaching below 0 crosses it. */
class VelocityEditorScale : public juce::Component
{
public:
    VelocityEditorScale();
    void paint (juce::Graphics&) override;

    juce::Range<int> valueRange{1, 127};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityEditorScale)
};
} // namespace mirel
