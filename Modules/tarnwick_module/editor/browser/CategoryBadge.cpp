/*
 * Draws a rounded tag and turns mouse clicks into calls to its owner. It reads the selected flag
 * both to pick the callback and to pick the colour, so an owner that changes the flag must also
 * call repaint().
 */
namespace tarnwick
{
CategoryBadge::CategoryBadge (const juce::String& badgeText)
    : text (badgeText)
{
}

CategoryBadge::~CategoryBadge() = default;

int CategoryBadge::getIdealWidth() const
{
    const juce::Font font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain);
    // Rounds up so that no fraction of a pixel is cut: a text 40.2 wide gives 41 + 10 = 51.
    return (int)std::ceil (font.getStringWidthFloat (text)) + 10;
}

void CategoryBadge::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (onRightClick)
            onRightClick (e);
        return;
    }

    // An empty callback makes the click do nothing; FilterOptionsToggle relies on this by leaving
    // onDeselect unset.
    const auto& callback = selected ? onDeselect : onSelect;

    if (callback)
        callback (text);
}

void CategoryBadge::mouseEnter (const juce::MouseEvent&) { repaint(); }

void CategoryBadge::mouseExit (const juce::MouseEvent&) { repaint(); }

void CategoryBadge::paint (juce::Graphics& g)
{
    auto colour = findColour (selected ? ThemeColourIds::primaryColourId : ThemeColourIds::elementColourId);

    if (isMouseOver (false))
    {
        // Moves a channel towards 255 by shrinking its distance from it: 0 becomes 255 - 182 = 73,
        // while 255 stays 255.
        const auto lighten = [] (juce::uint8 c)
        { return (juce::uint8) (255 - (int)((255 - c) * 0.71428573f)); };
        colour = juce::Colour (lighten (colour.getRed()), lighten (colour.getGreen()),
                               lighten (colour.getBlue()), colour.getAlpha());
    }

    g.setColour (colour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    // White, like the toasts' text, unless the theme's badges are too light for it.
    g.setColour (TarnwickLookAndFeel::readableOn (colour, findColour (ToastColourIds::textColourId),
                                                  findColour (ThemeColourIds::highlightedTextColourId)));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}
} // namespace tarnwick
