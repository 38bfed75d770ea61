// How an edit reaches the phrase: the commit, and adding and removing notes.

namespace mirel
{
void NoteEditor::commitChanges (int changeKind)
{
    juce::Array<Note*> marked;
    juce::SortedSet<Note*> selected;

    for (auto* note : selectedNotes)
        selected.add (note);

    for (auto* edited : selectedNotes)
    {
        const auto& e = *edited->note;

        for (auto* other : notes)
        {
            if (other == edited || other->note->number != e.number)
                continue;

            auto& h = *other->note;
            const auto hEnd = noteeditor::noteEnd (h);
            const auto sameSpan = h.timestamp == e.timestamp && hEnd == noteeditor::noteEnd (e);

            // Selected notes move together and never cut each other; of two with one span exactly
            // one survives.
            if (selected.contains (other))
            {
                if (sameSpan && !marked.contains (edited))
                    marked.addIfNotAlreadyThere (other);
            }
            else if (h.timestamp < e.timestamp && hEnd > e.timestamp)
            {
                h.length = e.timestamp - h.timestamp;
            }
            else if (h.timestamp >= e.timestamp && h.timestamp < noteeditor::noteEnd (e)
                     && hEnd > noteeditor::noteEnd (e))
            {
                h.timestamp = noteeditor::noteEnd (e);
                h.length = hEnd - h.timestamp;
            }
            else if (h.timestamp >= e.timestamp && hEnd <= noteeditor::noteEnd (e))
            {
                if (!(sameSpan && marked.contains (edited)))
                    marked.addIfNotAlreadyThere (other);
            }
        }
    }

    for (auto* note : marked)
        if (notes.contains (note))
            retireNote (note);

    const auto phraseLength = sequence.getLength();
    auto loops = sequence.getRowLoops();

    for (auto* region : loopRegions)
    {
        auto range = region->range;

        if (phraseLength < range.start)
            range = RowLoop::none();
        else if (phraseLength < range.end)
            range.end = phraseLength;

        region->range = range;
        loops.set (region->row, range);
    }

    sequence.setRowLoops (loops);

    // Keep the components in the phrase's note order; most commits leave it as it was.
    const auto byStart = [] (const Note* a, const Note* b)
    { return a->note->timestamp < b->note->timestamp; };

    if (!std::is_sorted (notes.begin(), notes.end(), byStart))
        std::stable_sort (notes.begin(), notes.end(), byStart);

    syncSequenceNotes();
    layout();
    listeners.call ([this, changeKind] (Listener& l) { l.noteEditorChanged (this, changeKind); });
}

void NoteEditor::deleteSelectedNotes()
{
    removeSelectedNotes();
    syncSequenceNotes();
    layout();
    listeners.call ([this] (Listener& l) { l.noteEditorChanged (this, notesChanged); });
}

void NoteEditor::removeSelectedNotes()
{
    const auto doomed = selectedNotes;

    for (auto* note : doomed)
        if (notes.contains (note))
            retireNote (note);

    selectedNotes.clearQuick();
}

NoteEditor::Note* NoteEditor::addNote (SequenceNote data, bool select, bool commit)
{
    auto* note = notes.add (createNoteComponent (data));
    note->repaint();
    sequence.getNotes().add (data);

    if (select && (cursorMode == Cursor || cursorMode == Pencil))
    {
        setSelection (nullptr, false);
        setSelection (note, false);
    }

    if (commit)
        commitChanges (notesChanged);

    return note;
}

NoteEditor::Note* NoteEditor::addNoteCopy (Note& note, int start, int length)
{
    auto copy = *note.note;
    copy.timestamp = start;
    copy.length = length;
    return addNote (copy, false, false);
}

void NoteEditor::resetLoopRegion (int row)
{
    if (auto* region = loopRegions[row])
        region->range = RowLoop::none();

    sequence.setRowLoop (row, RowLoop::none());
    commitChanges (loopChanged);
}
} // namespace mirel
