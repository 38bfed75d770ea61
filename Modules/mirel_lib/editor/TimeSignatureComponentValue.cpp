/*
 * Shows a slider as a bare integer, taken either directly or as a power of two. In the second case
 * the slider holds the exponent, so one whole step doubles or halves the number, and setIntValue
 * and getIntValue convert each way.
 */
namespace mirel
{
TimeSignatureComponentValue::TimeSignatureComponentValue (bool linear)
    : isLinear (linear)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
}

void TimeSignatureComponentValue::setIntValue (int value)
{
    // A denominator below 1 has no logarithm; it shows as 1.
    const auto sliderValue = isLinear ? (double)value : std::log2 ((double)juce::jmax (1, value));
    setValue (sliderValue, juce::dontSendNotification);
}

int TimeSignatureComponentValue::getIntValue() const
{
    // An exponent of 3 reads back as 8.
    return isLinear ? (int)getValue() : (int)std::pow (2.0, getValue());
}

void TimeSignatureComponentValue::paint (juce::Graphics& g)
{
    g.setColour (findColour (isMouseOverOrDragging() ? ThemeColourIds::highlightedTextColourId
                                                     : ThemeColourIds::textColourId));
    g.drawFittedText (juce::String (getIntValue()), getLocalBounds(), juce::Justification::centred, 1);
}
} // namespace mirel
