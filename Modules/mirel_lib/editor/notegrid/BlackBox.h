#pragma once

namespace mirel
{
/** A translucent dark box (black at alpha 178) laid over grid parts that lie outside the
    playing phrase. Ignores the mouse. Message thread only. */
class BlackBox : public juce::Component
{
public:
    BlackBox();

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlackBox)
};
} // namespace mirel
