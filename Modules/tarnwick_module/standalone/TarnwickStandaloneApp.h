#pragma once

namespace tarnwick
{
/**
    The standalone application: one main window with the product's processor and editor,
    and "Riffloom 2.settings" in the per-user application-data folder for the devices, the
    last state and the window position. Only a standalone build creates it.
*/
class TarnwickStandaloneApp : public juce::JUCEApplication
{
public:
    TarnwickStandaloneApp();

    const juce::String getApplicationName() override { return product::name; }
    const juce::String getApplicationVersion() override { return product::version; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    /** The settings file's options; the folder is the per-user application-data folder. */
    static juce::PropertiesFile::Options getSettingsOptions();

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<StandaloneWindow> mainWindow;
};
} // namespace tarnwick
