#pragma once

#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "ScreenCapture.h"

#include <gtest/gtest.h>

namespace riffloom::test
{
/** Makes the framework answer, for the object's life, that it runs an application of its own, as
    it does in the standalone application: what the product does only there holds here too. */
struct ScopedStandaloneApplication
{
    ScopedStandaloneApplication()
        : previous (std::exchange (juce::JUCEApplicationBase::createInstance, &createNothing))
    {
    }

    ~ScopedStandaloneApplication() { juce::JUCEApplicationBase::createInstance = previous; }

    static juce::JUCEApplicationBase* createNothing() { return nullptr; }

    juce::JUCEApplicationBase::CreateInstanceFunction previous;
};

/** The standalone window on the product's processor, devices closed, as the application shows
    it; on the desktop only when asked (then it is shown too). */
struct ProductWindow
{
    explicit ProductWindow (bool showOnDesktop = false)
        : onDesktop (showOnDesktop)
    {
        if (onDesktop)
            ignoreXErrorsAsInTheApplication();

        open();
    }

    /** As a quit and a new start of the application: the state and the window's place are stored
        in the settings, and a new window is opened on them. */
    void restart()
    {
        window->getHolder().storeProcessorState();
        window = nullptr;
        open();
    }

    void open()
    {
        tarnwick::StandalonePluginHolder::Options options;
        options.openDevices = false;
        options.createProcessor = [this]
        {
            return std::make_unique<Riffloom2AudioProcessor> (
                tarnwick::FrameLocations{root.getChildFile ("user"), root.getChildFile ("common")});
        };
        window = std::make_unique<tarnwick::StandaloneWindow> ("Riffloom 2", juce::Colours::black, &settings,
                                                               std::move (options), onDesktop);

        if (onDesktop)
            window->setVisible (true);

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

    void setTheme (const juce::String& theme)
    {
        processor().getSettingsFile().setTheme (theme);
        editor().applyThemeFromSettings();
        pumpMessages();
    }

    /** The display that holds most of the window. */
    const juce::Displays::Display& display()
    {
        return *juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
    }

    /** Where the editor is shown, in the content's coordinates. */
    juce::Rectangle<int> editorInContent()
    {
        return content().getLocalArea (&editor(), editor().getLocalBounds());
    }

    /** The editor as the window shows it, the content and the window all fit exactly: the
        editor whole at the border's inner corner, nothing else around it. */
    void expectWindowFitsTheEditor (const juce::String& what)
    {
        SCOPED_TRACE (what);
        const auto shown = editorInContent();
        const auto scale = editor().getTransform().mat00;
        EXPECT_EQ (shown.getWidth(), (int)std::ceil ((float)editor().getWidth() * scale - 1.0e-3f));
        EXPECT_EQ (shown.getHeight(), (int)std::ceil ((float)editor().getHeight() * scale - 1.0e-3f));
        EXPECT_EQ (shown, content().getLocalBounds().reduced (tarnwick::StandaloneContentComponent::border));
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

    bool onDesktop;
    ScopedStandaloneApplication application;
    juce::File root = ProcessorHarness::makeFactoryFolder();
    juce::PropertySet settings;
    std::unique_ptr<tarnwick::StandaloneWindow> window;
};

inline const char* const themes[] = {"Default", "Ice", "Night", "TwentyTwenty"};

/** The settings window's GUI scales, by the names it shows. */
struct NamedScale
{
    double scale;
    const char* name;
};

inline const NamedScale guiScales[] = {{0.5, "Tiny"}, {0.75, "Small"}, {1.0, "Normal"},
                                       {1.25, "Big"}, {1.5, "Bigger"}, {2.0, "Massive"}};
} // namespace riffloom::test
