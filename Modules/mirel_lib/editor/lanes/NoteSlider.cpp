/*
 * Turns mouse, wheel and accessibility input into whole values, reports them to the lane and draws
 * them as a bar. Values come in from the note through readNote and go back through commitToNote;
 * in between, the setters snap and store them and changed tells the lane, so a gesture runs as
 * startDrag, value changes, endDrag. The note and editor pointers are the link to the outside:
 * detach clears both, and the code here tests them for null before use. Drawing works on a plain
 * copy of the numbers, so a NoteSlider and a juce::Slider share one geometry and one painter.
 */
namespace mirel
{
namespace
{
    constexpr int barWidth = 8;
    constexpr int minimumBarHeight = 7;

    // Looked up once: every note's slider sets and reads them.
    const juce::Identifier sliderProperty ("mirel_velocity_slider");
    const juce::Identifier colourProperty ("mirel_velocity_slider_colour");
} // namespace

NoteSlider::NoteSlider (NoteEditor::Note& noteToShow, VelocityEditor& owner, int modeToUse)
    : note (&noteToShow)
    , mode (modeToUse)
    , editor (&owner)
{
    // The range is taken once, here, and must be in place before readNote: the setters clamp to
    // it, and with the default range of 0 to 1 a velocity of 100 would be stored as 1.
    const auto range = owner.getRowRange();
    rangeStart = range.getStart();
    rangeEnd = range.getEnd();

    // Not buffered: the bar is one fill, and an image the lane's height for every note of a long
    // phrase held hundreds of megabytes. The bar lies within the bounds, so painting it needs no
    // clip; unclipped, painting it does not search every slider after it for opaque ones.
    setPaintingIsUnclipped (true);
    setRepaintsOnMouseActivity (true);

    // Must be settled before readNote, which uses it to choose between the pair and the single
    // value. Chance stays single even in range mode because a note holds only one chance number.
    twoValue = owner.isRangeMode() && mode != VelocityEditor::Chance;
    readNote();
    getProperties().set (sliderProperty, true);
    // mouseEnter sets the highlight and mouseExit clears it, but a slider detached under the
    // pointer has no note left to clear. The new slider therefore starts its note off
    // unhighlighted, before updateColour reads the colour.
    lanes::setNoteHighlighted (noteToShow, false);
    updateColour();
}

// Loads the mode's fields through the silent setters, so values outside the lane's range are
// clamped in the slider while the note keeps its own until commitToNote.
void NoteSlider::readNote()
{
    if (note == nullptr)
        return;

    const auto& data = lanes::noteData (*note);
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

    // A stored maximum below its minimum collapses onto the minimum (90 and 60 load as 90 and 90),
    // where setMinAndMaxValues alone would swap the two. A single-value slider shows the pair's
    // minimum.
    if (twoValue)
        setMinAndMaxValues (pair.getStart(), juce::jmax (pair.getStart(), pair.getEnd()),
                            juce::dontSendNotification);
    else
        setValue (pair.getStart(), juce::dontSendNotification);
}

NoteSlider::~NoteSlider() = default;

// Clearing editor silences changed, startDrag and endDrag, so mouse events that still arrive for a
// drag under way can move the slider's own numbers but reach neither lane nor note. getNote must
// not be called from here on.
void NoteSlider::detach()
{
    note = nullptr;
    editor = nullptr;
    setInterceptsMouseClicks (false, false);
}

void NoteSlider::updateColour (Colouring colouring)
{
    if (note == nullptr || editor == nullptr)
        return;

    // Every commit and reload of a long phrase passes every slider through here, and working a
    // colour out asks the row's settings each time.
    const auto inputs = note->getColourInputs();

    // colouredFrom is empty until the first pass, and an empty optional equals no inputs, so a new
    // slider always works its colour out.
    if (colouring == Colouring::ifNoteChanged && colouredFrom == inputs)
        return;

    colouredFrom = inputs;

    // Compared as a number: looking the property up each time cost more than the rest of it.
    const auto colour = note->getColour();

    if (shownColour != colour.getARGB())
    {
        shownColour = colour.getARGB();
        getProperties().set (colourProperty, editor->getColourText (colour));
        repaint();
    }
}

// The casts truncate, which loses nothing while the range starts on a whole number, because the
// setters have already snapped the values.
juce::Range<int> NoteSlider::getIntRange() const
{
    if (isTwoValue())
    {
        const auto minimum = (int)getMinValue();
        return {minimum, juce::jmax (minimum, (int)getMaxValue())};
    }

    const auto whole = (int)getValue();
    return {whole, whole};
}

// A pair shows both numbers even when they are equal, as in "80 : 80".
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

// The setters leave the note alone; its fields change when this is called. A single value comes
// back from getIntRange as both start and end, so committing one writes the same number to the
// minimum and maximum fields and replaces any pair the note held.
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

// Fills either the pair's fields or dragStartValue and leaves the other as an earlier drag left
// it, so read back the kind that was stored.
void NoteSlider::storeDragStart (bool bothValues)
{
    if (bothValues && isTwoValue())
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
double NoteSlider::snapped (double v) const
{
    // Whole steps from the range's start, inside the range.
    v = rangeStart + std::floor (v - rangeStart + 0.5);
    // Halves round upwards, also below zero: in a range of -24 to 24, -3.5 becomes -24 +
    // floor(21.0) = -3. An empty or reversed range always gives its start.
    return (v <= rangeStart || rangeEnd <= rangeStart) ? rangeStart : juce::jmin (v, rangeEnd);
}

double NoteSlider::proportionOf (double v) const
{
    return rangeEnd > rangeStart ? juce::jlimit (0.0, 1.0, (v - rangeStart) / (rangeEnd - rangeStart)) : 0.0;
}

// Undoes proportionOf but does not snap, so a drag can gather fractions of a step.
double NoteSlider::valueAtProportion (double proportion) const
{
    return rangeStart + (rangeEnd - rangeStart) * juce::jlimit (0.0, 1.0, proportion);
}

// Height within the slider, with the range's end at 0 and its start at the bottom: 75 in a range
// of 0 to 100 on a slider 100 pixels tall lies at 25. An empty range gives the middle.
float NoteSlider::yOf (double v) const
{
    const auto proportion = rangeEnd > rangeStart ? proportionOf (v) : 0.5;
    return (float)((1.0 - proportion) * regionHeight());
}

juce::String NoteSlider::getTextFromValue (double v) { return juce::String (juce::roundToInt (v)); }

// Snaps before comparing, so a pointer move within one step (63.2 to 63.4, both 63) neither
// repaints nor notifies.
void NoteSlider::setValue (double newValue, juce::NotificationType notification)
{
    newValue = snapped (newValue);

    if (std::not_equal_to<double>() (newValue, value))
    {
        value = newValue;
        repaint();
        changed (notification);
    }
}

// Accepts the two values in either order and sends at most one notification for both.
void NoteSlider::setMinAndMaxValues (double newMinimum, double newMaximum,
                                     juce::NotificationType notification)
{
    if (newMaximum < newMinimum)
        std::swap (newMinimum, newMaximum);

    newMinimum = snapped (newMinimum);
    newMaximum = snapped (newMaximum);

    if (std::not_equal_to<double>() (newMinimum, minValue)
        || std::not_equal_to<double>() (newMaximum, maxValue))
    {
        minValue = newMinimum;
        maxValue = newMaximum;
        repaint();
        changed (notification);
    }
}

// With nudgeMaximum a minimum pushed past the maximum takes it along: 40 and 60 with a new minimum
// of 70 become 70 and 70. Without it the minimum stops at the maximum, giving 60 and 60. The
// maximum has to move first or the clamp below would hold the minimum back, and the inner call
// passes false so that the two setters cannot call each other in turn.
void NoteSlider::setMinValue (double newValue, juce::NotificationType notification, bool nudgeMaximum)
{
    newValue = snapped (newValue);

    if (nudgeMaximum && newValue > maxValue)
        setMaxValue (newValue, notification, false);

    newValue = juce::jmin (maxValue, newValue);

    if (std::not_equal_to<double>() (newValue, minValue))
    {
        minValue = newValue;
        repaint();
        changed (notification);
    }
}

// The mirror of setMinValue: 40 and 60 with a new maximum of 30 become 30 and 30 when nudging, or
// 40 and 40 when not.
void NoteSlider::setMaxValue (double newValue, juce::NotificationType notification, bool nudgeMinimum)
{
    newValue = snapped (newValue);

    if (nudgeMinimum && newValue < minValue)
        setMinValue (newValue, notification, false);

    newValue = juce::jmax (minValue, newValue);

    if (std::not_equal_to<double>() (newValue, maxValue))
    {
        maxValue = newValue;
        repaint();
        changed (notification);
    }
}

// Any type but dontSendNotification is delivered synchronously, an asynchronous one included. A
// silent change leaves before the tooltip as well, so its text stays as it was until updateTooltip
// is next called.
void NoteSlider::changed (juce::NotificationType notification)
{
    if (notification == juce::dontSendNotification || editor == nullptr)
        return;

    // The lane may delete this slider while handling the change, so it is checked before the
    // tooltip is touched.
    const juce::Component::SafePointer<NoteSlider> safe (this);
    editor->sliderValueChanged (this);

    if (safe != nullptr)
        updateTooltip();
}

// Wheel steps and accessibility changes are bracketed by this and endDrag too, so the lane sees
// them as short drags.
void NoteSlider::startDrag()
{
    if (editor != nullptr)
        editor->sliderDragStarted (this);
}

void NoteSlider::endDrag()
{
    if (editor != nullptr)
        editor->sliderDragEnded (this);
}

//==============================================================================
namespace
{
    // The numbers the geometry needs, gathered because NoteSlider and juce::Slider share no
    // interface that offers them.
    struct BarValues
    {
        int width, height;
        double rangeStart, rangeEnd;
        bool twoValue;
        double value, minimum, maximum;
    };

    // Filled by position, so the order must follow the members of BarValues. getMinimum and
    // getMaximum are the ends of the range, getMinValue and getMaxValue the pair's values.
    BarValues barValuesOf (const NoteSlider& s)
    {
        return {s.getWidth(),   s.getHeight(), s.getMinimum(),  s.getMaximum(),
                s.isTwoValue(), s.getValue(),  s.getMinValue(), s.getMaxValue()};
    }

    BarValues barValuesOf (const juce::Slider& s)
    {
        return {s.getWidth(),   s.getHeight(), s.getMinimum(),  s.getMaximum(),
                s.isTwoValue(), s.getValue(),  s.getMinValue(), s.getMaxValue()};
    }

    // A value of 75 in a range of 0 to 100, on a slider 20 wide and 100 tall, gives x 6, y 25,
    // width 8 and height 75. In a range of -24 to 24 on 96 pixels, -12 hangs below the zero line,
    // from y 48 to y 72.
    juce::Rectangle<int> barBounds (const BarValues& b)
    {
        double low, high;

        if (b.twoValue)
        {
            low = b.minimum;
            high = b.maximum;
        }
        else
        {
            // Bars grow from the range's start, or from 0 when the range reaches below it.
            high = b.value;
            low = b.rangeStart < 0.0 ? 0.0 : b.rangeStart;

            if (high < low)
                std::swap (low, high);
        }

        // Unlike NoteSlider::yOf this rounds to whole pixels and places an empty range at the
        // bottom rather than in the middle.
        const auto yOf = [&] (double v)
        {
            const auto proportion =
                b.rangeEnd > b.rangeStart ? (v - b.rangeStart) / (b.rangeEnd - b.rangeStart) : 0.0;
            return juce::roundToInt ((double)b.height
                                     - (double)b.height * juce::jlimit (0.0, 1.0, proportion));
        };

        const auto top = yOf (high);
        const auto bottom = yOf (low);
        juce::Rectangle<int> bar ((b.width - barWidth) / 2, top, barWidth, bottom - top);

        // At value 0 of 0 to 100 on 100 pixels the bar has no height; widened about its centre it
        // covers 97 to 104, and the constraint below moves it up to 93 to 100.
        if (bar.getHeight() < minimumBarHeight)
            bar = bar.withSizeKeepingCentre (barWidth, minimumBarHeight);

        // A value at an end of the range keeps a whole mark instead of a clipped stub.
        return bar.constrainedWithin ({0, 0, b.width, b.height});
    }

    void drawBar (juce::Graphics& g, const juce::Component& slider, const BarValues& b,
                  RoundedBoxImages* images)
    {
        const auto bar = barBounds (b);
        // Reads back the hex text updateColour stored; a slider without the property is drawn in
        // opaque red.
        const auto colour = juce::Colour ((juce::uint32)slider.getProperties()
                                              .getWithDefault (colourProperty, "ffff0000")
                                              .toString()
                                              .getHexValue32());

        // A pair with equal ends has no span to show and is drawn as a solid bar like a single
        // value.
        if (b.twoValue && std::not_equal_to<double>() (b.minimum, b.maximum))
        {
            g.setColour (colour.withAlpha ((juce::uint8)76));
            g.fillRect (bar);
            g.setColour (colour);
            g.fillRect (bar.withWidth (2));
            g.fillRect (bar.withHeight (2));
            g.fillRect (bar.withTop (bar.getBottom() - 2));
        }
        else if (images != nullptr)
        {
            images->draw (g, bar, colour);
        }
        else
        {
            // Reached by detached sliders, which have no lane to lend its images, and by framework
            // sliders.
            g.setColour (colour);
            g.fillRoundedRectangle (bar.toFloat(), 2.0f);
        }
    }
} // namespace

juce::Rectangle<int> NoteSlider::getBarBounds (const NoteSlider& slider)
{
    return barBounds (barValuesOf (slider));
}

juce::Rectangle<int> NoteSlider::getBarBounds (const juce::Slider& slider)
{
    return barBounds (barValuesOf (slider));
}

void NoteSlider::drawNoteSlider (juce::Graphics& g, const NoteSlider& slider)
{
    drawBar (g, slider, barValuesOf (slider),
             slider.editor != nullptr ? &slider.editor->getBarImages() : nullptr);
}

void NoteSlider::drawNoteSlider (juce::Graphics& g, const juce::Slider& slider)
{
    drawBar (g, slider, barValuesOf (slider), nullptr);
}

void NoteSlider::paint (juce::Graphics& g) { drawNoteSlider (g, *this); }

//==============================================================================
void NoteSlider::mouseEnter (const juce::MouseEvent&)
{
    if (note != nullptr)
    {
        // Set before updateColour, so that a note colour depending on the highlight is picked up
        // in the same pass.
        lanes::setNoteHighlighted (*note, true);
        note->repaint();
        updateColour();
    }
}

void NoteSlider::mouseExit (const juce::MouseEvent&)
{
    if (note != nullptr)
    {
        lanes::setNoteHighlighted (*note, false);
        note->repaint();
        updateColour();
    }
}

void NoteSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        // A right press belongs to the lane, so it is handed over in the lane's coordinates and
        // starts no drag here.
        if (editor != nullptr)
            editor->mouseDown (e.getEventRelativeTo (editor));

        return;
    }

    // Cleared before the early return, so a press on a disabled slider or an empty range makes the
    // following mouseDrag and mouseUp do nothing, and the lane gets no drag end without a start.
    dragging = false;
    mouseDownPosition = lastDragPosition = e.position;

    if (!isEnabled() || rangeEnd <= rangeStart)
        return;

    dragging = true;

    if (twoValue)
    {
        // The nearer handle; at a tie (a collapsed pair) the maximum.
        const auto toMinimum = std::abs (yOf (minValue) + 0.1f - e.position.y);
        // The 0.1 offsets part two handles that share a value: with both at y 50, a press at 60 is
        // 9.9 from the minimum and 10.1 from the maximum and takes the minimum, while a press at
        // 40 takes the maximum.
        const auto toMaximum = std::abs (yOf (maxValue) - 0.1f - e.position.y);
        handle = toMaximum <= toMinimum ? maximumHandle : minimumHandle;
    }
    else
    {
        handle = single;
    }

    spanOnMouseDown = maxValue - minValue;
    valueOnMouseDown = valueWhenLastDragged =
        handle == maximumHandle ? maxValue : (handle == minimumHandle ? minValue : value);

    // The lane hears of the start before any value moves, and may delete the slider in reply. If
    // it survives, the press itself is handled as a drag, which brings the value under the pointer
    // at once; in a drag by speed the distance is still zero and nothing moves.
    const juce::Component::SafePointer<NoteSlider> safe (this);
    startDrag();

    if (safe != nullptr)
        mouseDrag (e);
}

void NoteSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging || rangeEnd <= rangeStart)
        return;

    // The pointer's height sets the value; with Ctrl, Alt or Command held the drag goes by speed,
    // unless the range is finer than a pixel can step.
    const auto bySpeed = e.mods.testFlags (juce::ModifierKeys::ctrlAltCommandModifiers)
                         && (rangeEnd - rangeStart) / regionHeight() >= 1.0;

    // Speed needs at least one whole step per pixel: a range of 127 on 100 pixels gives 1.27 and
    // qualifies, on 200 pixels it gives 0.635 and the pointer's height is used despite the key.
    if (bySpeed)
        dragBySpeed (e);
    else
        valueWhenLastDragged = valueAtProportion (1.0 - (double)e.position.y / (double)regionHeight());

    valueWhenLastDragged = juce::jlimit (rangeStart, rangeEnd, valueWhenLastDragged);

    if (handle == single)
    {
        setValue (valueWhenLastDragged, juce::sendNotificationSync);
    }
    else
    {
        // Both ends settle before the lane hears of the change, so a span kept with Shift
        // reaches the notes whole.
        const auto before = std::pair (minValue, maxValue);

        if (handle == minimumHandle)
            setMinValue (valueWhenLastDragged, juce::dontSendNotification, true);
        else
            setMaxValue (valueWhenLastDragged, juce::dontSendNotification, true);

        // With Shift the other end is set again from the stored span: 40 and 60 with the minimum
        // dragged to 50 become 50 and 70. At 90 the maximum stops at a range end of 100, but the
        // stored span stays 20 and returns when the drag goes back. Without Shift the span is
        // recorded on each move, so pressing Shift midway keeps the span of that moment.
        if (e.mods.isShiftDown() && handle == minimumHandle)
            setMaxValue (minValue + spanOnMouseDown, juce::dontSendNotification, true);
        else if (e.mods.isShiftDown())
            setMinValue (maxValue - spanOnMouseDown, juce::dontSendNotification, true);
        else
            spanOnMouseDown = maxValue - minValue;

        if (before != std::pair (minValue, maxValue))
            changed (juce::sendNotificationSync);
    }

    lastDragPosition = e.position;
}

void NoteSlider::dragBySpeed (const juce::MouseEvent& e)
{
    const auto mouseDiff = (double)(e.position.y - lastDragPosition.y);
    const auto maxSpeed = juce::jmax (200.0, (double)regionHeight());
    auto speed = juce::jlimit (0.0, maxSpeed, std::abs (mouseDiff));

    if (speed == 0.0)
        return;

    // The sine eases from 0 for a one-pixel move to 0.2 of the range. With maxSpeed at 200, 11
    // pixels give about 0.0025 and anything from 101 pixels up gives the full 0.2.
    speed = 0.2
            * (1.0
               + std::sin (juce::MathConstants<double>::pi
                           * (1.5 + juce::jmin (0.5, juce::jmax (0.0, speed - 1.0) / maxSpeed))));

    // Moving up raises the value.
    if (mouseDiff > 0)
        speed = -speed;

    // Builds on the unsnapped value: 0.0025 of a range of 100 is a quarter step, and slow moves
    // would never add up if each began from the rounded value.
    valueWhenLastDragged = valueAtProportion (proportionOf (valueWhenLastDragged) + speed);
    e.source.enableUnboundedMouseMovement (true, false);
}

void NoteSlider::restorePointer()
{
    // After a drag by speed the hidden pointer comes back beside the value it set.
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        // Only a drag by speed switches unbounded movement on, so after an ordinary drag the
        // pointer stays where it is.
        if (source.isUnboundedMouseMovementEnabled())
        {
            source.enableUnboundedMouseMovement (false);
            const auto shown =
                handle == maximumHandle ? maxValue : (handle == minimumHandle ? minValue : value);
            const_cast<juce::MouseInputSource&> (source).setScreenPosition (
                localPointToGlobal (juce::Point<float> ((float)getWidth() / 2.0f, yOf (shown))));
        }
    }
}

void NoteSlider::mouseUp (const juce::MouseEvent&)
{
    if (!dragging)
        return;

    dragging = false;
    // Comes before endDrag because it reads the slider's values and position, and the lane may
    // delete the slider when told the drag is over.
    restorePointer();
    endDrag();
}

// Letting go of the key midway returns the drag to following the pointer's height. Putting the
// pointer beside the value first keeps the next move from jumping to wherever the unbounded
// pointer had got to.
void NoteSlider::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    if (!modifiers.testFlags (juce::ModifierKeys::ctrlAltCommandModifiers))
        restorePointer();
}

void NoteSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A pair passes the wheel on (the view scrolls); a single value steps by at least one.
    if (!isEnabled() || twoValue)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    // Some systems send a wheel event twice.
    if (e.eventTime == lastWheelTime)
        return;

    lastWheelTime = e.eventTime;

    // With a button held a drag may already be open, and a wheel step would start and end another
    // inside it.
    if (rangeEnd <= rangeStart || e.mods.isAnyMouseButtonDown())
        return;

    // The stronger axis counts, with horizontal movement taken the other way round, and a reversed
    // wheel flips the sign back.
    const auto amount = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY)
                        * (wheel.isReversed ? -1.0f : 1.0f);
    const auto delta = valueAtProportion (proportionOf (value) + amount * 0.15) - value;

    // At an end of the range the clamped proportion leaves no difference, so the lane is not sent
    // an empty drag.
    if (std::equal_to<double>() (delta, 0.0))
        return;

    const juce::Component::SafePointer<NoteSlider> safe (this);
    startDrag();

    if (safe == nullptr)
        return;

    // At least one step, since less could snap back to the old value: from 50 in a range of 0 to
    // 100, a wheel amount of 0.02 is worth 0.3 and still gives 51, while 0.2 is worth 3 and gives
    // 53.
    setValue (value + juce::jmax (1.0, std::abs (delta)) * (delta < 0 ? -1.0 : 1.0),
              juce::sendNotificationSync);

    if (safe != nullptr)
        endDrag();
}

void NoteSlider::enablementChanged() { repaint(); }

//==============================================================================
std::unique_ptr<juce::AccessibilityHandler> NoteSlider::createAccessibilityHandler()
{
    // Read and set as a slider: a single value, or a pair's maximum.
    struct Value : public juce::AccessibilityRangedNumericValueInterface
    {
        explicit Value (NoteSlider& s)
            : slider (s)
        {
        }

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override
        {
            return slider.isTwoValue() ? slider.getMaxValue() : slider.getValue();
        }
        void setValue (double newValue) override
        {
            slider.startDrag();

            // Nudging lets a maximum set below the minimum pull the minimum down with it instead
            // of stopping there.
            if (slider.isTwoValue())
                slider.setMaxValue (newValue, juce::sendNotificationSync, true);
            else
                slider.setValue (newValue, juce::sendNotificationSync);

            slider.endDrag();
        }
        AccessibleValueRange getRange() const override
        {
            // The step of 1.0 matches the whole steps that snapped allows.
            return {{slider.getMinimum(), slider.getMaximum()}, 1.0};
        }

        // A plain reference is enough because the component owns its accessibility handler, and
        // the handler owns this object.
        NoteSlider& slider;
    };

    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider, juce::AccessibilityActions{},
        juce::AccessibilityHandler::Interfaces{std::make_unique<Value> (*this)});
}
} // namespace mirel
