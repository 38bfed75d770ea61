#pragma once

// The few parts of the note editor and its note components that the value lane reads and
// writes, in one place.

namespace mirel::lanes
{
inline SequenceNote& noteData (NoteEditor::Note& note) { return *note.note; }
inline bool isNoteSelected (const NoteEditor::Note& note) { return note.selected; }
inline void setNoteHighlighted (NoteEditor::Note& note, bool highlighted) { note.highlighted = highlighted; }
inline MusicGridBase& noteGrid (NoteEditor::Note& note) { return note.getEditor(); }
inline const juce::OwnedArray<NoteEditor::Note>& noteComponents (NoteEditor& editor)
{
    return editor.getNoteComponents();
}
inline int phraseLength (NoteEditor& editor) { return editor.getPhraseLength(); }
} // namespace mirel::lanes
