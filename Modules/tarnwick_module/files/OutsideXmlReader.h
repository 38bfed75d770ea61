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

    /** A child handed to TreeFilter::takeChild: its elements as the text holds them, the child
        first and then those inside it in the order of the text, without a tree of them. Each
        attribute reads as the whole number (int) juce::var gives of the property parseTree would
        make of it: text as juce::String::getIntValue reads it, a binary ("base64:") one under
        its name without the prefix, as 0. The reader reuses it for the next child. */
    class TakenChild
    {
    public:
        const juce::Identifier& getType (int element) const { return *elements[(size_t)element].type; }

        /** The first element of that type right inside the given one, or -1. */
        int findChild (int element, const juce::Identifier& type) const;

        int getNumAttributes (int element) const { return elements[(size_t)element].numAttributes; }

        const juce::Identifier& getAttributeName (int element, int index) const
        {
            return *attributes[elements[(size_t)element].firstAttribute + (size_t)index].first;
        }

        int getIntAttribute (int element, int index) const
        {
            return attributes[elements[(size_t)element].firstAttribute + (size_t)index].second;
        }

        /** The reader's: forgets the elements of the child before. */
        void clear();

        /** The reader's: adds an element inside the given one (-1 for the child) and gives its place. */
        int add (const juce::Identifier& type, int parent);

        /** The reader's: adds an attribute to the element added last. */
        void addAttribute (const juce::Identifier& name, int value);

    private:
        struct Element
        {
            const juce::Identifier* type;
            int parent;
            size_t firstAttribute;
            int numAttributes;
        };

        std::vector<Element> elements;
        std::vector<std::pair<const juce::Identifier*, int>> attributes;
    };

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
            child holds is handed over with it, without asking keepElement. */
        virtual bool takesChildren (const juce::ValueTree&) { return false; }

        /** A child of an element takesChildren chose, complete. Nothing may keep it. */
        virtual void takeChild (juce::ValueTree&, const TakenChild&) {}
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
