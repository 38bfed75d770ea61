namespace mirel
{
namespace
{
    // Past this many looks (a phrase with a colour for nearly every note) new ones are drawn
    // straight away rather than kept: about 4 MB of tall bars.
    constexpr size_t maximumImages = 2048;

    void fillBar (juce::Graphics& g, juce::Rectangle<int> bar, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (bar.toFloat(), 2.0f);
    }
} // namespace

void NoteBarImages::draw (juce::Graphics& g, juce::Rectangle<int> bar, juce::Colour colour)
{
    const auto wholePixels =
        !g.isVectorDevice()
        && std::equal_to<float>() (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const auto key = std::tuple (colour.getARGB(), bar.getWidth(), bar.getHeight());
    auto found = images.find (key);

    if (found == images.end())
    {
        if (!wholePixels || images.size() >= maximumImages || bar.isEmpty())
        {
            fillBar (g, bar, colour);
            return;
        }

        // A clear pixel around the bar: a fill that ends on the image's own edge covers its last
        // column differently from one that ends inside the picture.
        juce::Image image (juce::Image::ARGB, bar.getWidth() + 2, bar.getHeight() + 2, true);
        juce::Graphics imageGraphics (image);
        fillBar (imageGraphics, bar.withZeroOrigin() + juce::Point<int> (1, 1), colour);
        found = images.emplace (key, image).first;
    }

    if (!wholePixels)
    {
        fillBar (g, bar, colour);
        return;
    }

    // An image is drawn at the current colour's opacity.
    g.setOpacity (1.0f);
    g.drawImageAt (found->second, bar.getX() - 1, bar.getY() - 1);
}
} // namespace mirel
