/*
 * Turns mouse drags on a row's loop into tick ranges. mouseMove picks the edge, mouseDown keeps
 * the starting range and bounds, and mouseDrag proposes pixel bounds that checkBounds converts to
 * ticks, snaps, limits and writes back as both bounds and range. The sequence keeps its old loop
 * until mouseUp, where commitChanges copies the regions' ranges into it.
 */
namespace mirel
{
int NoteEditor::LoopRegion::LoopConstrainer::snap (int tick) const
{
    if (!snapToGrid || gridTicks <= 0)
        return tick;

    // Adding half a step before cutting down rounds to the nearest grid line: with a grid of 240,
    // 350 becomes 240 and 360 becomes 480.
    tick += gridTicks / 2;
    return tick - tick % gridTicks;
}

void NoteEditor::LoopRegion::LoopConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                           const juce::Rectangle<int>&,
                                                           const juce::Rectangle<int>& limits, bool,
                                                           bool isStretchingLeft, bool,
                                                           bool isStretchingRight)
{
    auto& editor = region.editor;
    const auto shown = editor.getLengthInTicks();
    const auto phraseLength = editor.getPhraseLength();

    snapToGrid = !juce::ModifierKeys::currentModifiers.isShiftDown();
    gridTicks = editor.getGridTicks();
    pixelsPerTick = shown > 0 ? (double)limits.getWidth() / (double)shown : 0.0;
    ticksPerPixel = pixelsPerTick > 0.0 ? 1.0 / pixelsPerTick : 0.0;

    const auto band = editor.getRowBounds (region.row);

    // A row without a loop is laid out across the whole phrase, so its drag starts from that span.
    // With a phrase of 1920 and a grid of 240, pulling the right edge to 1000 gives {0, 960}.
    if (dragOriginRange == RowLoop::none())
        dragOriginRange = {0, phraseLength};

    const auto minLength = snapToGrid ? gridTicks : 1;
    const auto ticksAt = [this] (int x) { return (int)((double)x * ticksPerPixel); };
    auto start = dragOriginRange.start;
    auto end = dragOriginRange.end;

    if (isStretchingRight)
    {
        end = snap (ticksAt (bounds.getRight()));
        end = end < start + minLength ? start + minLength : juce::jmin (end, phraseLength);
    }
    else if (isStretchingLeft)
    {
        start = snap (ticksAt (bounds.getX()));
        start = start < 0 ? 0 : juce::jmin (start, end - minLength);
    }
    else
    {
        // A move keeps the span and is limited by the ticks shown, not the phrase, so the end may
        // pass the phrase's end. The commit trims it: in a phrase of 1920, {1680, 2160} becomes
        // {1680, 1920}.
        const auto span = dragOriginRange.end - dragOriginRange.start;
        start = snap (ticksAt (bounds.getX()));
        start = start < 0 ? 0 : juce::jmin (start, shown - span);
        end = start + span;
    }

    const auto width = editor.getWidth();
    const auto toX = [width, shown] (int tick)
    { return shown > 0 ? juce::jlimit (0, width, juce::roundToInt ((double)width * tick / shown)) : 0; };

    // The bounds are rebuilt from the limited ticks, so the region jumps with the snapping and
    // stays in its row.
    const auto left = toX (start);
    bounds = {left, band.getY(), toX (end) - left, band.getHeight()};
    region.range = {start, juce::jmax (start, end)};
}

//==============================================================================
NoteEditor::LoopRegion::LoopRegion (NoteEditor& owner, int rowNumber, RowLoop loop)
    : row (rowNumber)
    , range (loop)
    , editor (owner)
{
}

NoteEditor::LoopRegion::~LoopRegion() = default;

// In other cursor modes clicks pass through to whatever lies behind.
bool NoteEditor::LoopRegion::hitTest (int, int) { return editor.getCursorMode() == Loop; }

void NoteEditor::LoopRegion::paint (juce::Graphics& g)
{
    const auto width = (float)getWidth();
    const auto height = getHeight();
    const auto active = range.end - range.start > 0 || isMouseOver();

    if (editor.getCursorMode() == Loop)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) (active ? 51 : 26)));

    if (!active)
        return;

    const auto marker = juce::Colours::white.withAlpha ((juce::uint8)204);
    juce::Path triangles;
    triangles.addTriangle (0.0f, 3.0f, 6.0f, (float)(height / 2), 0.0f, (float)(height - 3));
    triangles.addTriangle (width, 3.0f, width - 6.0f, (float)(height / 2), width, (float)(height - 3));
    g.setColour (marker);
    g.fillPath (triangles);
    g.drawRect (getLocalBounds(), 1);
}

void NoteEditor::LoopRegion::mouseMove (const juce::MouseEvent& e)
{
    const auto x = juce::roundToInt (e.position.x);

    // The right edge is tested first, so a region up to 5 pixels wide can only be resized from the
    // right, and one under 12 has no middle to move it by. dragEdge then holds for the whole drag.
    if (x >= getWidth() - 5)
    {
        dragEdge = 1;
        setMouseCursor (juce::MouseCursor::RightEdgeResizeCursor);
    }
    else if (x > 5)
    {
        dragEdge = 0;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }
    else
    {
        dragEdge = -1;
        setMouseCursor (juce::MouseCursor::LeftEdgeResizeCursor);
    }
}

void NoteEditor::LoopRegion::mouseEnter (const juce::MouseEvent&) { repaint(); }

void NoteEditor::LoopRegion::mouseExit (const juce::MouseEvent&) { repaint(); }

void NoteEditor::LoopRegion::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        editor.mouseDown (e.getEventRelativeTo (&editor));
        return;
    }

    if (e.getNumberOfClicks() >= 2)
    {
        editor.resetLoopRegion (row);
        return;
    }

    // Each drag step is worked out from this start, not from the previous step, so snapping errors
    // don't add up.
    constrainer.dragOriginRange = editor.getRowLoop (row);
    dragOriginBounds = getBounds();
}

void NoteEditor::LoopRegion::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    const auto delta = juce::roundToInt (e.position.x - e.mouseDownPosition.x);
    auto target = dragOriginBounds;

    if (dragEdge == 1)
    {
        target.setWidth (dragOriginBounds.getWidth() + delta);
    }
    else if (dragEdge == 0)
    {
        target.setX (dragOriginBounds.getX() + delta);
    }
    else
    {
        const auto newX = dragOriginBounds.getX() + delta;
        // The right edge stays put while the left follows the mouse; the width stops at zero if
        // the mouse passes it.
        target = {newX, getY(), juce::jmax (getWidth() + getX() - newX, 0), getHeight()};
    }

    constrainer.setBoundsForComponent (this, target, false, dragEdge == -1, false, dragEdge == 1);
}

void NoteEditor::LoopRegion::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    // A loop over the whole phrase is stored as no loop. This must precede the commit, which reads
    // range.
    if (range == RowLoop{0, editor.getPhraseLength()})
        range = RowLoop::none();

    editor.commitChanges (loopChanged);
}
} // namespace mirel
