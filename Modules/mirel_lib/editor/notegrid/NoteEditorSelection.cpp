// Which notes are selected, and their marks.

namespace mirel
{
// Brings each note's flag in line with two sources at once, the selection and the current marquee
// hits, and repaints just those whose flag flips.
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

    // Looked up in a sorted copy: searching the lists once per note costs the square of a
    // whole-phrase selection.
    std::vector<const Note*> marked (selectedNotes.begin(), selectedNotes.end());
    marked.insert (marked.end(), marqueeHits.begin(), marqueeHits.end());
    std::sort (marked.begin(), marked.end());

    for (auto* note : notes)
        mark (note, std::binary_search (marked.begin(), marked.end(), note));

    // The pencil note goes by selectedNotes alone; marqueeHits has no say here.
    if (pencilNote != nullptr)
        mark (pencilNote.get(), selectedNotes.contains (pencilNote.get()));
}

// A null note clears the selection, even with addToSelection set, because that case falls through
// to the second branch.
void NoteEditor::setSelection (Note* note, bool addToSelection)
{
    // Kept for the comparison below, so listeners hear nothing when the same note is picked again.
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
    // clearQuick keeps the array's storage for the refill that follows.
    selectedNotes.clearQuick();

    for (auto* note : notes)
        selectedNotes.add (note);

    updateSelectionMarks();
    listeners.call ([this] (Listener& l) { l.selectionChanged (this); });
}
} // namespace mirel
