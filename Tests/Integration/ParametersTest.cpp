/*
 * Compares the parameters a host sees with a table of expected ones. The first test looks them up
 * by id and checks names, defaults and texts; the second goes by index, as the order matters there
 * too.
 */
#include "ExpectedParameters.h"
#include "HostedPlugin.h"
#include "JucePrinters.h"

#include <gtest/gtest.h>

using riffloom::test::expectedParameters;
using riffloom::test::HostedPlugin;

TEST (HostedParameters, ShowTheirNamesDefaultsAndTexts)
{
    HostedPlugin host;

    for (const auto& expected : expectedParameters())
    {
        SCOPED_TRACE (expected.id);
        auto* parameter = host.findParameter (expected.id);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getName (100), expected.name);
        // The table holds plain values and a host sees normalised ones, hence the conversion. The
        // next check adds that a fresh instance starts at its defaults.
        EXPECT_NEAR (parameter->getDefaultValue(), expected.normalise (expected.defaultValue), 1.0e-6);
        EXPECT_NEAR (parameter->getValue(), expected.normalise (expected.defaultValue), 1.0e-6);
        EXPECT_EQ (parameter->isAutomatable(), expected.automatable);

        for (const auto& [value, text] : expected.texts)
            EXPECT_EQ (parameter->getText (expected.normalise (value), 100), juce::String::fromUTF8 (text))
                << "at " << value;
    }
}

// Besides the product's 37, a host sees only what the VST3 wrapper adds itself: its
// bypass switch, its program selector and the controllers it maps onto parameters.
TEST (HostedParameters, ComeInCreationOrderWithOnlyTheWrappersOwnAfterThem)
{
    HostedPlugin host;
    const auto& hosted = host.instance().getParameters();
    const auto& expected = expectedParameters();
    // The loop below indexes the hosted list by the table's size, so a shorter list has to stop
    // the test here.
    ASSERT_GE ((size_t)hosted.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (hosted[(int)i]->getName (100), expected[i].name) << "at index " << i;

    EXPECT_EQ (hosted[(int)expected.size()]->getName (100), "Bypass");

    // With 37 product parameters at indices 0 to 36 and the bypass at 37, this starts at 38.
    for (auto i = (int)expected.size() + 1; i < hosted.size(); ++i)
    {
        const auto name = hosted[i]->getName (100);
        EXPECT_TRUE (name == "Program" || name.startsWith ("MIDI CC ")) << name;
    }
}
