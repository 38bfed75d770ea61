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

    const auto windowBorder = window->getContentComponentBorder();
    const auto frame = juce::BorderSize<int> (StandaloneContentComponent::border);
    auto proposed = frame.subtractedFrom (windowBorder.subtractedFrom (bounds));
    const auto before = frame.subtractedFrom (windowBorder.subtractedFrom (previous));

    editorConstrainer->checkBounds (proposed, before, limits, stretchingTop, stretchingLeft, stretchingBottom,
                                    stretchingRight);

    const auto checked = windowBorder.addedTo (frame.addedTo (proposed));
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
