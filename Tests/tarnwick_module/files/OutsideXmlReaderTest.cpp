/*
 * Checks that XML from outside is either read into the same tree the framework would build or
 * refused as a whole. Texts go straight to parse, parseRoot and parseTree, or are wrapped by
 * chunkOf into the binary form that parseBinary and a processor's setStateInformation take; others
 * are written as preset files that a processor finds while it is constructed. Where a reader could
 * hang or run out of stack, the work runs under a time limit or on a thread with a small stack.
 * The limits come from the reader's own constants, so the cases at and just past them move along
 * when a constant changes.
 */
#include "../FrameTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using riffloom::test::FrameTestProcessor;
using riffloom::test::runWithHangGuard;
using riffloom::test::writePresetFile;

namespace
{
// Opens the tag the given number of times and then closes it as often: two levels of "a" give
// <a><a></a></a>. The innermost element is empty, so the depth equals the count.
juce::String nested (const juce::String& tag, int levels)
{
    return juce::String::repeatedString ("<" + tag + ">", levels)
           + juce::String::repeatedString ("</" + tag + ">", levels);
}

// Takes raw bytes, so malformed UTF-8 reaches the reader unchanged and does not pass through a
// juce::String first.
juce::MemoryBlock chunkOf (const std::string& bytes)
{
    // The framework's binary form, with text it would never write itself.
    juce::MemoryBlock chunk;
    juce::MemoryOutputStream out (chunk, false);
    out.writeInt (0x21324356);
    // The length counts the text alone and not the zero byte written after it. The text <a/> gives
    // a length of 4 and a chunk of 4 + 4 + 4 + 1 = 13 bytes.
    out.writeInt ((int)bytes.size());
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    // The stream grows its block ahead of need and cuts it to the written size on a flush. Without
    // this the returned chunk could be longer than its content, as the stream is destroyed only
    // after the return value is made.
    out.flush();
    return chunk;
}

juce::MemoryBlock chunkOf (const juce::String& xmlText) { return chunkOf (xmlText.toStdString()); }

// A prolog only: the entity's replacement text refers to the entity itself, so expanding it has no
// end. Each user appends a root element.
const juce::String entityLoop = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!DOCTYPE riffloom2 [<!ENTITY x \"&x;\">]>\n";

constexpr int hangGuardSeconds = 120;

// Joins the names for a search with contains, which also matches a part of a longer name.
juce::String presetNames (FrameTestProcessor& processor)
{
    juce::StringArray names;

    for (const auto& record : processor.getPresetManager().getPresetList())
        names.add (record.name);

    return names.joinIntoString (",");
}

/** Runs the job on a thread with a small stack, as some hosts restore state on one. */
void runOnSmallStack (std::function<void()> job)
{
    struct SmallStackThread : juce::Thread
    {
        // The second argument is the stack size in bytes, here 512 kB.
        explicit SmallStackThread (std::function<void()> j)
            : juce::Thread ("small stack", 512 * 1024)
            , work (std::move (j))
        {
        }

        void run() override { work(); }
        std::function<void()> work;
    } thread (std::move (job));

    ASSERT_TRUE (thread.startThread());
    // A negative timeout waits without limit. The job holds references to the caller's locals, so
    // the helper must not return before the thread has ended.
    thread.stopThread (-1);
}
} // namespace

TEST (OutsideXmlReader, RefusesDeclarationsNamedEntitiesAndDeepNestingBeforeAnyParser)
{
    // One level past the limit, so the refusal is due to depth alone.
    const auto deep = nested ("a", tarnwick::OutsideXmlReader::maxDepth + 1);

    // Each text has to be refused on its own account. 1114112 is 0x110000, one past the last code
    // point U+10FFFF. In the cases with deep nesting the oddity in front is meant to hide the tags
    // that follow, so they pass only if the reader sees quotes, comments and references where the
    // parser does.
    const struct
    {
        const char* what;
        juce::String text;
    } cases[] = {
        {"a self-referencing entity", entityLoop + "<riffloom2 version=\"&x;\"/>"},
        {"an external DTD", "<!DOCTYPE riffloom2 SYSTEM \"/dev/zero\"><riffloom2/>"},
        {"a lower-case DOCTYPE", "<!doctype riffloom2><riffloom2/>"},
        {"a declaration inside the root", "<riffloom2><!ENTITY x \"y\"></riffloom2>"},
        {"a named entity without a DTD", "<riffloom2 version=\"&x;\"/>"},
        {"an entity in text", "<riffloom2>&lol;</riffloom2>"},
        {"a character beyond Unicode", "<riffloom2 a=\"&#1114112;\"/>"},
        {"a zero character", "<riffloom2 a=\"&#0;\"/>"},
        {"one level too deep", deep},
        // Tricks that would make a simple tag counter see less nesting than the parser does.
        {"an unquoted value before a quote", "<a b=c \"" + deep + "\"/>"},
        {"a comment inside a tag", "<a <!-- /> --> >" + deep + "</a>"},
        {"a reference reaching past the quote", "<a b=\"&x\">" + deep + "<c d=\";\"/></a>"},
        {"nothing but a prolog", "<?xml version=\"1.0\"?>"},
        {"an unterminated comment", "<!-- <riffloom2/>"},
    };

    for (const auto& c : cases)
    {
        // Both entry points are asked: one must give a reason and the other must return no tree.
        // The description is printed on failure because several texts are too long to read.
        EXPECT_TRUE (tarnwick::OutsideXmlReader::findRefusal (c.text).isNotEmpty()) << c.what;
        EXPECT_EQ (tarnwick::OutsideXmlReader::parse (c.text), nullptr) << c.what;
    }
}

TEST (OutsideXmlReader, ReadsWhatTheFrameworkWritesUpToTheDeepestLevel)
{
    juce::XmlElement root ("riffloom2");
    // Holds the characters that need escaping in an attribute, and tab, return and newline, which
    // must come back as themselves and not as spaces.
    root.setAttribute ("text", "a < b & c > \"d\" 'e' \t\r\n caf\xc3\xa9");
    auto* level = &root;

    // Starts at 1 because the root is the first level, so the last element made sits exactly at
    // maxDepth. The text put into it afterwards must not count as a further level.
    for (int i = 1; i < tarnwick::OutsideXmlReader::maxDepth; ++i)
    {
        level = level->createNewChildElement ("level" + juce::String (i));
        level->setAttribute ("n", i);
    }

    level->addTextElement ("text < & >");
    root.createNewChildElement ("empty");

    // XML allows comments and instructions after the declaration, never before it.
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a note -->\n<?tool data?>\n"
                      + root.toString (juce::XmlElement::TextFormat().withoutHeader());
    const auto parsed = tarnwick::OutsideXmlReader::parse (text);
    ASSERT_NE (parsed, nullptr) << tarnwick::OutsideXmlReader::findRefusal (text);
    // The second argument says that the order of attributes is not ignored, so it must be kept
    // too.
    EXPECT_TRUE (parsed->isEquivalentTo (&root, false));

    // Inside CDATA and comments a declaration is plain text, so a search for the bare word would
    // refuse too much here.
    EXPECT_NE (tarnwick::OutsideXmlReader::parse ("<a x='1'><![CDATA[<!DOCTYPE <b>]]><!-- <!ENTITY --></a>"),
               nullptr);

    juce::MemoryBlock chunk;
    // The same tree once more in the framework's own binary form, which ties parseBinary to what a
    // real host chunk holds.
    juce::AudioProcessor::copyXmlToBinary (root, chunk);
    const auto fromChunk = tarnwick::OutsideXmlReader::parseBinary (chunk.getData(), (int)chunk.getSize());
    ASSERT_NE (fromChunk, nullptr);
    EXPECT_TRUE (fromChunk->isEquivalentTo (&root, false));
}

// The preset listing reads only the root; what the whole parse refuses it refuses too.
TEST (OutsideXmlReader, TheRootAloneIsCheckedLikeTheWholeDocument)
{
    const auto deep = nested ("a", tarnwick::OutsideXmlReader::maxDepth + 1);
    // The first two texts can be read, and the others have their faults at or below the root. An
    // unclosed child must make parseRoot refuse as well, even though it returns nothing of that
    // child.
    const juce::String texts[] = {
        "<riffloom2 version=\"2\" author=\"me &amp; you\">top<PARAM id=\"a\" value=\"1\"/>"
        "<sequences><sequence length=\"3840\"/></sequences></riffloom2>",
        "<riffloom2 a=\"x&#1;\"><b/></riffloom2>",
        "<riffloom2><b></riffloom2>",
        "<riffloom2><b c=\"&x;\"/></riffloom2>",
        "<riffloom2><b\xff/></riffloom2>",
        entityLoop + "<riffloom2/>",
        deep,
    };

    for (const auto& text : texts)
    {
        const auto whole = tarnwick::OutsideXmlReader::parse (text);
        const auto root = tarnwick::OutsideXmlReader::parseRoot (text);
        // Only whether a tree came back is compared. It is an assertion that ends the test because
        // the checks below use both pointers.
        ASSERT_EQ (root != nullptr, whole != nullptr) << text;

        if (whole == nullptr)
            continue;

        EXPECT_EQ (root->getTagName(), whole->getTagName());

        // Child elements are left out of the root-only result; only text may remain.
        for (auto* child : root->getChildIterator())
            EXPECT_TRUE (child->isTextElement()) << text;

        for (int i = 0; i < whole->getNumAttributes(); ++i)
            EXPECT_EQ (root->getStringAttribute (whole->getAttributeName (i)), whole->getAttributeValue (i));

        // The loop above shows that no attribute is missing or changed, and the equal count shows
        // that none was added.
        EXPECT_EQ (root->getNumAttributes(), whole->getNumAttributes());
    }

    // Only the text directly inside the root is there.
    EXPECT_EQ (tarnwick::OutsideXmlReader::parseRoot (texts[0])->getAllSubText(), "top");
}

// The value tree is read straight from the text: it must be what the framework makes of the
// XML tree, refuse what parse refuses, and build nothing inside an element the filter refuses.
TEST (OutsideXmlReader, TheValueTreeIsTheFrameworksTreeOfWhatTheFilterKeeps)
{
    // Notes each element it is asked about, in order, and edits the element before answering. This
    // shows that properties are already set when the filter is called and that its changes last.
    struct Filter : tarnwick::OutsideXmlReader::TreeFilter
    {
        bool keepElement (juce::ValueTree& parent, juce::ValueTree& element) override
        {
            asked.add (element.getType().toString());
            element.removeProperty ("dropped", nullptr);
            return !element.hasType ("junk") && !parent.hasType ("junk");
        }

        juce::StringArray asked;
    };

    // The length is given because the data is bytes and not text. A binary property is written in
    // the base64 form, so this covers that path as well.
    juce::MemoryBlock binary ("\x01\x02", 2);
    juce::ValueTree rich ("riffloom2");
    rich.setProperty ("version", "2.0", nullptr).setProperty ("blob", binary, nullptr);
    rich.appendChild (
        juce::ValueTree ("PARAM").setProperty ("id", "a", nullptr).setProperty ("value", 0.5, nullptr),
        nullptr);
    juce::ValueTree note ("note");
    note.setProperty ("name", juce::String::fromUTF8 ("<R\xc3\xa9>&\"\t\r\n"), nullptr);
    juce::ValueTree sequences ("sequences");
    sequences.appendChild (note, nullptr);
    rich.appendChild (sequences, nullptr);
    const auto written = rich.toXmlString();

    Filter keepAll;
    const auto read = tarnwick::OutsideXmlReader::parseTree (written, keepAll);
    // Two yardsticks: the tree the framework makes of the parsed XML, and below it the tree the
    // text was written from.
    EXPECT_TRUE (
        read.isEquivalentTo (juce::ValueTree::fromXml (*tarnwick::OutsideXmlReader::parse (written))));
    EXPECT_TRUE (read.isEquivalentTo (rich));

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*rich.createXml(), chunk);
    EXPECT_TRUE (tarnwick::OutsideXmlReader::parseBinaryTree (chunk.getData(), (int)chunk.getSize(), keepAll)
                     .isEquivalentTo (rich));

    Filter filter;
    // Traced: "r" loses "dropped" and keeps "k", "junk" is refused, and "a" and "b" stay. The
    // loose text and the &amp; vanish, since a value tree has no place for text.
    const auto kept = tarnwick::OutsideXmlReader::parseTree (
        "<r dropped=\"1\" k=\"2\">text<junk><x/><y/></junk><a>&amp;<b/></a></r>", filter);
    EXPECT_EQ (kept.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<r k=\"2\"><a><b/></a></r>");
    // "x" and "y" are missing from the list, so the filter is not consulted inside an element it
    // has refused.
    EXPECT_EQ (filter.asked, juce::StringArray ({"r", "junk", "a", "b"}));

    // A reference to a character XML forbids is skipped on this path too, which leaves "xy".
    EXPECT_EQ (tarnwick::OutsideXmlReader::parseTree ("<r a=\"x&#1;y\"/>", keepAll)["a"].toString(), "xy");

    const auto deep = nested ("a", tarnwick::OutsideXmlReader::maxDepth + 1);

    for (const auto& refused : {juce::String ("<riffloom2><b></riffloom2>"), juce::String ("<r>&#0;</r>"),
                                juce::String ("<r><b c=\"&x;\"/></r>"), juce::String ("<r><b\xff/></r>"),
                                entityLoop + "<riffloom2/>", deep, juce::String()})
    {
        // First makes sure that parse still refuses the text, so the pair keeps testing agreement
        // between the two readers.
        ASSERT_EQ (tarnwick::OutsideXmlReader::parse (refused), nullptr) << refused;
        EXPECT_FALSE (tarnwick::OutsideXmlReader::parseTree (refused, keepAll).isValid()) << refused;
    }
}

// The children of an element the filter takes them of reach it one by one, none built into the
// element, each with the whole numbers (int) juce::var gives of the properties parseTree builds of
// it: the same text read into a tree without taking prints the same. Nothing of the child before
// stays with the next.
TEST (OutsideXmlReader, ChildrenTheFilterTakesReachItWholeOneByOne)
{
    // The first child of each of these types is printed, and the first inside it, and so on.
    const juce::StringArray nested{"mods", "deep"};

    // Takes the children of "notes" and prints each one at once, because the view it is handed is
    // not kept past the call.
    struct Taker : tarnwick::OutsideXmlReader::TreeFilter
    {
        explicit Taker (const juce::StringArray& nestedTypes)
            : nested (nestedTypes)
        {
        }

        bool keepElement (juce::ValueTree&, juce::ValueTree&) override { return true; }
        bool takesChildren (const juce::ValueTree& element) override { return element.hasType ("notes"); }

        void takeChild (juce::ValueTree& element,
                        const tarnwick::OutsideXmlReader::TakenChild& child) override
        {
            EXPECT_TRUE (element.hasType ("notes"));
            // Holds for the later children as well, so those already taken were not added to the
            // element.
            EXPECT_EQ (element.getNumChildren(), 0);
            taken.add (print (child, 0));
        }

        // The second argument is an index into the taken child, where 0 is the child itself.
        // Nested elements are found by type, and a negative result means there is none.
        juce::String print (const tarnwick::OutsideXmlReader::TakenChild& child, int element) const
        {
            // Set in order, as the tree's properties are: a later one of the same name replaces it.
            juce::ValueTree ints (child.getType (element));

            for (int i = 0; i < child.getNumAttributes (element); ++i)
                ints.setProperty (child.getAttributeName (element, i), child.getIntAttribute (element, i),
                                  nullptr);

            auto text = ints.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

            for (const auto& type : nested)
                if (const auto inside = child.findChild (element, type); inside >= 0)
                    text << " [" << print (child, inside) << "]";

            return text;
        }

        const juce::StringArray& nested;
        juce::StringArray taken;
    };

    // Takes no children, so the same text is built in full and serves as the yardstick.
    struct KeepAll : tarnwick::OutsideXmlReader::TreeFilter
    {
        bool keepElement (juce::ValueTree&, juce::ValueTree&) override { return true; }
    };

    // A std::function because the lambda calls itself by name. It must print in exactly the format
    // of Taker::print, as the two results are compared as strings.
    std::function<juce::String (const juce::ValueTree&)> printBuilt = [&] (const juce::ValueTree& tree)
    {
        juce::ValueTree ints (tree.getType());

        for (int i = 0; i < tree.getNumProperties(); ++i)
            ints.setProperty (tree.getPropertyName (i), (int)tree[tree.getPropertyName (i)], nullptr);

        auto text = ints.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

        for (const auto& type : nested)
            if (const auto inside = tree.getChildWithName (type); inside.isValid())
                text << " [" << printBuilt (inside) << "]";

        return text;
    };

    // The values probe number reading: leading zeros, signs, spaces, trailing letters and sizes
    // past 32 and 64 bits. Others set "a" both plainly and in base64 form in either order, and
    // repeat "mods" so that only the first may be printed. The literal is split before the 5
    // because a hex escape would otherwise swallow that digit.
    const juce::String text = juce::String::fromUTF8 (
        "<r><notes n=\"1\"><note a=\"1\" b=\"x\"/><note a=\"2\"/><note b=\"-128\" a=\"10000\"/>"
        "<other c=\"5\"><mods d=\"7\"><deep e=\"8\"/></mods><mods d=\"9\"/></other>"
        "<note a=\"0012\" b=\"-0\" c=\"+3\" d=\" 7\" e=\"\xc2\xa0"
        "5\" f=\"1.9\" g=\"\"/>"
        "<note a=\"99999999999\" b=\"-2147483648\" c=\"2147483648\" d=\"-\" e=\"12x\" f=\"-\xc3\xa9\""
        " g=\"123456789\" h=\"-1234567890\" i=\"99999999999999999999\" j=\"-99999999999999999999\"/>"
        "<note base64:a=\"1.A.\" base64:b=\"!!\"/><note a=\"5\" base64:a=\"1.A.\"/>"
        "<note base64:a=\"1.A.\" a=\"5\"/><note><x/><mods/><mods k=\"3\"/></note><note/></notes>"
        "<after k=\"3\"/></r>");

    KeepAll keepAll;
    const auto built = tarnwick::OutsideXmlReader::parseTree (text, keepAll).getChildWithName ("notes");
    // Eleven children of "notes", counting "other". A fixed number, so that an empty result on
    // both sides cannot pass.
    ASSERT_EQ (built.getNumChildren(), 11);

    Taker taker (nested);
    const auto read = tarnwick::OutsideXmlReader::parseTree (text, taker);
    ASSERT_EQ (taker.taken.size(), built.getNumChildren());

    for (int i = 0; i < built.getNumChildren(); ++i)
        EXPECT_EQ (taker.taken[i], printBuilt (built.getChild (i))) << i;

    // Written out because a mistake shared by both printers would go unseen: "0012" gives 12, "+3"
    // gives 3, a plain leading space is skipped but a no-break space gives 0, and "1.9" is cut to
    // 1.
    EXPECT_EQ (taker.taken[4], "<note a=\"12\" b=\"0\" c=\"3\" d=\"7\" e=\"0\" f=\"1\" g=\"0\"/>");
    // "notes" keeps its own attribute and stays without children, and the element after it is read
    // as usual.
    EXPECT_EQ (read.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<r><notes n=\"1\"/><after k=\"3\"/></r>");
}

// Earlier versions wrote a pasted control character as a reference XML forbids; such files read
// with the character left out, and nothing else about them changes.
TEST (OutsideXmlReader, ReferencesToCharactersXmlCannotHoldReadAsLeftOut)
{
    // In the first case the &#1; goes, while the space, tab and é stay. The second lists
    // characters on the forbidden side, with leading zeros and hex forms; the third lists their
    // allowed neighbours, such as 65533 beside 65534. There, &amp;#1; is unescaped once to the
    // text "&#1;" and not read again as a reference.
    const std::pair<juce::String, juce::String> cases[] = {
        {"<a n=\"Kick&#1; &#9;&#233;\"/>", juce::String::fromUTF8 ("Kick \t\xc3\xa9")},
        {"<a n=\"&#8;&#11;&#12;&#14;&#31;&#65534;&#65535;&#xFFFE;&#x1f;&#xD800;&#x0000000001;x\"/>", "x"},
        {"<a n=\"&#10;&#13;&#x9;&#65533;&#x10FFFF;&amp;#1;\"/>",
         "\n\r\t" + juce::String::charToString (0xfffd) + juce::String::charToString (0x10ffff) + "&#1;"},
    };

    for (const auto& [text, name] : cases)
    {
        const auto parsed = tarnwick::OutsideXmlReader::parse (text);
        ASSERT_NE (parsed, nullptr) << text;
        EXPECT_EQ (parsed->getStringAttribute ("n"), name) << text;
    }

    // In text too, and never inside comments, CDATA or instructions, where they are no references.
    const auto parsed = tarnwick::OutsideXmlReader::parse (
        "<?xml version=\"1.0\"?><a><?p &#1;?><!-- &#1; -->t&#2;u<![CDATA[&#1;]]></a>");
    ASSERT_NE (parsed, nullptr);
    // Traced: "t", then &#2; left out, then "u", then the CDATA content letter for letter. The
    // instruction and the comment add nothing.
    EXPECT_EQ (parsed->getAllSubText(), "tu&#1;");

    // What was refused for another reason stays refused.
    for (const auto* broken :
         {"<a n=\"&#1\"/>", "<a n=\"&#1;\">", "<a n=\"&#1;\"/><b/>", "<a>\x01</a>", "<a n=\"&#0;&#1;\"/>",
          "<a n=\"&#1;&#1114112;\"/>", "<a n=\"&#1;&#99999999999999999999;\"/>"})
        EXPECT_EQ (tarnwick::OutsideXmlReader::parse (broken), nullptr) << broken;
}

// The framework's strings miscount broken UTF-8; its element and name pool grow quadratic.
TEST (OutsideXmlReader, RefusesBrokenUtf8AndMoreNamesThanThePluginWrites)
{
    // A count of 2 gives <a n0='' n1=''/>. The names differ because an element may not repeat an
    // attribute.
    const auto attributes = [] (int count)
    {
        std::string text = "<a";

        for (int i = 0; i < count; ++i)
            text += " n" + std::to_string (i) + "=''";

        return text + "/>";
    };

    // The enclosing "a" is a name too: a count of 2 makes three distinct names. This is why the
    // largest readable case passes maxDistinctNames - 1.
    const auto manyNames = [] (int count)
    {
        std::string text = "<a>";

        for (int i = 0; i < count; ++i)
            text += "<e" + std::to_string (i) + "/>";

        return text + "</a>";
    };

    // c0 af is a two-byte spelling of the slash, 0x2f, that UTF-8 forbids; ed a0 80 would be
    // U+D800 and f4 90 80 80 would be U+110000. The limits are tried on both sides, so an
    // off-by-one in either direction fails.
    const struct
    {
        const char* what;
        std::string bytes;
        bool reads;
    } cases[] = {
        {"an overlong slash", "<a b='\xc0\xaf'/>", false},
        {"a surrogate", "<a b='\xed\xa0\x80'/>", false},
        {"a code point past U+10FFFF", "<a b='\xf4\x90\x80\x80'/>", false},
        {"a non-ASCII name", "<caf\xc3\xa9/>", false},
        {"the most attributes", attributes (tarnwick::OutsideXmlReader::maxAttributesPerElement), true},
        {"one attribute more", attributes (tarnwick::OutsideXmlReader::maxAttributesPerElement + 1), false},
        {"the most names", manyNames (tarnwick::OutsideXmlReader::maxDistinctNames - 1), true},
        {"one name more", manyNames (tarnwick::OutsideXmlReader::maxDistinctNames), false},
    };

    for (const auto& c : cases)
    {
        const auto chunk = chunkOf (c.bytes);
        // Sent through the binary form, which carries the bytes as they are.
        EXPECT_EQ (tarnwick::OutsideXmlReader::parseBinary (chunk.getData(), (int)chunk.getSize()) != nullptr,
                   c.reads)
            << c.what;
    }
}

// Files rewritten by other XML tools read as the framework reads them.
TEST (OutsideXmlReader, ReadsWhatOtherXmlToolsWrite)
{
    // Covers single quotes, Windows line ends, blank space before the declaration, CDATA, and
    // numeric references: &#x41;&#66;&lt; reads as AB<. The declared ISO-8859-1 must not matter,
    // as the text is already decoded here.
    const char* const texts[] = {
        "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n<riffloom2 b='2' a=\"1\">\r\n"
        "  <PARAM value='0.5' id='level'/>\r\n</riffloom2>\r\n",
        "\n  <?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!-- made elsewhere --><riffloom2>"
        "<name><![CDATA[a <b> & c]]></name><PARAM id=\"x\" value=\"&#x41;&#66;&lt;\"></PARAM></riffloom2>",
        "<riffloom2 name=\"\xe2\x99\xab caf\xc3\xa9 "
        "&lt;b&gt;&amp;&quot;&apos;\"><a/><a></a>text<!--c--></riffloom2>",
    };

    for (const auto* text : texts)
    {
        const auto parsed = tarnwick::OutsideXmlReader::parse (juce::String::fromUTF8 (text));
        ASSERT_NE (parsed, nullptr) << text << ": " << tarnwick::OutsideXmlReader::findRefusal (text);
        // The framework's own parser sets the expected result, including the order of attributes.
        EXPECT_TRUE (parsed->isEquivalentTo (juce::parseXML (juce::String::fromUTF8 (text)).get(), false))
            << text;
    }
}

TEST (OutsideXmlReader, ChunksWithEntitiesOrDeepNestingAreIgnoredEvenOnASmallStack)
{
    const auto locations = riffloom::test::makeFrameLocations ("chunk-guard");
    FrameTestProcessor processor (locations);
    // A starting value the chunks do not contain, so a chunk that was applied after all would show
    // in it.
    processor.setPlainValue ("level", 10.0f);

    // 30,000 levels, 339 kB: far past what a recursive parser survives on 512 kB of stack.
    const auto deep = nested ("riffloom2", 30000);
    const juce::String attacks[] = {entityLoop + "<riffloom2><PARAM id=\"level\" value=\"&x;\"/></riffloom2>",
                                    deep};

    for (const auto& attack : attacks)
    {
        const auto chunk = chunkOf (attack);
        // Emptied before each chunk, so the check below sees only what this restore caused.
        processor.calls.clear();
        runOnSmallStack ([&] { processor.setStateInformation (chunk.getData(), (int)chunk.getSize()); });
        EXPECT_FLOAT_EQ (processor.getPlainValue ("level"), 10.0f);
        EXPECT_TRUE (processor.calls.isEmpty());
    }

    // The same processor must still accept a proper chunk; otherwise the checks above would also
    // pass if no chunk had any effect. The std::string is spelled out because a bare literal fits
    // both chunkOf overloads equally well.
    const auto good = chunkOf (std::string ("<riffloom2><PARAM id=\"level\" value=\"70\"/></riffloom2>"));
    processor.setStateInformation (good.getData(), (int)good.getSize());
    EXPECT_FLOAT_EQ (processor.getPlainValue ("level"), 70.0f);
}

// The scan runs inside the processor's constructor: a preset that crashes or blocks the
// parser would take down every later load of the plug-in.
TEST (OutsideXmlReader, PresetsWithEntitiesOrExternalDtdsAreNeitherListedNorLoaded)
{
    const auto locations = riffloom::test::makeFrameLocations ("preset-guard");
    const auto user = locations.getUserProductFolder().getChildFile ("Presets");
    writePresetFile (user.getChildFile ("Good.tpre"));

    // Lies beside the Presets folder and not in it, and defines the entity whose text is searched
    // for at the end.
    const auto secrets = user.getParentDirectory().getChildFile ("secrets.dtd");
    secrets.replaceWithText ("<!ENTITY secret \"from another file\">");

    // Makes a preset whose DOCTYPE names another file by its full path and whose author attribute
    // uses an entity from it.
    const auto external = [] (const juce::File& dtd, const juce::String& attribute)
    {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE riffloom2 SYSTEM \"" + dtd.getFullPathName() + "\">\n"
               + "<riffloom2 version=\"2.0.2\" author=\"" + attribute + "\"/>\n";
    };

    user.getChildFile ("Loop.tpre").replaceWithText (entityLoop + "<riffloom2 author=\"&x;\"/>");
    user.getChildFile ("Secret.tpre").replaceWithText (external (secrets, "&secret;"));
    user.getChildFile ("Zero.tpre").replaceWithText (external (juce::File ("/dev/zero"), "&z;"));

    // A scan that opened /dev/zero would never return: watch it from here.
    // The thread shares only the promise's state with the test once it has answered.
    std::promise<juce::StringArray> answer;
    // Taken before the promise is moved into the thread; afterwards the local one has no state to
    // ask.
    auto names = answer.get_future();

    // The lambda is mutable because set_value changes the promise it owns. The thread is detached,
    // since a joinable std::thread would end the program when destroyed and joining could wait for
    // ever.
    std::thread (
        [&, answer = std::move (answer)]() mutable
        {
            juce::StringArray found;

            {
                // Scoped so that the processor is gone before the answer is set. The thread uses
                // the test's locals by reference, and the test may leave as soon as it has the
                // answer.
                FrameTestProcessor processor (locations);
                auto& presets = processor.getPresetManager();
                int goodIndex = -1;

                for (const auto& record : presets.getPresetList())
                {
                    // The listing holds this entry besides the files, so it is left out of the
                    // expected names.
                    if (record.name != "Initial Patch")
                        found.add (record.name);

                    if (record.name == "Good")
                        goodIndex = record.index;
                }

                // A listed file that turned hostile before it is loaded.
                user.getChildFile ("Good.tpre").replaceWithText (external (secrets, "&secret;"));
                // The list was made while the file was still good, so loadPreset has to judge the
                // content it finds now.
                found.add (presets.loadPreset (goodIndex) ? "loaded" : "not loaded");
                // "another file" occurs only in the entity's text, so finding it in the state
                // would mean the DTD had been opened.
                found.add (processor.getValueTreeState().state.toXmlString().contains ("another file")
                               ? "leaked"
                               : "clean");
            }

            answer.set_value (found);
        })
        .detach();

    if (names.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
    {
        std::fprintf (stderr, "The preset scan did not return: it is reading a file a preset named.\n");
        // Leaves at once without running destructors: the stuck thread cannot be stopped and still
        // refers to the locals of this test.
        std::_Exit (1);
    }

    EXPECT_EQ (names.get(), juce::StringArray ({"Good", "not loaded", "clean"}));
}

// A processing instruction before text once sent the framework's parser back to the
// instruction for ever, from a host restore and from the scan in the constructor alike.
TEST (OutsideXmlReader, AnInstructionBeforeTextReadsPromptlyFromChunksAndPresets)
{
    const juce::String shape = "<riffloom2><?x?>y</riffloom2>";

    runWithHangGuard (hangGuardSeconds, "Reading an instruction before text",
                      [&]
                      {
                          const auto parsed = tarnwick::OutsideXmlReader::parse (shape);
                          ASSERT_NE (parsed, nullptr);
                          // The instruction adds no text, so only the "y" after it remains.
                          EXPECT_EQ (parsed->getAllSubText(), "y");
                      });

    const auto locations = riffloom::test::makeFrameLocations ("instruction");
    locations.getUserProductFolder().getChildFile ("Presets").createDirectory();
    // The listing needs only the root, so the preset goes through the root-only reading and the
    // chunk below through the full one.
    locations.getUserProductFolder().getChildFile ("Presets/Instruction.tpre").replaceWithText (shape);

    runWithHangGuard (hangGuardSeconds, "A processor with such a preset and chunk",
                      [&]
                      {
                          FrameTestProcessor processor (locations);
                          EXPECT_TRUE (presetNames (processor).contains ("Instruction"));

                          const auto chunk = chunkOf (shape);
                          processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
                          // A restore that came back but left no usable tree would fail here.
                          EXPECT_TRUE (processor.getValueTreeState().state.isValid());
                      });
}

// The framework's parser grew the value one reference at a time: minutes for these.
TEST (OutsideXmlReader, AttributesFullOfReferencesReadInTimeLinearInTheirSize)
{
    // &amp; is five characters, so this is as many as fit in 16 MB: 3,355,443.
    const auto ampersands = 16 * 1024 * 1024 / 5;
    const auto chunk =
        chunkOf ("<riffloom2 author=\"" + juce::String::repeatedString ("&amp;", ampersands) + "\"/>");

    // The repeated piece is six characters long, which gives 2,621,440 of them in 15 MB.
    const auto lines = 15 * 1024 * 1024 / 6;
    const auto locations = riffloom::test::makeFrameLocations ("references");
    const auto preset = locations.getUserProductFolder().getChildFile ("Presets/Lines.tpre");
    preset.getParentDirectory().createDirectory();
    preset.replaceWithText ("<riffloom2 version=\"2.0.2\" author=\""
                            + juce::String::repeatedString ("x&#10;", lines) + "\"/>");

    // Chunk and file are built beforehand, so the limit times the reading and not the preparation.
    runWithHangGuard (hangGuardSeconds, "Reading attributes full of references",
                      [&]
                      {
                          FrameTestProcessor processor (locations);
                          EXPECT_TRUE (presetNames (processor).contains ("Lines"));

                          processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
                          const auto value = processor.getValueTreeState().state["author"].toString();
                          // Each reference must become exactly one character, so the length equals
                          // the count; the next check shows that each is an ampersand.
                          EXPECT_EQ (value.length(), ampersands);
                          EXPECT_TRUE (value.containsOnly ("&"));
                      });
}

// The framework sizes a binary property's block from the number its text begins with: a damaged
// or hostile chunk could ask for gigabytes per attribute, or with a negative number for more than
// there is. A size its characters cannot fill reads as text, as a binary text without a '.' does.
TEST (OutsideXmlReader, BinaryPropertiesLargerThanTheirTextReadAsText)
{
    struct KeepAll : tarnwick::OutsideXmlReader::TreeFilter
    {
        bool keepElement (juce::ValueTree&, juce::ValueTree&) override { return true; }
    } keepAll;

    // The encoded form is the byte count, a dot and then the characters, so this honest one begins
    // with "3.".
    juce::MemoryBlock written ("\x01\x02\x03", 3);
    // Four characters of six bits hold three bytes at most, far from 2,000,000,000. 4294967299 is
    // 2^32 + 3, which would look like a modest 3 if it were cut to 32 bits.
    const auto read = tarnwick::OutsideXmlReader::parseTree (
        "<r base64:ok=\"" + written.toBase64Encoding()
            + "\" base64:huge=\"2000000000.AAAA\" base64:negative=\"-5.AAAA\" base64:long=\"4294967299.A\"/>",
        keepAll);

    ASSERT_TRUE (read.isValid());
    ASSERT_NE (read["ok"].getBinaryData(), nullptr);
    EXPECT_EQ (*read["ok"].getBinaryData(), written);

    for (const auto* name : {"huge", "negative", "long"})
    {
        // The prefix is dropped only when the value is read as binary. Read as text, the property
        // keeps its full name, such as "base64:huge", and the short name stays unset.
        EXPECT_FALSE (read.hasProperty (name)) << name;
        EXPECT_TRUE (read.hasProperty (juce::String ("base64:") + name)) << name;
    }
}
