#pragma once

namespace mirel
{
/** The viewport that owns the note grid, zooms it and reports every move of the visible area.

    The note editor is sized from the view's size times the two zoom factors (never below 1).
    The viewport shows no scroll bars of its own but scrolls with the mouse wheel; whoever wants
    visible bars mirrors them through Listener::viewChanged. It never takes keyboard focus.
    Message thread only. */
class ScrollableNoteEditor : public juce::Viewport
{
public:
    struct Listener
    {
        virtual ~Listener() = default;

        /** The visible area or the zoom changed. */
        virtual void viewChanged (ScrollableNoteEditor*) {}
    };

    ScrollableNoteEditor();
    ~ScrollableNoteEditor() override;

    /** Raises factors below 1 to 1, resizes the note editor from them and keeps the same relative
        point in the middle of the view. */
    void updateZoom();

    /** Zooms vertically so the rows in use fill the view and scrolls the highest used row near
        the top. The horizontal factor stays as it is. */
    void zoomToFit();

    /** Horizontal factor 1, then zoomToFit. */
    void resetZoomAndFit();

    void zoomInHorizontally();
    void zoomOutHorizontally();
    void zoomInVertically();
    void zoomOutVertically();

    /** Ticks from 0 to the share of the phrase that fits the visible width. */
    juce::Range<int> getVisibleTickRange() const;

    void addListener (Listener*);
    void removeListener (Listener*);

    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;
    void resized() override;

    NoteEditor noteEditor;
    float horizontalZoom = 1.0f;
    float verticalZoom = 1.0f;

private:
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollableNoteEditor)
};
} // namespace mirel
