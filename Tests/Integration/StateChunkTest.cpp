/*
 * Checks the bytes of the plug-in's saved state and what happens when they are handed back. The
 * component state starts with the product's chunk: four magic bytes, a 32-bit little-endian text
 * length, the XML text and a zero byte. One test takes that layout apart, one carries a state from
 * one instance to another, and one feeds altered chunks to a single instance before a usable one.
 * Saved values are plain and the host's parameter values normalised, so a "swing_amount" of 37 is
 * also checked as 0.37.
 */
#include "ExpectedParameters.h"
#include "HostedPlugin.h"
#include "JucePrinters.h"

#include <gtest/gtest.h>

using riffloom::test::expectedParameter;
using riffloom::test::expectedParameters;
using riffloom::test::HostedPlugin;

namespace
{
// Overwrites bytes 4 to 7, lowest byte first, so the chunk must hold at least eight bytes. It
// works on its own copy; the caller's chunk stays intact for further cases.
juce::MemoryBlock withLengthField (juce::MemoryBlock chunk, juce::uint32 length)
{
    auto* bytes = static_cast<juce::uint8*> (chunk.getData());

    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (juce::uint8) (length >> (8 * i));

    return chunk;
}
} // namespace

TEST (HostedStateChunk, HoldsTheRiffloom2TreeAsSingleLineXml)
{
    HostedPlugin host;
    const auto component = host.getComponentState();
    // Eight header bytes and the terminator make nine, so more than nine means there is some text;
    // the fixed offsets read below rely on this.
    ASSERT_GT (component.getSize(), 9u);

    const auto* bytes = static_cast<const juce::uint8*> (component.getData());
    EXPECT_EQ (juce::String::toHexString (bytes, 4), "56 43 32 21");

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // Keeps the terminator's index inside the block before it is read: a text of 100 bytes fills 8
    // to 107 and its zero byte is at 108.
    ASSERT_LT (8 + length, component.getSize());
    EXPECT_EQ (bytes[8 + length], 0);

    const auto text = juce::String::fromUTF8 ((const char*)bytes + 8, (int)length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <riffloom2 ")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    // After the product's chunk the VST3 wrapper appends only its own private data.
    const juce::String wrapperTag ("JUCEPrivateData");
    const auto tagStart = component.getSize() - (size_t)wrapperTag.length();
    // The first byte after the terminator is 9 + length, so a tag starting there or later cannot
    // be part of the product's text.
    ASSERT_GE (tagStart, 9 + length);
    EXPECT_EQ (juce::String ((const char*)bytes + tagStart, (size_t)wrapperTag.length()), wrapperTag);

    const auto xml = HostedPlugin::parseProductChunk (component);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "riffloom2");
    EXPECT_EQ (xml->getStringAttribute ("version"), "2.0.2");
    EXPECT_TRUE (xml->hasAttribute ("preset_path"));

    // The framework orders the PARAM children as it likes, so they are compared as a set.
    std::map<juce::String, float> saved;
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        saved[param->getStringAttribute ("id")] = (float)param->getDoubleAttribute ("value");

    // Equal sizes, together with finding each expected id below, rule out extra parameters as well
    // as absent ones.
    EXPECT_EQ (saved.size(), expectedParameters().size());

    for (const auto& expected : expectedParameters())
    {
        ASSERT_EQ (saved.count (expected.id), 1u) << expected.id;
        EXPECT_FLOAT_EQ (saved[expected.id], expected.defaultValue) << expected.id;
    }
}

TEST (HostedStateChunk, RoundTripRestoresChangedParametersInAFreshInstance)
{
    const std::map<juce::String, float> changed{
        {"enable", 0.0f},           {"keyswitch_range", 5.0f},   {"swing_amount", 37.0f},
        {"random_velocity", 12.0f}, {"g_transpose_min", -20.0f}, {"note_output_range_high", 100.0f},
    };

    // The first instance is destroyed before the second is created, so only the saved bytes link
    // them.
    juce::MemoryBlock saved;
    {
        HostedPlugin first;
        for (const auto& [id, value] : changed)
            first.setParameter (id, expectedParameter (id.toRawUTF8()).normalise (value));

        saved = first.getState();
    }

    HostedPlugin second;
    second.setState (saved);

    for (const auto& expected : expectedParameters())
    {
        // Reading the phrases back switches the current phrase, which raises "internal".
        if (juce::String (expected.id) == "internal")
            continue;

        SCOPED_TRACE (expected.id);
        const auto it = changed.find (expected.id);
        // Parameters left alone must come back at their defaults, so a restore that disturbs
        // others fails too.
        const auto value = it != changed.end() ? it->second : expected.defaultValue;

        EXPECT_NEAR (second.getSavedValue (expected.id), value, 1.0e-4);
        EXPECT_NEAR (second.findParameter (expected.id)->getValue(), expected.normalise (value), 1.0e-6);
    }
}

// A host may hand over anything; what the plug-in cannot take it ignores, and it goes on
// playing and saving the state it had.
TEST (HostedStateChunk, UnusableChunksAreIgnoredAndTheInstanceKeepsWorking)
{
    HostedPlugin host;
    // This is a normalised value; it reads back as the plain 37.0 below.
    host.setParameter ("swing_amount", 0.37f);
    const auto good = host.getComponentState();

    auto wrongMagic = good;
    // Flips the lowest bit of the first byte, 0x56 to 0x57, and leaves everything else valid.
    static_cast<juce::uint8*> (wrongMagic.getData())[0] ^= 0x01;

    struct Case
    {
        const char* what;
        juce::MemoryBlock chunk;
    };

    // Apart from the short one, the cases cut from the good chunk keep its text, so only the
    // header can cause a refusal. The last case carries a "swing_amount" of 90, which would show
    // up in place of 37 if its root were accepted.
    const Case cases[] = {
        {"only eight bytes", juce::MemoryBlock (good.getData(), 8)},
        {"wrong magic", wrongMagic},
        {"length zero", withLengthField (good, 0)},
        {"length with its top bit set", withLengthField (good, 0x80000000u | (juce::uint32)good.getSize())},
        {"text that is not XML", HostedPlugin::makeProductChunk ("this is not xml")},
        {"another root", HostedPlugin::makeProductChunk ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <other "
                                                         "version=\"2.0.2\"><PARAM id=\"swing_amount\" "
                                                         "value=\"90.0\"/></other>")},
    };

    // One instance takes the cases in turn, so damage done by an earlier chunk would also show in
    // the later checks.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host.setComponentState (c.chunk);

        EXPECT_NEAR (host.getSavedValue ("swing_amount"), 37.0f, 1.0e-4);
        EXPECT_NEAR (host.findParameter ("swing_amount")->getValue(), 0.37f, 1.0e-6);
        host.process ({});
    }

    // A usable chunk must still load afterwards; moving 37 to 50 tells a real load from a state
    // merely kept.
    auto xml = HostedPlugin::parseProductChunk (good);
    ASSERT_NE (xml, nullptr);
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "swing_amount")
            param->setAttribute ("value", 50.0);

    host.setComponentState (
        HostedPlugin::makeProductChunk (xml->toString (juce::XmlElement::TextFormat().singleLine())));
    EXPECT_NEAR (host.getSavedValue ("swing_amount"), 50.0f, 1.0e-4);
}
