/*
 * Paints one note of the grid and turns the mouse over it into requests to the editor. A move
 * picks the edge to resize, a press hands the note to the editor, drags move or resize the
 * selection, and the release commits the result. The note keeps only its data and the state of
 * hover and press; selection and changes to the phrase are the editor's. A component the editor
 * has removed can still receive events, so the handlers check isEditable before they ask for a
 * change. Painting and the colour inputs read the same state, so a colour can be compared without
 * being computed.
 */
namespace mirel
{
namespace
{
    SequenceNote makeDefaultNote() { return SequenceNote (1, {100, 100}, 0, 100, 1); }

    // The factor must lie between 0 and 1, or a channel would not fit its byte. Alpha is kept.
    juce::Colour scaled (juce::Colour colour, float factor)
    {
        return juce::Colour ((juce::uint8) ((float)colour.getRed() * factor),
                             (juce::uint8) ((float)colour.getGreen() * factor),
                             (juce::uint8) ((float)colour.getBlue() * factor), colour.getAlpha());
    }

    void addArrow (juce::Path& path, float left, float centreY, float width, float height, bool pointingDown)
    {
        const auto top = centreY - height / 2.0f;
        const auto bottom = centreY + height / 2.0f;

        if (pointingDown)
            path.addTriangle (left, top, left + width, top, left + width / 2.0f, bottom);
        else
            path.addTriangle (left, bottom, left + width, bottom, left + width / 2.0f, top);
    }
} // namespace

// The pointer takes only the address of ownNote, which is constructed after it, so nothing may
// read through it earlier in this list.
NoteEditor::Note::Note (NoteEditor& owner, const SequenceNote& data)
    : note (&ownNote)
    , editor (owner)
    , ownNote (data)
{
    // Painted straight onto the grid, not through an image of its own: an image, its renderer and
    // its blit for every note of a long phrase cost more than drawing the note, and megabytes. It
    // draws only inside its bounds, so it paints unclipped and the framework does not search every
    // note after it for opaque ones, which made a paint cost the square of the notes.
    setPaintingIsUnclipped (true);
}

NoteEditor::Note::Note (NoteEditor& owner)
    : Note (owner, makeDefaultNote())
{
}

NoteEditor::Note::~Note() = default;

bool NoteEditor::Note::isEditable() const
{
    // A note the editor has removed waits for deletion; late events must not reach the editor.
    return getParentComponent() == &editor;
}

//==============================================================================
bool NoteEditor::Note::ColourInputs::operator== (const ColourInputs& other) const
{
    // A new field of ColourInputs must be added here too, or a change in it would pass for the
    // same colour.
    const auto fields = [] (const ColourInputs& i)
    { return std::tie (i.row, i.velocityMin, i.velocityMax, i.chance, i.cursorMode, i.selected, i.lit); };

    return fields (*this) == fields (other);
}

NoteEditor::Note::ColourInputs NoteEditor::Note::getColourInputs() const
{
    const auto mode = editor.getCursorMode();
    // The cheap flag is tested before isMouseOver, so the framework is asked only about notes the
    // pointer has entered. Brush and Loop modes light no note.
    const auto lit =
        (mode == Cursor || mode == Pencil) && (highlighted || (pointerEntered && isMouseOver (true)));
    return {note->number, note->velocityMin, note->velocityMax, note->chance, mode, selected, lit};
}

juce::Colour NoteEditor::Note::getColour() const
{
    const auto inputs = getColourInputs();
    auto colour = editor.noteColourForRow != nullptr ? editor.noteColourForRow (inputs.row)
                                                     : editor.findColour (ThemeColourIds::primaryColourId);

    // Selection brightens twice and hovering once more, so a selected note still reacts to the
    // pointer. Both come before the velocity, which darkens the brightened colour as well.
    if (inputs.selected)
        colour = colour.brighter (0.4f).brighter (0.4f);

    if (inputs.lit)
        colour = colour.brighter (0.4f);

    // The mean velocity scales the colour from a half to full: 127 gives 1, 64 about 0.67 and 0
    // gives 0.5, so a silent note stays visible.
    const auto velocity = (inputs.velocityMin + inputs.velocityMax) / 2;
    colour = scaled (colour, 1.0f / (2.0f - (float)velocity / 127.0f));

    // A chance of 100 gives alpha 255, 50 gives 0.625 and alpha 159, and 0 still gives 64, so an
    // unlikely note fades without vanishing. The limits below keep a chance outside 0 to 100 from
    // overflowing the byte.
    const auto chance = (float)inputs.chance / 100.0f * 0.75f + 0.25f;
    const auto alpha = chance <= 0.0f ? 0 : chance >= 1.0f ? 255 : juce::roundToInt (chance * 255.0f);
    return juce::Colour (colour.getHue(), juce::jmin (1.0f, colour.getSaturation() * chance),
                         colour.getBrightness(), (juce::uint8)alpha);
}

void NoteEditor::Note::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto colour = getColour();
    const auto dark = colour.darker (0.4f);
    const auto darker = dark.darker (0.4f);

    // The fill rises from the bottom over the dark body, one pixel inside it. At height 20 and
    // chance 50 it is 10 high, so the bright part starts at 11 and is 8 high.
    const auto fill = juce::jmax ((float)note->chance / 100.0f * (float)height, 0.0f);
    editor.noteBodies.draw (g, getLocalBounds(), dark);
    // A note too narrow or too unlikely for the inner fill has none to draw: an empty fill covers
    // no pixel, and skipping it spares a path for every note of a zoomed-out long phrase.
    const auto innerWidth = (float)juce::jmax (width - 2, 0);
    const auto innerHeight = juce::jmax (fill - 2.0f, 0.0f);

    if (innerWidth > 0.0f && innerHeight > 0.0f)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (1.0f, (float)height - fill + 1.0f, innerWidth, innerHeight, cornerSize);
    }

    g.setColour (darker);
    // Marks cover the top and bottom thirds and leave the middle free for the arrows.
    const auto markHeight = height / 3;
    const auto drawMark = [&] (int x)
    {
        g.fillRect (x, 0, 1, markHeight);
        g.fillRect (x, height - markHeight, 1, markHeight);
    };

    if (note->repeat.isEqual() && note->repeat.count > 1)
    {
        const auto count = note->repeat.count;

        // Draws one mark fewer than there are repeats: four repeats in 40 pixels give marks at 10,
        // 20 and 30. Each position is computed from i, so rounding errors do not add up.
        for (int i = 1; i < count; ++i)
            drawMark (juce::roundToInt ((float)(i * width) / (float)count));
    }
    else if (note->repeat.isSync())
    {
        const auto shownTicks = editor.getLengthInTicks();
        // Pixels between repeats. A rate of 240 ticks in an editor 800 wide showing 3840 ticks
        // gives 50, so a note 120 wide is marked at 50 and 100.
        const auto step =
            (float)note->repeat.rate.getTicks() * ((float)editor.getWidth() / (float)shownTicks);

        // A rate too fine to show a pixel apart would mark every pixel; leave it unmarked.
        if (step >= 1.0f)
        {
            for (auto position = step; position < (float)width; position += step)
            {
                const auto x = juce::roundToInt (position);

                // Rounding can push the last mark onto the width: 99.6 becomes 100 in a note 100
                // wide. Painting is unclipped, so that mark would land outside the note.
                if (x == width)
                    break;

                drawMark (x);
            }
        }
    }

    // Octaves and transposition add up, so an octave up with a transposition of -2 counts as 10, a
    // shift upwards.
    const auto lowest = note->transposeMin + 12 * note->octaveMin;
    const auto highest = note->transposeMax + 12 * note->octaveMax;
    const auto arrowWidth = juce::jmin (width, 10);
    // Rounded down to an even number, so the arrow extends by whole pixels on both sides of its
    // centre.
    const auto arrowHeight = 2 * (juce::jmin (height, 6) / 2);
    // Arrows sit 10 pixels from the left in notes at least 30 wide and are centred in narrower
    // ones: at width 24 they start at 7.
    const auto left = width < arrowWidth + 20 ? juce::jmax (width / 2 - arrowWidth / 2, 0) : 10;
    const auto centre = height / 2;
    juce::Path arrows;

    // A range that only goes down gets one arrow, one that spans both directions gets two, 4
    // pixels either side of the centre, and one that only goes up gets one. No shift draws none.
    if (lowest < 0 && highest < 1)
    {
        addArrow (arrows, (float)left, (float)centre, (float)arrowWidth, (float)arrowHeight, true);
    }
    else if (lowest < 0)
    {
        addArrow (arrows, (float)left, (float)(centre + 4), (float)arrowWidth, (float)arrowHeight, true);
        addArrow (arrows, (float)left, (float)(centre - 4), (float)arrowWidth, (float)arrowHeight, false);
    }
    else if (highest > 0)
    {
        addArrow (arrows, (float)left, (float)centre, (float)arrowWidth, (float)arrowHeight, false);
    }

    g.setColour (juce::Colours::white);
    g.fillPath (arrows);
}

//==============================================================================
bool NoteEditor::Note::hitTest (int, int)
{
    // Notes drawn or selected after the phrase was shown lie above the loop regions.
    return editor.getCursorMode() != Loop;
}

void NoteEditor::Note::mouseMove (const juce::MouseEvent& e)
{
    const auto mode = editor.getCursorMode();

    if (mode != Cursor && mode != Pencil)
        return;

    const auto x = juce::roundToInt (e.position.x);

    // The right edge is tested first and so wins in a narrow note: at width 8, x from 3 on resizes
    // the end and 0 to 2 the start. A note up to 5 wide offers only its right edge.
    if (x >= getWidth() - 5)
    {
        resizeEdge = 1;
        setMouseCursor (juce::MouseCursor::RightEdgeResizeCursor);
    }
    else if (x <= 5)
    {
        resizeEdge = -1;
        setMouseCursor (juce::MouseCursor::LeftEdgeResizeCursor);
    }
    else
    {
        resizeEdge = 0;
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

void NoteEditor::Note::mouseEnter (const juce::MouseEvent&)
{
    // Set before the listeners run, so that one asking for the colour now sees the note as
    // hovered.
    pointerEntered = true;

    if (isEditable())
        editor.listeners.call ([this] (Listener& l) { l.noteHoverChanged (&editor); });
}

void NoteEditor::Note::mouseExit (const juce::MouseEvent&)
{
    pointerEntered = false;

    if (isEditable())
        editor.listeners.call ([this] (Listener& l) { l.noteHoverChanged (&editor); });
}

void NoteEditor::Note::mouseDown (const juce::MouseEvent& e)
{
    // Recorded before the editor handles the press, which can change the selection; mouseUp needs
    // the earlier state.
    wasSelectedAtPress = selected;
    const auto mode = editor.getCursorMode();

    if (mode == NoMode || !isEditable())
        return;

    // Stands before the mode check, so a double-click deletes in Brush mode too.
    if (e.getNumberOfClicks() == 2)
    {
        // The editor only hides this component here; it is deleted once this handler has returned.
        editor.setSelection (this, false);
        editor.deleteSelectedNotes();
        return;
    }

    if (mode != Cursor && mode != Pencil)
        return;

    // Comes before the menu opens, because createNoteMenu reads the selection to decide which
    // items are enabled.
    editor.noteMouseDown (e, this, false);

    if (e.mods.isRightButtonDown())
        showNoteMenu();
}

void NoteEditor::Note::mouseDrag (const juce::MouseEvent& e)
{
    const auto mode = editor.getCursorMode();

    // The last test ignores the small movements of an ordinary click, which would otherwise shift
    // the note.
    if ((mode == Cursor || mode == Pencil) && isEditable() && e.mouseWasDraggedSinceMouseDown())
        editor.dragSelectedNotes (e, this);
}

void NoteEditor::Note::mouseUp (const juce::MouseEvent& e)
{
    const auto mode = editor.getCursorMode();

    if (mode != Cursor && mode != Pencil)
        return;

    if (e.mods.isRightButtonDown() || !isEditable())
        return;

    // A shift-click on a selected note waits for the release, since the press may be the start of
    // a drag of the whole selection. The flag keeps a note that this same press selected from
    // being handled a second time.
    if (!e.mouseWasDraggedSinceMouseDown() && juce::ModifierKeys::currentModifiers.isShiftDown()
        && wasSelectedAtPress)
        editor.noteMouseDown (e, this, true);

    // Dragging changes the notes as it goes, and the gesture is committed once, here. A plain
    // click gets here as well.
    editor.commitChanges (notesChanged);
}

//==============================================================================
juce::PopupMenu NoteEditor::Note::createNoteMenu() const
{
    // The ticks show this note's repeat, although choosing a repeat sets it for the whole
    // selection.
    const auto& repeat = note->repeat;
    const auto selectedCount = editor.getSelectedNotes().size();

    juce::PopupMenu equal;
    for (int count = 2; count <= 16; ++count)
        equal.addItem (repeatEqualBaseId + count, juce::String (count), true,
                       repeat.isEqual() && repeat.count == count);

    juce::PopupMenu repeatMenu;
    repeatMenu.addItem (repeatOffId, "Off", true, !repeat.isActive());
    repeatMenu.addSubMenu ("Equal", equal);
    // The -1 is passed when no synced rate is in use; the note length ids handled from this menu
    // run from 100 to 199.
    repeatMenu.addSubMenu (
        "Sync", NoteLength::createMenu (repeat.isSync() ? repeat.rate.getId() : -1,
                                        NoteLength::Straight | NoteLength::Triplet | NoteLength::Dotted));

    juce::PopupMenu menu;
    menu.addItem (deleteNotesId, "Delete Note(s)");
    menu.addSubMenu ("Repeat", repeatMenu);
    menu.addSeparator();
    menu.addItem (invertSelectionId, "Invert Selection", selectedCount > 1);
    menu.addItem (reverseSelectionId, "Reverse Selection", selectedCount > 1);
    menu.addItem (duplicateSelectionId, "Duplicate Selection", selectedCount > 0);
    // Depends on this note alone, as does the command, which flattens the clicked note and not the
    // selection.
    menu.addItem (flattenRepeatsId, "Flatten Repeats", repeat.isActive());
    return menu;
}

void NoteEditor::Note::showNoteMenu()
{
    // Two safe pointers, because the note can be deleted while its editor lives on. The editor
    // then gets a null note and drops the result.
    editor.showPopupMenu (createNoteMenu(),
                          [safeEditor = juce::Component::SafePointer<NoteEditor> (&editor),
                           safeNote = juce::Component::SafePointer<Note> (this)] (int result)
                          {
                              if (safeEditor != nullptr)
                                  safeEditor->handleNoteMenuResult (result, safeNote.getComponent());
                          });
}
} // namespace mirel
