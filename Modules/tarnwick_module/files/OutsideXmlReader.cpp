namespace tarnwick
{
namespace
{
    /** The framework's binary chunk header: "VC2!" little-endian, then the text's length. */
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;

    /** Walks the UTF-8 text as the framework's parser would, but in a loop with a depth
        count instead of recursion, and stops at the first thing plain XML never needs.
        Anything the parser might read differently is refused rather than guessed at, so the
        depth counted here is never below the depth the parser would reach. */
    class XmlShapeCheck
    {
    public:
        explicit XmlShapeCheck (const char* utf8)
            : p (utf8)
        {
        }

        juce::String run()
        {
            if (!isValidUtf8 (p))
                return "text that is not valid UTF-8";

            if (!skipProlog())
                return refusal;

            if (*p != '<')
                return "no root element";

            if (!readStartTag())
                return refusal;

            while (depth > 0)
                if (!readContent())
                    return refusal;

            return {};
        }

    private:
        const char* p;
        int depth = 0;
        juce::String refusal;

        /** Strict: no overlong forms, surrogates or code points past U+10FFFF. The framework's
            strings copy such bytes as they are and later miscount them, which overruns buffers. */
        static bool isValidUtf8 (const char* text)
        {
            for (auto* c = reinterpret_cast<const juce::uint8*> (text); *c != 0;)
            {
                if (*c < 0x80)
                {
                    ++c;
                    continue;
                }

                const auto extra = *c >= 0xf0 ? 3 : (*c >= 0xe0 ? 2 : (*c >= 0xc0 ? 1 : -1));

                if (extra < 0 || *c > 0xf4)
                    return false;

                juce::uint32 code = *c & (0x3fu >> extra);

                for (int i = 1; i <= extra; ++i)
                {
                    if ((c[i] & 0xc0) != 0x80)
                        return false;

                    code = (code << 6) | (c[i] & 0x3fu);
                }

                static constexpr juce::uint32 smallest[] = {0, 0x80, 0x800, 0x10000};

                if (code < smallest[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                    return false;

                c += extra + 1;
            }

            return true;
        }

        bool fail (const char* why)
        {
            refusal = why;
            return false;
        }

        static bool isSpace (char c) { return c == ' ' || (c >= 9 && c <= 13); }

        // ASCII only: the parser takes more letters into a name, which then reads as a bad tag here.
        static bool isNameChar (char c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
                   || c == '-' || c == ':' || c == '.';
        }

        bool startsWith (const char* prefix) const
        {
            return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
        }

        bool startsWithIgnoringCase (const char* prefix) const
        {
            for (auto i = 0; prefix[i] != 0; ++i)
                if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (juce::uint8)p[i]) != prefix[i])
                    return false;

            return true;
        }

        bool skipPast (const char* end, const char* why)
        {
            const auto* found = std::strstr (p, end);

            if (found == nullptr)
                return fail (why);

            p = found + std::strlen (end);
            return true;
        }

        void skipSpace()
        {
            while (isSpace (*p))
                ++p;
        }

        bool skipProlog()
        {
            for (;;)
            {
                skipSpace();

                if (startsWith ("<!--"))
                {
                    p += 4;

                    if (!skipPast ("-->", "an unterminated comment"))
                        return false;
                }
                else if (startsWith ("<?"))
                {
                    p += 2;

                    if (!skipPast ("?>", "an unterminated processing instruction"))
                        return false;
                }
                else if (startsWith ("<!"))
                {
                    return fail ("a DOCTYPE, ENTITY or other declaration");
                }
                else
                {
                    return true;
                }
            }
        }

        /** One step inside an open element: a run of text, a reference or one piece of markup. */
        bool readContent()
        {
            if (*p == 0)
                return fail ("unclosed elements");

            if (*p == '&')
                return readReference();

            if (*p != '<')
            {
                while (*p != 0 && *p != '<' && *p != '&')
                    ++p;

                return true;
            }

            if (startsWith ("<!--"))
            {
                p += 4;
                return skipPast ("-->", "an unterminated comment");
            }

            if (startsWith ("<![CDATA["))
            {
                p += 9;
                return skipPast ("]]>", "an unterminated CDATA section");
            }

            if (startsWith ("<!"))
                return fail ("a DOCTYPE, ENTITY or other declaration");

            if (startsWith ("<?"))
            {
                p += 2;
                return skipPast ("?>", "an unterminated processing instruction");
            }

            if (startsWith ("</"))
            {
                // As the parser does: the name is not compared, the next '>' ends the tag.
                if (!skipPast (">", "unclosed elements"))
                    return false;

                --depth;
                return true;
            }

            return readStartTag();
        }

        bool readStartTag()
        {
            ++p;

            if (!isNameChar (*p))
                return fail ("a tag without a name");

            while (isNameChar (*p))
                ++p;

            for (;;)
            {
                skipSpace();

                if (p[0] == '/' && p[1] == '>')
                {
                    p += 2;
                    return true;
                }

                if (*p == '>')
                {
                    ++p;
                    return ++depth <= OutsideXmlReader::maxDepth || fail ("elements nested too deep");
                }

                if (!isNameChar (*p))
                    return fail ("a malformed tag");

                while (isNameChar (*p))
                    ++p;

                skipSpace();

                if (*p != '=')
                    return fail ("an attribute without a value");

                ++p;
                skipSpace();
                const auto quote = *p;

                if (quote != '"' && quote != '\'')
                    return fail ("an attribute value without quotes");

                ++p;

                while (*p != quote)
                {
                    if (*p == 0)
                        return fail ("unmatched quotes");

                    if (*p == '&')
                    {
                        if (!readReference())
                            return false;
                    }
                    else
                    {
                        ++p;
                    }
                }

                ++p;
            }
        }

        /** Only references that stand for one character: a named entity would need a DTD. */
        bool readReference()
        {
            ++p;

            for (const auto* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
            {
                if (startsWithIgnoringCase (name))
                {
                    p += std::strlen (name);
                    return true;
                }
            }

            if (*p != '#')
                return fail ("an entity reference");

            ++p;
            const auto hex = *p == 'x' || *p == 'X';

            if (hex)
                ++p;

            juce::int64 code = 0;
            int digits = 0;

            for (; *p != ';'; ++p)
            {
                const auto value =
                    hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8)*p)
                        : (*p >= '0' && *p <= '9' ? *p - '0' : -1);

                if (value < 0 || ++digits > (hex ? 8 : 12))
                    return fail ("a malformed character reference");

                code = code * (hex ? 16 : 10) + value;
            }

            ++p;
            return (code >= 1 && code <= 0x10ffff) || fail ("a malformed character reference");
        }
    };
} // namespace

juce::String OutsideXmlReader::findRefusal (const juce::String& text)
{
    return XmlShapeCheck (text.toRawUTF8()).run();
}

std::unique_ptr<juce::XmlElement> OutsideXmlReader::parse (const juce::String& text)
{
    if (findRefusal (text).isNotEmpty())
        return nullptr;

    // From text, never from a file: the parser then has no way to open anything the document names.
    return juce::XmlDocument (text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> OutsideXmlReader::parseBinary (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return nullptr;

    const auto length = (int)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return nullptr;

    return parse (
        juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, length)));
}
} // namespace tarnwick
