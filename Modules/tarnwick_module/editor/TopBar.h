#pragma once

namespace tarnwick
{
class TarnwickEditor;

/**
    The strip across the top of the plug-in window: the product name, the preset browser
    button, the preset selector with previous and next, save, the user manual, the update
    link, the settings window and bypass. Every tenth click on the product name, or a
    shift-click, moves to the next colour theme.

    The update link stays disabled while no update is known or no maker's web-site root
    was set at build time. Message thread only.
*/
class TopBar : public juce::Component,
               public juce::Button::Listener,
               public juce::ComboBox::Listener,
               public juce::ChangeListener,
               public PresetManager::Listener,
               public juce::Thread,
               public juce::ChangeBroadcaster,
               public juce::Timer
{
public:
    explicit TopBar (TarnwickEditor& editor);
    ~TopBar() override;

    /** Refills the selector's menu from the preset manager. */
    void refreshPresetMenu();

    /** Enables previous and next by the current index and shows the current preset. */
    void refreshPresetControls();

    /** The theme that follows a name in the cycle Default, Ice, Night, TwentyTwenty. */
    static juce::String getNextThemeName (const juce::String& themeName);

    /** The manual's file below the all-users product folder. */
    static juce::File getManualFile (const FrameLocations& locations);

    /** The product page below a web-site root: root + first word of the product name +
        "?pluginversion=" + version, lower-cased. An empty root gives an empty URL. */
    static juce::URL getProductPageUrl (const juce::String& websiteRoot);

    /** The maker's web-site root given at build time; empty when none was given. */
    static juce::String getWebsiteRoot();

    /** Opens the user manual, or shows two toasts, an error and the manual's path, when it is
        missing or no program could open it. */
    void openManual();

    /** Opens the product page; does nothing without a web-site root. */
    void openProductPage();

    /** One click on the product name (the theme cycle). */
    void handleProductNameClick (bool shiftHeld);

    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void presetSaved (PresetRecord) override;
    void presetLoaded (PresetRecord) override;
    void presetListChanged() override;
    void run() override;
    void timerCallback() override;

    int getThemeClickCount() const noexcept { return themeClickCount; }

private:
    TarnwickEditor& editor;

public:
    mirel::IconButton previousPresetButton;
    mirel::IconButton nextPresetButton;
    mirel::IconButton savePresetButton;
    juce::ComboBox presetSelector;
    mirel::IconButton manualButton;
    mirel::IconButton updateButton;
    mirel::IconButton settingsButton;
    mirel::IconButton bypassButton;
    mirel::IconButton presetBrowserButton;
    juce::Label productNameLabel;
    mirel::Panel background;

private:
    void showManualProblem (const juce::String& error, const juce::File& manual);

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    int themeClickCount = 0;
    bool updateAvailable = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
} // namespace tarnwick
