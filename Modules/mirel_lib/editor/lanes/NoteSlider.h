#pragma once

namespace mirel
{
class VelocityEditor;

/** One note's slider in the value lane: a vertical bar (or a minimum/maximum pair in range mode)
    at the note's start. It carries the component properties "mirel_velocity_slider" and
    "mirel_velocity_slider_colour" (the note's colour as ARGB hex text) that look-and-feels draw
    it from; drawNoteSlider is the drawing.

    A small component rather than a juce::Slider: a lane holds one per note, and a framework
    slider's value objects, listener lists and pending-update message cost kilobytes and a
    message-queue round trip each. It keeps that slider's values, steps and mouse handling: a
    press puts the value (or the nearer handle of a pair) under the pointer and a drag follows
    it, with Ctrl, Alt or Command held it drags by speed instead, Shift keeps a pair's span, and
    the wheel steps a single value. Every change it makes from the mouse reaches the lane at once.
    Message thread only. */
class NoteSlider : public juce::Component, public juce::SettableTooltipClient, public SlotPooled<NoteSlider>
{
public:
    /** Takes the range from the lane and the values from the note; sends no notification. */
    NoteSlider (NoteEditor::Note& note, VelocityEditor& editor, int mode);
    ~NoteSlider() override;

    /** The note shown; only valid while the slider is attached (see detach). */
    NoteEditor::Note& getNote() const noexcept { return *note; }

    /** Cuts the slider off from its note and lane before a rebuild retires it; a detached slider
        ignores the mouse and writes nothing. */
    void detach();
    bool isAttached() const noexcept { return note != nullptr; }
    int getMode() const noexcept { return mode; }

    /** Whether updateColour works the colour out again whatever changed, or only when the note's
        colour inputs changed since it last did (its editor's row colours and the theme as they were). */
    enum class Colouring
    {
        afresh,
        ifNoteChanged
    };

    /** Stores the note's current colour in "mirel_velocity_slider_colour"; repaints on a change. */
    void updateColour (Colouring = Colouring::ifNoteChanged);

    /** "Velocity: 100", "Velocity: 80 : 110", "Chance: 75%" and so on. */
    void updateTooltip();

    /** The slider's minimum and maximum as whole values (the maximum never below the minimum). */
    juce::Range<int> getIntRange() const;

    /** Writes the slider's value into its note's fields for the slider's mode. */
    void commitToNote();

    /** Takes the values from the note's fields for the slider's mode; sends no notification. */
    void readNote();

    /** Whether the lane last stacked it among the selected notes' sliders. */
    bool stackedAsSelected = false;

    /** Start of the current group drag. */
    void storeDragStart (bool bothValues);
    double dragStartValue = 0.0;
    int dragStartMinimum = 0, dragStartMaximum = 0;

    //==============================================================================
    /** The values, stepped to whole numbers inside the range. A one-value slider has a value; a
        pair (range mode) has a minimum and a maximum. Any notification other than
        dontSendNotification tells the lane at once. */
    bool isTwoValue() const noexcept { return twoValue; }
    double getMinimum() const noexcept { return rangeStart; }
    double getMaximum() const noexcept { return rangeEnd; }
    double getValue() const noexcept { return value; }
    double getMinValue() const noexcept { return minValue; }
    double getMaxValue() const noexcept { return maxValue; }
    void setValue (double newValue, juce::NotificationType);
    void setMinAndMaxValues (double newMinimum, double newMaximum, juce::NotificationType);

    /** A value as the tooltip prints it: a whole number. */
    static juce::String getTextFromValue (double);

    //==============================================================================
    /** Where the bar of a note slider goes: centred across the slider and kept inside it, at
        least 7 pixels tall so a value at an end of the range still shows a whole mark. */
    static juce::Rectangle<int> getBarBounds (const NoteSlider&);
    static juce::Rectangle<int> getBarBounds (const juce::Slider&);

    /** Draws a note slider from its colour property: a rounded bar, or for a differing
        minimum/maximum pair the span at alpha 76 with solid left, top and bottom edges. The
        framework-slider forms draw any slider carrying "mirel_velocity_slider" the same way (the
        theme look-and-feel hands those here). */
    static void drawNoteSlider (juce::Graphics&, const NoteSlider&);
    static void drawNoteSlider (juce::Graphics&, const juce::Slider&);

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    enum Handle
    {
        single,
        minimumHandle,
        maximumHandle
    };

    double snapped (double) const;
    double proportionOf (double) const;
    double valueAtProportion (double) const;
    float yOf (double) const;
    int regionHeight() const noexcept { return juce::jmax (1, getHeight()); }

    void setMinValue (double, juce::NotificationType, bool nudgeMaximum);
    void setMaxValue (double, juce::NotificationType, bool nudgeMinimum);
    void changed (juce::NotificationType);
    void startDrag();
    void endDrag();
    void dragBySpeed (const juce::MouseEvent&);
    void restorePointer();

    NoteEditor::Note* note;
    int mode;
    VelocityEditor* editor;
    double rangeStart = 0.0, rangeEnd = 1.0;
    double value = 0.0, minValue = 0.0, maxValue = 0.0;
    bool twoValue = false;
    std::optional<juce::uint32> shownColour; // the colour property's value, once it has one
    std::optional<NoteEditor::Note::ColourInputs> colouredFrom;

    // The mouse drag under way.
    bool dragging = false;
    Handle handle = single;
    double valueOnMouseDown = 0.0, valueWhenLastDragged = 0.0, spanOnMouseDown = 0.0;
    juce::Point<float> mouseDownPosition, lastDragPosition;
    juce::Time lastWheelTime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteSlider)
};
} // namespace mirel
