#pragma once

namespace mirel
{
/** Edits the points of one controller lane as a curve: time runs across like the note grid, the
    controller value runs upward.

    The curve is the lane's own path (ControllerLane::createPath), the same shapes the renderer
    plays: straight, single-bend or S-shaped segments that each end at a point, a flat start from
    tick 0 at the first point's value and a flat continuation after the last point.

    Draw mode Cursor creates, selects, moves and deletes points and bends segments (command or Alt
    drag on a segment); Pencil paints points and Steps paints steps, one grid cell at a time. The
    editor works on its own copy of the lane and tells its listeners (curveChanged) when an edit
    ends; read the result with getLane. The value range is the grid base's row range, and the
    pointer reaches every value of it, both ends included. Message thread only. */
class CurveEditor : public MusicGridBase, public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        curveColourId = 0x2000090,     ///< segments and points
        backgroundColourId = 0x2000091 ///< behind the grid
    };

    enum DrawMode
    {
        Cursor = 1,
        Pencil = 2,
        Steps = 3
    };

    /** What the pointer is over or doing. */
    enum Interaction
    {
        none = 0,
        overSegment = 1,
        overPoint = 2,
        emptyLane = 3,
        rubberBand = 4
    };

    /** Told when an edit of the lane has ended. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void curveChanged (CurveEditor*) = 0;
    };

    CurveEditor();
    ~CurveEditor() override;

    //==============================================================================
    /** Replaces the edited lane (a copy). A pitch-bend lane shows -8192 .. 8191, a controller lane
        0 .. 127; hover, selection and drag state are cleared. */
    void setLane (ControllerLane newLane);
    ControllerLane getLane() const { return lane; }

    /** Ticks shown across the full width. */
    void setLength (int ticks);
    int getLengthInTicks() const override { return length; }

    void setTimeSignature (TimeSignature newTimeSignature) override;

    /** Cursor (1), Pencil (2) or Steps (3); the two drawing modes show the pencil mouse cursor. */
    void setDrawMode (int mode);
    int getDrawMode() const noexcept { return drawMode; }

    /** A null listener or one already registered is ignored. */
    void addListener (Listener*);
    void removeListener (Listener*);

    //==============================================================================
    /** Indices of the selected points, ascending. */
    const juce::Array<int>& getSelectedPoints() const noexcept { return selectedPoints; }

    /** Selects every point. */
    void selectAll();

    /** Removes the points at the given indices (indices past the end are skipped), clears the
        selection, tells the listeners and repaints. */
    void deletePoints (juce::Array<int> indices);

    /** Removes every point, clears the selection, tells the listeners and repaints. */
    void deleteAllPoints();

    //==============================================================================
    /** The menu over a point: "Delete Node", acting on the point at pointIndex (the one under the
        mouse when the menu opened), whatever is hovered when the menu returns. */
    juce::PopupMenu createPointMenu (int pointIndex);

    /** The menu over empty space and in the drawing modes: "Delete all". */
    juce::PopupMenu createLaneMenu();

    /** Whether one of the two menus is open or its choice not yet carried out. */
    bool isMenuUnderWay() const noexcept { return menus.isMenuUnderWay(); }

    //==============================================================================
    /** The value at a pixel row: the lane's start on the bottom pixel row (and below), its end on the top
        one (and above). */
    int yToValue (int y) const;

    /** The pixel position of a point (the value's end lies on the top edge). */
    juce::Point<int> getPointPosition (const ControllerPoint& point) const;

    int getInteraction() const noexcept { return interaction; }
    int getHoveredPoint() const noexcept { return hoveredPoint; }
    int getHoveredSegment() const noexcept { return hoveredSegment; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void updateSegmentPaths();
    void updateHover (const juce::MouseEvent&);
    void addPoint (juce::Point<int> position);
    void takeDragStartPositions();
    void dragSelection (const juce::MouseEvent&);
    void bendSegment (const juce::MouseEvent&);
    void updateRubberBand (const juce::MouseEvent&);
    void drawAt (juce::Point<int> position);
    void drawPencil (juce::Point<int> position);
    void drawSteps (juce::Point<int> position);
    void sortSelection();
    void notifyListeners();
    void showMenu (juce::PopupMenu);
    float pixelsPerTick() const;

    MenuTracker menus;
    int length = 10000;
    ControllerLane lane;
    juce::Array<juce::Path> segmentPaths;
    int interaction = none;
    bool dragActive = false;
    bool bendArmed = false;
    float bendStartCurve = 0.0f;
    int hoveredSegment = -1;
    int hoveredPoint = -1;
    juce::Array<int> selectedPoints;
    juce::Array<int> bandPoints;
    juce::Array<juce::Point<int>> dragStartPositions; // x = tick, y = value
    juce::ListenerList<Listener> listeners;
    MarqueeComponent marquee;
    juce::Point<int> bandOrigin;
    juce::Point<int> bandSize;
    int drawMode = Cursor;
    std::unique_ptr<juce::Drawable> pencilIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveEditor)
};
} // namespace mirel
