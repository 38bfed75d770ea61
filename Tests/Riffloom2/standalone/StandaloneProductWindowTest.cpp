#include "ProductWindow.h"

namespace riffloom::test
{
TEST (StandaloneProductWindow, ShowsTheTransportBarAboveTheProductEditor)
{
    ProductWindow w;
    auto& content = w.content();

    // The product window's default size, framed by the border.
    EXPECT_EQ (content.getWidth(), 1244 + 60);
    EXPECT_EQ (content.getHeight(), 935 + 60);

    // No device runs here, so the bar says what playback needs.
    EXPECT_TRUE (content.getNoDeviceLabel().isVisible());
    EXPECT_FALSE (w.transportButton ("Play").isEnabled());

    content.updatePositionLabels();
    pumpMessages();
    EXPECT_TRUE (renderToPng (*w.window, "standalone-no-audio-device").existsAsFile());
}

// Where the display holds it, the window wraps the scaled editor exactly (the window on
// displays too small for a scale is tested on screen).
TEST (StandaloneProductWindow, WrapsTheWholeEditorAtEveryScaleTheDisplayHolds)
{
    ProductWindow w;
    for (const auto& [scale, name] : guiScales)
    {
        w.setScale (scale);
        EXPECT_EQ (w.editor().getWidth(), 1244) << name;

        const auto framed = w.window->getContentComponentBorder().addedTo (
            w.editorInContent().expanded (tarnwick::StandaloneContentComponent::border));
        if (const auto area = w.display().userArea;
            area.getWidth() >= framed.getWidth() && area.getHeight() >= framed.getHeight())
            w.expectWindowFitsTheEditor (name);

        if (juce::String (name) == "Small" || juce::String (name) == "Normal" || juce::String (name) == "Big")
        {
            for (const auto* theme : themes)
            {
                w.setTheme (theme);
                const auto file = renderToPng (*w.window, juce::String ("standalone-") + name + "-" + theme);
                EXPECT_TRUE (file.existsAsFile());
            }
        }
    }
}

TEST (StandaloneProductWindow, SizeButtonAndBorderDragsResizeTheEditorInsideTheWindowAtSmallScale)
{
    ProductWindow w;
    w.setScale (0.75);

    // "Size" gives the window its size; the editor takes what fits at its scale.
    w.transportButton ("Size").triggerClick();
    pumpMessages();
    w.expectWindowFitsTheEditor ("Size");
    EXPECT_NEAR (w.window->getWidth(), 1434, 2);
    EXPECT_NEAR (w.window->getHeight(), 1044, 2);

    // Dragging the window's bottom right corner grows it wider and shorter, and the editor with it.
    juce::ResizableBorderComponent* border = nullptr;
    for (auto* child : w.window->getChildren())
        if (auto* found = dynamic_cast<juce::ResizableBorderComponent*> (child))
            border = found;
    ASSERT_NE (border, nullptr);

    const auto before = w.window->getBounds();
    const auto editorBefore = w.editor().getBounds();
    const juce::Point<int> corner (border->getWidth() - 2, border->getHeight() - 2);
    drag (*border, corner, corner + juce::Point<int> (100, -100));
    w.expectWindowFitsTheEditor ("border drag");
    EXPECT_NEAR (w.window->getWidth(), before.getWidth() + 100, 2);
    EXPECT_NEAR (w.window->getHeight(), before.getHeight() - 100, 2);
    EXPECT_EQ (w.window->getPosition(), before.getPosition());
    EXPECT_NEAR (w.editor().getWidth(), editorBefore.getWidth() + 133, 1);
    EXPECT_NEAR (w.editor().getHeight(), editorBefore.getHeight() - 133, 1);
}

TEST (StandaloneProductWindow, TheWindowFollowsTheEditorsOwnResizeCorner)
{
    ProductWindow w;

    juce::ResizableCornerComponent* corner = nullptr;
    for (auto* child : w.editor().getChildren())
        if (auto* found = dynamic_cast<juce::ResizableCornerComponent*> (child))
            corner = found;
    ASSERT_NE (corner, nullptr);

    for (const auto scale : {0.75, 1.0})
    {
        SCOPED_TRACE (scale);
        w.setScale (scale);
        const auto editorBefore = w.editor().getBounds();
        drag (*corner, {5, 5}, {105, 25});

        EXPECT_EQ (w.editor().getWidth(), editorBefore.getWidth() + 100);
        EXPECT_EQ (w.editor().getHeight(), editorBefore.getHeight() + 20);
        w.expectWindowFitsTheEditor ("corner drag");
    }

    for (const auto* theme : themes)
    {
        w.setTheme (theme);
        EXPECT_TRUE (
            renderToPng (*w.window, juce::String ("standalone-corner-dragged-") + theme).existsAsFile());
    }
}
} // namespace riffloom::test
