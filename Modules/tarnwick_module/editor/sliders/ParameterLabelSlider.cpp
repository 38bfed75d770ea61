/*
 * Shows one parameter through a slider and two labels. The attachment moves the slider, and the
 * slider's onValueChange rewrites the value label, so a drag and a parameter change take the same
 * path to the text. A layout is applied in two steps: updateLayout() sets styles and
 * justification, resized() sets the bounds. setLayout() runs only the first, so choose the layout
 * before giving the control its size.
 */
namespace tarnwick
{
ParameterLabelSlider::ParameterLabelSlider (const juce::String& labelText, const juce::String& parameterID,
                                            juce::AudioProcessorValueTreeState& parameters)
{
    nameLabel.setText (labelText, juce::dontSendNotification);
    nameLabel.setBufferedToImage (true);
    addAndMakeVisible (nameLabel);

    valueLabel.setText ("10%", juce::dontSendNotification);
    valueLabel.setBufferedToImage (true);
    addAndMakeVisible (valueLabel);

    addAndMakeVisible (slider);

    if (parameters.getParameter (parameterID) != nullptr)
    {
        // The attachment also gives the slider the parameter's range, text conversion and current
        // value.
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            parameters, parameterID, slider);
    }
    else
    {
        // A panel bound to an id the processor does not have: show it, but inert.
        jassertfalse;
        slider.setEnabled (false);
    }

    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setNumDecimalPlacesToDisplay (3);
    // This does not turn velocity mode on; the true lets the listed keys switch to it while they
    // are held.
    slider.setVelocityModeParameters (2.0, 1, 0.001, true, juce::ModifierKeys::ctrlAltCommandModifiers);
    slider.setBufferedToImage (true);

    // The attachment set the first value before onValueChange existed, so the first text is
    // written by hand.
    refreshValueLabel();
    slider.onValueChange = [this] { refreshValueLabel(); };

    updateLayout();
}

ParameterLabelSlider::~ParameterLabelSlider()
{
    // The attachment listens to the slider, so it is released while the slider still exists.
    attachment.reset();
    slider.onValueChange = nullptr;
}

void ParameterLabelSlider::refreshValueLabel()
{
    valueLabel.setText (slider.getTextFromValue (slider.getValue()), juce::dontSendNotification);
}

void ParameterLabelSlider::setLayout (ParameterLabelSliderLayout newLayout)
{
    layout = newLayout;
    // Nothing here turns the wheel on again; a control that never gets this call keeps the
    // slider's default.
    slider.setScrollWheelEnabled (false);
    updateLayout();
}

void ParameterLabelSlider::updateLayout()
{
    const auto justify = [] (juce::Label& label, juce::Justification justification)
    {
        // An unchanged justification returns early and spares the label, which is cached as an
        // image, a redraw.
        if (label.getJustificationType() == justification)
            return;

        label.setJustificationType (justification);
        label.repaint();
    };

    const auto readOnly = !textBoxEditable;

    switch (layout)
    {
        case ParameterLabelSliderLayout::rotary:
            slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            // The slider limits its text box to its own width, so 500 gives a box across the full
            // width of any slider up to that size.
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, readOnly, 500, 20);
            justify (nameLabel, juce::Justification::centred);
            break;
        case ParameterLabelSliderLayout::nameLeftValueRight:
            slider.setSliderStyle (juce::Slider::LinearHorizontal);
            // Without a text box the value is shown by valueLabel, which this layout and the next
            // one place above the slider.
            slider.setTextBoxStyle (juce::Slider::NoTextBox, readOnly, 0, 0);
            justify (nameLabel, juce::Justification::centredLeft);
            justify (valueLabel, juce::Justification::centredRight);
            break;
        case ParameterLabelSliderLayout::valueLeftNameRight:
            slider.setSliderStyle (juce::Slider::LinearHorizontal);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, readOnly, 0, 0);
            justify (nameLabel, juce::Justification::centredRight);
            justify (valueLabel, juce::Justification::centredLeft);
            break;
        case ParameterLabelSliderLayout::nameAbove:
            slider.setSliderStyle (juce::Slider::LinearHorizontal);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, readOnly, 0, 0);
            justify (nameLabel, juce::Justification::centred);
            break;
        case ParameterLabelSliderLayout::fixedNameLeft:
            slider.setSliderStyle (juce::Slider::LinearHorizontal);
            slider.setTextBoxStyle (juce::Slider::TextBoxRight, readOnly, 47, 17);
            justify (nameLabel, juce::Justification::centredRight);
            break;
        default:
            break;
    }
}

void ParameterLabelSlider::setTooltip (const juce::String& newTooltip)
{
    slider.setTooltip (newTooltip);
    nameLabel.setTooltip (newTooltip);
    valueLabel.setTooltip (newTooltip);
}

void ParameterLabelSlider::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Only the two layouts that show the value label give it bounds; in a control that has used no
    // other layout it has no size and stays unseen.
    switch (layout)
    {
        case ParameterLabelSliderLayout::rotary:
            slider.setBounds (0, 0, w, h);
            nameLabel.setBounds (0, 68, w, 15);
            break;
        case ParameterLabelSliderLayout::nameLeftValueRight:
            // Dividing before doubling makes the labels meet exactly: a width of 100 gives the
            // name 0 to 66 and the value 66 to 99, with one pixel left over.
            nameLabel.setBounds (0, 0, 2 * (w / 3), h / 2);
            valueLabel.setBounds (2 * (w / 3), 0, w / 3, h / 2);
            slider.setBounds (0, h / 2, w, h / 2);
            break;
        case ParameterLabelSliderLayout::valueLeftNameRight:
            valueLabel.setBounds (0, 0, w / 3, h / 2);
            nameLabel.setBounds (w / 3, 0, 2 * (w / 3), h / 2);
            slider.setBounds (0, h / 2, w, h / 2);
            break;
        case ParameterLabelSliderLayout::nameAbove:
            nameLabel.setBounds (0, 0, w, h / 2);
            slider.setBounds (0, h / 2, w, h / 2);
            break;
        case ParameterLabelSliderLayout::fixedNameLeft:
            // labelWidth is read only here, so a new value takes effect at the next resized(). At
            // 85, a width of 200 leaves the slider 115.
            nameLabel.setBounds (0, 0, labelWidth, h);
            slider.setBounds (labelWidth, 0, w - labelWidth, h);
            break;
        default:
            break;
    }
}

void ParameterLabelSlider::colourChanged()
{
    // Only colours set on this component itself are copied; those from the look and feel are not.
    copyAllExplicitColoursTo (slider);
    copyAllExplicitColoursTo (nameLabel);
}
} // namespace tarnwick
