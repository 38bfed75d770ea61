#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace riffloom::test
{
namespace
{
    /** The standalone window on the product's processor, devices closed. */
    struct ProductWindow
    {
        ProductWindow()
        {
            tarnwick::StandalonePluginHolder::Options options;
            options.openDevices = false;
            options.createProcessor = [this]
            {
                return std::make_unique<Riffloom2AudioProcessor> (
                    tarnwick::FrameLocations{root.getChildFile ("user"), root.getChildFile ("common")});
            };
            window = std::make_unique<tarnwick::StandaloneWindow> ("Riffloom 2", juce::Colours::black,
                                                                   &settings, std::move (options), false);

            // The test folders hold no factory presets; the window is shown without that toast.
            pumpMessages();
            auto& toasts = processor().getToastManager();
            toasts.adoptPendingToasts();
            while (toasts.getNumToasts() > 0)
                toasts.removeToast (0);
        }

        tarnwick::StandaloneContentComponent& content() { return *window->getContent(); }
        tarnwick::TarnwickEditor& editor()
        {
            return *dynamic_cast<tarnwick::TarnwickEditor*> (content().getEditor());
        }
        tarnwick::TarnwickProcessor& processor()
        {
            return *dynamic_cast<tarnwick::TarnwickProcessor*> (window->getHolder().getProcessor());
        }

        void setScale (double scale)
        {
            processor().getSettingsFile().setScale (scale);
            editor().refreshScale();
            content().updatePositionLabels();
            pumpMessages();
        }

        /** The editor as the window shows it, the content and the window all fit exactly: the
            editor whole at the border's inner corner, nothing else around it. */
        void expectWindowFitsTheEditor (const juce::String& what)
        {
            SCOPED_TRACE (what);
            const auto shown = editor().getBoundsInParent();
            const auto scale = editor().getTransform().getScaleFactor();
            EXPECT_EQ (shown.getWidth(), (int)std::ceil ((float)editor().getWidth() * scale - 1.0e-3f));
            EXPECT_EQ (shown.getHeight(), (int)std::ceil ((float)editor().getHeight() * scale - 1.0e-3f));
            EXPECT_EQ (shown,
                       content().getLocalBounds().reduced (tarnwick::StandaloneContentComponent::border));
            EXPECT_EQ (window->getContentComponentBorder().addedTo (content().getBounds()),
                       window->getLocalBounds());
        }

        juce::TextButton& transportButton (const juce::String& text)
        {
            for (auto* child : content().getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child);
                    button != nullptr && button->getButtonText() == text)
                    return *button;

            throw std::runtime_error ("no such button");
        }

        juce::File root = ProcessorHarness::makeFactoryFolder();
        juce::PropertySet settings;
        std::unique_ptr<tarnwick::StandaloneWindow> window;
    };

    const char* const themes[] = {"Default", "Ice", "Night", "TwentyTwenty"};
} // namespace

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

TEST (StandaloneProductWindow, ShowsTheWholeEditorAtEveryScale)
{
    ProductWindow w;
    const struct
    {
        double scale;
        const char* name;
    } scales[] = {{0.5, "Tiny"}, {0.75, "Small"}, {1.0, "Normal"},
                  {1.25, "Big"}, {1.5, "Bigger"}, {2.0, "Massive"}};

    for (const auto& [scale, name] : scales)
    {
        w.setScale (scale);
        w.expectWindowFitsTheEditor (name);
        EXPECT_EQ (w.editor().getWidth(), 1244) << name;

        if (juce::String (name) == "Small" || juce::String (name) == "Normal" || juce::String (name) == "Big")
        {
            for (const auto* theme : themes)
            {
                w.processor().getSettingsFile().setTheme (theme);
                w.editor().applyThemeFromSettings();
                pumpMessages();
                const auto file = renderToPng (*w.window, juce::String ("standalone-") + name + "-" + theme);
                EXPECT_TRUE (file.existsAsFile());
            }
        }
    }
}

TEST (StandaloneProductWindow, SizeButtonAndBorderDragsResizeTheEditorInsideTheWindowAtBigScale)
{
    ProductWindow w;
    w.setScale (1.25);

    // "Size" gives the window its size; the editor takes what fits at its scale.
    w.transportButton ("Size").triggerClick();
    pumpMessages();
    w.expectWindowFitsTheEditor ("Size");
    // The height is the editor's least (800 outside the standalone application) at this scale.
    EXPECT_NEAR (w.window->getWidth(), 1434, 2);

    // Dragging the window's corner outwards grows it, and the editor with it.
    const auto before = w.window->getBounds();
    const auto editorBefore = w.editor().getBounds();
    w.window->getConstrainer()->setBoundsForComponent (
        w.window.get(), before.withSize (before.getWidth() + 100, before.getHeight() + 50), false, false,
        true, true);
    w.expectWindowFitsTheEditor ("border drag");
    EXPECT_NEAR (w.window->getWidth(), before.getWidth() + 100, 2);
    EXPECT_NEAR (w.window->getHeight(), before.getHeight() + 50, 2);
    EXPECT_EQ (w.window->getPosition(), before.getPosition());
    EXPECT_NEAR (w.editor().getWidth(), editorBefore.getWidth() + 80, 1);
    EXPECT_NEAR (w.editor().getHeight(), editorBefore.getHeight() + 40, 1);
}

TEST (StandaloneProductWindow, TheWindowFollowsTheEditorsOwnResizeCorner)
{
    ProductWindow w;

    juce::ResizableCornerComponent* corner = nullptr;
    for (auto* child : w.editor().getChildren())
        if (auto* found = dynamic_cast<juce::ResizableCornerComponent*> (child))
            corner = found;
    ASSERT_NE (corner, nullptr);

    for (const auto scale : {1.0, 1.25})
    {
        SCOPED_TRACE (scale);
        w.setScale (scale);
        const auto editorBefore = w.editor().getBounds();
        drag (*corner, {5, 5}, {105, 65});

        EXPECT_EQ (w.editor().getWidth(), editorBefore.getWidth() + 100);
        EXPECT_EQ (w.editor().getHeight(), editorBefore.getHeight() + 60);
        w.expectWindowFitsTheEditor ("corner drag");
    }

    for (const auto* theme : themes)
    {
        w.processor().getSettingsFile().setTheme (theme);
        w.editor().applyThemeFromSettings();
        pumpMessages();
        EXPECT_TRUE (
            renderToPng (*w.window, juce::String ("standalone-corner-dragged-") + theme).existsAsFile());
    }
}
} // namespace riffloom::test
