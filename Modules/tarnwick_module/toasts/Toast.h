#pragma once

namespace tarnwick
{
/**
    One message box of the toast stack. It holds the text as shown (prefix included),
    its level and whether the user may dismiss it; the manager owns and places it.
    It asks to be dismissed through its change broadcaster.
*/
class Toast : public juce::Component, public juce::ChangeBroadcaster
{
public:
    Toast (const juce::String& text, ToastLevel level, bool dismissable);

    const juce::String& getText() const noexcept { return text; }
    ToastLevel getLevel() const noexcept { return level; }
    bool isDismissable() const noexcept { return dismissable; }

private:
    const juce::String text;
    const ToastLevel level;
    const bool dismissable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toast)
};
} // namespace tarnwick
