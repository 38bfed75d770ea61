/*
 * Draws one controller lane as a curve and turns mouse and key input into edits of its points. In
 * Cursor mode a press hit-tests the lane through updateHover and fixes the interaction, drags are
 * routed by that interaction, and the release commits a rubber band or tells the listeners. The
 * drawing modes skip the hit test and rewrite points around one grid cell on each press and drag.
 * Points stay in time order, and several may share a tick, which makes a vertical jump. Selection,
 * hover and drag-start data refer to points by index, so inserting or removing a point makes them
 * stale.
 */
#include "BinaryData.h"

namespace mirel
{
namespace
{
    // These distances are in pixels. The hit test truncates, so a pointer 16.9 away still hits a
    // point. The two thresholds must be exceeded, not just reached: a move starts at 6 pixels and
    // a bend at 3.
    constexpr int pointHitDistance = 16;
    constexpr int moveThreshold = 5;
    constexpr int bendThreshold = 2;
    // The drag that covers the whole curve range of 0 to 1; from 0.5, either end is 150 pixels
    // away.
    constexpr float pixelsPerCurveUnit = 300.0f;

    bool hasBendModifier (juce::ModifierKeys mods) { return mods.isCommandDown() || mods.isAltDown(); }

    // Shift counts here but not in hasBendModifier, so a press on a segment with shift alone
    // neither adds a point nor bends.
    bool hasAnyModifier (juce::ModifierKeys mods)
    {
        return mods.isShiftDown() || mods.isCommandDown() || mods.isAltDown();
    }

    juce::String tooltipFor (int drawMode)
    {
        if (drawMode == CurveEditor::Pencil)
            return "Curve editor: Click and drag to draw shapes";

        if (drawMode == CurveEditor::Steps)
            return "Curve editor: Click and drag to draw steps";

        return "Curve editor: Click to create points. Hold CMD/ALT and drag on lines up/down or left/right "
               "to adjust curve shape.";
    }
} // namespace

CurveEditor::CurveEditor()
    : pencilIcon (juce::Drawable::createFromImageData (BinaryData::pencil_svg, BinaryData::pencil_svgSize))
{
    // paint covers the whole area, as an opaque component must. Buffering reuses the last drawn
    // image, so a change to the lane or the hover state shows only once repaint is called.
    setOpaque (true);
    setBufferedToImage (true);
    setWantsKeyboardFocus (true);

    addChildComponent (marquee);
    // The marquee lies over the editor and under the pointer; without this it would take mouse
    // events meant for the editor.
    marquee.setInterceptsMouseClicks (false, false);

    setLane (ControllerLane());
    setTooltip (tooltipFor (drawMode));
}

CurveEditor::~CurveEditor() = default;

//==============================================================================
void CurveEditor::setLane (ControllerLane newLane)
{
    // The type has to be read before the lane is moved from below. A lane of any other kind keeps
    // the range already set. Both ends are reachable values, so the range's length counts the
    // steps between them: 127 for a controller, 16383 for pitch bend.
    if (newLane.getType().kind == ControllerLane::PitchBend)
        rowRange = {-8192, 8191};
    else if (newLane.getType().kind == ControllerLane::ControllerChange)
        rowRange = {0, 127};

    // All of these describe the old lane's points and would pick out the wrong ones in the new
    // lane. Listeners are not told about a replaced lane.
    segmentPaths.clear();
    hoveredSegment = -1;
    hoveredPoint = -1;
    selectedPoints.clear();
    bandPoints.clear();
    dragStartPositions.clear();
    lane = std::move (newLane);
    repaint();
}

void CurveEditor::setLength (int ticks)
{
    length = ticks;
    repaint();
}

void CurveEditor::setTimeSignature (TimeSignature newTimeSignature)
{
    MusicGridBase::setTimeSignature (newTimeSignature);
    repaint();
}

void CurveEditor::setDrawMode (int mode)
{
    drawMode = mode;

    // createFromImageData returns null for data it cannot read; the drawing modes then work with
    // the normal cursor.
    if ((mode == Pencil || mode == Steps) && pencilIcon != nullptr)
        setDrawableMouseCursor (*this, pencilIcon.get());
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);

    setTooltip (tooltipFor (drawMode));
}

void CurveEditor::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener); // the framework's list ignores a listener already present
}

void CurveEditor::removeListener (Listener* listener) { listeners.remove (listener); }

void CurveEditor::notifyListeners()
{
    listeners.call ([this] (Listener& l) { l.curveChanged (this); });
}

//==============================================================================
void CurveEditor::selectAll()
{
    selectedPoints.clearQuick();

    for (int i = 0; i < lane.getPoints().size(); ++i)
        selectedPoints.add (i);

    repaint();
}

// Expects ascending indices without duplicates. Working from the back keeps the remaining indices
// valid: for 1 and 3, point 3 goes first and point 1 has not shifted. From the front, removing 1
// would turn the old point 3 into point 2.
void CurveEditor::deletePoints (juce::Array<int> indices)
{
    auto& points = lane.getPoints();

    for (int i = indices.size(); --i >= 0;)
        if (juce::isPositiveAndBelow (indices[i], points.size()))
            points.remove (indices[i]);

    selectedPoints.clear();
    hoveredPoint = -1;
    hoveredSegment = -1;
    notifyListeners();
    repaint();
}

void CurveEditor::deleteAllPoints()
{
    lane.getPoints().clear();
    selectedPoints.clear();
    hoveredPoint = -1;
    hoveredSegment = -1;
    notifyListeners();
    repaint();
}

// Clicks and rubber bands append indices in whatever order they come, while deletePoints relies on
// ascending ones.
void CurveEditor::sortSelection() { std::sort (selectedPoints.begin(), selectedPoints.end()); }

//==============================================================================
juce::PopupMenu CurveEditor::createPointMenu (int pointIndex)
{
    juce::PopupMenu menu;
    // The index is taken now: by the time the menu returns the pointer hovers something else.
    menu.addItem ("Delete Node",
                  [safe = juce::Component::SafePointer<CurveEditor> (this), pointIndex]
                  {
                      // The choice can arrive after the editor has been destroyed; the safe
                      // pointer is null then.
                      if (safe == nullptr)
                          return;

                      auto& points = safe->lane.getPoints();

                      // The lane may have been replaced or shortened while the menu was open. An
                      // index out of range removes nothing, but the selection is still cleared and
                      // the listeners are still told.
                      if (juce::isPositiveAndBelow (pointIndex, points.size()))
                          points.remove (pointIndex);

                      safe->selectedPoints.clear();
                      safe->hoveredPoint = -1;
                      safe->hoveredSegment = -1;
                      safe->notifyListeners();
                      safe->repaint();
                  });
    return menu;
}

juce::PopupMenu CurveEditor::createLaneMenu()
{
    juce::PopupMenu menu;
    menu.addItem ("Delete all",
                  [safe = juce::Component::SafePointer<CurveEditor> (this)]
                  {
                      // Same guard as in the point menu: the editor may no longer exist when the
                      // choice arrives.
                      if (safe != nullptr)
                          safe->deleteAllPoints();
                  });
    return menu;
}

void CurveEditor::showMenu (juce::PopupMenu menu)
{
    menus.show (menu, juce::PopupMenu::Options().withMinimumWidth (140));
}

//==============================================================================
namespace
{
    /** The y of a lane's bottom pixel row (at least 1), where its range's start lies. */
    int bottomRowOf (const juce::Component& lane) { return juce::jmax (1, lane.getHeight() - 1); }
} // namespace

int CurveEditor::yToValue (int y) const
{
    const auto height = getHeight();
    const auto start = rowRange.getStart();
    const auto end = rowRange.getEnd();

    if (height <= 0)
        return start;

    // The inverse of getPointPosition: the top pixel row reaches the range's end, the bottom one its start.
    const auto bottomRow = bottomRowOf (*this);
    // With height 200 and range 0 to 127 the bottom row is 199, so y 99 gives 100 / 199 * 127 =
    // 63.8, rounded to 64. A drag may leave the component, which gives rows below 0 or past the
    // bottom; the limit turns those into the range's end or start. The inner jmax keeps the limits
    // in order for an empty or reversed range.
    const auto value =
        start + juce::roundToInt ((double)(bottomRow - y) / (double)bottomRow * (double)(end - start));
    return juce::jlimit (start, juce::jmax (start, end), value);
}

// Maps the range's start to the bottom pixel row and its end to row 0. With height 200, value 64
// of 0 to 127 lies 64 / 127 * 199 = 100.3 rows up, so y is 99, and yToValue turns 99 back into 64.
// Both functions must use the same bottom row, or a point would change value when grabbed. An
// empty range puts points at the bottom.
juce::Point<int> CurveEditor::getPointPosition (const ControllerPoint& point) const
{
    const auto height = getHeight();
    const auto bottomRow = bottomRowOf (*this);
    const auto span = rowRange.getLength();
    const auto proportion = span > 0 ? (double)(point.value - rowRange.getStart()) / (double)span : 0.0;
    const auto y = bottomRow - juce::roundToInt (proportion * (double)bottomRow);
    return {tickToX (point.timestamp), juce::jlimit (0, juce::jmax (0, height), y)};
}

// Zero for a lane without length, which avoids a division by zero and collapses the curve onto the
// left edge.
float CurveEditor::pixelsPerTick() const { return length > 0 ? (float)getWidth() / (float)length : 0.0f; }

// Splits the lane's path into one path per segment, so each can be hit-tested and highlighted
// alone. Segment i ends at point i: segment 0 is the flat start, and the last one, whose index
// equals the number of points, is the continuation. Three points therefore give four segments. An
// empty lane gives none, which updateHover reads as emptyLane.
void CurveEditor::updateSegmentPaths()
{
    segmentPaths.clearQuick();
    const auto& points = lane.getPoints();

    if (points.isEmpty())
        return;

    const auto span = rowRange.getLength();
    const auto end = (float)rowRange.getEnd();
    const auto yScale = span > 0 ? (float)bottomRowOf (*this) / (float)span : 0.0f;
    const auto xScale = pixelsPerTick();
    // The lane's path is in ticks and controller values. Shifting by the range's end and then
    // flipping y puts the end at 0 and the start on the bottom row, the mapping getPointPosition
    // uses.
    const auto transform = juce::AffineTransform::translation (0.0f, -end).scaled (xScale, -yScale);

    auto path = lane.createPath();
    path.applyTransform (transform);

    juce::Point<float> last;
    int element = 0;

    // Element 0 is the path's start and element n the curve to point n - 1. This numbering relies
    // on createPath giving one drawing element per point, in order.
    for (juce::Path::Iterator it (path); it.next();)
    {
        // Each drawing element ends exactly on its point's pixel, so hit tests and dots agree.
        const auto pointIndex = element - 1;
        const auto target = juce::isPositiveAndBelow (pointIndex, points.size())
                                ? getPointPosition (points.getReference (pointIndex)).toFloat()
                                : juce::Point<float>();

        juce::Path segment;

        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                last = {it.x1, it.y1};
                break;
            case juce::Path::Iterator::lineTo:
                segment.startNewSubPath (last);
                segment.lineTo (target);
                break;
            case juce::Path::Iterator::quadraticTo:
                segment.startNewSubPath (last);
                segment.quadraticTo (it.x1, it.y1, target.x, target.y);
                break;
            case juce::Path::Iterator::cubicTo:
                segment.startNewSubPath (last);
                segment.cubicTo (it.x1, it.y1, it.x2, it.y2, target.x, target.y);
                break;
            case juce::Path::Iterator::closePath:
            default:
                break;
        }

        if (!segment.isEmpty())
        {
            segmentPaths.add (segment);
            // The next segment starts at the rounded pixel where this one ended, so no gap shows
            // between them.
            last = target;
        }

        ++element;
    }

    juce::Path continuation;
    continuation.startNewSubPath (last);
    continuation.lineTo ((float)getWidth(), last.y);
    segmentPaths.add (continuation);
}

//==============================================================================
void CurveEditor::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    g.fillAll (findColour (backgroundColourId));

    if (auto* methods = dynamic_cast<MusicGridBase::LookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawMusicGrid (g, *this);

    const auto start = rowRange.getStart();
    const auto span = rowRange.getLength();

    // Only a range that goes below zero gets a line at value 0. For pitch bend at height 100 that
    // is 100 - round (100 * 8192 / 16383) = 50.
    if (start < 0 && span > 0)
    {
        const auto y =
            juce::jlimit (0, juce::jmax (0, height),
                          height - juce::roundToInt ((double)height * (double)(0 - start) / (double)span));
        g.setColour (findColour (MusicGridBase::gridLineColourId).withAlpha ((juce::uint8)128));
        g.fillRect (0, y, width, 1);
    }

    // Rebuilt on each paint because the size, the length or the points may have changed since the
    // last one.
    updateSegmentPaths();

    if (segmentPaths.isEmpty())
        return;

    const auto curve = findColour (curveColourId);
    const auto bright = curve.brighter (0.4f);
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    for (int i = 0; i < segmentPaths.size(); ++i)
    {
        // hoveredSegment can stay set while a point on that segment is hovered, so the interaction
        // has to be checked too.
        g.setColour (i == hoveredSegment && interaction == overSegment ? bright : curve);
        g.strokePath (segmentPaths.getReference (i), stroke);
    }

    const auto& points = lane.getPoints();

    for (int i = 0; i < points.size(); ++i)
    {
        // Points inside a rubber band look selected during the drag, though they join
        // selectedPoints only on release.
        const auto marked = selectedPoints.contains (i) || bandPoints.contains (i);
        const auto diameter = marked ? 6.0f : 4.0f;
        const auto centre = getPointPosition (points.getReference (i)).toFloat();

        g.setColour (marked || i == hoveredPoint ? juce::Colours::white : bright);
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
    }
}

//==============================================================================
void CurveEditor::updateHover (const juce::MouseEvent& e)
{
    // The hit test needs paths that match the current points and size, and a paint may not have
    // happened since the last change.
    updateSegmentPaths();

    if (segmentPaths.isEmpty())
    {
        interaction = emptyLane;
        hoveredSegment = -1;
        hoveredPoint = -1;
        setMouseCursor (juce::MouseCursor::CopyingCursor);
        return;
    }

    interaction = none;
    setMouseCursor (juce::MouseCursor::CrosshairCursor);

    const auto& points = lane.getPoints();
    const auto width = getWidth();
    const auto tick = width > 0 ? (int)((float)length * ((float)e.x / (float)width)) : 0;

    // The first point later than the pointer's tick ends the segment under it. With points at 100
    // and 300, tick 50 gives segment 0, tick 200 gives 1, and tick 400 finds no later point and
    // keeps 2, the continuation.
    hoveredSegment = points.size();

    for (int i = 0; i < points.size(); ++i)
    {
        if (points.getReference (i).timestamp > tick)
        {
            hoveredSegment = i;
            break;
        }
    }

    const auto x = (float)e.x;
    const auto y = (float)e.y;
    const auto& path = segmentPaths.getReference (juce::jmin (hoveredSegment, segmentPaths.size() - 1));

    // Tests a cross reaching 10 pixels each way instead of the distance to the curve. The vertical
    // arm catches flat segments, the horizontal arm steep ones.
    if (path.intersectsLine ({x, y - 10.0f, x, y + 10.0f}, 1.0f)
        || path.intersectsLine ({x - 10.0f, y, x + 10.0f, y}, 1.0f))
        interaction = overSegment;
    else
        hoveredSegment = -1;

    hoveredPoint = -1;
    auto nearest = std::numeric_limits<float>::max();

    for (int i = 0; i < points.size(); ++i)
    {
        const auto distance = getPointPosition (points.getReference (i)).toFloat().getDistanceFrom ({x, y});

        // The strict comparison keeps the lowest index when several points lie on the same pixel,
        // as at a step.
        if (distance < nearest)
        {
            nearest = distance;
            hoveredPoint = i;
        }
    }

    // A point near enough wins over the segment, since a segment runs through each point and would
    // otherwise hide it.
    if ((int)nearest > pointHitDistance)
        hoveredPoint = -1;
    else
        interaction = overPoint;

    if (interaction == overSegment)
        setMouseCursor (e.mods.isCommandDown() ? juce::MouseCursor::UpDownLeftRightResizeCursor
                                               : juce::MouseCursor::CopyingCursor);
    else if (interaction == overPoint)
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void CurveEditor::mouseMove (const juce::MouseEvent& e)
{
    setTooltip (tooltipFor (drawMode));

    if (drawMode != Cursor)
        return;

    const auto previous = interaction;
    const auto previousSegment = hoveredSegment;
    const auto previousPoint = hoveredPoint;
    updateHover (e);

    // The pointer moves far more often than the hover result changes, so unchanged moves cost no
    // redraw.
    if (previous != interaction || previousSegment != hoveredSegment || previousPoint != hoveredPoint)
        repaint();
}

void CurveEditor::mouseDown (const juce::MouseEvent& e)
{
    if (drawMode == Pencil || drawMode == Steps)
    {
        if (!e.mods.isRightButtonDown())
        {
            drawAt (e.getPosition());
            return;
        }

        interaction = none;
        showMenu (createLaneMenu());
        return;
    }

    // Both flags belong to one gesture. Left over from the last one, they would let a new drag
    // skip its threshold or bend a segment without a modifier.
    dragActive = false;
    bendArmed = false;
    // Hit-tests again rather than relying on the last move, since the lane may have changed under
    // a resting pointer. The result stays fixed for the drag that follows.
    updateHover (e);

    const auto right = e.mods.isRightButtonDown();
    auto& points = lane.getPoints();

    switch (interaction)
    {
        case overPoint:
            if (right)
            {
                showMenu (createPointMenu (hoveredPoint));
                return;
            }

            // Pressing a point that is already selected keeps the whole selection, so a group can
            // be dragged by any of its points. An unselected point replaces the selection unless
            // shift adds to it.
            if (!e.mods.isShiftDown() && !selectedPoints.contains (hoveredPoint))
                selectedPoints.clearQuick();

            selectedPoints.addIfNotAlreadyThere (hoveredPoint);
            sortSelection();
            takeDragStartPositions();
            break;

        case emptyLane:
            if (right)
            {
                getLookAndFeel().playAlertSound();
                return;
            }

            setMouseCursor (juce::MouseCursor::DraggingHandCursor);
            // addPoint sets the interaction to overPoint and selects the new point, so the same
            // drag goes on to move it.
            addPoint (e.getPosition());
            break;

        case overSegment:
            if (right)
            {
                getLookAndFeel().playAlertSound();
            }
            else if (!hasAnyModifier (e.mods))
            {
                addPoint (e.getPosition());
                setMouseCursor (juce::MouseCursor::DraggingHandCursor);
            }
            else if (hasBendModifier (e.mods))
            {
                // The first press of a double click only arms a bend, and without movement it
                // changes nothing. The second gives the segment the curve 0.5 and the Line shape
                // that new points get.
                if (e.getNumberOfClicks() >= 2)
                {
                    if (juce::isPositiveAndBelow (hoveredSegment, points.size()))
                    {
                        auto& point = points.getReference (hoveredSegment);
                        point.curve = 0.5f;
                        point.shape = ControllerPoint::Line;
                        repaint();
                    }
                }
                else if (hoveredSegment > 0 && hoveredSegment < points.size())
                {
                    setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
                    bendStartCurve = points.getReference (hoveredSegment).curve;
                    bendArmed = true;
                }
            }
            break;

        case none:
        default:
            if (right)
            {
                showMenu (createLaneMenu());
                return;
            }

            bandOrigin = e.getPosition();
            bandSize = {};
            marquee.setBounds (juce::Rectangle<int> (bandOrigin.x, bandOrigin.y, 0, 0));
            marquee.setVisible (true);
            marquee.toFront (false);
            interaction = rubberBand;

            // With shift the earlier selection stays, and mouseUp adds the band's points to it.
            if (!e.mods.isShiftDown())
                selectedPoints.clearQuick();

            repaint();
            break;
    }
}

// Inserts a point at a pixel and prepares a drag of it. Listeners hear of it only through mouseUp.
void CurveEditor::addPoint (juce::Point<int> position)
{
    auto& points = lane.getPoints();
    const auto width = getWidth();
    const auto tick = width > 0 ? (int)((float)length * ((float)position.x / (float)width)) : 0;
    const ControllerPoint point{tick, yToValue (position.y), 0.5f, ControllerPoint::Line};

    int index = 0;

    // Passing equal timestamps puts the new point after those already on its tick: with points at
    // 0, 480, 480 and 960, tick 480 goes to index 3.
    while (index < points.size() && points.getReference (index).timestamp <= tick)
        ++index;

    points.insert (index, point);
    interaction = overPoint;
    hoveredPoint = index;

    // The segment after the new point no longer has the ends it was bent for.
    if (index + 1 < points.size())
        points.getReference (index + 1).shape = ControllerPoint::Line;

    selectedPoints.clearQuick();
    selectedPoints.add (index);
    // Has to follow the insertion: dragSelection does nothing while the start positions and the
    // points differ in number.
    takeDragStartPositions();
    repaint();
}

// Records every point by index, not just the selected ones, so that drags work from where each
// point began and rounding or limits never add up over mouse events.
void CurveEditor::takeDragStartPositions()
{
    dragStartPositions.clearQuick();

    for (auto& point : lane.getPoints())
        dragStartPositions.add ({point.timestamp, point.value});
}

void CurveEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (drawMode == Pencil || drawMode == Steps)
    {
        if (!e.mods.isRightButtonDown())
            drawAt (e.getPosition());

        return;
    }

    if (interaction == rubberBand)
        updateRubberBand (e);
    else if (interaction == overSegment)
        bendSegment (e);
    else if (interaction == overPoint)
        dragSelection (e);
}

void CurveEditor::updateRubberBand (const juce::MouseEvent& e)
{
    bandSize = e.getOffsetFromDragStart();

    juce::Rectangle<int> band (bandOrigin.x, bandOrigin.y, bandSize.x, bandSize.y);

    // A drag to the left or up gives a negative size, which has to be turned around before it can
    // contain anything. An origin of 100 with offset -30 becomes x 70, width 30.
    if (band.getWidth() < 0)
        band = band.withX (band.getX() + band.getWidth()).withWidth (-band.getWidth());

    if (band.getHeight() < 0)
        band = band.withY (band.getY() + band.getHeight()).withHeight (-band.getHeight());

    marquee.setBounds (band);
    // Collected afresh on each drag event and kept apart from selectedPoints, so shrinking the
    // band lets points go again.
    bandPoints.clearQuick();

    const auto& points = lane.getPoints();

    for (int i = 0; i < points.size(); ++i)
        if (band.contains (getPointPosition (points.getReference (i))))
            bandPoints.add (i);

    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    repaint();
}

// The segment's form is stored in the point it ends at. The first movement past the threshold
// picks the shape, and it stays for the rest of the drag: offset (2, 6) gives SingleBend, while an
// equal or larger sideways move gives SCurve.
void CurveEditor::bendSegment (const juce::MouseEvent& e)
{
    auto& points = lane.getPoints();
    const auto i = hoveredSegment;

    if (!bendArmed || i <= 0 || i >= points.size())
        return;

    auto& point = points.getReference (i);
    const auto offset = e.getOffsetFromDragStart();

    if (!dragActive)
    {
        if (std::abs (offset.x) <= bendThreshold && std::abs (offset.y) <= bendThreshold)
            return;

        point.shape =
            std::abs (offset.y) > std::abs (offset.x) ? ControllerPoint::SingleBend : ControllerPoint::SCurve;
        dragActive = true;
    }

    float curve;

    if (point.shape == ControllerPoint::SCurve)
    {
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        // Measured from the press, not from the last event. Dragging 60 pixels right from 0.5
        // gives 0.5 - 60 / 300 = 0.3.
        curve = bendStartCurve - (float)offset.x / pixelsPerCurveUnit;
    }
    else
    {
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        // The sign depends on the direction of the segment; equal values count as rising. Dragging
        // 30 pixels down from 0.5 gives 0.6 on a rising segment and 0.4 on a falling one.
        const auto rising = point.value >= points.getReference (i - 1).value;
        curve = rising ? bendStartCurve + (float)offset.y / pixelsPerCurveUnit
                       : bendStartCurve - (float)offset.y / pixelsPerCurveUnit;
    }

    point.curve = juce::jlimit (0.0f, 1.0f, curve);
    repaint();
}

// Moves the selected points by one shared offset in ticks and value. The grabbed point follows the
// pointer, and the limits of all selected points are applied before any of them moves, so the
// group keeps its shape.
void CurveEditor::dragSelection (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    if (!dragActive)
    {
        const auto offset = e.getOffsetFromDragStart();

        if (std::abs (offset.x) <= moveThreshold && std::abs (offset.y) <= moveThreshold)
            return;

        dragActive = true;
    }

    auto& points = lane.getPoints();

    if (points.isEmpty() || dragStartPositions.size() != points.size())
        return;

    const auto start = rowRange.getStart();
    const auto end = juce::jmax (start, rowRange.getEnd());

    auto value = yToValue (e.y);

    // A pitch-bend point close to the centre snaps onto it, so a lane can return to no bend.
    if (start < 0)
    {
        // For pitch bend this is 16383 * 0.05, cut to 819, so values from -818 to 818 become 0.
        const auto k = (int)((double)(end - start) * 0.05);

        if (value > -k && value < k)
            value = 0;
    }

    const auto tick = xToTick (e.x, !e.mods.isShiftDown());
    const auto grabbed = juce::isPositiveAndBelow (hoveredPoint, points.size()) ? hoveredPoint : 0;

    auto dt = tick - dragStartPositions.getReference (grabbed).x;
    auto dv = value - dragStartPositions.getReference (grabbed).y;

    for (auto i : selectedPoints)
    {
        if (!juce::isPositiveAndBelow (i, points.size()))
            continue;

        // Only unselected neighbours limit the move, since selected ones travel along. This keeps
        // the points in time order. A point that began at 600 between unselected ones at 480 and
        // 960 allows offsets from -120 to 360.
        const auto lower =
            i > 0 && !selectedPoints.contains (i - 1) ? points.getReference (i - 1).timestamp : 0;
        const auto upper = i + 1 < points.size() && !selectedPoints.contains (i + 1)
                               ? points.getReference (i + 1).timestamp
                               : length;
        const auto from = dragStartPositions.getReference (i);
        dt = juce::jlimit (lower - from.x, juce::jmax (lower, upper) - from.x, dt);
        // The tightest limit decides for the whole group: controller values 100 and 120 dragged up
        // by 20 stop at an offset of 7 and become 107 and 127.
        dv = juce::jlimit (start - from.y, end - from.y, dv);
    }

    for (auto i : selectedPoints)
    {
        if (!juce::isPositiveAndBelow (i, points.size()))
            continue;

        auto& point = points.getReference (i);
        // Built from the start position because the offset covers the whole drag; adding it to the
        // current timestamp would count earlier events again.
        point.timestamp = dragStartPositions.getReference (i).x + dt;
        point.value = dragStartPositions.getReference (i).y + dv;
    }

    repaint();
}

void CurveEditor::mouseUp (const juce::MouseEvent&)
{
    if (drawMode == Cursor)
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);

        // A rubber band changes only the selection, so this returns without telling the listeners.
        if (interaction == rubberBand)
        {
            for (auto i : bandPoints)
                selectedPoints.addIfNotAlreadyThere (i);

            sortSelection();
            marquee.setVisible (false);
            bandPoints.clearQuick();
            interaction = none;
            repaint();
            return;
        }

        if (interaction == none)
            return;
    }

    bendArmed = false;
    // One notification ends the gesture, also in the drawing modes. It follows a plain click on a
    // point too, so listeners cannot take it as proof that the lane changed.
    notifyListeners();
}

bool CurveEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Where command and ctrl are the same key, asking for ctrl to be up would rule out every
    // command press, so ctrl is checked only where they differ.
    const auto onlyCommand =
        mods.isCommandDown() && !mods.isShiftDown() && !mods.isAltDown()
        && (juce::ModifierKeys::commandModifier == juce::ModifierKeys::ctrlModifier || !mods.isCtrlDown());

    if (onlyCommand && (key.getKeyCode() == 'a' || key.getKeyCode() == 'A'))
    {
        selectAll();
        return true;
    }

    // With nothing selected the key is reported as unused, so it can be handled elsewhere.
    if (key.getKeyCode() == juce::KeyPress::deleteKey && !selectedPoints.isEmpty())
    {
        deletePoints (selectedPoints);
        return true;
    }

    return false;
}

//==============================================================================
void CurveEditor::drawAt (juce::Point<int> position)
{
    // Drawing inserts and removes points, which would leave selected indices on the wrong ones.
    selectedPoints.clearQuick();

    if (drawMode == Pencil)
        drawPencil (position);
    else
        drawSteps (position);

    repaint();
}

// Leaves exactly one point on the tick under the pointer and levels those strictly inside the grid
// cell to the same value. With a cell from 480 to 600, tick 480 and points at 480, 480, 540 and
// 600, one of the two at 480 goes, the other and 540 take the drawn value, and 600 keeps its own.
void CurveEditor::drawPencil (juce::Point<int> position)
{
    auto& points = lane.getPoints();
    const auto cell = getGridRangeAt (position.toFloat().withX ((float)position.x));
    const auto value = yToValue (position.y);
    const auto tick = xToTick (position.x, true);

    int first = -1;

    for (int i = 0; i < points.size(); ++i)
    {
        if (points.getReference (i).timestamp == tick)
        {
            first = i;
            break;
        }
    }

    if (first >= 0)
    {
        // Runs backwards so that a removal does not shift the indices still to be visited.
        for (int i = points.size(); --i > first;)
            if (points.getReference (i).timestamp == tick)
                points.remove (i);
    }
    else
    {
        int index = 0;

        while (index < points.size() && points.getReference (index).timestamp <= tick)
            ++index;

        points.insert (index, {tick, value, 0.5f, ControllerPoint::Line});
    }

    for (auto& point : points)
        if (point.timestamp == tick || (point.timestamp > cell.getStart() && point.timestamp < cell.getEnd()))
            point.value = value;
}

// Builds a step from two points on each cell edge: the outer one holds the neighbouring level, the
// inner one the drawn level. In an empty lane, cell 480 to 960 at value 100 first gives 0 and 100
// at 480, then 100 and 0 at 960. The trimming at the end leaves (480, 100) and (960, 100).
void CurveEditor::drawSteps (juce::Point<int> position)
{
    auto& points = lane.getPoints();
    const auto cell = getGridRangeAt (position.toFloat());
    const auto a = cell.getStart();
    const auto b = cell.getEnd();
    const auto value = yToValue (position.y);

    const auto countAt = [&points] (int tick)
    {
        int n = 0;

        for (auto& point : points)
            n += point.timestamp == tick ? 1 : 0;

        return n;
    };

    // Clear the cell's inside and keep at most two points on each of its edges.
    int seenAtA = 0, seenAtB = 0;

    for (int i = 0; i < points.size();)
    {
        const auto t = points.getReference (i).timestamp;
        auto remove = t > a && t < b;

        if (t == a)
            remove = remove || ++seenAtA > 2;

        // When both edges fall on one tick its points were already counted above.
        if (t == b && b != a)
            remove = remove || ++seenAtB > 2;

        if (remove)
            points.remove (i);
        else
            ++i;
    }

    while (countAt (b) < 2)
    {
        int next = 0;

        while (next < points.size() && points.getReference (next).timestamp <= b)
            ++next;

        // The outer point takes the value of the next later point, so the curve after the cell
        // starts from that level; with none it takes 0.
        const auto level = next < points.size() ? points.getReference (next).value : 0;
        points.insert (next, {b, level, 0.5f, ControllerPoint::Line});
    }

    while (countAt (a) < 2)
    {
        int previous = -1;

        for (int i = 0; i < points.size(); ++i)
            if (points.getReference (i).timestamp < a)
                previous = i;

        const auto level = previous >= 0 ? points.getReference (previous).value : 0;
        // Goes in front of the points already at this edge, because the first of the pair has to
        // carry the level from before the cell.
        points.insert (previous + 1, {a, level, 0.5f, ControllerPoint::Line});
    }

    int atA = 0, atB = 0;

    for (auto& point : points)
    {
        // The second point at the start and the first at the end are the inner pair, which forms
        // the flat top of the step.
        if (point.timestamp == a && ++atA == 2)
            point.value = value;
        else if (point.timestamp == b && ++atB == 1)
            point.value = value;
    }

    // No jump at the lane's ends: the edge there starts or ends at the drawn level.
    if (points.size() >= 2 && points.getReference (0).timestamp == points.getReference (1).timestamp)
        points.remove (0);

    // Compares only the last two points, so jumps between steps in the middle of the lane stay.
    if (points.size() >= 2
        && points.getReference (points.size() - 1).timestamp
               == points.getReference (points.size() - 2).timestamp)
        points.removeLast();
}
} // namespace mirel
