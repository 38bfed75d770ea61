#include <expat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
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
        element, as the framework's parser makes of them; runs of white space are dropped.
        Without children only the root element is built; the rest is checked all the same. */
    class TreeBuilder
    {
    public:
        explicit TreeBuilder (bool buildChildren)
            : parser (XML_ParserCreate ("UTF-8"))
            , keepChildren (buildChildren)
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
            {
                error = XML_GetErrorCode (parser);
                fail (XML_ErrorString (error));
            }
            else if (root == nullptr)
                fail ("no root element");

            if (failed())
                return nullptr;

            return std::move (root);
        }

        const juce::String& getRefusal() const { return refusal; }

        /** Whether expat refused a numeric reference, such as &#1;, to a character XML cannot hold. */
        bool refusedACharacterReference() const { return error == XML_ERROR_BAD_CHAR_REF; }

    private:
        struct OpenElement
        {
            std::unique_ptr<juce::XmlElement> element;
            std::vector<std::unique_ptr<juce::XmlElement>> children;
        };

        XML_Parser parser;
        const bool keepChildren;
        XML_Error error = XML_ERROR_NONE;
        std::vector<OpenElement> open;
        std::unique_ptr<juce::XmlElement> root;
        std::string text;
        // Keyed by each identifier's own pooled text, which the identifier keeps alive.
        std::unordered_map<std::string_view, juce::Identifier> names;
        std::unordered_map<std::string, juce::String> shortValues;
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
            its size: a document may not bring more than a few hundred of its own. Each is
            looked up in the pool once; nullptr when the name is refused. */
        const juce::Identifier* acceptName (const char* name)
        {
            if (auto known = names.find (std::string_view (name)); known != names.end())
                return &known->second;

            if (!std::all_of (name, name + std::strlen (name), isNameChar))
                fail ("a name with characters the plug-in never writes");
            else if ((int)names.size() >= OutsideXmlReader::maxDistinctNames)
                fail ("too many different element and attribute names");

            if (failed())
                return nullptr;

            const juce::Identifier identifier (name);
            return &names.emplace (identifier.getCharPointer().getAddress(), identifier).first->second;
        }

        /** Short values repeat all through a state (channels, velocities, lengths): each is made
            once and shared, which saves most of the allocations of a long phrase's notes. */
        juce::String makeValue (const char* utf8)
        {
            constexpr size_t maxShared = 15, maxSharedValues = 4096;
            const auto length = std::strlen (utf8);

            if (length > maxShared)
                return juce::String::fromUTF8 (utf8, (int)length);

            if (auto known = shortValues.find (utf8); known != shortValues.end())
                return known->second;

            auto value = juce::String::fromUTF8 (utf8, (int)length);

            if (shortValues.size() < maxSharedValues)
                shortValues.emplace (utf8, value);

            return value;
        }

        void flushText()
        {
            const auto isBlank = std::all_of (text.begin(), text.end(),
                                              [] (char c) { return c == ' ' || (c >= 9 && c <= 13); });

            if (!isBlank && !open.empty() && open.back().element != nullptr)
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

            const auto* tag = acceptName (name);

            if (tag == nullptr)
                return;

            const auto build = keepChildren || open.empty();
            auto element = build ? std::make_unique<juce::XmlElement> (*tag) : nullptr;
            int count = 0;

            for (auto** a = attributes; a[0] != nullptr; a += 2)
            {
                // Setting an attribute searches the ones already set.
                if (++count > OutsideXmlReader::maxAttributesPerElement)
                    return fail ("an element with too many attributes");

                const auto* attributeName = acceptName (a[0]);

                if (attributeName == nullptr)
                    return;

                if (build)
                    element->setAttribute (*attributeName, makeValue (a[1]));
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

            if (closed.element == nullptr)
                return;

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
            auto& builder = of (userData);

            if (!builder.failed() && (builder.keepChildren || builder.open.size() <= 1))
                builder.text.append (data, (size_t)length);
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

    bool startsWith (const char* text, const char* end, const char* prefix)
    {
        const auto length = std::strlen (prefix);
        return (size_t)(end - text) >= length && std::memcmp (text, prefix, length) == 0;
    }

    /** Where the section that starts at text (a comment, CDATA or an instruction) ends, or text
        itself when none starts there. References inside them are not references. */
    const char* skipLiteralSection (const char* text, const char* end)
    {
        for (const auto& [opening, closing] : {std::pair{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}})
        {
            if (!startsWith (text, end, opening))
                continue;

            const auto* close =
                std::search (text + std::strlen (opening), end, closing, closing + std::strlen (closing));
            return close == end ? end : close + std::strlen (closing);
        }

        return text;
    }

    /** The length of the numeric reference at text ("&#1;", "&#x1F;") when it names a character
        that a string can hold but XML cannot, else 0. */
    size_t unholdableReferenceLength (const char* text, const char* end)
    {
        if (!startsWith (text, end, "&#"))
            return 0;

        const auto* p = text + 2;
        const auto base = p < end && *p == 'x' ? 16 : 10;
        p += base == 16 ? 1 : 0;
        const auto* digits = p;

        const auto digitValue = [base] (char c)
        {
            const auto value =
                juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char)c);
            return value >= 0 && value < base ? value : -1;
        };

        // Held at the first number past the last character, so no count of digits overflows.
        juce::uint32 value = 0;

        for (; p < end && digitValue (*p) >= 0; ++p)
            value = juce::jmin ((juce::uint32)0x110000,
                                value * (juce::uint32)base + (juce::uint32)digitValue (*p));

        // Zero and numbers past Unicode were never written: they stay refused.
        const auto couldBeWritten = value > 0 && value <= 0x10ffff;

        if (p == digits || p == end || *p != ';' || !couldBeWritten
            || XmlTextWriter::isXmlCharacter ((juce::juce_wchar)value))
            return 0;

        return (size_t)(p + 1 - text);
    }

    /** The text without numeric references to characters XML cannot hold. The framework's writer
        wrote a pasted control character in a name so, and its parser read it back; the
        character is dropped, and everything else stays as it was. */
    std::string withoutUnholdableReferences (const char* text, size_t size)
    {
        std::string kept;
        kept.reserve (size);
        const auto* end = text + size;

        for (const auto* p = text; p < end;)
        {
            const auto* next = p + 1;

            if (*p == '<')
                next = juce::jmax (next, skipLiteralSection (p, end));
            else if (const auto length = unholdableReferenceLength (p, end); length > 0)
                p = next = p + length;

            kept.append (p, next);
            p = next;
        }

        return kept;
    }

    std::unique_ptr<juce::XmlElement> parseUtf8 (const char* utf8, size_t size, bool buildChildren = true,
                                                 juce::String* refusal = nullptr)
    {
        // Expat wants the XML declaration first; the framework's parser let space come before it.
        while (size > 0 && (*utf8 == ' ' || *utf8 == '\t' || *utf8 == '\r' || *utf8 == '\n'))
            ++utf8, --size;

        TreeBuilder builder (buildChildren);
        auto root = builder.parse (utf8, size);

        std::unique_ptr<TreeBuilder> retry;

        if (root == nullptr && builder.refusedACharacterReference())
        {
            const auto kept = withoutUnholdableReferences (utf8, size);
            retry = std::make_unique<TreeBuilder> (buildChildren);
            root = retry->parse (kept.data(), kept.size());
        }

        if (refusal != nullptr)
            *refusal = (retry != nullptr ? *retry : builder).getRefusal();

        return root;
    }
} // namespace

juce::String OutsideXmlReader::findRefusal (const juce::String& text)
{
    juce::String refusal;
    parseUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8(), true, &refusal);
    return refusal;
}

std::unique_ptr<juce::XmlElement> OutsideXmlReader::parse (const juce::String& text)
{
    return parseUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> OutsideXmlReader::parseRoot (const juce::String& text)
{
    return parseUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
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
