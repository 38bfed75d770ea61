#pragma once

namespace mirel
{
/** A viewport the user never scrolls: it follows a master ScrollableNoteEditor along one axis,
    so its content (ruler, row column, value lane or curve editor) always lines up with the note
    grid. It also carries a one-pixel playhead line.

    The content is a plain child, not the viewed component, and must be set before the first
    layout. The master must outlive the section. Message thread only. */
class ScrollableSection : public juce::Viewport, public ScrollableNoteEditor::Listener
{
public:
    /** isVertical false: the content takes the note editor's x and width; true: its y and height. */
    ScrollableSection (ScrollableNoteEditor& master, bool isVertical);
    ~ScrollableSection() override;

    /** Shows a component (refused when null); it is made visible, added and laid out. */
    void setContent (juce::Component* newContent);
    juce::Component* getContent() const noexcept { return content; }

    /** Puts the line at the tick's place on the content; nothing while disabled, without
        width, for negative ticks or for content that is no music grid. */
    void setPlayheadPosition (int tick);

    void viewChanged (ScrollableNoteEditor*) override;
    void resized() override;

    PlayheadLine& getPlayheadLine() noexcept { return playheadLine; }

private:
    juce::Component* content = nullptr;
    ScrollableNoteEditor* master;
    bool isVertical;
    PlayheadLine playheadLine;
    int playheadTick = -100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollableSection)
};
} // namespace mirel
