/*
 * Lets only left-button events through to juce::Button's press handling, and paints the icon over
 * the background drawn by the look-and-feel. The toggle state picks the background colour and,
 * while the button is enabled, the icon's tint.
 */
namespace mirel
{
IconButton::IconButton (const void* svgData, size_t svgSize, int margin)
    : juce::Button ("Icon Button")
    , icon (juce::Drawable::createFromImageData (svgData, svgSize))
    , iconMargin (margin)
{
    setTriggeredOnMouseDown (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

IconButton::~IconButton() = default;

void IconButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        juce::Button::mouseDown (e);
    else if (e.mods.isRightButtonDown() && onRightClick)
        onRightClick();
}

void IconButton::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        juce::Button::mouseDrag (e);
}

void IconButton::mouseUp (const juce::MouseEvent& e)
{
    // On release, JUCE still reports the button that was down just before, so a left release gets
    // through and ends the press.
    if (e.mods.isLeftButtonDown())
        juce::Button::mouseUp (e);
}

void IconButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                              bool shouldDrawButtonAsDown)
{
    const auto on = getToggleState();
    const auto background =
        findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    getLookAndFeel().drawButtonBackground (g, *this, background, shouldDrawButtonAsHighlighted,
                                           shouldDrawButtonAsDown);

    // The icon is null when the data could not be parsed; the button then shows its background
    // alone.
    if ((iconOnlyWhenOn && !on) || icon == nullptr)
        return;

    const auto colourId = !isEnabled() ? ThemeColourIds::disabledTextColourId
                          : on         ? ThemeColourIds::highlightedTextColourId
                                       : ThemeColourIds::textColourId;
    // Recolouring the stored icon would leave no black to replace at the next paint.
    auto copy = icon->createCopy();
    copy->replaceColour (juce::Colours::black, findColour (colourId));

    // A 30 by 20 button with margin 5 leaves 20 by 10 for the icon; smaller buttons stop at zero.
    const juce::Rectangle<int> area (iconMargin, iconMargin, juce::jmax (0, getWidth() - 2 * iconMargin),
                                     juce::jmax (0, getHeight() - 2 * iconMargin));
    copy->drawWithin (g, area.toFloat(),
                      juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
}
} // namespace mirel
