/*
 * Walks up the parent chain, cutting the component's bounds down to each ancestor's after
 * converting those into the component's own coordinates.
 */
namespace mirel
{
juce::Rectangle<int> ShownArea::of (const juce::Component& component)
{
    auto shown = component.getLocalBounds();

    for (auto* parent = component.getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
        shown = shown.getIntersection (component.getLocalArea (parent, parent->getLocalBounds()));

    return shown.isEmpty() ? component.getLocalBounds() : shown;
}
} // namespace mirel
