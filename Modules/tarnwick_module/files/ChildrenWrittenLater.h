#pragma once

namespace tarnwick
{
/**
    The children of a tree node, made one at a time while XmlTextWriter writes the node, so that
    a long list of them is never held as nodes at once. A node holds it as its only property,
    under `property`, and has no children of its own; the writer writes the children it makes,
    and no attribute. Other writers know nothing of it: such a node is for XmlTextWriter alone.

    The object must not change while the node is written; it is made on the thread that writes.
*/
class ChildrenWrittenLater : public juce::ReferenceCountedObject
{
public:
    /** No attribute has this name: the reader refuses names with blanks. */
    inline static const juce::Identifier property{"children written later"};

    virtual int getNumChildren() const = 0;

    /** Child index, 0 to getNumChildren() - 1, as a new tree. */
    virtual juce::ValueTree makeChild (int index) const = 0;

    /** The object the node holds, or nullptr. */
    static const ChildrenWrittenLater* of (const juce::ValueTree& tree)
    {
        return dynamic_cast<const ChildrenWrittenLater*> (tree.getProperty (property).getObject());
    }
};
} // namespace tarnwick
