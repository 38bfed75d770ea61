/*
 * Sizes the note editor from the view and two zoom factors and keeps its place when either
 * changes. The zoom methods change a factor and call updateZoom, which raises it to at least 1,
 * resizes the editor, restores the centre and tells the listeners. zoomToFit and resized then set
 * a scroll position of their own, which has to come last because it depends on the editor's new
 * size.
 */
namespace mirel
{
ScrollableNoteEditor::ScrollableNoteEditor()
{
    setViewedComponent (&noteEditor, false);
    getHorizontalScrollBar().setAutoHide (false);
    getVerticalScrollBar().setAutoHide (false);
    setScrollBarThickness (10);
    setScrollBarsShown (false, false, true, true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

// The viewport does not own the editor, a member of this class, so it lets go of it before the
// members are destroyed.
ScrollableNoteEditor::~ScrollableNoteEditor() { setViewedComponent (nullptr, false); }

void ScrollableNoteEditor::updateZoom()
{
    // The centre is kept as a share of the old size, so it is read before the resize. A 500-pixel
    // view at x 250 of a 1000-pixel editor gives 0.5; at factor 3 the editor becomes 1500 wide and
    // x becomes 750 - 250 = 500.
    const auto visible = getViewArea();
    const auto editorWidth = noteEditor.getWidth();
    const auto editorHeight = noteEditor.getHeight();

    // An editor that has no size yet has no centre to keep.
    const auto cx =
        editorWidth > 0 ? (float)(visible.getX() + visible.getWidth() / 2) / (float)editorWidth : 0.0f;
    const auto cy =
        editorHeight > 0 ? (float)(visible.getY() + visible.getHeight() / 2) / (float)editorHeight : 0.0f;

    horizontalZoom = juce::jmax (1.0f, horizontalZoom);
    verticalZoom = juce::jmax (1.0f, verticalZoom);

    const auto viewWidth = getWidth();
    const auto viewHeight = getHeight();
    const auto newWidth = juce::jmax (viewWidth, juce::roundToInt ((float)viewWidth * horizontalZoom));
    const auto newHeight = juce::jmax (viewHeight, juce::roundToInt ((float)viewHeight * verticalZoom));
    noteEditor.setBounds (0, 0, newWidth, newHeight);

    if (horizontalZoom != 1.0f || verticalZoom != 1.0f)
    {
        const auto after = getViewArea();
        setViewPosition (juce::roundToInt ((float)newWidth * cx) - after.getWidth() / 2,
                         juce::roundToInt ((float)newHeight * cy) - after.getHeight() / 2);
    }

    listeners.call ([this] (Listener& l) { l.viewChanged (this); });
}

void ScrollableNoteEditor::zoomToFit()
{
    const auto used = noteEditor.getUsedRowRange();
    const auto lowest = used.first < 0 ? 45 : used.first;
    const auto highest = used.second < 0 ? 75 : used.second;

    // With no rows there is nothing to fit: the plain view is the safe answer.
    const auto rows = noteEditor.getRowRange().getEnd();

    // Integer division: rows already 21 pixels or higher at factor 1 are not enlarged. Otherwise
    // 128 rows with 45 to 75 in use give 128 / 36, about 3.56, so 36 rows fill the view.
    if (rows <= 0 || getHeight() / rows > 20)
        verticalZoom = 1.0f;
    else
        verticalZoom = (float)rows / (float)(highest - lowest + 6);

    updateZoom();

    const auto height = (float)noteEditor.getHeight();

    if (rows <= 0 || height <= 0.0f)
    {
        setViewPosition (0, 0);
        return;
    }

    // The heights cancel out, leaving (row height - 1) x (rows - highest): height 1422, 128 rows
    // and highest 75 give about 10.1 x 53, so y is 535.
    const auto y = ((height / (float)rows - 1.0f) / height) * (float)(rows - highest) * height;
    setViewPosition (0, (int)y);
}

void ScrollableNoteEditor::resetZoomAndFit()
{
    horizontalZoom = 1.0f;
    zoomToFit();
}

void ScrollableNoteEditor::zoomInHorizontally()
{
    horizontalZoom += 1.0f;
    updateZoom();
    noteEditor.grabKeyboardFocus();
}

void ScrollableNoteEditor::zoomOutHorizontally()
{
    // From 1 this gives 0, which updateZoom raises back to 1.
    horizontalZoom -= 1.0f;
    updateZoom();
    noteEditor.grabKeyboardFocus();
}

void ScrollableNoteEditor::zoomInVertically()
{
    verticalZoom += 1.0f;
    updateZoom();
    noteEditor.grabKeyboardFocus();
}

void ScrollableNoteEditor::zoomOutVertically()
{
    verticalZoom -= 1.0f;
    updateZoom();
    noteEditor.grabKeyboardFocus();
}

juce::Range<int> ScrollableNoteEditor::getVisibleTickRange() const
{
    const auto editorWidth = noteEditor.getWidth();

    if (editorWidth <= 0)
        return {};

    const auto length = (float)noteEditor.getPhraseLength();
    // A 500-pixel view of a 1500-pixel editor with 1920 ticks gives 0 to 640, wherever it is
    // scrolled.
    return {0, juce::roundToInt ((float)getViewWidth() / (float)editorWidth * length)};
}

void ScrollableNoteEditor::addListener (Listener* l) { listeners.add (l); }

void ScrollableNoteEditor::removeListener (Listener* l) { listeners.remove (l); }

void ScrollableNoteEditor::visibleAreaChanged (const juce::Rectangle<int>&)
{
    listeners.call ([this] (Listener& l) { l.viewChanged (this); });
}

void ScrollableNoteEditor::resized()
{
    // Read before the base class and updateZoom change the view area and the row heights.
    const auto before = getViewArea();
    const auto row = noteEditor.yToRow (before.getCentreY());
    const auto centreX = before.getX() + before.getWidth() / 2;

    juce::Viewport::resized();
    updateZoom();

    // The row that was in the middle stays there, wherever it lies in the editor's own row range.
    const auto after = getViewArea();
    setViewPosition (centreX - after.getWidth() / 2,
                     noteEditor.getRowBounds (row).getCentreY() - after.getHeight() / 2);
}
} // namespace mirel
