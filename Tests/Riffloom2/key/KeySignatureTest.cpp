/*
 * Checks how a key is named, written to a value tree and read back. A default key is compared
 * field by field first, then a D Dorian key goes through XML and must come back equal. The last
 * test feeds irregular trees to one object in turn, so each expectation also depends on what the
 * previous read left behind.
 */
#include "key/KeySignature.h"
#include "ScaleTestHelpers.h"

#include <gtest/gtest.h>

using riffloom::test::flagsText;

TEST (KeySignature, DefaultIsMajorOnC)
{
    KeySignature keySignature;
    EXPECT_EQ (keySignature.root, 0);
    EXPECT_EQ (keySignature.scale.name, "Major");
    EXPECT_EQ (flagsText (keySignature.scale), "1 0 1 0 1 1 0 1 0 1 0 1");
    EXPECT_EQ (keySignature.getName(), "C Major");

    struct Case
    {
        int root;
        const char* expected;
    };

    // The name takes the root as a note number: 14 is 12 + 2 and so reads as D. 128 and -1 have no
    // note name, which leaves just the space and the scale name.
    for (auto c : {Case{6, "F# Major"}, Case{11, "B Major"}, Case{14, "D Major"}, Case{128, " Major"},
                   Case{-1, " Major"}})
        EXPECT_EQ (KeySignature (KeySignature::getMajorScale(), c.root).getName(), c.expected);
}

TEST (KeySignature, TreeLayoutAndRoundTrip)
{
    KeySignature dorian (
        {"Dorian", {true, false, true, true, false, true, false, true, false, true, true, false}}, 2);
    auto tree = dorian.toValueTree();

    EXPECT_EQ (tree.getType().toString(), "key_signature");
    EXPECT_EQ (tree.getPropertyName (0).toString(), "name");
    EXPECT_EQ (tree["name"].toString(), "D Dorian");
    EXPECT_EQ ((int)tree["root"], 2);
    auto scaleTree = tree.getChildWithName ("scale");
    EXPECT_EQ (scaleTree["name"].toString(), "Dorian");
    EXPECT_EQ (scaleTree["intervals"].toString(), "1 0 1 1 0 1 0 1 0 1 1 0");

    KeySignature read;
    // XML holds properties as text, so this trip also proves that the root and the flags can be
    // parsed back from strings.
    read.fromValueTree (juce::ValueTree::fromXml (tree.toXmlString()));
    EXPECT_EQ (read.root, 2);
    EXPECT_EQ (read.scale, dorian.scale);
}

TEST (KeySignature, ReadingOddTrees)
{
    KeySignature keySignature;
    keySignature.root = 5;
    keySignature.fromValueTree (juce::ValueTree ("playback").setProperty ("root", 3, nullptr));
    EXPECT_EQ (keySignature.root, 5) << "a tree of another type changes nothing";

    keySignature.fromValueTree (juce::ValueTree ("key_signature"));
    EXPECT_EQ (keySignature.root, 0) << "a missing root reads 0";
    EXPECT_EQ (keySignature.scale.name, "Major") << "a missing scale child keeps the scale";

    // Roots wrap into 0..11 when read: -13 + 24 = 11.
    keySignature.fromValueTree (juce::ValueTree ("key_signature").setProperty ("root", -13, nullptr));
    EXPECT_EQ (keySignature.root, 11);

    struct Case
    {
        const char* intervals;
        const char* expected;
    };

    // A read scale ends up with twelve flags whatever the text holds. A nonzero number such as 2
    // counts as set, missing flags are filled with 0, and numbers after the twelfth are dropped.
    for (auto c : {Case{"1 0 1 0 1 1 0 1 0 1 0 1", "1 0 1 0 1 1 0 1 0 1 0 1"},
                   Case{"2 0 0 0 0 0 0 1 0 0 0 0", "1 0 0 0 0 0 0 1 0 0 0 0"},
                   Case{"1 1", "1 1 0 0 0 0 0 0 0 0 0 0"}, Case{"", "0 0 0 0 0 0 0 0 0 0 0 0"},
                   Case{"1 0 0 0 0 0 0 0 0 0 0 0 1 1", "1 0 0 0 0 0 0 0 0 0 0 0"}})
    {
        Scale scale;
        scale.fromValueTree (juce::ValueTree ("scale")
                                 .setProperty ("name", "X", nullptr)
                                 .setProperty ("intervals", c.intervals, nullptr));
        EXPECT_EQ (flagsText (scale), c.expected) << c.intervals;
    }
}
