#pragma once

namespace mirel
{
/** Helpers for editors with one child per note.

    The framework asks the window system whether a visible child is showing every time the child
    is moved or removed: one round trip to the display per note, which for tens of thousands of
    notes holds the message thread for seconds. A hidden child is not asked about, so these hide
    the child around the change. What the user sees afterwards is the same. Message thread only. */
namespace quiet
{
    /** Moves a child; a child already at those bounds is left alone. */
    inline void setBounds (juce::Component& child, juce::Rectangle<int> bounds)
    {
        if (child.getBounds() == bounds)
            return;

        if (!child.isVisible())
        {
            child.setBounds (bounds);
            return;
        }

        child.setVisible (false);
        child.setBounds (bounds);
        child.setVisible (true);
    }

    /** Removes a child by its index, so a list of them is not searched once per child. */
    inline void removeChild (juce::Component& parent, int index)
    {
        if (auto* child = parent.getChildComponent (index))
        {
            child->setVisible (false);
            parent.removeChildComponent (index);
        }
    }

    /** Removes a child, searching from the last one: the children added last go first when a
        phrase is replaced. */
    inline void removeChild (juce::Component& parent, juce::Component& child)
    {
        for (int i = parent.getNumChildComponents(); --i >= 0;)
        {
            if (parent.getChildComponent (i) == &child)
            {
                removeChild (parent, i);
                return;
            }
        }
    }

    /** Takes a component off its parent and its children off it before they are deleted, so that
        deleting each child neither asks the window system about the whole window nor searches
        the list of children. */
    inline void releaseChildren (juce::Component& component)
    {
        if (auto* parent = component.getParentComponent())
            parent->removeChildComponent (&component);

        component.removeAllChildren();
    }
} // namespace quiet
} // namespace mirel
