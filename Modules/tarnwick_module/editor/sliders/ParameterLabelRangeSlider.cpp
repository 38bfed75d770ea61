/*
 * Keeps two parameters and the two thumbs of one slider in step. Attachments move the thumbs when
 * a parameter changes; the slider's drag callbacks send thumb moves back through the same
 * attachments. draggedThumb links the three callbacks: it is set at drag start, chooses which
 * parameter owns the open gesture and returns to -1 at the end. While it is -1, a slider change
 * only refreshes the text.
 */
namespace tarnwick
{
ParameterLabelRangeSlider::ParameterLabelRangeSlider (const juce::String& labelText,
                                                      const juce::String& lowParameterID,
                                                      const juce::String& highParameterID,
                                                      juce::AudioProcessorValueTreeState& parameters)
    : lowParameter (parameters.getParameter (lowParameterID))
    , highParameter (parameters.getParameter (highParameterID))
{
    nameLabel.setText (labelText, juce::dontSendNotification);
    nameLabel.setBufferedToImage (true);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (nameLabel);

    valueLabel.setText ("10%", juce::dontSendNotification);
    valueLabel.setBufferedToImage (true);
    valueLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (valueLabel);

    slider.setSliderStyle (juce::Slider::TwoValueHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    addAndMakeVisible (slider);

    if (lowParameter == nullptr || highParameter == nullptr)
    {
        // Both ids must be parameters of the tree; a wrong one leaves an inert control.
        jassertfalse;
        slider.setEnabled (false);
        // Leaves before the attachments and callbacks exist, so the drag methods, which use the
        // attachments unchecked, are never reached.
        return;
    }

    const auto& range = lowParameter->getNormalisableRange();
    slider.setRange (range.start, range.end);
    // Opens the thumbs fully before the first updates, because setMinValue() without nudging
    // cannot pass the maximum. With a range of 0 to 100 and values 60 and 80, the low thumb
    // reaches 60 under a maximum of 100, then the high thumb comes down to 80.
    slider.setMinAndMaxValues (range.start, range.end, juce::sendNotificationAsync);

    updateValueText();

    lowAttachment = std::make_unique<juce::ParameterAttachment> (
        *lowParameter,
        [this] (float value) { slider.setMinValue (value, juce::sendNotificationAsync, false); }, nullptr);
    highAttachment = std::make_unique<juce::ParameterAttachment> (
        *highParameter,
        [this] (float value) { slider.setMaxValue (value, juce::sendNotificationAsync, false); }, nullptr);
    lowAttachment->sendInitialUpdate();
    highAttachment->sendInitialUpdate();

    // Set after the first updates; the notifications still pending from them find draggedThumb at
    // -1 and send nothing to the host.
    slider.onDragStart = [this] { dragStarted(); };
    slider.onValueChange = [this] { valueChanged(); };
    slider.onDragEnd = [this] { dragEnded(); };
}

ParameterLabelRangeSlider::~ParameterLabelRangeSlider()
{
    // The attachments are declared before the slider and would otherwise be destroyed after it,
    // though their callbacks write to it.
    lowAttachment.reset();
    highAttachment.reset();
}

void ParameterLabelRangeSlider::updateValueText()
{
    // Also reachable from outside on an inert control, whose label then keeps its first text.
    if (lowParameter == nullptr || highParameter == nullptr)
        return;

    valueLabel.setText (lowParameter->getCurrentValueAsText() + " | "
                            + highParameter->getCurrentValueAsText(),
                        juce::dontSendNotification);
}

void ParameterLabelRangeSlider::setTooltip (const juce::String& newTooltip)
{
    slider.setTooltip (newTooltip);
    nameLabel.setTooltip (newTooltip);
    valueLabel.setTooltip (newTooltip);
}

void ParameterLabelRangeSlider::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    slider.setBounds (0, h / 2, w, h / 2);
    nameLabel.setBounds (0, 0, w / 2, h / 2);
    valueLabel.setBounds (w / 2, 0, w / 2, h / 2);
}

void ParameterLabelRangeSlider::dragStarted()
{
    const auto thumb = slider.getThumbBeingDragged();
    // Results other than 1 and 2 become -1, and no gesture is opened for them.
    draggedThumb = thumb == 1 ? 1 : (thumb == 2 ? 2 : -1);

    if (draggedThumb == 1)
        lowAttachment->beginGesture();
    else if (draggedThumb == 2)
        highAttachment->beginGesture();
}

void ParameterLabelRangeSlider::valueChanged()
{
    const auto low = (float)slider.getMinValue();
    const auto high = (float)slider.getMaxValue();

    // The dragged parameter already has an open gesture, so its moves join that one. The other
    // gets a whole gesture, which the attachment skips when its value has not changed.
    if (draggedThumb == 1)
    {
        lowAttachment->setValueAsPartOfGesture (low);
        highAttachment->setValueAsCompleteGesture (high);
    }
    else if (draggedThumb == 2)
    {
        highAttachment->setValueAsPartOfGesture (high);
        lowAttachment->setValueAsCompleteGesture (low);
    }

    // Reads the parameters, not the thumbs, so it must follow the updates above.
    updateValueText();
}

void ParameterLabelRangeSlider::dragEnded()
{
    // The slider reports a dragged thumb's moves asynchronously, so the last one may arrive
    // after the mouse is up; the dragged parameter takes the final position here, inside its
    // gesture, so that move is never lost.
    if (draggedThumb == 1)
    {
        lowAttachment->setValueAsPartOfGesture ((float)slider.getMinValue());
        lowAttachment->endGesture();
        highAttachment->setValueAsCompleteGesture ((float)slider.getMaxValue());
    }
    else if (draggedThumb == 2)
    {
        highAttachment->setValueAsPartOfGesture ((float)slider.getMaxValue());
        highAttachment->endGesture();
        lowAttachment->setValueAsCompleteGesture ((float)slider.getMinValue());
    }

    // A late move that arrives after this only refreshes the text, so no value is sent outside a
    // gesture.
    draggedThumb = -1;
}
} // namespace tarnwick
