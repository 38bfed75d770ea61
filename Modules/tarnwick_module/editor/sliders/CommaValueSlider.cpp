/*
 * Turns commas into points before parsing, so "1,000" becomes "1.000".
 */
namespace tarnwick
{
double CommaValueSlider::getValueFromText (const juce::String& text)
{
    return juce::Slider::getValueFromText (text.replaceCharacter (',', '.'));
}
} // namespace tarnwick
