/*
 * Converts between a tick count and bars, beats and sixteenths, at 960 ticks per quarter note.
 * setLength splits ticks into the three stored counts, and updateLength copies them into the
 * fields and derives lengthInTicks again through computeLength. User drags run the other way:
 * sliderValueChanged reads all three fields, replaces a zero length with one sixteenth and then
 * notifies listeners.
 */
namespace mirel
{
SequenceLengthComponent::SequenceLengthComponent()
{
    barsField.setRange (0.0, 9999.0, 1.0);
    // The sensitivity is the drag distance for the whole range: 30000 pixels over 9999 steps is
    // about 3 pixels per bar.
    barsField.setMouseDragSensitivity (30000);
    beatsField.setMouseDragSensitivity (20);
    sixteenthsField.setMouseDragSensitivity (20);

    for (auto* field : {&beatsField, &barsField, &sixteenthsField})
    {
        addAndMakeVisible (field);
        field->addListener (this);
    }

    // Ranges come first, since a slider clamps its value to the range it has.
    updateSliderRanges();
    updateLength();
}

SequenceLengthComponent::~SequenceLengthComponent()
{
    for (auto* field : {&beatsField, &barsField, &sixteenthsField})
        field->removeListener (this);
}

float SequenceLengthComponent::getBeatTicks() const
{
    return (4.0f / (float)timeSignature.denominator) * 960.0f;
}

void SequenceLengthComponent::setLength (int ticks, TimeSignature newTimeSignature)
{
    // A metre without beats cannot measure anything; the control keeps the one it has.
    if (newTimeSignature.numerator <= 0 || newTimeSignature.denominator <= 0)
        return;

    timeSignature = newTimeSignature;
    updateSliderRanges();

    // In 4/4, 4560 ticks are 4.75 beats: the 4 whole beats make 1 bar and 0 beats, and the 0.75
    // left makes 3 sixteenths. Anything finer than a sixteenth is dropped, so the length derived
    // later can be shorter than the ticks passed in.
    const auto b = (float)juce::jmax (0, ticks) / getBeatTicks();
    const auto wholeBeats = (int)std::floor (b);
    bars = wholeBeats / timeSignature.numerator;
    beats = wholeBeats % timeSignature.numerator;
    sixteenths = (int)((b - std::floor (b)) * 4.0f);

    // Only a held button keeps the fields: a pointer merely resting on them would leave a stale
    // length shown, and the next step would store it.
    if (isMouseButtonDown (true))
        return;

    updateLength();
}

void SequenceLengthComponent::setBarsBeatsSixteenths (int newBars, int newBeats, int newSixteenths)
{
    bars = newBars;
    beats = newBeats;
    sixteenths = newSixteenths;
    updateLength();
}

void SequenceLengthComponent::updateLength()
{
    barsField.setValue (bars, juce::dontSendNotification);
    beatsField.setValue (beats, juce::dontSendNotification);
    sixteenthsField.setValue (sixteenths, juce::dontSendNotification);
    lengthInTicks = computeLength();
}

int SequenceLengthComponent::computeLength() const
{
    const auto beat = getBeatTicks();
    return (int)((float)timeSignature.numerator * beat * (float)bars) + (int)((float)beats * beat)
           + (int)((float)sixteenths * beat / 4.0f);
}

void SequenceLengthComponent::updateSliderRanges()
{
    beatsField.setEnabled (timeSignature.numerator > 1);

    // A numerator of 1 would give an empty range of 0 to 0, so the field keeps its old one;
    // setLength stores 0 beats in that case.
    if (timeSignature.numerator > 1)
        beatsField.setRange (0.0, (double)(timeSignature.numerator - 1), 1.0);

    sixteenthsField.setRange (0.0, 3.0, 1.0);
}

void SequenceLengthComponent::sliderValueChanged (juce::Slider*)
{
    // Must be taken before the fields overwrite the stored counts, as it describes the length
    // before this step.
    const auto wasMinimum = sixteenths == 1 && beats == 0 && bars == 0;

    bars = (int)barsField.getValue();
    beats = (int)beatsField.getValue();
    sixteenths = (int)sixteenthsField.getValue();

    // Stepping up from 0.0.1 lands on 1.0.0 or 0.1.0, not on 1.0.1 or 0.1.1.
    if (wasMinimum && sixteenths == 1 && (bars == 1 || beats == 1))
    {
        sixteenths = 0;
        updateLength();
    }
    else
    {
        lengthInTicks = computeLength();
    }

    // Dragging everything to zero becomes 0.0.1; updateLength sets the fields without
    // notification, so this does not call back here.
    if (lengthInTicks == 0)
    {
        sixteenths = 1;
        updateLength();
    }

    sendChangeMessage();
}

// Brings the fields up to date with values that setLength stored while the button was held.
void SequenceLengthComponent::sliderDragEnded (juce::Slider*) { updateLength(); }

void SequenceLengthComponent::setTooltip (const juce::String& newTooltip)
{
    juce::SettableTooltipClient::setTooltip (newTooltip);

    for (auto* field : {&beatsField, &barsField, &sixteenthsField})
        field->setTooltip (newTooltip);
}

void SequenceLengthComponent::resized()
{
    const auto w = juce::jmax (0, getWidth() - 8) / 3;
    barsField.setBounds (8, 0, w, getHeight());
    beatsField.setBounds (w + 8, 0, w, getHeight());
    sixteenthsField.setBounds (2 * w + 8, 0, w, getHeight());
}

void SequenceLengthComponent::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<MirelLibLookAndFeel*> (&getLookAndFeel()))
        drawElementBox (*lf, g, *this, getLocalBounds().toFloat(), true, false, false);
}
} // namespace mirel
