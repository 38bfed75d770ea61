#include <expat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace tarnwick
{
namespace
{
    /** The framework's binary chunk header: "VC2!" little-endian, then the text's length. */
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;

    /** Builds the framework's tree from expat's callbacks. Each open element keeps its
        children in a list until it closes and then takes them all at once, front to back:
        appending to the framework's child list walks it, which would make a wide element
        quadratic. Text and CDATA are collected in one buffer per run and become one text
        element, as the framework's parser makes of them; runs of white space are dropped. */
    class TreeBuilder
    {
    public:
        TreeBuilder()
            : parser (XML_ParserCreate ("UTF-8"))
        {
            if (parser == nullptr)
                return;

            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetCharacterDataHandler (parser, characters);
            XML_SetStartDoctypeDeclHandler (parser, startDoctype);
            XML_SetEntityDeclHandler (parser, entityDeclaration);
        }

        ~TreeBuilder()
        {
            if (parser != nullptr)
                XML_ParserFree (parser);
        }

        std::unique_ptr<juce::XmlElement> parse (const char* utf8, size_t size)
        {
            if (parser == nullptr)
                fail ("no memory for the parser");
            else if (size > (size_t)std::numeric_limits<int>::max())
                fail ("text too long");
            else if (XML_Parse (parser, utf8, (int)size, XML_TRUE) != XML_STATUS_OK)
                fail (XML_ErrorString (XML_GetErrorCode (parser)));
            else if (root == nullptr)
                fail ("no root element");

            if (failed())
                return nullptr;

            return std::move (root);
        }

        const juce::String& getRefusal() const { return refusal; }

    private:
        struct OpenElement
        {
            std::unique_ptr<juce::XmlElement> element;
            std::vector<std::unique_ptr<juce::XmlElement>> children;
        };

        XML_Parser parser;
        std::vector<OpenElement> open;
        std::unique_ptr<juce::XmlElement> root;
        std::string text;
        std::unordered_set<std::string> names;
        juce::String refusal;

        /** Keeps the first reason. Expat may still call back after being stopped (the end of
            an empty element whose start failed), so every callback checks this first. */
        void fail (const juce::String& why)
        {
            if (refusal.isNotEmpty())
                return;

            refusal = why;

            if (parser != nullptr)
                XML_StopParser (parser, XML_FALSE);
        }

        bool failed() const { return refusal.isNotEmpty(); }

        static bool isNameChar (char c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
                   || c == '-' || c == ':' || c == '.';
        }

        /** ASCII names only, as the framework's writer makes them. Every distinct name also
            lands in the framework's global pool of identifiers, whose inserts are linear in
            its size: a document may not bring more than a few hundred of its own. */
        bool acceptName (const char* name)
        {
            if (!std::all_of (name, name + std::strlen (name), isNameChar))
                fail ("a name with characters the plug-in never writes");
            else if (names.insert (name).second && (int)names.size() > OutsideXmlReader::maxDistinctNames)
                fail ("too many different element and attribute names");

            return !failed();
        }

        void flushText()
        {
            const auto isBlank = std::all_of (text.begin(), text.end(),
                                              [] (char c) { return c == ' ' || (c >= 9 && c <= 13); });

            if (!isBlank && !open.empty())
                open.back().children.push_back (
                    std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (
                        juce::String::fromUTF8 (text.data(), (int)text.size()))));

            text.clear();
        }

        void start (const char* name, const char** attributes)
        {
            if (failed())
                return;

            flushText();

            if ((int)open.size() >= OutsideXmlReader::maxDepth)
                return fail ("elements nested too deep");

            if (!acceptName (name))
                return;

            auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
            int count = 0;

            for (auto** a = attributes; a[0] != nullptr; a += 2)
            {
                // Setting an attribute searches the ones already set.
                if (++count > OutsideXmlReader::maxAttributesPerElement)
                    return fail ("an element with too many attributes");

                if (!acceptName (a[0]))
                    return;

                element->setAttribute (juce::Identifier (a[0]), juce::String::fromUTF8 (a[1]));
            }

            open.push_back ({std::move (element), {}});
        }

        void end()
        {
            if (failed())
                return;

            flushText();

            auto closed = std::move (open.back());
            open.pop_back();

            for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
                closed.element->prependChildElement (child->release());

            if (open.empty())
                root = std::move (closed.element);
            else
                open.back().children.push_back (std::move (closed.element));
        }

        static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

        static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            of (userData).start (name, attributes);
        }

        static void XMLCALL endElement (void* userData, const XML_Char*) { of (userData).end(); }

        static void XMLCALL characters (void* userData, const XML_Char* data, int length)
        {
            if (!of (userData).failed())
                of (userData).text.append (data, (size_t)length);
        }

        static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*,
                                          int)
        {
            of (userData).fail ("a DOCTYPE");
        }

        static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                               const XML_Char*, const XML_Char*, const XML_Char*,
                                               const XML_Char*)
        {
            of (userData).fail ("an ENTITY declaration");
        }

        JUCE_DECLARE_NON_COPYABLE (TreeBuilder)
    };

    std::unique_ptr<juce::XmlElement> parseUtf8 (const char* utf8, size_t size,
                                                 juce::String* refusal = nullptr)
    {
        // Expat wants the XML declaration first; the framework's parser let space come before it.
        while (size > 0 && (*utf8 == ' ' || *utf8 == '\t' || *utf8 == '\r' || *utf8 == '\n'))
            ++utf8, --size;

        TreeBuilder builder;
        auto root = builder.parse (utf8, size);

        if (refusal != nullptr)
            *refusal = builder.getRefusal();

        return root;
    }
} // namespace

juce::String OutsideXmlReader::findRefusal (const juce::String& text)
{
    juce::String refusal;
    parseUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8(), &refusal);
    return refusal;
}

std::unique_ptr<juce::XmlElement> OutsideXmlReader::parse (const juce::String& text)
{
    return parseUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> OutsideXmlReader::parseBinary (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return nullptr;

    const auto length = (int)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return nullptr;

    // The framework writes a terminating zero after the text; the text ends at the first zero.
    const auto* text = static_cast<const char*> (data) + 8;
    const auto* end = std::find (text, text + juce::jmin (sizeInBytes - 8, length), '\0');
    return parseUtf8 (text, (size_t)(end - text));
}
} // namespace tarnwick
