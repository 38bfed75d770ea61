#pragma once

namespace mirel
{
/** A one-pixel playhead line: filled with its colour, placed by its owner's bounds. Ignores the
    mouse, opaque and buffered to an image, so moving it costs only a re-bound. Message thread only. */
class PlayheadLine : public juce::Component
{
public:
    explicit PlayheadLine (juce::Colour lineColour = juce::Colours::white);

    void paint (juce::Graphics&) override;

    /** Set at creation by the owner. */
    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayheadLine)
};
} // namespace mirel
