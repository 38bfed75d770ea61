#pragma once

namespace tarnwick
{
/**
    The stack of toasts of one plug-in instance. It lives with the processor, so a
    toast raised while no editor is open waits here (it is logged at once) and is
    shown by the next editor, which adopts the manager as a child covering its whole
    area. Toasts stay until they are dismissed or the manager is destroyed.

    Message thread, except that a processor built on a worker thread may raise a toast
    there; such a toast is only logged and kept.
*/
class ToastManager : public juce::Component, public juce::ChangeListener
{
public:
    ToastManager();
    ~ToastManager() override;

    /** Logs the text (with "ERROR: " in front for errors) and adds it as a new, lowest toast. */
    void showToast (const juce::String& text, ToastLevel level, bool dismissable);

    /** A dismissable error toast; shown and logged as "ERROR: " followed by the text. */
    void showError (const juce::String& text);

    /** A dismissable success toast with the text unchanged. */
    void showSuccess (const juce::String& text);

    /** A dismissable message toast with the text unchanged. */
    void showMessage (const juce::String& text);

    /** Deletes the toast at that position, if there is one, and lays out again. */
    void removeToast (int index);

    /**
        Places the toasts one below the other from the top when the manager has a
        parent; shows the manager while it holds toasts and hides it otherwise.
        Without a parent nothing is placed.
    */
    void layoutToasts();

    int getNumToasts() const noexcept { return toasts.size(); }

    /** The toast at that position (oldest first), or nullptr. */
    Toast* getToast (int index) const noexcept { return toasts[index]; }

    void resized() override;

    /** A toast asked to be dismissed. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::OwnedArray<Toast> toasts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToastManager)
};
} // namespace tarnwick
