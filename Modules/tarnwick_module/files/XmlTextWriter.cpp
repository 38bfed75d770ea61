/*
 * Turns an XmlElement or a ValueTree into XML text in one growing string. ElementNode and TreeNode
 * give both sources the same interface, so the layout code is written once as templates. toString
 * and writeBinary call writeDocument, which writes the header and hands the root to LayoutWriter;
 * that recurses through forEachChild and appends everything to one Output. Attribute values and
 * text pass through addEscaped, while tags, attribute names, the header and the dtd are added
 * unchanged.
 */
#include <charconv>
#include <cstring>
#include <string>

namespace tarnwick
{
namespace
{
    /** The characters the framework's writer copies as they are; it writes every other one as an
        entity or a numeric reference. */
    constexpr bool isWrittenAsItIs (int c)
    {
        // Besides the markup characters, ^ and ` are absent from this list, so they come out as
        // &#94; and &#96;.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '
               || c == '.' || c == ',' || c == ';' || c == ':' || c == '-' || c == '(' || c == ')' || c == '_'
               || c == '+' || c == '=' || c == '?' || c == '!' || c == '$' || c == '#' || c == '@' || c == '['
               || c == ']' || c == '/' || c == '|' || c == '*' || c == '%' || c == '~' || c == '{' || c == '}'
               || c == '\'' || c == '\\';
    }

    // Filled at compile time, so the escaping loop needs one lookup per byte. An index must stay
    // below 128; addEscaped handles larger bytes before it looks here.
    struct AsciiTable
    {
        constexpr AsciiTable()
        {
            for (int c = 0; c < 128; ++c)
                asItIs[c] = isWrittenAsItIs (c);
        }

        bool asItIs[128] = {};
    };

    constexpr AsciiTable ascii;

    /** The text being written, in one growing buffer: the framework's stream takes a call per byte. */
    class Output
    {
    public:
        void add (char c) { text.push_back (c); }
        void add (const char* s) { text.append (s); }
        void add (const juce::String& s) { text.append (s.toRawUTF8(), s.getNumBytesAsUTF8()); }
        // A negative count cast to size_t would ask for an enormous string, hence the clamp to 0.
        void addSpaces (int count) { text.append ((size_t)juce::jmax (0, count), ' '); }

        template <typename Integer>
        void addNumber (Integer number)
        {
            // The longest 64-bit integer takes 20 characters with its sign, so to_chars cannot run
            // out of room and its error code needs no check. It writes no terminator; the length
            // comes from the returned end.
            char digits[24];
            const auto end = std::to_chars (digits, digits + sizeof (digits), number).ptr;
            text.append (digits, (size_t)(end - digits));
        }

        // Attributes pass true for changeNewLines, because a parser turns a raw line break in an
        // attribute value into a space; as &#10; it survives. Text passes false and keeps its line
        // breaks. For example, "a<b" followed by a line feed becomes a&lt;b&#10; in an attribute.
        // A tab becomes &#9; in both cases.
        void addEscaped (const juce::String& value, bool changeNewLines)
        {
            for (const auto* p = value.toRawUTF8(); *p != 0;)
            {
                // Plain char may be signed; without the cast, bytes of a multi-byte character
                // could be negative, miss the test below and index the table out of range.
                const auto byte = (unsigned char)*p;

                if (byte >= 0x80)
                {
                    // Decodes the whole sequence and moves p to the first byte of the next
                    // character: the two bytes C3 A9 (é) become the single reference &#233;.
                    juce::CharPointer_UTF8 character (p);
                    addReference (character.getAndAdvance());
                    p = character.getAddress();
                    continue;
                }

                ++p;

                if (ascii.asItIs[byte])
                    add ((char)byte);
                else if (byte == '&')
                    add ("&amp;");
                else if (byte == '"')
                    add ("&quot;");
                else if (byte == '>')
                    add ("&gt;");
                else if (byte == '<')
                    add ("&lt;");
                else if ((byte == '\n' || byte == '\r') && !changeNewLines)
                    add ((char)byte);
                else
                    addReference (byte);
            }
        }

        size_t size() const noexcept { return text.size(); }

        std::string text;

    private:
        // Both routes to a numeric reference end here, so this one test is what drops characters
        // XML cannot hold: code 1 vanishes, code 9 becomes &#9;.
        void addReference (juce::juce_wchar character)
        {
            if (!XmlTextWriter::isXmlCharacter (character))
                return;

            add ("&#");
            // juce_wchar can be wchar_t, for which std::to_chars has no overload.
            addNumber ((juce::uint32)character);
            add (';');
        }
    };

    /** An element of the framework's tree. */
    struct ElementNode
    {
        // Only a reference: the element must outlive the node, which holds since nodes exist just
        // for the walk.
        const juce::XmlElement& element;

        const juce::String& getTag() const { return element.getTagName(); }
        bool isText() const { return element.isTextElement(); }
        const juce::String& getText() const { return element.getText(); }
        int getNumAttributes() const { return element.getNumAttributes(); }

        void writeAttribute (Output& out, int index) const
        {
            out.add (element.getAttributeName (index));
            out.add ("=\"");
            out.addEscaped (element.getAttributeValue (index), true);
            out.add ('"');
        }

        template <typename Visit>
        void forEachChild (Visit&& visit) const
        {
            for (auto* child = element.getFirstChildElement(); child != nullptr;
                 child = child->getNextElement())
                visit (ElementNode{*child});
        }
    };

    /** A tree node, written as the element its createXml makes: properties as attributes (binary
        ones in base 64 under a "base64:" name), children as child elements, no text. */
    struct TreeNode
    {
        // A ValueTree is a counted handle, so holding it by value keeps a child from makeChild
        // alive while it is written. It must stay declared before later, whose initialiser reads
        // it.
        juce::ValueTree tree;
        const ChildrenWrittenLater* later = ChildrenWrittenLater::of (tree);

        juce::String getTag() const { return tree.getType().toString(); }
        bool isText() const { return false; }
        juce::String getText() const { return {}; }
        // A node that makes its children later is written without attributes, even if it holds
        // properties.
        int getNumAttributes() const { return later != nullptr ? 0 : tree.getNumProperties(); }

        void writeAttribute (Output& out, int index) const
        {
            const auto name = tree.getPropertyName (index);
            const auto& value = *tree.getPropertyPointer (name);

            // The encoding is MemoryBlock's own, not standard base 64, so a reader has to decode
            // it with fromBase64Encoding.
            if (auto* binary = value.getBinaryData())
            {
                out.add ("base64:");
                out.add (name.toString());
                out.add ("=\"");
                out.addEscaped (binary->toBase64Encoding(), true);
            }
            else
            {
                out.add (name.toString());
                out.add ("=\"");

                // Numbers need no escapes; the framework's conversion writes them as plain digits.
                if (value.isInt())
                    out.addNumber ((int)value);
                else if (value.isInt64())
                    out.addNumber ((juce::int64)value);
                else
                    out.addEscaped (value.toString(), true);
            }

            out.add ('"');
        }

        template <typename Visit>
        void forEachChild (Visit&& visit) const
        {
            // Each made child is written and let go before the next is made.
            if (later != nullptr)
                for (int i = 0; i < later->getNumChildren(); ++i)
                    visit (TreeNode{later->makeChild (i)});
            else
                for (int i = 0; i < tree.getNumChildren(); ++i)
                    visit (TreeNode{tree.getChild (i)});
        }
    };

    /** The layout of juce::XmlElement::writeElementAsText. */
    class LayoutWriter
    {
    public:
        // A null newLineChars becomes an empty string, so add never gets a null pointer.
        LayoutWriter (Output& output, const juce::XmlElement::TextFormat& format)
            : out (output)
            , lineWrapLength (format.lineWrapLength)
            , newLine (format.newLineChars != nullptr ? format.newLineChars : "")
        {
        }

        // Writes one element and, by recursion, all below it. A negative indentation means
        // single-line layout: no line breaks or leading spaces are added at that level.
        template <typename Node>
        void writeElement (const Node& node, int indentation)
        {
            if (indentation >= 0)
                out.addSpaces (indentation);

            // Reached only by a root that is itself text; the loop below writes text children
            // without recursing.
            if (node.isText())
            {
                out.addEscaped (node.getText(), false);
                return;
            }

            const auto& tag = node.getTag();
            out.add ('<');
            out.add (tag);
            // Lines wrapped attributes up under the first one. For the tag PRESET at indentation 2
            // this gives 2 + 6 + 1 = 9 spaces, and the space before each attribute puts its name
            // in column 10, just as on the first line.
            writeAttributes (node, indentation, indentation + tag.length() + 1);

            auto hasChildren = false;
            auto lastWasText = false;

            node.forEachChild (
                [&] (const auto& child)
                {
                    // The start tag is closed when the first child turns up, which leaves a
                    // childless element free to end in "/>".
                    if (!std::exchange (hasChildren, true))
                        out.add ('>');

                    if (child.isText())
                    {
                        out.addEscaped (child.getText(), false);
                        lastWasText = true;
                        return;
                    }

                    // White space added after text would become part of that text, so an element
                    // that follows text stays on its line.
                    if (indentation >= 0 && !lastWasText)
                        out.add (newLine);

                    // An element after text starts at 0 so that it gets no leading spaces.
                    // Otherwise the level grows by 2, or stays negative in single-line layout.
                    writeElement (child, lastWasText ? 0 : indentation + (indentation >= 0 ? 2 : 0));
                    lastWasText = false;
                });

            if (!hasChildren)
            {
                out.add ("/>");
                return;
            }

            // Puts the end tag on its own line only after an element child; an element ending in
            // text closes right behind it.
            if (indentation >= 0 && !lastWasText)
            {
                out.add (newLine);
                out.addSpaces (indentation);
            }

            out.add ("</");
            out.add (tag);
            out.add ('>');
        }

    private:
        template <typename Node>
        void writeAttributes (const Node& node, int indentation, int attributeIndentation)
        {
            // Counts the bytes of attributes since the last break, without tag or indentation. The
            // test comes before each attribute, so a line passes the limit before it breaks: with
            // a limit of 60 and attributes of 25 bytes, the count reaches 75 after three and the
            // fourth wraps.
            size_t lineLength = 0;

            for (int i = 0; i < node.getNumAttributes(); ++i)
            {
                if ((int)lineLength > lineWrapLength && indentation >= 0)
                {
                    out.add (newLine);
                    out.addSpaces (attributeIndentation);
                    lineLength = 0;
                }

                const auto start = out.size();
                out.add (' ');
                node.writeAttribute (out, i);
                lineLength += out.size() - start;
            }
        }

        Output& out;
        const int lineWrapLength;
        // Borrowed from the caller's format, which has to outlive the writer.
        const char* const newLine;
    };

    /** juce::XmlElement::writeTo into text. */
    template <typename Node>
    std::string writeDocument (const Node& root, const juce::XmlElement::TextFormat& format)
    {
        Output out;
        // A null newLineChars asks for a single line: the header and dtd end in a space, the root
        // gets indentation -1 and no line break closes the text.
        const auto singleLine = format.newLineChars == nullptr;
        const auto endOfHeader = [&]
        {
            if (singleLine)
                out.add (' ');
            else
            {
                out.add (format.newLineChars);
                out.add (format.newLineChars);
            }
        };

        // A custom header wins over the default one, and customEncoding is then not used.
        if (format.customHeader.isNotEmpty())
        {
            out.add (format.customHeader);
            endOfHeader();
        }
        else if (format.addDefaultHeader)
        {
            out.add ("<?xml version=\"1.0\" encoding=\"");
            out.add (format.customEncoding.isNotEmpty() ? format.customEncoding : juce::String ("UTF-8"));
            out.add ("\"?>");
            endOfHeader();
        }

        if (format.dtd.isNotEmpty())
        {
            out.add (format.dtd);
            out.add (singleLine ? " " : format.newLineChars);
        }

        LayoutWriter (out, format).writeElement (root, singleLine ? -1 : 0);

        if (!singleLine)
            out.add (format.newLineChars);

        // A returned member is not moved by itself; without std::move the whole text would be
        // copied.
        return std::move (out.text);
    }

    juce::String toJuceString (const std::string& text)
    {
        // The length is passed as an int, so the text has to stay below 2 GB.
        return juce::String::fromUTF8 (text.data(), (int)text.size());
    }
} // namespace

// The name fields filter by the same rule, so what they show is what is written.
bool XmlTextWriter::isXmlCharacter (juce::juce_wchar character) noexcept
{
    return mirel::XmlTextFilter::isXmlCharacter (character);
}

juce::String XmlTextWriter::toString (const juce::XmlElement& element,
                                      const juce::XmlElement::TextFormat& format)
{
    return toJuceString (writeDocument (ElementNode{element}, format));
}

juce::String XmlTextWriter::toString (const juce::ValueTree& tree, const juce::XmlElement::TextFormat& format)
{
    return toJuceString (writeDocument (TreeNode{tree}, format));
}

void XmlTextWriter::writeBinary (const juce::ValueTree& tree, juce::MemoryBlock& destination)
{
    constexpr juce::uint32 magic = 0x21324356;
    const auto text = writeDocument (TreeNode{tree}, juce::XmlElement::TextFormat().singleLine());

    // Both fields are little-endian on every machine. The length leaves out the header and the
    // terminating zero: a text of 100 bytes stores 100 and fills 8 + 100 + 1 = 109 bytes.
    const juce::uint32 header[] = {juce::ByteOrder::swapIfBigEndian (magic),
                                   juce::ByteOrder::swapIfBigEndian ((juce::uint32)text.size())};

    destination.setSize (sizeof (header) + text.size() + 1);
    auto* bytes = static_cast<char*> (destination.getData());
    std::memcpy (bytes, header, sizeof (header));
    std::memcpy (bytes + sizeof (header), text.data(), text.size());
    bytes[sizeof (header) + text.size()] = 0;
}
} // namespace tarnwick
