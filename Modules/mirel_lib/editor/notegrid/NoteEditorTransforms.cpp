// Commands that change the selected (or all) notes at once.

namespace mirel
{
// Repeats the selection right behind itself by shifting each copy by the whole span. Notes at 0 to
// 480 and 960 to 1440 span 1440, so their copies start at 1440 and 2400. The copies become the new
// selection.
void NoteEditor::duplicateSelection()
{
    const auto originals = selectedNotes;

    if (originals.isEmpty())
        return;

    auto first = std::numeric_limits<int>::max();
    auto last = std::numeric_limits<int>::min();

    for (auto* note : originals)
    {
        first = juce::jmin (first, note->note->timestamp);
        last = juce::jmax (last, noteeditor::noteEnd (*note->note));
    }

    // A copy starting at or past the phrase's end would never play.
    juce::Array<SequenceNote> wanted;

    for (auto* note : originals)
        if (note->note->timestamp + (last - first) < sequence.getLength())
            wanted.add (*note->note);

    if (wanted.isEmpty())
        return;

    // Deselects the originals before the copies are made, so selectedNotes can be filled with the
    // copies alone.
    setSelection (nullptr, false);

    // The copies go in right behind the loop regions, where a shown phrase's new notes go, each
    // behind the copies of the notes after it. Put in behind all the notes one by one, or added
    // to the selection one by one, a whole phrase's copies would cost the square of its notes.
    auto at = getIndexBehindLoopRegions();
    std::vector<Note*> copies ((size_t)wanted.size());

    // Runs backwards while the child index rises: with three copies and a first index of 5, the
    // last copy goes to 5 and the first to 7. The copies array keeps the original order for the
    // lists filled below.
    for (auto i = wanted.size(); --i >= 0;)
    {
        auto copy = wanted.getReference (i);
        copy.timestamp += last - first;
        copy.repeat = NoteRepeat();
        copies[(size_t)i] = createNoteComponent (copy, at++);
    }

    for (auto* copy : copies)
    {
        notes.add (copy);
        sequence.getNotes().add (*copy->note);
        selectedNotes.add (copy);
    }

    updateSelectionMarks();
    listeners.call ([this] (Listener& l) { l.selectionChanged (this); });
    commitChanges (notesChanged);
}

// Syncs the sequence and calls the listeners itself instead of going through commitChanges.
void NoteEditor::setNoteRepeatOfSelection (NoteRepeat repeat)
{
    for (auto* note : selectedNotes)
    {
        note->note->repeat = repeat;
        note->repaint();
    }

    syncSequenceNotes();
    listeners.call ([this] (Listener& l) { l.noteEditorChanged (this, notesChanged); });
    repaint();
}

// Turns one repeating note into separate notes: the note itself becomes the first, and addNoteCopy
// makes the rest. Start and length are read beforehand because the note is shortened before the
// copies are placed.
void NoteEditor::flattenRepeats (Note& note)
{
    auto& data = *note.note;
    const auto oldStart = data.timestamp;
    const auto oldLength = data.length;

    if (data.repeat.isEqual() && data.repeat.count > 0)
    {
        // Length 1000 with a count of 3 gives a step of 333.33: each note is 333 long and they
        // start at 0, 333 and 667. Rounding each start from the exact step keeps the error from
        // growing.
        const auto count = data.repeat.count;
        const auto step = (float)oldLength / (float)count;
        const auto newLength = juce::roundToInt (step);
        data.length = newLength;
        // Cleared before the copies are made, so addNoteCopy meets a note without a repeat.
        data.repeat = NoteRepeat();

        for (int i = 1; i < count; ++i)
            addNoteCopy (note, oldStart + juce::roundToInt ((float)i * step), newLength);
    }
    else if (data.repeat.isSync() && data.repeat.rate.getTicks() > 0)
    {
        // Length 1000 at a rate of 480 gives starts at 0, 480 and 960, each note one rate long.
        const auto rate = data.repeat.rate.getTicks();
        data.length = rate;
        data.repeat = NoteRepeat();

        for (auto tick = oldStart + rate; tick < oldStart + oldLength; tick += rate)
            addNoteCopy (note, tick, rate);
    }

    setSelection (nullptr, false);
    commitChanges (notesChanged);
}

// Mirrors the pitches within the selection's own range: 60, 64 and 67 become 67, 63 and 60. The
// results stay between the old lowest and highest, so no clamping is needed. An empty selection
// still commits.
void NoteEditor::invertSelection()
{
    if (!selectedNotes.isEmpty())
    {
        auto lowest = 127, highest = 0;

        for (auto* note : selectedNotes)
        {
            lowest = juce::jmin (lowest, note->note->number);
            highest = juce::jmax (highest, note->note->number);
        }

        for (auto* note : selectedNotes)
            note->note->number = lowest + highest - note->note->number;
    }

    commitChanges (notesChanged);
}

// Mirrors the notes in time within their span, so that each old end becomes a new start. Notes at
// 0 to 480 and 480 to 1440 then start at 960 and 0; lengths do not change.
void NoteEditor::reverseSelection()
{
    if (!selectedNotes.isEmpty())
    {
        auto first = std::numeric_limits<int>::max();
        auto last = std::numeric_limits<int>::min();

        for (auto* note : selectedNotes)
        {
            first = juce::jmin (first, note->note->timestamp);
            last = juce::jmax (last, noteeditor::noteEnd (*note->note));
        }

        for (auto* note : selectedNotes)
            note->note->timestamp = first + last - noteeditor::noteEnd (*note->note);
    }

    commitChanges (notesChanged);
}

// The same mirroring as invertSelection, over all notes whatever is selected.
void NoteEditor::invertAll()
{
    if (!notes.isEmpty())
    {
        auto lowest = 127, highest = 0;

        for (auto* note : notes)
        {
            lowest = juce::jmin (lowest, note->note->number);
            highest = juce::jmax (highest, note->note->number);
        }

        for (auto* note : notes)
            note->note->number = lowest + highest - note->note->number;
    }

    commitChanges (notesChanged);
}

// The same mirroring as reverseSelection, with the span taken from all notes.
void NoteEditor::reverseAll()
{
    if (!notes.isEmpty())
    {
        auto first = std::numeric_limits<int>::max();
        auto last = std::numeric_limits<int>::min();

        for (auto* note : notes)
        {
            first = juce::jmin (first, note->note->timestamp);
            last = juce::jmax (last, noteeditor::noteEnd (*note->note));
        }

        for (auto* note : notes)
            note->note->timestamp = first + last - noteeditor::noteEnd (*note->note);
    }

    commitChanges (notesChanged);
}
} // namespace mirel
