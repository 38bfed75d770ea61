#pragma once

namespace tarnwick
{
/**
    The base of every plug-in window of the frame. It owns the top bar, the tooltip bar,
    the preset browser, the settings and save-preset windows, shows the processor's toasts
    over everything, and applies the GUI scale and colour theme of the frame settings file
    whenever that file changes. The product derives from it, sets the size and fills the
    content area through the four hooks.

    Every open editor of the module shares one TarnwickLookAndFeel, which is the framework's
    default look-and-feel while any editor is open. Message thread only.
*/
class TarnwickEditor : public juce::AudioProcessorEditor,
                       public juce::ChangeListener,
                       public PresetManager::Listener,
                       public juce::ValueTree::Listener
{
public:
    /** Holds the shared look-and-feel; it is the default look-and-feel while it lives. */
    struct DLAF
    {
        DLAF();
        ~DLAF();

        TarnwickLookAndFeel lookAndFeel;
    };

    explicit TarnwickEditor (TarnwickProcessor& processor);
    ~TarnwickEditor() override;

    //==============================================================================
    // Product hooks

    /** Change messages that reach the editor and are not the settings file's. */
    virtual void handleChangeBroadcast (juce::ChangeBroadcaster* source);

    /** Places the product's components inside getContentBounds(); called by resized(). */
    virtual void layoutContent() = 0;

    /** Paints over the background, at the end of paint(). */
    virtual void paintContent (juce::Graphics&);

    /** The parameter tree's state tree was replaced as a whole. */
    virtual void stateTreeRedirected (juce::ValueTree& tree);

    //==============================================================================
    /** Applies the settings' GUI scale times the host scale; a positive scale is kept as
        the host scale, anything else keeps the stored one. An open dialog is placed again in
        what the window shows of the rescaled editor. */
    void setScaleFactor (float newScale) override;

    /** The GUI scale the settings ask for: "scale" when it is a positive finite number,
        otherwise 1.0. */
    static float getSettingsScale (FrameSettingsFile&);

    float getHostScale() const noexcept { return hostScale; }

    /** Applies the settings' theme to the shared look-and-feel and refreshes the window that
        holds the editor (the editor itself when it has no parent), with every child. */
    void applyThemeFromSettings();

    /** Reloads the settings file, then re-applies scale and theme. */
    void reloadSettings();

    /** Re-applies the GUI scale with the stored host scale. */
    void refreshScale();

    void togglePresetBrowser();
    bool isPresetBrowserVisible() const;

    /** The area between the top bar and the tooltip bar. */
    juce::Rectangle<int> getContentBounds() const;

    TarnwickLookAndFeel& getTarnwickLookAndFeel() { return sharedLookAndFeel->lookAndFeel; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void presetSaved (PresetRecord) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    //==============================================================================
    TarnwickProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

private:
    // Before every part that listens to the processor, and gone after them.
    TarnwickProcessor::OpenEditorMark openMark;
    juce::SharedResourcePointer<DLAF> sharedLookAndFeel;

public:
    SavePresetModal savePresetWindow;
    SettingsModal settingsWindow;
    ToastManager* toasts;
    TopBar topBar;

private:
    float hostScale = 1.0f;

public:
    mirel::TooltipPanel tooltipBar;
    PresetBrowser presetBrowser;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickEditor)
};
} // namespace tarnwick
