#include "HostedPlugin.h"

#include <gtest/gtest.h>

using riffloom::test::HostedPlugin;

namespace
{
/** Writes the GUI scale into the frame settings file that every instance reads when its window
    opens (the test process's HOME is temporary). */
void writeGuiScale (double scale)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("Tarnwick")
                          .getChildFile ("Riffloom 2")
                          .getChildFile ("settings.settings");
    file.getParentDirectory().createDirectory();

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile settings (file, options);
    settings.setValue ("scale", scale);
    ASSERT_TRUE (settings.save());
}

/** The host window's size for the product window (1244 x 935 by default) shown at a scale. */
juce::Point<int> shownSize (double scale)
{
    return {(int)std::ceil (1244.0 * scale - 1.0e-6), (int)std::ceil (935.0 * scale - 1.0e-6)};
}
} // namespace

TEST (HostedEditor, TheHostWindowShowsTheWholeEditorAtEveryGuiScale)
{
    HostedPlugin host;

    for (const auto scale : {0.5, 0.75, 1.0, 1.25, 1.5, 2.0})
    {
        SCOPED_TRACE (scale);
        writeGuiScale (scale);
        std::unique_ptr<juce::AudioProcessorEditor> window (host.instance().createEditor());
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (juce::Point<int> (window->getWidth(), window->getHeight()), shownSize (scale));
    }
}

TEST (HostedEditor, TheHostWindowFollowsTheHostScaleTimesTheGuiScale)
{
    HostedPlugin host;
    writeGuiScale (1.25);
    std::unique_ptr<juce::AudioProcessorEditor> window (host.instance().createEditor());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (juce::Point<int> (window->getWidth(), window->getHeight()), shownSize (1.25));

    // The framework's wrapper carries the editor's size through each host scale change by way
    // of the rounded-up window size, so the editor may grow by a pixel or two per change.
    const auto expectNear = [&window] (double scale)
    {
        SCOPED_TRACE (scale);
        EXPECT_NEAR (window->getWidth(), shownSize (scale).x, 3);
        EXPECT_NEAR (window->getHeight(), shownSize (scale).y, 3);
    };

    window->setScaleFactor (1.5f);
    expectNear (1.25 * 1.5);

    window->setScaleFactor (1.0f);
    expectNear (1.25);
}
