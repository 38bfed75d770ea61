#include <expat.h>

#include <algorithm>
#include <climits>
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

    /** Reads a document with expat and checks what the plug-in's readers need beyond
        well-formedness: no DOCTYPE or entity declaration, nesting up to maxDepth, ASCII names
        the plug-in could write, bounded counts of names and attributes. Subclasses build a tree
        from the elements it accepts. */
    class CheckedDocument
    {
    public:
        virtual ~CheckedDocument()
        {
            if (parser != nullptr)
                XML_ParserFree (parser);
        }

        /** True when the whole text reads. */
        bool read (const char* utf8, size_t size)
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
            else if (!sawRoot)
                fail ("no root element");

            return !failed();
        }

        const juce::String& getRefusal() const { return refusal; }

        /** Whether expat refused a numeric reference, such as &#1;, to a character XML cannot hold. */
        bool refusedACharacterReference() const { return error == XML_ERROR_BAD_CHAR_REF; }

    protected:
        explicit CheckedDocument (bool wantsText)
            : parser (XML_ParserCreate ("UTF-8"))
        {
            if (parser == nullptr)
                return;

            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetStartDoctypeDeclHandler (parser, startDoctype);
            XML_SetEntityDeclHandler (parser, entityDeclaration);

            if (wantsText)
                XML_SetCharacterDataHandler (parser, characters);
        }

        /** An element whose names were accepted: its attributes' names (in order) and expat's
            attribute array, whose values are at the odd places. */
        virtual void elementStarted (const juce::Identifier& tag,
                                     const std::vector<const juce::Identifier*>& names,
                                     const char** attributes) = 0;
        virtual void elementEnded() = 0;
        virtual void textRead (const char*, int) {}

        bool failed() const { return refusal.isNotEmpty(); }

        /** How many elements are open, the one just started included. */
        size_t getDepth() const { return depth; }

        /** Short values repeat all through a state (channels, velocities, lengths): each is made
            once and shared, which saves most of the allocations of a long phrase's notes. */
        juce::String makeValue (const char* utf8)
        {
            constexpr size_t maxShared = 15, maxSharedValues = 4096;

            // Most values are small whole numbers: those are found without hashing their text.
            if (const auto number = readSmallNumber (utf8); number != noSmallNumber)
            {
                auto& value = smallNumbers[(size_t)(number - lowestSmallNumber)];

                if (value.isEmpty())
                    value = juce::String (number);

                return value;
            }

            const auto length = std::strlen (utf8);

            if (length > maxShared)
                return juce::String::fromUTF8 (utf8, (int)length);

            if (auto known = shortValues.find (std::string_view (utf8, length)); known != shortValues.end())
                return known->second;

            auto value = juce::String::fromUTF8 (utf8, (int)length);

            // Keyed by the shared value's own text (expat checked it is UTF-8, so it is the same bytes).
            if (shortValues.size() < maxSharedValues)
                shortValues.emplace (std::string_view (value.toRawUTF8(), length), value);

            return value;
        }

        static constexpr int lowestSmallNumber = -128, highestSmallNumber = 9999, noSmallNumber = INT_MIN;

        /** The number the text writes as juce::String (int) would write it, when it is one of the
            small ones; else noSmallNumber. */
        static int readSmallNumber (const char* text)
        {
            const auto negative = *text == '-';
            const auto* digits = text + (negative ? 1 : 0);
            int value = 0, count = 0;

            for (; digits[count] >= '0' && digits[count] <= '9' && count < 5; ++count)
                value = value * 10 + (digits[count] - '0');

            const auto canonical = count > 0 && digits[count] == 0 && (digits[0] != '0' || count == 1)
                                   && !(negative && value == 0);
            value = negative ? -value : value;

            return canonical && value >= lowestSmallNumber && value <= highestSmallNumber ? value
                                                                                          : noSmallNumber;
        }

    private:
        XML_Parser parser;
        std::vector<juce::String> smallNumbers =
            std::vector<juce::String> ((size_t)(highestSmallNumber - lowestSmallNumber + 1));
        XML_Error error = XML_ERROR_NONE;
        size_t depth = 0;
        bool sawRoot = false;
        std::vector<const juce::Identifier*> attributeNames;
        // Keyed by each identifier's own pooled text, which the identifier keeps alive.
        std::unordered_map<std::string_view, juce::Identifier> knownNames;
        std::unordered_map<std::string_view, juce::String> shortValues;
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
            if (auto known = knownNames.find (std::string_view (name)); known != knownNames.end())
                return &known->second;

            if (!std::all_of (name, name + std::strlen (name), isNameChar))
                fail ("a name with characters the plug-in never writes");
            else if ((int)knownNames.size() >= OutsideXmlReader::maxDistinctNames)
                fail ("too many different element and attribute names");

            if (failed())
                return nullptr;

            const juce::Identifier identifier (name);
            return &knownNames.emplace (identifier.getCharPointer().getAddress(), identifier).first->second;
        }

        void start (const char* name, const char** attributes)
        {
            if (failed())
                return;

            if ((int)depth >= OutsideXmlReader::maxDepth)
                return fail ("elements nested too deep");

            const auto* tag = acceptName (name);

            if (tag == nullptr)
                return;

            attributeNames.clear();

            for (auto** a = attributes; a[0] != nullptr; a += 2)
            {
                // Setting an attribute searches the ones already set.
                if ((int)attributeNames.size() >= OutsideXmlReader::maxAttributesPerElement)
                    return fail ("an element with too many attributes");

                const auto* attributeName = acceptName (a[0]);

                if (attributeName == nullptr)
                    return;

                attributeNames.push_back (attributeName);
            }

            ++depth;
            sawRoot = true;
            elementStarted (*tag, attributeNames, attributes);
        }

        void end()
        {
            if (failed())
                return;

            elementEnded();
            --depth;
        }

        static CheckedDocument& of (void* userData) { return *static_cast<CheckedDocument*> (userData); }

        static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            of (userData).start (name, attributes);
        }

        static void XMLCALL endElement (void* userData, const XML_Char*) { of (userData).end(); }

        static void XMLCALL characters (void* userData, const XML_Char* data, int length)
        {
            if (!of (userData).failed())
                of (userData).textRead (data, length);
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

        JUCE_DECLARE_NON_COPYABLE (CheckedDocument)
    };

    /** Builds the framework's XML tree. Each open element keeps its children in a list until it
        closes and then takes them all at once, front to back: appending to the framework's
        child list walks it, which would make a wide element quadratic. Text and CDATA are
        collected in one buffer per run and become one text element, as the framework's parser
        makes of them; runs of white space are dropped. Without children only the root element
        is built; the rest is checked all the same. */
    class XmlTreeBuilder : public CheckedDocument
    {
    public:
        explicit XmlTreeBuilder (bool buildChildren)
            : CheckedDocument (true)
            , keepChildren (buildChildren)
        {
        }

        std::unique_ptr<juce::XmlElement> take() { return failed() ? nullptr : std::move (root); }

    private:
        struct OpenElement
        {
            std::unique_ptr<juce::XmlElement> element;
            std::vector<std::unique_ptr<juce::XmlElement>> children;
        };

        const bool keepChildren;
        std::vector<OpenElement> open;
        std::unique_ptr<juce::XmlElement> root;
        std::string text;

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

        void elementStarted (const juce::Identifier& tag, const std::vector<const juce::Identifier*>& names,
                             const char** attributes) override
        {
            flushText();

            if (!keepChildren && !open.empty())
            {
                open.push_back ({});
                return;
            }

            auto element = std::make_unique<juce::XmlElement> (tag);

            for (size_t i = 0; i < names.size(); ++i)
                element->setAttribute (*names[i], makeValue (attributes[2 * i + 1]));

            open.push_back ({std::move (element), {}});
        }

        void elementEnded() override
        {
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

        void textRead (const char* data, int length) override
        {
            if (keepChildren || open.size() <= 1)
                text.append (data, (size_t)length);
        }
    };

    /** Builds the framework's value tree, as ValueTree::fromXml makes it of the XML tree
        ("base64:" attributes become binary properties, text is left out), but only of the
        elements the filter keeps: nothing inside one it refuses is built. The children of an
        element the filter takes them of are not built: each is handed over as the text holds it. */
    class ValueTreeBuilder : public CheckedDocument
    {
    public:
        explicit ValueTreeBuilder (OutsideXmlReader::TreeFilter& treeFilter)
            : CheckedDocument (false)
            , filter (treeFilter)
        {
        }

        juce::ValueTree take() { return failed() ? juce::ValueTree() : root; }

    private:
        struct OpenElement
        {
            juce::ValueTree tree; // invalid when the element is not built
            bool takesChildren = false;
            int takenElement = -1; // its place in the child handed to the filter, or inside one
        };

        OutsideXmlReader::TreeFilter& filter;
        std::vector<OpenElement> open;
        juce::ValueTree root;
        OutsideXmlReader::TakenChild taken;
        std::unordered_map<const juce::Identifier*, juce::Identifier> binaryNames;

        void elementStarted (const juce::Identifier& tag, const std::vector<const juce::Identifier*>& names,
                             const char** attributes) override
        {
            if (!open.empty() && (open.back().takesChildren || open.back().takenElement >= 0))
            {
                addTakenElement (tag, names, attributes);
                return;
            }

            if (!open.empty() && !open.back().tree.isValid())
            {
                open.emplace_back();
                return;
            }

            juce::ValueTree element (tag);

            for (size_t i = 0; i < names.size(); ++i)
                setProperty (element, *names[i], attributes[2 * i + 1]);

            auto parent = open.empty() ? juce::ValueTree() : open.back().tree;

            if (!filter.keepElement (parent, element))
            {
                open.emplace_back();
                return;
            }

            if (parent.isValid())
                parent.appendChild (element, nullptr);
            else
                root = element;

            open.push_back ({element, filter.takesChildren (element)});
        }

        void elementEnded() override
        {
            const auto closed = std::move (open.back());
            open.pop_back();

            if (closed.takenElement == 0)
                filter.takeChild (open.back().tree, taken);
        }

        void addTakenElement (const juce::Identifier& tag, const std::vector<const juce::Identifier*>& names,
                              const char** attributes)
        {
            if (open.back().takesChildren)
                taken.clear();

            const auto element = taken.add (tag, open.back().takenElement);
            juce::MemoryBlock data; // a binary value reads as 0: its data is not kept

            for (size_t i = 0; i < names.size(); ++i)
            {
                const auto* value = attributes[2 * i + 1];

                if (const auto* binaryName = findBinaryName (*names[i], value, data))
                    taken.addAttribute (*binaryName, 0);
                else
                    taken.addAttribute (*names[i], readIntValue (value));
            }

            open.push_back ({{}, false, element});
        }

        /** What juce::String::getIntValue gives of the text. The usual whole numbers of up to
            nine digits, nothing around them, are read straight from it. */
        static int readIntValue (const char* value)
        {
            const auto negative = *value == '-';
            const auto* digits = value + (negative ? 1 : 0);
            int number = 0, count = 0;

            for (; count < 9 && digits[count] >= '0' && digits[count] <= '9'; ++count)
                number = number * 10 + (digits[count] - '0');

            if (count == 0 || digits[count] != 0)
                return juce::String::fromUTF8 (value).getIntValue();

            return negative ? -number : number;
        }

        /** The name a "base64:" attribute holding base64 data becomes a binary property under,
            the data decoded into the block; nullptr when the attribute is text. */
        const juce::Identifier* findBinaryName (const juce::Identifier& name, const char* value,
                                                juce::MemoryBlock& data)
        {
            static constexpr std::string_view binaryPrefix ("base64:");

            // Asked for every attribute of a long state: the name's own bytes are compared.
            if (std::strncmp (name.getCharPointer().getAddress(), binaryPrefix.data(), binaryPrefix.size())
                    != 0
                || !fromOutsideBase64 (data, juce::String::fromUTF8 (value)))
                return nullptr;

            auto known = binaryNames.find (&name);

            if (known == binaryNames.end())
                known = binaryNames
                            .emplace (&name,
                                      juce::Identifier (name.toString().substring ((int)binaryPrefix.size())))
                            .first;

            return &known->second;
        }

        void setProperty (juce::ValueTree& element, const juce::Identifier& name, const char* value)
        {
            juce::MemoryBlock data;

            if (const auto* binaryName = findBinaryName (name, value, data))
                element.setProperty (*binaryName, juce::var (std::move (data)), nullptr);
            else
                element.setProperty (name, makeValue (value), nullptr);
        }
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

    /** What the builder made of the text, or nothing when it is refused. When expat refused only
        references to characters XML cannot hold, the text is read again without them. */
    template <typename Builder, typename Argument>
    auto readUtf8 (const char* utf8, size_t size, Argument&& argument, juce::String* refusal = nullptr)
    {
        // Expat wants the XML declaration first; the framework's parser let space come before it.
        while (size > 0 && (*utf8 == ' ' || *utf8 == '\t' || *utf8 == '\r' || *utf8 == '\n'))
            ++utf8, --size;

        Builder builder (argument);

        if (!builder.read (utf8, size) && builder.refusedACharacterReference())
        {
            const auto kept = withoutUnholdableReferences (utf8, size);
            Builder retry (argument);
            retry.read (kept.data(), kept.size());

            if (refusal != nullptr)
                *refusal = retry.getRefusal();

            return retry.take();
        }

        if (refusal != nullptr)
            *refusal = builder.getRefusal();

        return builder.take();
    }

    /** The text of the framework's binary chunk form, or an empty view when it is not one. The
        framework writes a terminating zero after the text; the text ends at the first zero. */
    std::string_view binaryText (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
            return {};

        const auto length = (int)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

        if (length <= 0)
            return {};

        const auto* text = static_cast<const char*> (data) + 8;
        const auto* end = std::find (text, text + juce::jmin (sizeInBytes - 8, length), '\0');
        return {text, (size_t)(end - text)};
    }
} // namespace

int OutsideXmlReader::TakenChild::findChild (int element, const juce::Identifier& type) const
{
    for (size_t i = (size_t)element + 1; i < elements.size(); ++i)
        if (elements[i].parent == element && *elements[i].type == type)
            return (int)i;

    return -1;
}

void OutsideXmlReader::TakenChild::clear()
{
    elements.clear();
    attributes.clear();
}

int OutsideXmlReader::TakenChild::add (const juce::Identifier& type, int parent)
{
    elements.push_back ({&type, parent, attributes.size(), 0});
    return (int)elements.size() - 1;
}

void OutsideXmlReader::TakenChild::addAttribute (const juce::Identifier& name, int value)
{
    attributes.emplace_back (&name, value);
    ++elements.back().numAttributes;
}

juce::String OutsideXmlReader::findRefusal (const juce::String& text)
{
    juce::String refusal;
    readUtf8<XmlTreeBuilder> (text.toRawUTF8(), text.getNumBytesAsUTF8(), true, &refusal);
    return refusal;
}

std::unique_ptr<juce::XmlElement> OutsideXmlReader::parse (const juce::String& text)
{
    return readUtf8<XmlTreeBuilder> (text.toRawUTF8(), text.getNumBytesAsUTF8(), true);
}

std::unique_ptr<juce::XmlElement> OutsideXmlReader::parseRoot (const juce::String& text)
{
    return readUtf8<XmlTreeBuilder> (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
}

std::unique_ptr<juce::XmlElement> OutsideXmlReader::parseBinary (const void* data, int sizeInBytes)
{
    const auto text = binaryText (data, sizeInBytes);
    return text.empty() ? nullptr : readUtf8<XmlTreeBuilder> (text.data(), text.size(), true);
}

juce::ValueTree OutsideXmlReader::parseTree (const juce::String& text, TreeFilter& filter)
{
    return readUtf8<ValueTreeBuilder> (text.toRawUTF8(), text.getNumBytesAsUTF8(), filter);
}

juce::ValueTree OutsideXmlReader::parseBinaryTree (const void* data, int sizeInBytes, TreeFilter& filter)
{
    const auto text = binaryText (data, sizeInBytes);
    return text.empty() ? juce::ValueTree() : readUtf8<ValueTreeBuilder> (text.data(), text.size(), filter);
}
} // namespace tarnwick
