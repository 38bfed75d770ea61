/*
 * Draws one toast and turns a press near its right edge into a change message for its owner. The
 * level given at construction picks the background through getBackgroundColourId, which paint
 * resolves by way of the component's look-and-feel.
 */
namespace tarnwick
{
Toast::Toast (const juce::String& textToShow, ToastLevel levelToUse, bool canBeDismissed)
    : text (textToShow)
    , level (levelToUse)
    , dismissable (canBeDismissed)
{
}

int Toast::getBackgroundColourId (ToastLevel level)
{
    switch (level)
    {
        case ToastLevel::error:
            return ToastColourIds::errorBackgroundColourId;
        case ToastLevel::success:
            return ToastColourIds::successBackgroundColourId;
        case ToastLevel::message:
        default:
            return ToastColourIds::messageBackgroundColourId;
    }
}

void Toast::mouseDown (const juce::MouseEvent& e)
{
    // In a toast 400 pixels wide the strip begins past x = 330, so a press at 331 asks for
    // dismissal and one at 330 does nothing.
    if (dismissable && juce::roundToInt (e.position.x) > getWidth() - 70)
        sendChangeMessage();
}

void Toast::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    const auto background = findColour (getBackgroundColourId (level));
    g.setColour (background);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);

    // The text colour id comes first; highlightedTextColourId is the fallback on light
    // backgrounds.
    g.setColour (TarnwickLookAndFeel::readableOn (background, findColour (ToastColourIds::textColourId),
                                                  findColour (ThemeColourIds::highlightedTextColourId)));
    g.setFont (16.0f);
    g.drawText (text, 5, 5, juce::jmax (0, w - 10), juce::jmax (0, h - 10), juce::Justification::centredLeft,
                true);

    if (dismissable)
        g.drawText ("DISMISS", w - 70, 0, 60, h, juce::Justification::centred, true);
}
} // namespace tarnwick
