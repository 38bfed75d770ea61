namespace mirel
{
namespace
{
    constexpr int barWidth = 8;
    constexpr int minimumBarHeight = 7;
} // namespace

NoteSlider::NoteSlider (NoteEditor::Note& noteToShow, VelocityEditor& owner, int modeToUse)
    // Built without a text box: one would be made and thrown away again for every note.
    : juce::Slider (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox)
    , note (&noteToShow)
    , mode (modeToUse)
    , editor (&owner)
{
    const auto range = owner.getRowRange();
    setRange (range.getStart(), range.getEnd(), 1.0);

    // Not buffered: the bar is one fill, and an image the lane's height for every note of a long
    // phrase held hundreds of megabytes. The bar lies within the bounds, so painting it needs no
    // clip; unclipped, painting it does not search every slider after it for opaque ones.
    setPaintingIsUnclipped (true);

    const auto& data = lanes::noteData (noteToShow);
    const auto twoValue = owner.isRangeMode() && mode != VelocityEditor::Chance;

    const auto pair = [&]() -> juce::Range<int>
    {
        switch (mode)
        {
            case VelocityEditor::Transpose:
                return {data.transposeMin, data.transposeMax};
            case VelocityEditor::Octave:
                return {data.octaveMin, data.octaveMax};
            case VelocityEditor::Chance:
                return {data.chance, data.chance};
            case VelocityEditor::Velocity:
            default:
                return {data.velocityMin, data.velocityMax};
        }
    }();

    if (twoValue)
    {
        setSliderStyle (juce::Slider::TwoValueVertical);
        setMinAndMaxValues (pair.getStart(), juce::jmax (pair.getStart(), pair.getEnd()),
                            juce::dontSendNotification);
    }
    else
    {
        setSliderStyle (juce::Slider::LinearBarVertical);
        setValue (pair.getStart(), juce::dontSendNotification);
    }

    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    getProperties().set ("mirel_velocity_slider", true);
    addListener (&owner);
    lanes::setNoteHighlighted (noteToShow, false);
    updateColour();
    onValueChange = [this] { updateTooltip(); };
}

NoteSlider::~NoteSlider() = default;

void NoteSlider::detach()
{
    if (editor != nullptr)
        removeListener (editor);

    onValueChange = nullptr;
    note = nullptr;
    editor = nullptr;
    setInterceptsMouseClicks (false, false);
}

void NoteSlider::updateColour()
{
    if (note == nullptr)
        return;

    const auto text = juce::String::toHexString (note->getColour().getARGB());

    if (getProperties()["mirel_velocity_slider_colour"].toString() != text)
    {
        getProperties().set ("mirel_velocity_slider_colour", text);
        repaint();
    }
}

juce::Range<int> NoteSlider::getIntRange() const
{
    if (isTwoValue())
    {
        const auto minimum = (int)getMinValue();
        return {minimum, juce::jmax (minimum, (int)getMaxValue())};
    }

    const auto value = (int)getValue();
    return {value, value};
}

void NoteSlider::updateTooltip()
{
    if (editor == nullptr)
        return;

    const auto values = getIntRange();
    const auto pairText = editor->isRangeMode() && isTwoValue()
                              ? juce::String (values.getStart()) + " : " + juce::String (values.getEnd())
                              : getTextFromValue (getValue());

    switch (mode)
    {
        case VelocityEditor::Chance:
            setTooltip ("Chance: " + getTextFromValue (isTwoValue() ? getMinValue() : getValue()) + "%");
            break;
        case VelocityEditor::Transpose:
            setTooltip ("Transpose: " + pairText);
            break;
        case VelocityEditor::Octave:
            setTooltip ("Octave: " + pairText);
            break;
        case VelocityEditor::Velocity:
        default:
            setTooltip ("Velocity: " + pairText);
            break;
    }
}

void NoteSlider::commitToNote()
{
    if (note == nullptr)
        return;

    const auto values = getIntRange();
    auto& data = lanes::noteData (*note);

    switch (mode)
    {
        case VelocityEditor::Chance:
            data.chance = values.getStart();
            break;
        case VelocityEditor::Transpose:
            data.transposeMin = values.getStart();
            data.transposeMax = values.getEnd();
            break;
        case VelocityEditor::Octave:
            data.octaveMin = values.getStart();
            data.octaveMax = values.getEnd();
            break;
        case VelocityEditor::Velocity:
        default:
            data.velocityMin = values.getStart();
            data.velocityMax = values.getEnd();
            break;
    }
}

void NoteSlider::storeDragStart (bool twoValue)
{
    if (twoValue && isTwoValue())
    {
        dragStartMinimum = (int)getMinValue();
        dragStartMaximum = juce::jmax (dragStartMinimum, (int)getMaxValue());
    }
    else
    {
        dragStartValue = getValue();
    }
}

//==============================================================================
juce::Rectangle<int> NoteSlider::getBarBounds (const juce::Slider& slider)
{
    const auto w = slider.getWidth();
    const auto h = slider.getHeight();
    const auto rangeStart = slider.getMinimum();
    const auto rangeEnd = slider.getMaximum();

    double low, high;

    if (slider.isTwoValue())
    {
        low = slider.getMinValue();
        high = slider.getMaxValue();
    }
    else
    {
        // Bars grow from the range's start, or from 0 when the range reaches below it.
        high = slider.getValue();
        low = rangeStart < 0.0 ? 0.0 : rangeStart;

        if (high < low)
            std::swap (low, high);
    }

    const auto yOf = [&] (double v)
    {
        const auto proportion = rangeEnd > rangeStart ? (v - rangeStart) / (rangeEnd - rangeStart) : 0.0;
        return juce::roundToInt ((double)h - (double)h * juce::jlimit (0.0, 1.0, proportion));
    };

    const auto top = yOf (high);
    const auto bottom = yOf (low);
    juce::Rectangle<int> bar ((w - barWidth) / 2, top, barWidth, bottom - top);

    if (bar.getHeight() < minimumBarHeight)
        bar = bar.withSizeKeepingCentre (barWidth, minimumBarHeight);

    // A value at an end of the range keeps a whole mark instead of a clipped stub.
    return bar.constrainedWithin ({0, 0, w, h});
}

void NoteSlider::drawNoteSlider (juce::Graphics& g, juce::Slider& slider)
{
    const auto bar = getBarBounds (slider);
    const auto colour = juce::Colour ((juce::uint32)slider.getProperties()
                                          .getWithDefault ("mirel_velocity_slider_colour", "ffff0000")
                                          .toString()
                                          .getHexValue32());

    if (slider.isTwoValue() && std::not_equal_to<double>() (slider.getMinValue(), slider.getMaxValue()))
    {
        g.setColour (colour.withAlpha ((juce::uint8)76));
        g.fillRect (bar);
        g.setColour (colour);
        g.fillRect (bar.withWidth (2));
        g.fillRect (bar.withHeight (2));
        g.fillRect (bar.withTop (bar.getBottom() - 2));
        return;
    }

    g.setColour (colour);
    g.fillRoundedRectangle (bar.toFloat(), 2.0f);
}

void NoteSlider::paint (juce::Graphics& g) { drawNoteSlider (g, *this); }

//==============================================================================
void NoteSlider::mouseEnter (const juce::MouseEvent& e)
{
    if (note != nullptr)
    {
        lanes::setNoteHighlighted (*note, true);
        note->repaint();
        updateColour();
    }

    juce::Slider::mouseEnter (e);
}

void NoteSlider::mouseExit (const juce::MouseEvent& e)
{
    if (note != nullptr)
    {
        lanes::setNoteHighlighted (*note, false);
        note->repaint();
        updateColour();
    }

    juce::Slider::mouseExit (e);
}

void NoteSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (editor != nullptr)
            editor->mouseDown (e.getEventRelativeTo (editor));

        return;
    }

    juce::Slider::mouseDown (e);
}
} // namespace mirel
