namespace mirel
{
namespace
{
    constexpr float cornerSize = 2.0f;
    constexpr int endHeight = 2;

    // Past this many colours (a phrase with a colour for nearly every note) new ones are filled
    // straight away rather than kept.
    constexpr size_t maximumColours = 4096;

    void fillBar (juce::Graphics& g, juce::Rectangle<int> bar, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (bar.toFloat(), cornerSize);
    }
} // namespace

const NoteBarImages::Ends* NoteBarImages::endsFor (juce::Colour colour, int width)
{
    const auto key = std::pair (colour.getARGB(), width);

    if (auto found = ends.find (key); found != ends.end())
        return &found->second;

    if (ends.size() >= maximumColours)
        return nullptr;

    // A bar with a clear pixel around it: a fill that ends on the image's own edge covers its
    // last column differently from one that ends inside the picture. The ends are its two rows
    // at the top and at the bottom, each with the clear pixels beside and beyond them.
    constexpr int height = 4 * endHeight;
    juce::Image bar (juce::Image::ARGB, width + 2, height + 2, true);
    {
        juce::Graphics g (bar);
        fillBar (g, {1, 1, width, height}, colour);
    }

    const auto copyRows = [&] (int y) {
        return bar.getClippedImage ({0, y, width + 2, endHeight + 1}).createCopy();
    };

    return &ends.emplace (key, Ends{copyRows (0), copyRows (height + 1 - endHeight)}).first->second;
}

void NoteBarImages::draw (juce::Graphics& g, juce::Rectangle<int> bar, juce::Colour colour)
{
    const auto wholePixels =
        !g.isVectorDevice()
        && std::equal_to<float>() (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const auto* kept = wholePixels && bar.getHeight() >= 2 * endHeight && !bar.isEmpty()
                           ? endsFor (colour, bar.getWidth())
                           : nullptr;

    if (kept == nullptr)
    {
        fillBar (g, bar, colour);
        return;
    }

    g.setColour (colour);
    g.fillRect (bar.reduced (0, endHeight));

    // An image is drawn at the current colour's opacity.
    g.setOpacity (1.0f);
    g.drawImageAt (kept->top, bar.getX() - 1, bar.getY() - 1);
    g.drawImageAt (kept->bottom, bar.getX() - 1, bar.getBottom() - endHeight);
}
} // namespace mirel
