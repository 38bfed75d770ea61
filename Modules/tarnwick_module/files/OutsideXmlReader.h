#pragma once

namespace tarnwick
{
/**
    The one way in for XML that comes from outside the plug-in: host chunks, preset files and
    version-1 files. The framework's parser expands DTD entities recursively, opens files that
    a DOCTYPE names when it reads from a file, and recurses once per nesting level, so crafted
    text could overflow the stack, hang on a device or pull another file's text into the state.

    Before any parser sees the text, a linear check accepts only plain well-formed XML: no
    DOCTYPE, ENTITY or other declaration, only the predefined and numeric character
    references, and no deeper nesting than maxDepth. Anything else reads as unreadable
    (nullptr), like text that is not XML. The text is always parsed from memory.

    Any thread; keeps no state.
*/
class OutsideXmlReader
{
public:
    /** The state is seven levels deep (root, sequences, sequence, controllers, controller,
        points, point); this leaves room for a few more without letting a parser near the stack's end. */
    static constexpr int maxDepth = 16;

    /** The document's root element, or nullptr when the text is refused or not XML. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** The same for the framework's binary chunk form (copyXmlToBinary): magic, length, text. */
    static std::unique_ptr<juce::XmlElement> parseBinary (const void* data, int sizeInBytes);

    /** Why the text is refused before parsing; empty when a parser may see it. */
    static juce::String findRefusal (const juce::String& text);
};
} // namespace tarnwick
