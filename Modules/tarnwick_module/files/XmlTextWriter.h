#pragma once

namespace tarnwick
{
/**
    Writes the text the framework's XML writer makes (juce::XmlElement::writeTo with the given
    format: the same header, indentation, attribute wrapping, escapes and character references),
    byte for byte, with one difference: characters that XML 1.0 cannot hold are left out. The
    framework writes them as numeric references (&#1;), which no conforming parser reads, so a
    pasted control character in one name made the whole document unreadable.

    A tree is written as the XML its createXml would make, without making it: host chunks of
    long phrases are tens of megabytes of elements. A node holding ChildrenWrittenLater is written
    with the children it makes.

    Any thread; keeps no state.
*/
class XmlTextWriter
{
public:
    /** Tab, line feed, carriage return and everything from U+0020 except surrogates, U+FFFE and U+FFFF. */
    static bool isXmlCharacter (juce::juce_wchar character) noexcept;

    static juce::String toString (const juce::XmlElement& element,
                                  const juce::XmlElement::TextFormat& format = {});

    static juce::String toString (const juce::ValueTree& tree,
                                  const juce::XmlElement::TextFormat& format = {});

    /** The framework's binary chunk form (copyXmlToBinary) of the tree's XML: magic, length,
        single-line text, a terminating zero. */
    static void writeBinary (const juce::ValueTree& tree, juce::MemoryBlock& destination);
};
} // namespace tarnwick
