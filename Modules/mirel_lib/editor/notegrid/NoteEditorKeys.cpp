// Keys, and what losing the keyboard focus does.

namespace mirel
{
bool NoteEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers().withoutMouseButtons();
    const auto ctrlOnly = mods == juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto character = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar)key.getKeyCode());

    if (ctrlOnly && character == 'a')
    {
        selectAll();
        return true;
    }

    if (ctrlOnly && character == 'd' && !selectedNotes.isEmpty())
    {
        duplicateSelection();
        return true;
    }

    if (mods == juce::ModifierKeys() && character == 'l')
    {
        setCursorMode (Loop);
        return true;
    }

    if (selectedNotes.isEmpty())
        return false;

    const auto grid = getGridTicks();
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::leftKey)
        return moveSelection (-grid, 0);

    if (code == juce::KeyPress::rightKey)
        return moveSelection (grid, 0);

    if (code == juce::KeyPress::upKey)
        return moveSelection (0, 1);

    if (code == juce::KeyPress::downKey)
        return moveSelection (0, -1);

    if (code != juce::KeyPress::deleteKey)
        return false;

    // One commit: storing the phrase without the notes first would copy a long phrase twice.
    removeSelectedNotes();
    commitChanges (notesChanged);
    return true;
}

bool NoteEditor::moveSelection (int tickDelta, int rowDelta)
{
    // The selection moves as one, as a drag does: limiting each note on its own would pile the
    // ones at a limit onto their neighbours, and the commit would then delete them as overlaps.
    const auto fits = [this, tickDelta, rowDelta] (const Note* n)
    {
        const auto& note = *n->note;

        if (tickDelta < 0)
            return note.timestamp + tickDelta >= 0;

        if (tickDelta > 0)
            return noteeditor::noteEnd (note) + tickDelta <= sequence.getLength();

        return juce::isPositiveAndBelow (note.number + rowDelta, MidiSequence::numRows);
    };

    if (!std::all_of (selectedNotes.begin(), selectedNotes.end(), fits))
        return true;

    for (auto* n : selectedNotes)
    {
        n->note->timestamp += tickDelta;
        n->note->number += rowDelta;
    }

    commitChanges (notesChanged);
    return true;
}

void NoteEditor::focusLost (FocusChangeType)
{
    // Moving to the value lane (one of our listeners) keeps the selection it edits.
    if (auto* focused = dynamic_cast<Listener*> (juce::Component::getCurrentlyFocusedComponent()))
        if (listeners.contains (focused))
            return;

    setSelection (nullptr, false);
}
} // namespace mirel
