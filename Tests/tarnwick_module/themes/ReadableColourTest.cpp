#include <gtest/gtest.h>
#include <tarnwick_module/tarnwick_module.h>

// Toasts, badges and the folder icons draw white where the theme's surfaces are dark and
// fall back to the theme's highlighted text where a light theme would swallow white.
TEST (ReadableColour, WhiteGivesWayOnlyOnLightSurfaces)
{
    const auto white = juce::Colours::white, dark = juce::Colour (0xff333333);
    const struct
    {
        juce::uint32 background;
        juce::Colour expected;
    } cases[] = {
        {0xff3470b7, white}, // the default primary
        {0xffe06050, white}, // warning red
        {0xff23272b, white}, // dark panel
        {0xffe0e0e0, dark},  // light panel
        {0xffa5c8e8, dark},  // light primary
    };

    for (const auto& c : cases)
        EXPECT_EQ (tarnwick::TarnwickLookAndFeel::readableOn (juce::Colour (c.background), white, dark),
                   c.expected)
            << juce::String::toHexString ((int)c.background);

    // A fallback that reads no better keeps the preferred colour.
    EXPECT_EQ (tarnwick::TarnwickLookAndFeel::readableOn (juce::Colour (0xffe0e0e0), white, white), white);
}
