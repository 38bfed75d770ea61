#pragma once

namespace mirel
{
/** The loop of one row of a note editor, lying on the row's band.

    In Loop mode it takes the mouse: dragging the body moves the loop, dragging within 5 pixels
    of an end stretches it, a double-click clears it and a right-click opens the editor menu for
    the row. Ends snap to the grid unless shift is held. A drag changes only `range` and the
    bounds; the editor writes the range into its phrase when the release commits (loopChanged).
    In other modes it lets presses through to the notes and the grid. Message thread only. */
class NoteEditor::LoopRegion : public juce::Component
{
public:
    /** Turns every drag position into a tick range within the phrase and places the region. */
    class LoopConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        explicit LoopConstrainer (LoopRegion& owner)
            : region (owner)
        {
        }

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;

        /** The row's loop when the drag began. */
        RowLoop dragOriginRange{-1, -1};

    private:
        int snap (int tick) const;

        LoopRegion& region;
        bool snapToGrid = true;
        int gridTicks = 240;
        double pixelsPerTick = 0.0, ticksPerPixel = 0.0;
    };

    LoopRegion (NoteEditor& owner, int rowNumber, RowLoop loop);
    ~LoopRegion() override;

    /** The row this region belongs to. */
    const int row;

    /** The loop shown, in ticks; {-1, -1} is no loop. The editor reads and writes it. */
    RowLoop range;

    /** -1 left edge, 0 body, 1 right edge; chosen on mouse moves. */
    int getDragEdge() const { return dragEdge; }

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    LoopConstrainer constrainer{*this};
    NoteEditor& editor;
    juce::Rectangle<int> dragOriginBounds;
    int dragEdge = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopRegion)
};
} // namespace mirel
