#pragma once

namespace mirel
{
/** What of a component the screen can show: its ancestors clip whatever lies outside them, so
    inside a frame that scrolls it (a viewport) only part of it is ever seen. Message thread. */
struct ShownArea
{
    /** The part of the component, in its own coordinates, that every ancestor lets through; the
        whole component when none of it is (scrolled out of sight, or not yet laid out), so
        what is placed in it still lands somewhere. */
    static juce::Rectangle<int> of (const juce::Component& component);
};
} // namespace mirel
