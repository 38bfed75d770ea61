// How an edit reaches the phrase: the commit, and adding and removing notes.

namespace mirel
{
std::vector<NoteEditor::Note*> NoteEditor::resolveOverlaps()
{
    using noteeditor::noteEnd;

    // Each selected note, in the order of selecting, against the notes of its row that it can
    // reach, rather than against every note: a whole-phrase selection of a long phrase would make
    // that the square of the notes. Only the rows of selected notes are gathered. Selected notes
    // keep their spans here and an unselected note only shrinks, so the ones a selected note can
    // reach started no earlier than the row's longest unselected note before it, and no later than
    // its end (or a note of negative length after it).
    struct Placed
    {
        int row, start, end;
        Note* note;

        bool operator<(const Placed& other) const
        {
            return std::tie (row, start, end) < std::tie (other.row, other.start, other.end);
        }
    };

    struct Reach
    {
        int longest = 0, mostNegative = 0;
    };

    std::vector<Note*> selected (selectedNotes.begin(), selectedNotes.end());
    std::sort (selected.begin(), selected.end());
    std::vector<int> selectedRows;

    for (auto* note : selectedNotes)
        selectedRows.push_back (note->note->number);

    std::sort (selectedRows.begin(), selectedRows.end());
    std::vector<Placed> selectedSpans, unselected;
    std::map<int, Reach> reaches;

    for (auto* note : notes)
    {
        const Placed placed{note->note->number, note->note->timestamp, noteEnd (*note->note), note};

        if (std::binary_search (selected.begin(), selected.end(), note))
        {
            selectedSpans.push_back (placed);
            continue;
        }

        if (!std::binary_search (selectedRows.begin(), selectedRows.end(), placed.row))
            continue;

        unselected.push_back (placed);
        auto& reach = reaches[placed.row];
        reach.longest = juce::jmax (reach.longest, note->note->length);
        reach.mostNegative = juce::jmax (reach.mostNegative, -note->note->length);
    }

    // Sorted by row and start (the spans as they were before any cut, which is what the searches use).
    std::sort (selectedSpans.begin(), selectedSpans.end());
    const auto byStart = [] (const Placed& a, const Placed& b)
    { return std::tie (a.row, a.start) < std::tie (b.row, b.start); };
    std::sort (unselected.begin(), unselected.end(), byStart);

    std::unordered_set<Note*> marked;
    std::vector<Note*> doomed;
    const auto mark = [&] (Note* note)
    {
        if (marked.insert (note).second)
            doomed.push_back (note);
    };

    for (auto* edited : selectedNotes)
    {
        const auto& e = *edited->note;
        const auto eEnd = noteEnd (e);
        const auto editedMarked = marked.count (edited) > 0;

        // Selected notes move together and never cut each other; of two with one span exactly
        // one survives.
        if (!editedMarked)
        {
            const auto twins = std::equal_range (selectedSpans.begin(), selectedSpans.end(),
                                                 Placed{e.number, e.timestamp, eEnd, nullptr});

            for (auto twin = twins.first; twin != twins.second; ++twin)
                if (twin->note != edited)
                    mark (twin->note);
        }

        const auto reach = reaches.find (e.number);

        if (reach == reaches.end())
            continue;

        const auto first =
            std::lower_bound (unselected.begin(), unselected.end(),
                              Placed{e.number, e.timestamp - reach->second.longest, 0, nullptr}, byStart);
        const auto last = std::upper_bound (
            first, unselected.end(),
            Placed{e.number, juce::jmax (e.timestamp, eEnd) + reach->second.mostNegative, 0, nullptr},
            byStart);

        for (auto other = first; other != last; ++other)
        {
            auto& h = *other->note->note;
            const auto hEnd = noteEnd (h);
            const auto sameSpan = h.timestamp == e.timestamp && hEnd == eEnd;

            if (h.timestamp < e.timestamp && hEnd > e.timestamp)
            {
                h.length = e.timestamp - h.timestamp;
            }
            else if (h.timestamp >= e.timestamp && h.timestamp < eEnd && hEnd > eEnd)
            {
                h.timestamp = eEnd;
                h.length = hEnd - h.timestamp;
            }
            else if (h.timestamp >= e.timestamp && hEnd <= eEnd)
            {
                if (!(sameSpan && editedMarked))
                    mark (other->note);
            }
        }
    }

    return doomed;
}

void NoteEditor::commitChanges (int changeKind)
{
    retireNotes (resolveOverlaps());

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
    // The pencil's note may be selected; it is not among the notes.
    std::vector<Note*> ours (notes.begin(), notes.end());
    std::sort (ours.begin(), ours.end());
    std::vector<Note*> doomed;

    for (auto* note : selectedNotes)
        if (std::binary_search (ours.begin(), ours.end(), note))
            doomed.push_back (note);

    retireNotes (doomed);
    selectedNotes.clearQuick();
}

void NoteEditor::retireNotes (const std::vector<Note*>& doomed)
{
    if (doomed.empty())
        return;

    std::vector<const juce::Component*> sorted (doomed.begin(), doomed.end());
    std::sort (sorted.begin(), sorted.end());
    const auto isDoomed = [&sorted] (const juce::Component* c)
    { return std::binary_search (sorted.begin(), sorted.end(), c); };

    selectedNotes.removeIf (isDoomed);
    marqueeHits.removeIf (isDoomed);

    std::vector<Note*> kept;
    kept.reserve ((size_t)notes.size());

    for (auto* note : notes)
        if (!isDoomed (note))
            kept.push_back (note);

    notes.clearQuick (false);

    for (auto* note : kept)
        notes.add (note);

    // One pass over the children from the back, where removing one moves only those after it.
    auto children = doomed.size();

    for (auto* note : doomed)
    {
        if (note->getParentComponent() != this)
        {
            deleteLater (note);
            --children;
        }
    }

    for (int i = getNumChildComponents(); --i >= 0 && children > 0;)
    {
        auto* child = getChildComponent (i);

        if (isDoomed (child))
        {
            quiet::removeChild (*this, i);
            deleteLater (child);
            --children;
        }
    }
}

NoteEditor::Note* NoteEditor::addNote (SequenceNote data, bool select, bool commit)
{
    // Behind the loop regions, like the notes that were there when the regions were made.
    auto* note = notes.add (createNoteComponent (data, getIndexOfChildComponent (&background) + 1));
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
