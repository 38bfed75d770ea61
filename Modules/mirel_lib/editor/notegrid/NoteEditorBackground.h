#pragma once

namespace mirel
{
class NoteEditor;

/** The row-striped ground under a note editor's notes: shaded rows (the editor's isShadedRow) in
    the background colour, the others in the stripe colour, each outlined a little darker, then
    the editor's bar, beat and grid lines. Ignores the mouse, opaque and buffered. Message thread only. */
class NoteEditorBackground : public juce::Component
{
public:
    explicit NoteEditorBackground (NoteEditor& owner);

    void paint (juce::Graphics&) override;

private:
    NoteEditor& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteEditorBackground)
};
} // namespace mirel
