#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace riffloom::test
{
TEST (StandaloneProductWindow, ShowsTheTransportBarAboveTheProductEditor)
{
    const auto root = ProcessorHarness::makeFactoryFolder();
    juce::PropertySet settings;
    tarnwick::StandalonePluginHolder::Options options;
    options.openDevices = false;
    options.createProcessor = [root]
    {
        return std::make_unique<Riffloom2AudioProcessor> (
            tarnwick::FrameLocations{root.getChildFile ("user"), root.getChildFile ("common")});
    };

    tarnwick::StandaloneWindow window ("Riffloom 2", juce::Colours::black, &settings, std::move (options),
                                       false);
    auto& content = *window.getContent();
    ASSERT_NE (dynamic_cast<tarnwick::TarnwickEditor*> (content.getEditor()), nullptr);

    // The product window's default size, framed by the border.
    EXPECT_EQ (content.getWidth(), 1244 + 60);
    EXPECT_EQ (content.getHeight(), 935 + 60);

    content.updatePositionLabels();
    pumpMessages();
    EXPECT_TRUE (renderToPng (content, "standalone-Default").existsAsFile());
}
} // namespace riffloom::test
