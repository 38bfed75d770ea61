/*
 * Paints a translucent white rectangle whose outline, drawn last, stands out from the fill.
 */
namespace mirel
{
void MarqueeComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white.withAlpha ((juce::uint8)26));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8)102));
    g.drawRect (getLocalBounds(), 1);
}
} // namespace mirel
