#pragma once

namespace tarnwick
{
/**
    A dialog inside the plug-in window: it covers its parent with a dark translucent layer
    and shows a titled panel on it. The window catches every click outside its controls;
    one outside the panel hides the window, or beeps while closeOnOutsideClick is false.

    Derived windows call layoutPanel at the start of their resized() with the height of
    their content and place their controls inside getContentBounds(). Message thread only.
*/
class ModalWindow : public juce::Component
{
public:
    ModalWindow();
    ~ModalWindow() override;

    /** The panel's title. */
    void setTitle (const juce::String& newTitle);
    const juce::String& getTitle() const noexcept { return title; }

    /** Centres a panel 380 wide with room for that much content in the part of the window the
        screen shows (all of it, unless a frame around the editor scrolls it): 100 below that
        part's top, or centred vertically when it would not fit below 100. */
    void layoutPanel (int contentHeight);

    /** The panel without its header, inside the margin. */
    juce::Rectangle<int> getContentBounds() const;

    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Lays the window out again when it is shown, as what shows of it may have moved since.
        Derived windows that override this call it first. */
    void visibilityChanged() override;

    bool closeOnOutsideClick = true;

protected:
    juce::String title;
    juce::Rectangle<int> panelBounds;
    const int headerHeight = 50;
    const int margin = 20;
    mirel::Panel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalWindow)
};
} // namespace tarnwick
