#pragma once

namespace mirel
{
class VelocityEditor;

/** One note's slider in the value lane: a vertical bar (or a minimum/maximum pair in range mode)
    at the note's start. It carries the component properties "mirel_velocity_slider" and
    "mirel_velocity_slider_colour" (the note's colour as ARGB hex text) that look-and-feels draw
    it from; drawNoteSlider is the drawing. Message thread only. */
class NoteSlider : public juce::Slider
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

    /** Stores the note's current colour in "mirel_velocity_slider_colour"; repaints on a change. */
    void updateColour();

    /** "Velocity: 100", "Velocity: 80 : 110", "Chance: 75%" and so on. */
    void updateTooltip();

    /** The slider's minimum and maximum as whole values (the maximum never below the minimum). */
    juce::Range<int> getIntRange() const;

    /** Writes the slider's value into its note's fields for the slider's mode. */
    void commitToNote();

    /** Start of the current group drag. */
    void storeDragStart (bool twoValue);
    double dragStartValue = 0.0;
    int dragStartMinimum = 0, dragStartMaximum = 0;

    //==============================================================================
    /** Where the bar of a note slider goes: centred across the slider and kept inside it, at
        least 7 pixels tall so a value at an end of the range still shows a whole mark. */
    static juce::Rectangle<int> getBarBounds (const juce::Slider&);

    /** Draws a note slider from its colour property: a rounded bar, or for a differing
        minimum/maximum pair the span at alpha 76 with solid left, top and bottom edges. */
    static void drawNoteSlider (juce::Graphics&, juce::Slider&);

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    NoteEditor::Note* note;
    int mode;
    VelocityEditor* editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteSlider)
};
} // namespace mirel
