// Which notes are selected, and their marks.

namespace mirel
{
void NoteEditor::updateSelectionMarks()
{
    const auto mark = [this] (Note* note, bool shouldBeSelected)
    {
        if (note->selected != shouldBeSelected)
        {
            note->selected = shouldBeSelected;
            note->repaint();
        }
    };

    for (auto* note : notes)
        mark (note, selectedNotes.contains (note) || marqueeHits.contains (note));

    if (pencilNote != nullptr)
        mark (pencilNote.get(), selectedNotes.contains (pencilNote.get()));
}

void NoteEditor::setSelection (Note* note, bool addToSelection)
{
    const auto previous = selectedNotes;

    if (addToSelection && note != nullptr)
    {
        selectedNotes.addIfNotAlreadyThere (note);
    }
    else
    {
        selectedNotes.clearQuick();

        if (note != nullptr)
            selectedNotes.add (note);
    }

    updateSelectionMarks();

    if (previous != selectedNotes)
        listeners.call ([this] (Listener& l) { l.selectionChanged (this); });
}

void NoteEditor::selectAll()
{
    selectedNotes.clearQuick();

    for (auto* note : notes)
        selectedNotes.add (note);

    updateSelectionMarks();
    listeners.call ([this] (Listener& l) { l.selectionChanged (this); });
}
} // namespace mirel
