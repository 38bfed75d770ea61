#pragma once

namespace tarnwick
{
/**
    The standalone application's main window: it owns the plug-in holder, shows the
    transport bar with the processor's editor, keeps its position in "windowX"/"windowY"
    (clamped onto the display it was on) and stores the processor state when closed. When its
    content changes size it stays inside the work area of its display, title bar included.
    It draws its own title bar, so it needs no window manager. Message thread.
*/
class StandaloneWindow : public juce::DocumentWindow
{
public:
    /** addToDesktop false keeps the window off screen (tests). */
    StandaloneWindow (const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settings,
                      StandalonePluginHolder::Options holderOptions, bool addToDesktop = true);
    ~StandaloneWindow() override;

    void closeButtonPressed() override;
    void childBoundsChanged (juce::Component* child) override;

    /** The user area (without task bars) of the display that holds most of the window. */
    juce::Rectangle<int> getWorkArea() const;

    /** A fresh processor in the default state; "filterState" is forgotten. */
    void resetToDefaults();

    StandalonePluginHolder& getHolder() noexcept { return *holder; }
    StandaloneContentComponent* getContent() const noexcept;

    /** Where a window of that size goes: at the stored point, moved onto the user area of the
        display that holds it, or centred on the main display when none is stored. */
    static juce::Rectangle<int> getInitialBounds (juce::PropertySet* settings, juce::Point<int> size);

    /** Told when the user asks to close; the application quits. */
    std::function<void()> onCloseRequested;

private:
    void setNewContent();

    juce::PropertySet* settings;
    StandaloneConstrainer constrainer;
    std::unique_ptr<StandalonePluginHolder> holder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};
} // namespace tarnwick
