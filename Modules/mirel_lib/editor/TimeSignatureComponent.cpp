/*
 * Holds the time signature as two plain integers and mirrors them in two sliders. setTimeSignature
 * writes the integers and then the fields silently; a drag makes sliderValueChanged read both
 * fields back and send a change message.
 */
namespace mirel
{
TimeSignatureComponent::TimeSignatureComponent()
{
    numeratorField.setRange (1.0, 32.0, 1.0);
    // This slider holds an exponent: 0 to 5 stand for 1 to 32, and 50 pixels of drag cover the
    // range, 10 for each step.
    denominatorField.setRange (0.0, 5.0, 1.0);
    denominatorField.setMouseDragSensitivity (50);

    for (auto* field : {&numeratorField, &denominatorField})
    {
        addAndMakeVisible (field);
        field->addListener (this);
    }

    updateSliders();
}

TimeSignatureComponent::~TimeSignatureComponent()
{
    numeratorField.removeListener (this);
    denominatorField.removeListener (this);
}

void TimeSignatureComponent::setTimeSignature (TimeSignature newTimeSignature)
{
    numerator = newTimeSignature.numerator;
    denominator = newTimeSignature.denominator;
    updateSliders();
}

void TimeSignatureComponent::updateSliders()
{
    numeratorField.setIntValue (numerator);
    denominatorField.setIntValue (denominator);
    numeratorField.repaint();
    denominatorField.repaint();
}

void TimeSignatureComponent::sliderValueChanged (juce::Slider*)
{
    numerator = numeratorField.getIntValue();
    denominator = denominatorField.getIntValue();
    sendChangeMessage();
}

void TimeSignatureComponent::setTooltip (const juce::String& newTooltip)
{
    juce::SettableTooltipClient::setTooltip (newTooltip);
    numeratorField.setTooltip (newTooltip);
    denominatorField.setTooltip (newTooltip);
}

void TimeSignatureComponent::resized()
{
    // The 5 pixels taken on each side leave a gap for the slash: at width 100 the fields span 0 to
    // 45 and 55 to 100.
    const auto half = juce::roundToInt ((float)getWidth() * 0.5f);
    numeratorField.setBounds (0, 0, juce::jmax (0, half - 5), getHeight());
    denominatorField.setBounds (half + 5, 0, juce::jmax (0, half - 5), getHeight());
}

void TimeSignatureComponent::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<MirelLibLookAndFeel*> (&getLookAndFeel()))
        drawElementBox (*lf, g, *this, getLocalBounds().toFloat(), true, false, false);

    g.setColour (findColour (ThemeColourIds::textColourId));
    g.drawText ("/", getLocalBounds(), juce::Justification::centred, true);
}
} // namespace mirel
