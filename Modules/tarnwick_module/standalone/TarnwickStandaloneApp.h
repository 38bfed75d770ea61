#pragma once

namespace tarnwick
{
/**
    The standalone application: one main window with the product's processor and editor,
    and "Riffloom 2.settings" in the per-user application-data folder for the devices, the
    last state and the window position. A settings file that cannot be read starts the
    application with the default devices and says so in the log and a toast. Only a
    standalone build creates it.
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

    /** The user settings the window and the holder keep their values in, read from the file
        at construction. */
    juce::PropertySet& getSettings() noexcept { return settings; }

private:
    // Read through the outside-XML reader: the framework's parser hangs on some files.
    FrameSettingsFile settings{getSettingsOptions().getDefaultFile()};
    std::unique_ptr<StandaloneWindow> mainWindow;
};
} // namespace tarnwick
