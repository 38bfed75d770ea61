namespace mirel
{
namespace
{
    // Past this many colours and widths (a phrase with a colour for nearly every note) new ones
    // are filled straight away rather than kept.
    constexpr size_t maximumKept = 4096;
} // namespace

RoundedBoxImages::RoundedBoxImages (float corner, int widest)
    : cornerSize (corner)
    , endHeight ((int)std::ceil (corner))
    , maximumWidth (widest)
{
}

void RoundedBoxImages::fill (juce::Graphics& g, juce::Rectangle<int> box, juce::Colour colour) const
{
    g.setColour (colour);
    g.fillRoundedRectangle (box.toFloat(), cornerSize);
}

const RoundedBoxImages::Ends* RoundedBoxImages::endsFor (juce::Colour colour, int width)
{
    const auto key = std::pair (colour.getARGB(), width);

    if (auto found = ends.find (key); found != ends.end())
        return &found->second;

    if (ends.size() >= maximumKept)
        return nullptr;

    // A box with a clear pixel around it: a fill that ends on the image's own edge covers its
    // last column differently from one that ends inside the picture. The ends are its rows of
    // rounding at the top and at the bottom, each with the clear pixels beside and beyond them.
    const auto height = 4 * endHeight;
    juce::Image box (juce::Image::ARGB, width + 2, height + 2, true);
    {
        juce::Graphics g (box);
        fill (g, {1, 1, width, height}, colour);
    }

    const auto copyRows = [&] (int y) {
        return box.getClippedImage ({0, y, width + 2, endHeight + 1}).createCopy();
    };

    return &ends.emplace (key, Ends{copyRows (0), copyRows (height + 1 - endHeight)}).first->second;
}

void RoundedBoxImages::draw (juce::Graphics& g, juce::Rectangle<int> box, juce::Colour colour)
{
    const auto wholePixels =
        !g.isVectorDevice()
        && std::equal_to<float>() (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const auto* kept =
        wholePixels && box.getHeight() >= 2 * endHeight && !box.isEmpty() && box.getWidth() <= maximumWidth
            ? endsFor (colour, box.getWidth())
            : nullptr;

    if (kept == nullptr)
    {
        fill (g, box, colour);
        return;
    }

    g.setColour (colour);
    g.fillRect (box.reduced (0, endHeight));

    // An image is drawn at the current colour's opacity.
    g.setOpacity (1.0f);
    g.drawImageAt (kept->top, box.getX() - 1, box.getY() - 1);
    g.drawImageAt (kept->bottom, box.getX() - 1, box.getBottom() - endHeight);
}
} // namespace mirel
