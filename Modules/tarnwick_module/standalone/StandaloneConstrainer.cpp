/*
 * Turns a proposed window rectangle into the size its editor would have, lets the editor's
 * constrainer correct that, and turns the answer back into a window rectangle. The window's size
 * is as shown on screen and includes two borders, while the editor's limits are unscaled, so
 * checkBounds converts in both directions. The start and end of a drag only switch a flag on the
 * content, whose resized() then passes the new size on.
 */
namespace tarnwick
{
namespace
{
    // Moves the dragged edges only. The opposite edge stays, so the rectangle shrinks instead of
    // sliding: with the area's top at 25, a top dragged to 10 above a bottom at 500 becomes 25,
    // and the height 475.
    juce::Rectangle<int> stoppedAt (juce::Rectangle<int> area, juce::Rectangle<int> bounds, bool top,
                                    bool left, bool bottom, bool right)
    {
        if (top)
            bounds.setTop (juce::jmax (bounds.getY(), area.getY()));
        if (left)
            bounds.setLeft (juce::jmax (bounds.getX(), area.getX()));
        if (bottom)
            bounds.setBottom (juce::jmin (bounds.getBottom(), area.getBottom()));
        if (right)
            bounds.setRight (juce::jmin (bounds.getRight(), area.getRight()));
        return bounds;
    }
} // namespace

void StandaloneConstrainer::resizeStart()
{
    if (content != nullptr)
        content->setResizingByUser (true);
}

void StandaloneConstrainer::resizeEnd()
{
    if (content != nullptr)
        content->setResizingByUser (false);
}

void StandaloneConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                         const juce::Rectangle<int>& limits, bool stretchingTop,
                                         bool stretchingLeft, bool stretchingBottom, bool stretchingRight)
{
    auto* editor = content != nullptr ? content->getEditor() : nullptr;
    auto* window = content != nullptr ? content->findParentComponentOfClass<StandaloneWindow>() : nullptr;
    auto* editorConstrainer = editor != nullptr ? editor->getConstrainer() : nullptr;

    if (editorConstrainer == nullptr || window == nullptr)
    {
        ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, stretchingTop, stretchingLeft,
                                                 stretchingBottom, stretchingRight);
        return;
    }

    // A dragged edge stops at the work area of the window's display.
    const auto area = window->getWorkArea();
    bounds = stoppedAt (area, bounds, stretchingTop, stretchingLeft, stretchingBottom, stretchingRight);

    // The editor's limits are in its own size, before its GUI scale; the window shows it scaled.
    const auto scale = content->getEditorScale();
    const auto scaled = [] (juce::Rectangle<int> r, float factor)
    {
        return r.withSize (juce::roundToInt ((float)r.getWidth() * factor),
                           juce::roundToInt ((float)r.getHeight() * factor));
    };

    const auto windowBorder = window->getContentComponentBorder();
    const auto frame = juce::BorderSize<int> (StandaloneContentComponent::border);
    // At scale 1.5, 900 x 600 inside both borders becomes 600 x 400 here. The previous bounds need
    // the same conversion, or the constrainer would compare sizes in different units.
    auto proposed = scaled (frame.subtractedFrom (windowBorder.subtractedFrom (bounds)), 1.0f / scale);
    const auto before = scaled (frame.subtractedFrom (windowBorder.subtractedFrom (previous)), 1.0f / scale);

    editorConstrainer->checkBounds (proposed, before, limits, stretchingTop, stretchingLeft, stretchingBottom,
                                    stretchingRight);

    // Where even the editor's least size does not fit, the window takes the work area's.
    const auto checked = windowBorder.addedTo (frame.addedTo (scaled (proposed, scale)));
    // Only the size of the answer counts; a position changed by the editor's constrainer is
    // dropped.
    bounds = checked.withPosition (bounds.getPosition())
                 .withWidth (juce::jmin (checked.getWidth(), area.getWidth()))
                 .withHeight (juce::jmin (checked.getHeight(), area.getHeight()));

    // The height may have been corrected, so y is worked out again from the edge that must not
    // move: a previous bottom of 700 and a height of 500 give y 200.
    if (stretchingTop && !stretchingBottom)
        bounds.setY (previous.getBottom() - bounds.getHeight());
    else if (stretchingBottom && !stretchingTop)
        bounds.setY (previous.getY());

    if (stretchingLeft && !stretchingRight)
        bounds.setX (previous.getRight() - bounds.getWidth());
    else if (stretchingRight && !stretchingLeft)
        bounds.setX (previous.getX());
}
} // namespace tarnwick
