#pragma once

namespace mirel
{
/** The selection rectangle of a marquee drag: a faint white fill with a brighter outline.
    Its owner places, shows and hides it. Message thread only. */
class MarqueeComponent : public juce::Component
{
public:
    MarqueeComponent() = default;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarqueeComponent)
};
} // namespace mirel
