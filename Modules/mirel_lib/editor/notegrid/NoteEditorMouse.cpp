// The mouse on the grid: marquee, pencil, brush, double-click and the mouse cursor.

namespace mirel
{
void NoteEditor::mouseMove (const juce::MouseEvent&)
{
    if (cursorMode != NoMode)
        updateMouseCursor();
}

// A cell that starts inside the phrase ends at the phrase end at the latest, one that starts later
// at the shown end. With 2880 ticks and a grid of 1920, the cell from 1920 ends at 2880, not 3840.
// The result can lie at or before cellStart when the cell starts past the shown end, so callers
// must check for that.
int NoteEditor::clipCellEnd (int cellStart, int cellEnd) const
{
    // The last cell of a bar that the grid does not divide evenly (a 1/2 grid in 3/4) would reach
    // past what is shown, and a new note there would grow the shown length.
    const auto phraseLength = getPhraseLength();
    return juce::jmin (cellEnd, cellStart < phraseLength ? phraseLength : getLengthInTicks());
}

// Chooses what the whole gesture does: mouseDrag and mouseUp look only at dragMode, where 1 is the
// marquee, 2 the brush and 3 the pencil. It is cleared first, so a press that starts nothing
// leaves the drag and the release without effect.
void NoteEditor::mouseDown (const juce::MouseEvent& e)
{
    dragMode = 0;

    if (cursorMode == NoMode)
        return;

    const auto x = juce::roundToInt (e.position.x);
    const auto y = juce::roundToInt (e.position.y);
    const auto row = yToRow (y);
    const auto length = getLengthInTicks();
    const auto grid = getGridTicks();
    // With 800 pixels showing 3840 ticks, x = 275 is tick 1320; a grid of 240 puts it in the cell
    // from 1200 to 1440. Without a grid the cell is empty and no note is drawn.
    const auto tick = getWidth() > 0 ? (int)(((float)x / (float)getWidth()) * (float)length) : 0;
    const auto cellStart = grid > 0 ? tick - tick % grid : tick;
    const auto cellEnd = clipCellEnd (cellStart, grid > 0 ? cellStart + grid : tick);
    const auto shift = noteeditor::isShiftHeld();

    // A press past the grid's right end has no cell: a note there would have no length.
    const auto drawsNote = cellEnd > cellStart;

    if (e.mods.isRightButtonDown())
    {
        // Must be set before showEditorMenu, which copies it for the menu's result.
        menuRow = row;
        setSelection (nullptr, false);
        showEditorMenu();
    }
    else if (cursorMode == Brush)
    {
        if (drawsNote)
        {
            // Noted for the rest of the stroke, so that dragging within this cell or back over it
            // adds no second note.
            brushedCells.add ({row, cellStart, cellEnd});
            addNote (makeNewNote (row, cellStart, cellEnd - cellStart, newNoteVelocity), true, true);
        }

        setSelection (nullptr, false);
        // Set even when the press drew nothing, so a stroke begun past the right end paints once
        // it comes back over the grid.
        dragMode = 2;
    }
    else if (cursorMode == Pencil && !shift && drawsNote)
    {
        pencilNote.reset();
        // This note is a preview that lasts until the release, when mouseUp adds a real note from
        // its data and destroys it.
        pencilNote = std::make_unique<Note> (*this);
        auto& data = *pencilNote->note;
        data.number = row;
        data.timestamp = cellStart;
        data.length = cellEnd - cellStart;
        data.velocityMin = data.velocityMax = 100;
        // Makes the drag stretch the right end, as if the pointer had grabbed that edge.
        pencilNote->resizeEdge = 1;
        addAndMakeVisible (pencilNote.get());
        // The bounds must be in place before noteMouseDown, because the press records where the
        // drag begins.
        pencilNote->setBounds (getNoteBounds (cellStart, cellEnd, row));
        noteMouseDown (e, pencilNote.get(), false);
        dragMode = 3;
    }
    else if (cursorMode == Cursor && e.getNumberOfClicks() >= 2 && drawsNote)
    {
        // dragMode stays 0, so moving the mouse before the release does not alter the new note.
        addNote (makeNewNote (row, cellStart, cellEnd - cellStart, newNoteVelocity), true, true);
    }
    else if (cursorMode == Cursor || cursorMode == Pencil)
    {
        // Also reached in Pencil mode with shift held or past the right end. Shift keeps the
        // selection, and the marquee then adds to it.
        if (!shift)
            setSelection (nullptr, false);

        marqueeRect = {x, y, 0, 0};
        marquee.setVisible (true);
        marquee.setBounds (marqueeRect);
        marquee.toFront (false);
        dragMode = 1;
    }

    updateMouseCursor();
}

void NoteEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == 1)
    {
        // The size is negative when dragging left or up; updateMarquee turns it into a proper
        // rectangle.
        marqueeRect.setSize (juce::roundToInt (e.position.x - e.mouseDownPosition.x),
                             juce::roundToInt (e.position.y - e.mouseDownPosition.y));
        updateMarquee();
    }
    else if (dragMode == 2)
    {
        const auto gridCell = getGridRangeAt (e.position);
        const juce::Range<int> cell (gridCell.getStart(),
                                     clipCellEnd (gridCell.getStart(), gridCell.getEnd()));
        const auto row = yToRow (juce::roundToInt (e.position.y));
        const BrushedCell brushed{row, cell.getStart(), cell.getEnd()};

        // The pointer can leave the grid during a drag, so cells outside the shown length are
        // skipped.
        if (cell.getStart() >= 0 && cell.getStart() < getLengthInTicks() && !brushedCells.contains (brushed))
        {
            brushedCells.add (brushed);
            addNote (makeNewNote (row, cell.getStart(), cell.getLength(), newNoteVelocity), true, true);
        }
    }
    else if (dragMode == 3)
    {
        dragSelectedNotes (e, pencilNote.get());
    }

    updateMouseCursor();
}

void NoteEditor::mouseUp (const juce::MouseEvent&)
{
    if (dragMode == 1)
    {
        if (marquee.getWidth() == 0 && marquee.getHeight() == 0)
            setSelection (nullptr, false);

        marqueeRect = {};
        marquee.setVisible (false);

        // The sorted copy makes each lookup quick in a large selection and keeps notes that were
        // already selected from being added twice.
        std::vector<Note*> selected (selectedNotes.begin(), selectedNotes.end());
        std::sort (selected.begin(), selected.end());

        for (auto* hit : marqueeHits)
            if (!std::binary_search (selected.begin(), selected.end(), hit))
                selectedNotes.add (hit);

        marqueeHits.clearQuick();
    }
    else if (dragMode == 2)
    {
        brushedCells.clearQuick();
    }
    else if (dragMode == 3 && pencilNote != nullptr)
    {
        // Copied because the preview is destroyed before this branch ends.
        const auto drawn = *pencilNote->note;
        // Must happen before the preview is destroyed, or the selection could keep a dangling
        // pointer.
        selectedNotes.removeAllInstancesOf (pencilNote.get());
        auto pencil = std::move (pencilNote);
        removeChildComponent (pencil.get());
        addNote (SequenceNote (drawn.number, {drawn.velocityMin, drawn.velocityMax}, drawn.timestamp,
                               drawn.length, 1),
                 true, true);
        pencil.reset();
    }

    updateMouseCursor();
}

void NoteEditor::updateMarquee()
{
    // Dragging from x = 100 to 70 gives a width of -30; the area then starts at 70 and is 30 wide.
    const auto area =
        marqueeRect.withSize (std::abs (marqueeRect.getWidth()), std::abs (marqueeRect.getHeight()))
            .withX (juce::jmin (marqueeRect.getX(), marqueeRect.getRight()))
            .withY (juce::jmin (marqueeRect.getY(), marqueeRect.getBottom()));
    marquee.setBounds (area);

    juce::Array<Note*> hits;

    for (auto* note : notes)
        if (note->getBounds().intersects (area))
            hits.add (note);

    // Most mouse moves hit the same notes, and then neither the marks nor the listeners need
    // updating. Both lists follow the order of notes, so they can be compared directly.
    if (hits == marqueeHits)
        return;

    marqueeHits = hits;
    updateSelectionMarks();
    listeners.call ([this] (Listener& l) { l.selectionChanged (this); });
}

void NoteEditor::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    if (dragMode == 3 && pencilNote != nullptr && mods.isShiftDown())
        return;

    updateMouseCursor();
}

void NoteEditor::updateMouseCursor()
{
    const juce::Drawable* image = nullptr;

    // With shift held the pencil draws a marquee instead of a note, so its image is not shown.
    if (cursorMode == Pencil && !noteeditor::isShiftHeld())
        image = pencilCursor.get();
    else if (cursorMode == Brush)
        image = brushCursor.get();

    // Runs on every move and drag, so the cursor is set only when its image changes.
    if (image == currentCursorImage)
        return;

    currentCursorImage = image;
    setDrawableMouseCursor (*this, image);
}
} // namespace mirel
