#pragma once

namespace mirel
{
/** One note of a note editor: a rounded box on the note's row from its start to its end. Its
    colour shows the row colour, selection, hovering and velocity; its fill height and alpha the
    chance; marks the note repeat; white arrows the range of pitch shift.

    It takes the mouse over the note: it picks the resize edge under the pointer, selects, moves
    and resizes through its editor, deletes itself on a double-click and opens the note menu.
    In Loop mode it lets the mouse through to the loop region below it.
    It holds its own note data; `note` points at it for the whole life of the component.
    Buffered to an image, not opaque. Message thread only. */
class NoteEditor::Note : public juce::Component, public SlotPooled<NoteEditor::Note>
{
public:
    /** A note showing (a copy of) the given data. */
    Note (NoteEditor& owner, const SequenceNote& data);

    /** A note with the default data: row 1, start 0, length 100, velocity 100, channel 1. */
    explicit Note (NoteEditor& owner);

    ~Note() override;

    /** The note's current colour, as painted; the value lane colours its slider with it. */
    juce::Colour getColour() const;

    /** Everything getColour reads besides the editor's row colours and theme: equal inputs and
        unchanged row colours give the same colour, so a long phrase's lane recolours only the
        sliders whose notes changed. */
    struct ColourInputs
    {
        int row, velocityMin, velocityMax, chance, cursorMode;
        bool selected, lit;

        bool operator== (const ColourInputs& other) const;
    };

    ColourInputs getColourInputs() const;

    /** The note menu for this note and the editor's selection. */
    juce::PopupMenu createNoteMenu() const;

    NoteEditor& getEditor() const { return editor; }

    /** The body's rounding. Bodies up to widestKeptBody pixels wide (a zoomed-out long phrase)
        are drawn from kept images: wider ones, whose corners do not meet, come out of a path
        fill slightly differently at some places of a window, so they are filled each. */
    static constexpr float cornerSize = 3.0f;
    static constexpr int widestKeptBody = 4;

    //==============================================================================
    /** The note shown: this component's own data, never null. */
    SequenceNote* const note;

    /** Drawn as selected; the editor keeps it equal to membership in its selection. */
    bool selected = false;

    /** Set by the value lane while the pointer is over this note's slider. */
    bool highlighted = false;

    /** Where the current drag began; recorded by the editor at every press. */
    juce::Rectangle<int> dragOriginBounds;
    int dragOriginRow = 0, dragOriginStart = 0, dragOriginLength = 0;

    /** `selected` at the last press. */
    bool wasSelectedAtPress = false;

    /** -1 left edge, 0 body (move), 1 right edge; chosen on mouse moves in Cursor and Pencil modes. */
    int resizeEdge = 0;

    //==============================================================================
    void paint (juce::Graphics&) override;
    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void showNoteMenu();
    bool isEditable() const;

    NoteEditor& editor;
    SequenceNote ownNote;

    // Between a mouseEnter and its mouseExit: only then can the pointer be over the note, and
    // asking the framework that of every note of a long phrase costs more than the rest of a reload.
    bool pointerEntered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Note)
};
} // namespace mirel
