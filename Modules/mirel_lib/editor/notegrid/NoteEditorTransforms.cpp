// Commands that change the selected (or all) notes at once.

namespace mirel
{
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

    setSelection (nullptr, false);
    juce::Array<Note*> copies;

    for (auto copy : wanted)
    {
        copy.timestamp += last - first;
        copy.repeat = NoteRepeat();
        copies.add (addNote (copy, false, false));
    }

    for (auto* copy : copies)
        setSelection (copy, true);

    commitChanges (notesChanged);
}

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

void NoteEditor::flattenRepeats (Note& note)
{
    auto& data = *note.note;
    const auto oldStart = data.timestamp;
    const auto oldLength = data.length;

    if (data.repeat.isEqual() && data.repeat.count > 0)
    {
        const auto count = data.repeat.count;
        const auto step = (float)oldLength / (float)count;
        const auto newLength = juce::roundToInt (step);
        data.length = newLength;
        data.repeat = NoteRepeat();

        for (int i = 1; i < count; ++i)
            addNoteCopy (note, oldStart + juce::roundToInt ((float)i * step), newLength);
    }
    else if (data.repeat.isSync() && data.repeat.rate.getTicks() > 0)
    {
        const auto rate = data.repeat.rate.getTicks();
        data.length = rate;
        data.repeat = NoteRepeat();

        for (auto tick = oldStart + rate; tick < oldStart + oldLength; tick += rate)
            addNoteCopy (note, tick, rate);
    }

    setSelection (nullptr, false);
    commitChanges (notesChanged);
}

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
