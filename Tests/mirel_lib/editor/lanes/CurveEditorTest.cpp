/*
 * Exercises a curve lane editor through synthetic mouse and key events and compares the resulting
 * points, selection and notification count with literal expectations. The fixture loads a lane by
 * value, a gesture is sent to the editor in pixels, and the outcome is read back from a fresh copy
 * of the editor's lane. The change counter runs on through a test, so a test that checks a later
 * edit sets it to zero first. Pixel positions are looked up just before a gesture, because an edit
 * can move points and shift their indices.
 */
#include "LaneTestSupport.h"

#include <gtest/gtest.h>

using riffloom::test::gesture;
using riffloom::test::gestureEvent;

namespace
{
using Point = mirel::ControllerPoint;

// Counts notifications without looking at what changed. Loading a lane through setLane adds
// nothing to the count: the first test loads three lanes before its click and still expects
// exactly 1.
struct ChangeCounter : public mirel::CurveEditor::Listener
{
    void curveChanged (mirel::CurveEditor*) override { ++count; }
    int count = 0;
};

/** A 1000 x 128 curve lane showing 10000 ticks (10 ticks a pixel) on a 1/16 grid (24 pixels). */
struct CurveEditorTest : public ::testing::Test
{
    CurveEditorTest()
    {
        // Size and length together fix the scale used in the expectations: 10000 ticks over 1000
        // pixels puts x 250 at tick 2500, and 128 rows give each controller value its own row, so
        // y is 127 minus the value.
        editor.setSize (1000, 128);
        editor.setLength (10000);
        editor.addListener (&changes);
        setPoints ({});
    }

    // Replaces the whole lane, so a test can call it repeatedly to start from known points. The
    // points are added in the order given, and the tests list them by rising tick. A controller
    // lane (kind 0) gets number 1, other kinds get -1.
    void setPoints (std::initializer_list<Point> points, int kind = mirel::ControllerLane::ControllerChange)
    {
        mirel::ControllerLane lane (mirel::ControllerLane::LaneType (kind, kind == 0 ? 1 : -1, 1));

        for (auto& p : points)
            lane.getPoints().add (p);

        editor.setLane (lane);
    }

    // Returns a copy, so a test can index or loop over it while later gestures edit the lane. The
    // copy goes stale after an edit, which is why the tests call this again for each check.
    juce::Array<Point> points() const { return editor.getLane().getPoints(); }

    /** Pixel of a point of the current lane. */
    juce::Point<int> at (int index) const { return editor.getPointPosition (points()[index]); }

    /** Ticks and values, in order. */
    std::vector<std::pair<int, int>> positions() const
    {
        std::vector<std::pair<int, int>> result;

        for (auto& p : points())
            result.emplace_back (p.timestamp, p.value);

        return result;
    }

    // A path of one position produces a move, a press and a release without a drag between them. A
    // double click is a single press that carries a click count of 2.
    void click (juce::Point<int> where, juce::ModifierKeys keys = {}, int clicks = 1)
    {
        gesture (editor, {where}, keys, clicks);
    }

    mirel::CurveEditor editor;
    ChangeCounter changes;
};

using Positions = std::vector<std::pair<int, int>>;
} // namespace

TEST_F (CurveEditorTest, ThePointerReachesTheWholeValueRangeOfEachKind)
{
    // Controller lane: 0 on the bottom pixel row, 127 on the top one; pitch bend -8192 .. 8191.
    for (auto [y, value] : {std::pair{0, 127}, {127, 0}, {128, 0}, {63, 64}, {-30, 127}, {400, 0}})
        EXPECT_EQ (editor.yToValue (y), value) << "y " << y;

    setPoints ({}, mirel::ControllerLane::PitchBend);
    // The end of this range is itself a reachable value, although juce::Range usually treats its
    // end as exclusive: the top row gives 8191, not 8190.
    EXPECT_EQ (editor.getRowRange(), juce::Range<int> (-8192, 8191));
    EXPECT_EQ (editor.yToValue (0), 8191);
    EXPECT_EQ (editor.yToValue (127), -8192);

    // A click on the top row of an empty lane adds a point at the top of the range.
    setPoints ({});
    // At 10 ticks a pixel, x 250 is tick 2500. That is no multiple of the 240-tick grid (the
    // nearest lines are 2400 and 2640), so the expectation also shows that a clicked point is not
    // snapped.
    click ({250, 0});
    EXPECT_EQ (positions(), (Positions{{2500, 127}}));
    EXPECT_EQ (at (0), juce::Point<int> (250, 0)) << "the point is drawn where it was clicked";
    EXPECT_EQ (changes.count, 1);

    // And one on the bottom row at the bottom, without dragging below the lane.
    setPoints ({});
    click ({250, 127});
    EXPECT_EQ (positions(), (Positions{{2500, 0}}));
}

TEST_F (CurveEditorTest, ClicksAddSelectAndStraighten)
{
    // A point's shape and curve describe the segment that ends at it, so the bend between ticks
    // 1000 and 5000 is stored in the second point.
    setPoints ({{1000, 20, 0.5f, 0}, {5000, 100, 0.8f, Point::SingleBend}});

    // On the bent segment between the two points: a new point that straightens the segment after it.
    const auto onCurve = [this]
    {
        for (int y = 0; y <= 128; ++y)
        {
            // The hover state is worked out from the last mouse move, so the scan sends one for
            // each row from the top. Returning at the first hit leaves the editor hovering there,
            // which the getHoveredSegment check after the scan depends on.
            editor.mouseMove (gestureEvent (editor, {300, y}, {300, y}, {}));

            if (editor.getInteraction() == mirel::CurveEditor::overSegment)
                return y;
        }

        return -1;
    }();
    ASSERT_GE (onCurve, 0) << "the bent segment is found under the pointer";
    // A segment carries the index of the point at its right end: the one between points 0 and 1 is
    // segment 1.
    EXPECT_EQ (editor.getHoveredSegment(), 1);

    click ({300, onCurve});
    ASSERT_EQ (points().size(), 3);
    EXPECT_EQ (points()[1].timestamp, 3000);
    // The new point takes its value from the pointer's row, not from the exact curve. Its tick is
    // x 300 times 10. The old end point moves from index 1 to index 2, so that is where the
    // straightened shape is looked for.
    EXPECT_EQ (points()[1].value, editor.yToValue (onCurve));
    EXPECT_EQ (points()[2].shape, Point::Line) << "the split segment is straight now";
    EXPECT_EQ (editor.getSelectedPoints(), juce::Array<int> ({1}));

    // A click near a point selects it; shift adds; a click on a selected point keeps the group.
    click (at (0) + juce::Point<int> (3, 3));
    EXPECT_EQ (editor.getSelectedPoints(), juce::Array<int> ({0}));
    click (at (2), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (editor.getSelectedPoints(), juce::Array<int> ({0, 2}));
    // No modifier is held here. A plain click on a point outside the selection replaces it, as the
    // click near point 0 did, but on a selected point it has to leave the group whole so that the
    // group can be dragged.
    click (at (2));
    EXPECT_EQ (editor.getSelectedPoints(), juce::Array<int> ({0, 2}));
    EXPECT_EQ (points().size(), 3) << "clicking points adds none";
}

TEST_F (CurveEditorTest, RubberBandSelectsThePointsInside)
{
    setPoints ({{1000, 100, 0.5f, 0}, {2000, 20, 0.5f, 0}, {3000, 100, 0.5f, 0}, {8000, 64, 0.5f, 0}});

    // Empty space well away from the curve: the band runs from (50, 100) to (350, 0) upward.
    gesture (editor, {{50, 0}, {350, 30}});
    // Points 0 and 2 have value 100 and sit at (100, 27) and (300, 27), inside rows 0 to 30. Point
    // 1 has value 20 and sits at (200, 107), below the band.
    EXPECT_EQ (editor.getSelectedPoints(), juce::Array<int> ({0, 2})) << "the low point is outside";
    EXPECT_EQ (changes.count, 0) << "selecting is no edit";

    // Dragged backwards, with shift: adds to the selection.
    gesture (editor, {{990, 120}, {700, 40}}, juce::ModifierKeys::shiftModifier);
    // The band spans x 700 to 990 and y 40 to 120 once its corners are put in order, and point 3
    // lies in it at (800, 63). A band that kept a negative width would miss it.
    EXPECT_EQ (editor.getSelectedPoints(), juce::Array<int> ({0, 2, 3}));

    // Without shift the band replaces the selection; an empty band clears it.
    gesture (editor, {{450, 5}, {460, 6}});
    EXPECT_TRUE (editor.getSelectedPoints().isEmpty());
}

TEST_F (CurveEditorTest, DraggedPointsSnapAndStopAtNeighboursAndRangeEnds)
{
    struct Case
    {
        const char* what;
        juce::Array<int> select;
        // Index of the point that is pressed. It has to be one of `select`, because a plain press
        // on an unselected point would replace the group before the drag starts.
        int grab;
        // Total travel in pixels. In the first case 13 pixels are 130 ticks, so 3120 becomes 3250,
        // which is nearer to the grid line at 3360 than to 3120. With several points the shared
        // move is cut to what the foremost one allows: 3120 can go back 1920 ticks to its
        // neighbour at 1200, so 5040 ends at 3120 and the spacing is kept.
        juce::Point<int> by;
        juce::ModifierKeys keys;
        Positions expected;
    };

    // Points on grid lines at ticks 1200, 3120, 5040, 7200 (x 120, 312, 504, 720), all at 40; the
    // lane's 1/16 grid is 240 ticks (24 pixels).
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const Case cases[] = {
        {"snapped to the grid", {1}, 1, {13, 0}, {}, {{1200, 40}, {3360, 40}, {5040, 40}, {7200, 40}}},
        {"shift: unsnapped", {1}, 1, {13, 0}, shift, {{1200, 40}, {3250, 40}, {5040, 40}, {7200, 40}}},
        {"left: stops on the unselected neighbour",
         {1, 2},
         2,
         {-400, 0},
         {},
         {{1200, 40}, {1200, 40}, {3120, 40}, {7200, 40}}},
        {"left: stops at tick 0", {0, 1}, 1, {-400, 0}, {}, {{0, 40}, {1920, 40}, {5040, 40}, {7200, 40}}},
        {"right: stops at the shown length",
         {3},
         3,
         {600, 0},
         {},
         {{1200, 40}, {3120, 40}, {5040, 40}, {10000, 40}}},
        {"up: the range's end", {0, 1}, 0, {0, -300}, {}, {{1200, 127}, {3120, 127}, {5040, 40}, {7200, 40}}},
        {"down: the range's start", {2}, 2, {0, 300}, {}, {{1200, 40}, {3120, 40}, {5040, 0}, {7200, 40}}},
        {"small moves do not start a drag",
         {1},
         1,
         {5, -5},
         {},
         {{1200, 40}, {3120, 40}, {5040, 40}, {7200, 40}}},
    };

    for (const auto& c : cases)
    {
        // Reloading undoes the previous case's move. It also has to leave nothing selected, since
        // the shift clicks below add to whatever is selected and the assertion after them expects
        // exactly this case's group.
        setPoints ({{1200, 40, 0.5f, 0}, {3120, 40, 0.5f, 0}, {5040, 40, 0.5f, 0}, {7200, 40, 0.5f, 0}});

        // Select the group; grabbing one of its points keeps it.
        for (auto i : c.select)
            click (at (i), juce::ModifierKeys::shiftModifier);

        ASSERT_EQ (editor.getSelectedPoints(), c.select) << c.what;
        // Cleared after the selecting clicks, so that just the drag below is counted.
        changes.count = 0;
        const auto from = at (c.grab);
        // The halfway stop shows that a move is measured from the press and not added up per
        // event: for 13 pixels the drags report 6 and then 13, and summing them would give 19.
        gesture (editor, {from, from + c.by / 2, from + c.by}, c.keys);

        EXPECT_EQ (positions(), c.expected) << c.what;
        // The case whose move is too small to start a drag expects 1 as well. Releasing a pressed
        // point notifies even when nothing moved, so a notification is no proof of a changed lane.
        EXPECT_EQ (changes.count, 1) << c.what;
    }
}

TEST_F (CurveEditorTest, GroupDragsKeepEachPointInsideTheRange)
{
    // The grabbed point is lower than the other, which sits at 127 already: it stays there.
    setPoints ({{1000, 127, 0.5f, 0}, {3000, 60, 0.5f, 0}});
    click (at (0));
    const auto grab = at (1);
    // Shift on the press adds point 1 to the selection that already holds point 0, and the same
    // gesture then drags both. Point 0 has no room above 127, so the upward move allowed for the
    // group is 0 and point 1 keeps its 60.
    gesture (editor, {grab, grab + juce::Point<int> (0, -20), grab + juce::Point<int> (0, -40)},
             juce::ModifierKeys::shiftModifier);

    EXPECT_EQ (editor.getSelectedPoints(), juce::Array<int> ({0, 1}));
    EXPECT_EQ (points()[0].value, 127);
    EXPECT_EQ (points()[1].value, 60) << "the group's move is limited by the point at the top";

    // A pitch-bend point dragged close to the centre lands on it.
    changes.count = 0;
    setPoints ({{2000, 3000, 0.5f, 0}}, mirel::ControllerLane::PitchBend);
    const auto from = at (0);
    const auto nearCentre = juce::Point<int> (from.x, 64 - 5); // about +640, inside the 819 band
    gesture (editor, {from, nearCentre});
    EXPECT_EQ (points()[0].value, 0);
    EXPECT_EQ (changes.count, 1) << "one notification, at the release";
}

TEST_F (CurveEditorTest, CommandDragsBendSegmentsIntoTheRendererShapes)
{
    const auto cmd = juce::ModifierKeys::commandModifier;

    struct Case
    {
        const char* what;
        int secondValue;
        // Travel in pixels, whose larger component picks the shape: mostly vertical gives a single
        // bend, mostly horizontal an S-curve. 300 pixels are worth 1.0 of curve, starting from
        // 0.5. Down 60 on a rising segment gives 0.5 + 0.2 = 0.7, and on a falling one the sign
        // flips to 0.3. Sideways 90 gives 0.5 - 0.3 = 0.2, and 600 would reach 2.5 and is clamped
        // to 1.
        juce::Point<int> by;
        int shape;
        float curve;
    };

    const Case cases[] = {
        {"rising, dragged down 60: single bend", 100, {1, 60}, Point::SingleBend, 0.7f},
        {"falling, dragged down 60: single bend", 10, {1, 60}, Point::SingleBend, 0.3f},
        {"sideways 90: S-curve", 100, {90, 3}, Point::SCurve, 0.2f},
        {"far: clamped to 1", 100, {0, 600}, Point::SingleBend, 1.0f},
    };

    for (const auto& c : cases)
    {
        setPoints ({{1000, 64, 0.5f, 0}, {5000, c.secondValue, 0.5f, 0}});
        // The middle of the straight segment between the points.
        const auto onLine = (at (0) + at (1)) / 2;
        gesture (editor, {onLine, onLine + c.by / 2, onLine + c.by}, cmd);

        // Without the command key a press on a segment inserts a point, so an unchanged count
        // shows that the modifier was taken into account before the press acted.
        ASSERT_EQ (points().size(), 2) << c.what << ": a bend adds no point";
        EXPECT_EQ (points()[1].shape, c.shape) << c.what;
        EXPECT_NEAR (points()[1].curve, c.curve, 1.0e-4f) << c.what;
    }

    // A command double click straightens it again.
    const auto onBend = [this]
    {
        for (int y = 0; y <= 128; ++y)
        {
            editor.mouseMove (gestureEvent (editor, {300, y}, {300, y}, {}));

            if (editor.getInteraction() == mirel::CurveEditor::overSegment)
                return y;
        }

        return -1;
    }();
    // The last case left the segment bent as far as it goes, so its height at x 300 is no longer
    // the midpoint of the line and had to be searched for by hovering.
    ASSERT_GE (onBend, 0);
    click ({300, onBend}, cmd, 2);
    EXPECT_EQ (points()[1].shape, Point::Line);
    // Straightening also puts the curve amount back to its neutral 0.5, so a later bend starts
    // from the middle again.
    EXPECT_FLOAT_EQ (points()[1].curve, 0.5f);

    // The lead-in before the first point cannot be bent.
    setPoints ({{5000, 64, 0.5f, 0}});
    // The only point is at x 500, so x 200 at the same height lies on the part before it. No point
    // stands at the left end of that part, and the drag must not store a bend in the point on its
    // right.
    const auto leadIn = juce::Point<int> (200, at (0).y);
    gesture (editor, {leadIn, leadIn + juce::Point<int> (0, 30)}, cmd);
    EXPECT_EQ (points()[0].shape, Point::Line);
}

TEST_F (CurveEditorTest, TheCurveIsDrawnWithTheLanesOwnPath)
{
    riffloom::test::TestLookAndFeel lf;
    // Only the curve colour has any red in it. The pixel check further down can therefore look at
    // the red channel alone, without mistaking background or grid for the curve.
    lf.setColour (mirel::CurveEditor::curveColourId, juce::Colour (0xffff8000));
    lf.setColour (mirel::CurveEditor::backgroundColourId, juce::Colour (0xff000000));
    lf.setColour (mirel::MusicGridBase::gridLineColourId, juce::Colour (0xff000000));
    editor.setLookAndFeel (&lf);

    setPoints ({{1000, 10, 0.5f, 0}, {5000, 120, 0.9f, Point::SingleBend}, {9000, 10, 0.2f, Point::SCurve}});

    // Where the lane's own path (which the renderer flattens) lies at two ticks inside the bends.
    auto path = editor.getLane().createPath();
    // Maps ticks and values to pixels: x is divided by 10, and y becomes (127 - value) * 128 /
    // 127, so 127 lands on 0 and 0 on 128. The shift has to come before the scaling, because it is
    // given in value units.
    path.applyTransform (juce::AffineTransform::translation (0.0f, -127.0f).scaled (0.1f, -128.0f / 127.0f));
    const auto image = riffloom::test::renderToImage (editor);

    const auto yOnPath = [&path] (float x)
    {
        // Walks the path as short straight pieces and interpolates on the one that spans x.
        // Vertical pieces are skipped, since they would divide by zero. If no piece spans x, the
        // result is -100, which the caller's assertion rejects.
        for (juce::PathFlatteningIterator it (path); it.next();)
            if (it.x1 != it.x2 && juce::jmin (it.x1, it.x2) <= x && x <= juce::jmax (it.x1, it.x2))
                return it.y1 + (it.y2 - it.y1) * (x - it.x1) / (it.x2 - it.x1);

        return -100.0f;
    };

    // 320 and 450 fall in the single bend, which runs from x 100 to 500. 640 and 820 fall in the
    // S-curve, from 500 to 900.
    for (auto x : {320, 450, 640, 820})
    {
        // The stroke is 2 pixels wide: one of the pixels around the crossing has the curve colour.
        const auto y = juce::roundToInt (yOnPath ((float)x));
        ASSERT_GE (y, 0) << x;
        auto found = false;

        // Smoothing can spread the stroke over neighbouring rows in partial strength, hence the
        // search of three rows and a threshold of half red instead of an exact colour.
        for (int dy = -1; dy <= 1; ++dy)
            found = found || image.getPixelAt (x, y + dy).getRed() > 0x80;

        EXPECT_TRUE (found) << "x " << x << " y " << y;
    }

    // The look-and-feel is a local of this test while the editor belongs to the fixture and
    // outlives it, so it has to be detached before the body ends.
    editor.setLookAndFeel (nullptr);
}

TEST_F (CurveEditorTest, PencilAndStepsDrawGridCells)
{
    // Pencil puts a point at the start of each touched cell and gives points already inside the
    // cell the same value. Steps writes a plateau with a point at both cell edges, joined to the
    // levels of its neighbours: over 480 to 720 the left edge first takes the 10 of the point
    // before it and the right edge returns to the 20 of the point after it, not to the 12 and 13
    // of the sloped line.
    struct Case
    {
        const char* what;
        int mode;
        // This list and `stroke` only refer to their elements. The arrays behind them live as long
        // as `cases` because that is brace-initialised as an aggregate; giving Case a constructor
        // that takes lists would leave them dangling.
        std::initializer_list<Point> before;
        std::initializer_list<juce::Point<int>> stroke;
        Positions after;
    };

    // Cells are 24 pixels (240 ticks); y 0 is 127, y 63 is 64, y 127 is 0.
    const Case cases[] = {
        {"pencil on an empty lane", mirel::CurveEditor::Pencil, {}, {{50, 0}}, {{480, 127}}},
        {"pencil stroke across three grid lines",
         mirel::CurveEditor::Pencil,
         {},
         {{50, 63}, {75, 127}, {98, 0}},
         {{480, 64}, {720, 0}, {960, 127}}},
        {"pencil sets points inside the cell",
         mirel::CurveEditor::Pencil,
         {{500, 10, 0.5f, 0}, {600, 20, 0.5f, 0}},
         {{55, 63}},
         {{480, 64}, {500, 64}, {600, 64}}},
        {"steps in the middle of a lane",
         mirel::CurveEditor::Steps,
         {{0, 10, 0.5f, 0}, {2400, 20, 0.5f, 0}},
         {{50, 0}},
         {{0, 10}, {480, 10}, {480, 127}, {720, 127}, {720, 20}, {2400, 20}}},
        {"steps over the first cell start at the drawn level",
         mirel::CurveEditor::Steps,
         {{0, 30, 0.5f, 0}},
         {{5, 63}},
         {{0, 64}, {240, 64}}},
        {"steps on an empty lane", mirel::CurveEditor::Steps, {}, {{30, 128}}, {{240, 0}, {480, 0}}},
    };

    for (const auto& c : cases)
    {
        setPoints (c.before);
        // The mode persists in the editor from one case to the next, so it is set each time.
        editor.setDrawMode (c.mode);
        changes.count = 0;
        gesture (editor, c.stroke);

        EXPECT_EQ (positions(), c.after) << c.what;
        EXPECT_EQ (changes.count, 1) << c.what << ": told once, at the release";
        EXPECT_TRUE (editor.getSelectedPoints().isEmpty()) << c.what;
    }
}

TEST_F (CurveEditorTest, SelectAllDeleteAndTheMenusActOnTheirPoint)
{
    setPoints ({{1000, 10, 0.5f, 0}, {2000, 20, 0.5f, 0}, {3000, 30, 0.5f, 0}, {4000, 40, 0.5f, 0}});

    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey))) << "nothing selected";
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (editor.getSelectedPoints(), juce::Array<int> ({0, 1, 2, 3}));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::shiftModifier, 0)));

    // With a selection present this click must not add a point, unlike a click on an empty lane. A
    // fifth point would show up in the positions checked after the delete.
    click ({500, 0}); // empty space: clears the selection
    EXPECT_TRUE (editor.getSelectedPoints().isEmpty());
    click (at (1));
    click (at (3), juce::ModifierKeys::shiftModifier);
    changes.count = 0;
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (positions(), (Positions{{1000, 10}, {3000, 30}}));
    EXPECT_EQ (changes.count, 1);

    // The node menu is opened over point 1; the pointer then wanders to point 0 before choosing.
    editor.mouseMove (gestureEvent (editor, at (1), at (1), {}));
    // The menu is built for the index passed in and has to keep it. Point 1 is now the one at tick
    // 3000, because the delete above removed ticks 2000 and 4000.
    auto menu = editor.createPointMenu (editor.getHoveredPoint());
    editor.mouseMove (gestureEvent (editor, at (0), at (0), {}));
    ASSERT_EQ (editor.getHoveredPoint(), 0);

    // The iterator walks the menu's own items and does not keep the menu alive, so the menu has to
    // be a named variable. next() must succeed before getItem() is used.
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Delete Node");
    // Runs the item's callback directly, so the test needs no open popup and no message loop.
    items.getItem().action();
    EXPECT_EQ (positions(), (Positions{{1000, 10}})) << "the point under the menu went, not the hovered one";

    const auto laneMenu = editor.createLaneMenu();
    juce::PopupMenu::MenuItemIterator all (laneMenu);
    ASSERT_TRUE (all.next());
    EXPECT_EQ (all.getItem().text, "Delete all");
    all.getItem().action();
    EXPECT_TRUE (points().isEmpty());
    // One notification each for the delete key, the node menu and the lane menu.
    EXPECT_EQ (changes.count, 3);
}

TEST_F (CurveEditorTest, AnEmptyOrSizelessLaneNeverDividesByZero)
{
    setPoints ({{1000, 64, 0.5f, 0}});

    for (auto size : {juce::Point<int> (0, 0), {0, 128}, {1000, 0}})
    {
        editor.setSize (size.x, size.y);
        // The length is 0 only when the width is not, so the two possible divisors for converting
        // between ticks and pixels are zero in separate rounds.
        editor.setLength (size.x == 0 ? 10000 : 0);
        riffloom::test::renderToImage (editor);
        gesture (editor, {{0, 0}, {10, 10}});

        editor.setDrawMode (mirel::CurveEditor::Steps);
        gesture (editor, {{0, 0}, {10, 10}});
        // Back to the cursor mode, so that the next size again runs its first gesture in that mode
        // and its second with steps.
        editor.setDrawMode (mirel::CurveEditor::Cursor);

        for (auto& p : points())
        {
            // The gestures may edit points or leave them alone. The rule checked is that a value
            // never leaves 0 to 127, as a result computed from a zero height easily could.
            EXPECT_GE (p.value, 0);
            EXPECT_LE (p.value, 127);
        }
    }
}
