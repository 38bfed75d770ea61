#pragma once

namespace tarnwick
{
/**
    One message box of the toast stack. It holds the text as shown (prefix included),
    its level and whether the user may dismiss it; the manager owns and places it.
    It asks to be dismissed through its change broadcaster: a press in the 70-pixel strip at
    its right edge (where "DISMISS" is drawn) sends one asynchronous change message.
*/
class Toast : public juce::Component, public juce::ChangeBroadcaster
{
public:
    Toast (const juce::String& text, ToastLevel level, bool dismissable);

    const juce::String& getText() const noexcept { return text; }
    ToastLevel getLevel() const noexcept { return level; }
    bool isDismissable() const noexcept { return dismissable; }

    /** The background colour id for a level (ToastColourIds). */
    static int getBackgroundColourId (ToastLevel level);

    /** A press right of w - 70 on a dismissable toast asks to be dismissed. */
    void mouseDown (const juce::MouseEvent&) override;

    void paint (juce::Graphics&) override;

private:
    const juce::String text;
    const ToastLevel level;
    const bool dismissable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toast)
};
} // namespace tarnwick
