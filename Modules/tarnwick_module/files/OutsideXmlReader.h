#pragma once

namespace tarnwick
{
/**
    The one way in for XML that comes from outside the plug-in: host chunks, preset files,
    version-1 files and the settings file. The framework's parser was never made for such
    text: it expands DTD entities, opens files a DOCTYPE names, recurses once per level, loops
    on some instructions and grows values one character at a time.

    Expat reads the text instead (streaming, no recursion, strict UTF-8 and well-formedness)
    and the framework's tree is built from its callbacks, in time linear in the text. Plain
    XML only: any DOCTYPE (and so every entity declaration) is refused, and so are nesting
    deeper than maxDepth and names the plug-in never writes. Anything refused reads as
    unreadable (nullptr), like text that is not XML. The text is always parsed from memory.

    Any thread; keeps no state.
*/
class OutsideXmlReader
{
public:
    /** The state is seven levels deep (root, sequences, sequence, controllers, controller,
        points, point); this leaves room for a few more without letting a parser near the stack's end. */
    static constexpr int maxDepth = 16;

    /** Setting an attribute on the framework's element searches those already set, and each
        new name goes into the framework's global name pool: both bounds keep a document of
        millions of names from taking quadratic time. The plug-in writes a few dozen. */
    static constexpr int maxAttributesPerElement = 256;
    static constexpr int maxDistinctNames = 4096;

    /** The document's root element, or nullptr when the text is refused or not XML. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** The root element with its attributes and text but without child elements, or nullptr
        when parse would give nullptr: the whole text is checked the same way. A listing that
        reads the root's attributes of long documents needs no tree of them. */
    static std::unique_ptr<juce::XmlElement> parseRoot (const juce::String& text);

    /** The same as parse for the framework's binary chunk form (copyXmlToBinary): magic, length, text. */
    static std::unique_ptr<juce::XmlElement> parseBinary (const void* data, int sizeInBytes);

    /** Decides, while a document is read into a value tree, which of its elements are built. */
    class TreeFilter
    {
    public:
        virtual ~TreeFilter() = default;

        /** Whether the element is built. It holds its type and properties, nothing inside it
            yet, and may lose properties here; the parent (invalid for the root) holds the
            children kept before it, and may lose one this element takes the place of.
            Nothing inside a refused element is built, though all of it is checked. */
        virtual bool keepElement (juce::ValueTree& parent, juce::ValueTree& element) = 0;

        /** Whether the children of an element just kept are handed to takeChild one by one
            instead of being built into it: for the many small elements of a long state. What a
            child holds is built into it whole, without asking keepElement. */
        virtual bool takesChildren (const juce::ValueTree&) { return false; }

        /** A child of an element takesChildren chose, complete. Its properties that are whole
            numbers from -128 to 9999, written as such, are ints; the rest are as parseTree
            makes them. The child is reused for the next one: nothing may keep it. */
        virtual void takeChild (juce::ValueTree&, const juce::ValueTree&) {}
    };

    /** The document as ValueTree::fromXml would make it of parse's tree, but holding only what the
        filter keeps and built straight from the text, so a long state is never held twice;
        an invalid tree when parse would give nullptr. */
    static juce::ValueTree parseTree (const juce::String& text, TreeFilter& filter);

    /** The same as parseTree for the framework's binary chunk form. */
    static juce::ValueTree parseBinaryTree (const void* data, int sizeInBytes, TreeFilter& filter);

    /** Why the text is refused; empty when it reads. */
    static juce::String findRefusal (const juce::String& text);
};
} // namespace tarnwick
