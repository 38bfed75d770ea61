#pragma once

namespace mirel
{
/** Small functions that several of the note editor's source files use. */
namespace noteeditor
{
    inline bool isShiftHeld() { return juce::ModifierKeys::currentModifiers.isShiftDown(); }

    inline int noteEnd (const SequenceNote& note) { return note.timestamp + note.length; }
} // namespace noteeditor
} // namespace mirel
