#pragma once

namespace mirel
{
/** Fills the value lane and draws its music grid, and a zero line for lanes that reach below 0. */
class SliderSectionBackground : public juce::Component
{
public:
    explicit SliderSectionBackground (MusicGridBase& grid);
    void paint (juce::Graphics&) override;

private:
    MusicGridBase& grid;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderSectionBackground)
};
} // namespace mirel
