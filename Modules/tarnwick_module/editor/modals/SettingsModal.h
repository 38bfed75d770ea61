#pragma once

namespace tarnwick
{
/**
    The settings window: the product version, the GUI scale box and a button that shows
    the log file. A GUI scale chosen here is written to the frame settings file and saved
    at once. Its file watcher notices when any instance rewrites the file, reloads it and
    makes the file broadcast, so every open editor re-applies scale and theme.
    Message thread only.
*/
class SettingsModal : public ModalWindow,
                      public juce::Button::Listener,
                      public juce::ChangeBroadcaster,
                      public juce::ComboBox::Listener,
                      public juce::ChangeListener
{
public:
    /** The file must outlive the window; locations tell where the log file is. A log file that
        cannot be shown is told in the toasts, with its path. */
    SettingsModal (FrameSettingsFile& settings, ToastManager& toasts,
                   const FrameLocations& locations = FrameLocations::getSystemLocations());
    ~SettingsModal() override;

    /** The scale written for a GUI scale item id; ids outside the list give 1.0. */
    static double getScaleForItem (int itemId);

    /** The item id whose scale equals that value exactly, or 0. */
    static int getItemForScale (double scale);

    /** Reloads the file, selects the matching scale item and makes the file broadcast. */
    void refreshFromSettings();

    void resized() override;
    void visibilityChanged() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::ComboBox& getScaleBox() noexcept { return scaleBox; }
    FileListener& getFileWatcher() noexcept { return fileWatcher; }

private:
    void showLogFile();

    FrameSettingsFile* settingsFile;
    ToastManager& toasts;
    const FrameLocations locations;

public:
    juce::Label versionLabel;
    juce::ComboBox scaleBox;
    juce::Label scaleLabel;
    juce::TextButton showLogButton;

private:
    FileListener fileWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsModal)
};
} // namespace tarnwick
