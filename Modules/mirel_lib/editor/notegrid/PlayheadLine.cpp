/*
 * Fills its whole area with one colour, as an opaque component has to.
 */
namespace mirel
{
PlayheadLine::PlayheadLine (juce::Colour lineColour)
    : colour (lineColour)
{
    setInterceptsMouseClicks (false, false);
    setOpaque (true);
    setBufferedToImage (true);
}

void PlayheadLine::paint (juce::Graphics& g) { g.fillAll (colour); }
} // namespace mirel
