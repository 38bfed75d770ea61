namespace tarnwick
{
void StandaloneConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                         const juce::Rectangle<int>& limits, bool stretchingTop,
                                         bool stretchingLeft, bool stretchingBottom, bool stretchingRight)
{
    auto* editor = content != nullptr ? content->getEditor() : nullptr;
    auto* window =
        content != nullptr ? content->findParentComponentOfClass<juce::ResizableWindow>() : nullptr;
    auto* editorConstrainer = editor != nullptr ? editor->getConstrainer() : nullptr;

    if (editorConstrainer == nullptr || window == nullptr)
    {
        ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, stretchingTop, stretchingLeft,
                                                 stretchingBottom, stretchingRight);
        return;
    }

    // The editor's limits are in its own size, before its GUI scale; the window shows it scaled.
    const auto scale = content->getEditorScale();
    const auto scaled = [] (juce::Rectangle<int> r, float factor)
    {
        return r.withSize (juce::roundToInt ((float)r.getWidth() * factor),
                           juce::roundToInt ((float)r.getHeight() * factor));
    };

    const auto windowBorder = window->getContentComponentBorder();
    const auto frame = juce::BorderSize<int> (StandaloneContentComponent::border);
    auto proposed = scaled (frame.subtractedFrom (windowBorder.subtractedFrom (bounds)), 1.0f / scale);
    const auto before = scaled (frame.subtractedFrom (windowBorder.subtractedFrom (previous)), 1.0f / scale);

    editorConstrainer->checkBounds (proposed, before, limits, stretchingTop, stretchingLeft, stretchingBottom,
                                    stretchingRight);

    const auto checked = windowBorder.addedTo (frame.addedTo (scaled (proposed, scale)));
    bounds = checked.withPosition (bounds.getPosition());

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
