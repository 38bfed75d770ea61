/*
 * Turns a slider into a plain number: vertical dragging changes the value, and paint draws it cut
 * to an integer with a dot, so 3 shows as "3.".
 */
namespace mirel
{
SequenceLengthComponentValue::SequenceLengthComponentValue()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
}

void SequenceLengthComponentValue::paint (juce::Graphics& g)
{
    g.setColour (findColour (isMouseOverOrDragging() ? ThemeColourIds::highlightedTextColourId
                                                     : ThemeColourIds::textColourId));
    g.drawFittedText (juce::String ((int)getValue()) + ".", getLocalBounds(),
                      juce::Justification::centredLeft, 1);
}
} // namespace mirel
