/*
 * Checks the XML writer by comparing its output with what the framework produces from the same
 * state, both as text in several layouts and as the binary chunk given to hosts. A deliberately
 * awkward tree supplies the input, and the expected side is computed at run time, so no stored
 * text has to be kept up to date. Further tests cover characters that have to be dropped and nodes
 * whose children are produced during writing, where an ordinary tree holding the same data serves
 * as the reference.
 */
#include <tarnwick_module/tarnwick_module.h>

#include <gtest/gtest.h>

using tarnwick::XmlTextWriter;

namespace
{
/** Every kind of value a state holds, names and texts with markup, non-ASCII text, every
    white space, lines long enough to wrap and an empty element among children. */
juce::ValueTree makeRichTree()
{
    juce::ValueTree root ("riffloom2");
    root.setProperty ("version", "2.0.2", nullptr);
    root.setProperty ("name", juce::String::fromUTF8 ("<b>R\xc3\xa9\xe2\x82\xac&\"'> `^\xf0\x9f\x8e\xb5"),
                      nullptr);
    root.setProperty ("white", "a\tb\nc\rd  e", nullptr);
    // The smallest int is spelled as a subtraction because 2147483648 does not fit an int, so
    // negating that literal would give a wider type.
    root.setProperty ("int", -2147483647 - 1, nullptr);
    // The cast comes before the shift: 1 << 40 on a plain int would shift past its width.
    root.setProperty ("int64", (juce::int64)1 << 40, nullptr);
    root.setProperty ("double", 0.1, nullptr);
    root.setProperty ("large", 1.0e300, nullptr);
    root.setProperty ("bool", true, nullptr);
    root.setProperty ("empty", "", nullptr);
    // The array starts with a zero byte, so the length has to come from sizeof (5 bytes), not from
    // a search for a terminator.
    const char bytes[] = {0, 1, 2, 'x', (char)0xff};
    root.setProperty ("binary", juce::MemoryBlock (bytes, sizeof (bytes)), nullptr);

    juce::ValueTree sequences ("sequences");
    sequences.setProperty ("current", 3, nullptr);

    for (int i = 0; i < 3; ++i)
    {
        juce::ValueTree sequence ("sequence");
        juce::ValueTree notes ("notes");

        for (int n = 0; n < 4; ++n)
        {
            juce::ValueTree note ("note");

            // Each value encodes its place, so a swapped note or sequence shows in the text: note
            // 2 of sequence 1 gets 2 * 1000 + 1 = 2001.
            for (const auto* id :
                 {"number", "velocity_min", "velocity_max", "timestamp", "length", "channel"})
                note.setProperty (id, n * 1000 + i, nullptr);

            notes.appendChild (note, nullptr);
        }

        sequence.appendChild (notes, nullptr);
        sequence.appendChild (juce::ValueTree ("controllers"), nullptr);
        sequences.appendChild (sequence, nullptr);
    }

    root.appendChild (sequences, nullptr);
    root.appendChild (juce::ValueTree ("generation"), nullptr);
    return root;
}

// Pairs each layout with a label that the tests print when a comparison fails. The empty braces
// stand for a default TextFormat.
std::vector<std::pair<const char*, juce::XmlElement::TextFormat>> formats()
{
    // A wrap length of 10 is shorter than nearly every attribute here, so wrapping happens
    // constantly, and "\n" replaces the framework's default "\r\n".
    juce::XmlElement::TextFormat narrow;
    narrow.lineWrapLength = 10;
    narrow.newLineChars = "\n";
    juce::XmlElement::TextFormat custom;
    custom.customHeader = "<?xml version=\"1.0\"?>";
    custom.dtd = "<!-- d -->";

    return {{"presets and settings files", {}},
            {"host chunks", juce::XmlElement::TextFormat().singleLine()},
            {"without header", juce::XmlElement::TextFormat().withoutHeader()},
            {"narrow lines", narrow},
            {"custom header and doctype", custom}};
}
} // namespace

// The saved text must stay what the framework's writer made of the same state, byte for byte.
TEST (XmlTextWriter, WritesExactlyWhatTheFrameworkWrites)
{
    const auto tree = makeRichTree();
    // This is a separate copy of the tree's content. The nodes added to it below do not reach
    // `tree`, so the tree and element overloads are compared on different input.
    const auto element = tree.createXml();

    // Text elements, mixed content and elements after text exist only in the framework's tree.
    auto* mixed = element->createNewChildElement ("mixed");
    mixed->addTextElement (juce::String::fromUTF8 ("text <&> \"\xc3\xa9\"\n\t"));
    mixed->createNewChildElement ("after")->setAttribute ("a", 1);
    mixed->addTextElement ("tail");

    for (const auto& [what, format] : formats())
    {
        EXPECT_EQ (XmlTextWriter::toString (tree, format), tree.createXml()->toString (format)) << what;
        EXPECT_EQ (XmlTextWriter::toString (*element, format), element->toString (format)) << what;
    }

    juce::MemoryBlock expected, written;
    // The chunk comparison covers the binary framing around the text as well as the text.
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), expected);
    XmlTextWriter::writeBinary (tree, written);
    EXPECT_EQ (written, expected);
}

TEST (XmlTextWriter, LeavesOutOnlyTheCharactersXmlCannotHold)
{
    juce::String unholdable;

    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        if (c != '\t' && c != '\n' && c != '\r')
            unholdable += juce::String::charToString (c);

    // By now the string holds 28 control characters (1 to 31 without tab, line feed and carriage
    // return); these two make 30.
    unholdable += juce::String::charToString (0xfffe) + juce::String::charToString (0xffff);

    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        EXPECT_EQ (XmlTextWriter::isXmlCharacter (c), c == '\t' || c == '\n' || c == '\r') << (int)c;

    // These are the edges of the accepted ranges; the next loop takes the values just outside
    // them, including both ends of the surrogate range and the first value past Unicode.
    for (const juce::juce_wchar c : {0x20, 0xd7ff, 0xe000, 0xfffd, 0x10000, 0x10ffff})
        EXPECT_TRUE (XmlTextWriter::isXmlCharacter (c)) << (int)c;

    for (const juce::juce_wchar c : {0xd800, 0xdfff, 0xfffe, 0xffff, 0x110000})
        EXPECT_FALSE (XmlTextWriter::isXmlCharacter (c)) << (int)c;

    const auto kept = juce::String::fromUTF8 ("Kick \t\n\r\xc3\xa9\xef\xbf\xbd\xf0\x9f\x8e\xb5<&>");
    auto tree = makeRichTree();
    // Five unholdable characters go before the kept text and the other 25 after it, so dropping is
    // tested at both ends of a value.
    tree.setProperty ("name", unholdable.substring (0, 5) + kept + unholdable.substring (5), nullptr);
    auto clean = makeRichTree();
    clean.setProperty ("name", kept, nullptr);

    for (const auto& [what, format] : formats())
    {
        const auto text = XmlTextWriter::toString (tree, format);
        // The reference is a tree that never had the bad characters, so dropping them must leave
        // no trace such as a blank or a replacement character.
        EXPECT_EQ (text, clean.createXml()->toString (format)) << what;

        const auto read = tarnwick::OutsideXmlReader::parse (text);
        ASSERT_NE (read, nullptr) << what;
        EXPECT_EQ (read->getStringAttribute ("name"), kept) << what;
    }
}

// A node whose children are made as it is written reads as the node holding them: in every
// layout, with no attribute of its own, and empty when it makes none.
TEST (XmlTextWriter, ChildrenMadeWhileWritingAreWrittenAsChildren)
{
    struct Made : tarnwick::ChildrenWrittenLater
    {
        explicit Made (int count)
            : numChildren (count)
        {
        }

        int getNumChildren() const override { return numChildren; }

        juce::ValueTree makeChild (int index) const override
        {
            // Child 1 alone gets a nested element, so a count of 3 mixes children with and without
            // content, and the "<" in each name forces escaping.
            juce::ValueTree child ("note");
            child.setProperty ("number", index, nullptr)
                .setProperty ("name", "<" + juce::String (index), nullptr);

            if (index == 1)
                child.appendChild (juce::ValueTree ("mods").setProperty ("chance", 5, nullptr), nullptr);

            return child;
        }

        const int numChildren;
    };

    for (const auto count : {0, 1, 3})
    {
        SCOPED_TRACE (count);
        const Made made (count);
        juce::ValueTree held ("r"), later ("r");
        juce::ValueTree heldNotes ("notes"), laterNotes ("notes");

        for (int i = 0; i < count; ++i)
            heldNotes.appendChild (made.makeChild (i), nullptr);

        // The tree gets its own heap object, because `made` lives on the stack and cannot be
        // handed over to shared ownership.
        laterNotes.setProperty (tarnwick::ChildrenWrittenLater::property, new Made (count), nullptr);

        // The pairs copy the ValueTree handles, but copies refer to the same node, so these
        // changes reach `held` and `later`. The "after" sibling shows that writing resumes
        // correctly behind the made children.
        for (auto [tree, notes] : {std::pair{held, heldNotes}, std::pair{later, laterNotes}})
        {
            tree.setProperty ("a", 1, nullptr);
            tree.appendChild (notes, nullptr);
            tree.appendChild (juce::ValueTree ("after"), nullptr);
        }

        for (const auto& format :
             {juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine()})
            EXPECT_EQ (XmlTextWriter::toString (later, format), held.createXml()->toString (format));

        juce::MemoryBlock heldChunk, laterChunk;
        juce::AudioProcessor::copyXmlToBinary (*held.createXml(), heldChunk);
        XmlTextWriter::writeBinary (later, laterChunk);
        EXPECT_EQ (laterChunk, heldChunk);
    }
}
