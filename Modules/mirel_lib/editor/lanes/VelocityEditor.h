#pragma once

namespace mirel
{
/** The value lane under the note grid: one slider per note of a note editor, at the note's start,
    editing the notes' velocity, chance, transposition or octave.

    Values are written straight into the note editor's notes; each finished edit ends with the
    note editor's commitChanges (1). Tools (setCursorMode): Cursor drags sliders (a selection moves
    together), Pencil paints values, Line draws a straight ramp. In range mode each slider is a
    minimum/maximum pair. The value range is the grid base's row range, both ends included. Set a
    note editor with setNoteEditor before anything else. Message thread only. */
class VelocityEditor : public MusicGridBase, public NoteEditor::Listener
{
public:
    enum Mode
    {
        Velocity = 0,
        Chance = 1,
        Transpose = 2,
        Octave = 3
    };

    /** Menu item ids of the lane menu. */
    enum MenuIds
    {
        resetAllId = 101,
        rangeModeId = 201
    };

    VelocityEditor();
    ~VelocityEditor() override;

    /** Called after the user toggled "Range mode". */
    std::function<void (bool rangeMode, Mode mode)> onRangeModeChanged = [] (bool, Mode) {};

    //==============================================================================
    /** Shows this note editor's notes (Velocity, no range mode); registers as its listener. */
    void setNoteEditor (NoteEditor* editor);
    NoteEditor* getNoteEditor() const noexcept { return noteEditor; }

    /** Chooses the edited quantity and the range mode, then rebuilds the sliders. */
    void setSliderRangeMode (Mode newMode, bool newRangeMode);

    /** Switches range mode; turning it off with applyToNotes collapses every note's pair onto its
        minimum and commits. */
    void setRangeMode (bool newRangeMode, bool applyToNotes);

    Mode getMode() const noexcept { return mode; }
    bool isRangeMode() const noexcept { return rangeMode; }
    bool isRangeModeAllowed() const noexcept { return rangeModeAllowed; }

    /** Replaces every slider by a new one per note of the note editor. */
    void rebuildSliders();

    /** Brings the sliders in line with the note editor's notes as rebuildSliders would make them,
        keeping the slider of every note that is still there (re-reading its values and colour)
        and making new ones only for new notes. */
    void updateSliders();

    /** 1 Cursor, 2 Pencil (pencil overlay shown), 3 Line (line overlay shown). */
    void setCursorMode (int tool);

    void setPlayheadPosition (int tick);

    /** The note editor's shown length. */
    int getLengthInTicks() const override;

    /** Sets every note to the mode's reset value ("Reset all"), commits and rebuilds. */
    void resetAll();

    //==============================================================================
    /** The lane menu: "Reset all" and, where the mode allows it, "Range mode". */
    juce::PopupMenu createMenu() const;
    void handleMenuResult (int result);

    /** Whether the lane menu is open or its choice not yet carried out. */
    bool isMenuUnderWay() const noexcept { return menus.isMenuUnderWay(); }

    /** The value for a pixel row as the pencil computes it (truncating). */
    int pencilValueAt (int y, int height) const;

    const juce::OwnedArray<NoteSlider>& getSliders() const noexcept { return sliders; }
    VelocityEditorPencilOverlay& getPencilOverlay() noexcept { return pencilOverlay; }
    VelocityEditorLineOverlay& getLineOverlay() noexcept { return lineOverlay; }

    /** The bar images the sliders draw from. */
    RoundedBoxImages& getBarImages() noexcept { return barImages; }

    /** A colour as the sliders' "mirel_velocity_slider_colour" text, made once per colour: the
        sliders of a long phrase then share a handful of strings. */
    const juce::String& getColourText (juce::Colour);

    /** True when the note editor has selected notes and this slider's note is not one of them. */
    bool isExcludedBySelection (const NoteSlider&) const;

    /** After a tool has written values: every slider refreshes its note, colour and look. */
    void refreshSliders();

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void focusLost (FocusChangeType) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;

    /** What each slider reports: the user started dragging it, changed its value, let it go. */
    void sliderDragStarted (NoteSlider*);
    void sliderValueChanged (NoteSlider*);
    void sliderDragEnded (NoteSlider*);

    void noteEditorChanged (NoteEditor*, int changeKind) override;
    void selectionChanged (NoteEditor*) override;
    void noteHoverChanged (NoteEditor*) override;
    void notesDragged (NoteEditor*) override;
    void gridSizeChanged (NoteEditor*) override;
    void sequenceLoaded (NoteEditor*) override;

private:
    MenuTracker menus;

    bool isEnabledWithParents() const;
    /** Where a slider goes for the note editor's shown length (looked up once per pass). */
    juce::Rectangle<int> boundsOf (NoteSlider&, int shownLength) const;
    void retireSliders();
    void retireDetachedSliders();

    /** Detaches these sliders and takes them off the lane; they are deleted later. */
    void retire (const juce::Array<NoteSlider*>& gone);
    void deleteRetiredLater();

    /** Lays out everything but the sliders. */
    void layOutChildren();

    /** Puts sliders that are new or changed selection where rebuildSliders would have added them. */
    void stackSliders (const juce::Array<NoteSlider*>& misplaced);
    void placeSlider (NoteSlider&);

    /** Whether the children lie as rebuildSliders adds them: the background, the unselected
        notes' sliders in reverse note order, the selected ones in note order, the overhang box
        and the overlays. */
    bool isInStackingOrder() const;
    void restackChildren();

    /** The overhang box and the overlays in front of everything else, in that order. */
    void bringTopsToFront();
    void applyToNote (SequenceNote& note, int minimum, int maximum) const;
    juce::Array<NoteSlider*> slidersOfSelectedNotes() const;

    juce::OwnedArray<NoteSlider> sliders;

    // A rebuild can start inside a slider's own mouse handler (a commit that reloads the notes):
    // the old sliders wait here, detached, until that handler has returned.
    juce::OwnedArray<NoteSlider> retiredSliders;
    RoundedBoxImages barImages{2.0f, 16}; // the bars' corner; they are 8 pixels wide
    std::map<juce::uint32, juce::String> colourTexts;
    NoteEditor* noteEditor = nullptr;
    Mode mode = Velocity;
    SliderSectionBackground background{*this};
    VelocityEditorPencilOverlay pencilOverlay{*this};
    VelocityEditorLineOverlay lineOverlay{*this};
    BlackBox overhangBox;
    PlayheadLine playhead;
    double dragStartValue = 0.0;
    int dragStartMinimum = 0, dragStartMaximum = 0;
    bool rangeMode = false;
    bool rangeModeAllowed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityEditor)
};
} // namespace mirel
