#pragma once

namespace tarnwick
{
/**
    The stack of toasts of one plug-in instance. It lives with the processor, so a
    toast raised while no editor is open waits here (it is logged at once) and is
    shown by the next editor, which adopts the manager as a child covering its whole
    area. Toasts stay until they are dismissed or the manager is destroyed.

    The stack lies in the part of the editor the window shows: where a frame scrolls the
    editor (it does not fit the display at its scale), the toasts and their DISMISS follow
    every scroll and resize of the frame, so a toast can always be dismissed.

    Toasts may be raised on any thread (a worker, a host thread restoring state): they are
    logged at once, and one raised off the message thread waits in a queue under a lock
    until the message thread adopts it. Everything else is message thread only.
*/
class ToastManager : public juce::Component,
                     public juce::ChangeListener,
                     private juce::ComponentListener,
                     private juce::AsyncUpdater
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
        Places the toasts one below the other from the top of the part of the manager
        the window shows, when the manager has a parent; shows the manager while it holds
        toasts and hides it otherwise. Without a parent nothing is placed.
    */
    void layoutToasts();

    /** The toasts adopted so far (raised on the message thread, or queued and adopted). */
    int getNumToasts() const noexcept { return toasts.size(); }

    /** Toasts raised off the message thread that wait to be adopted. */
    int getNumPendingToasts() const;

    /** Adopts the queued toasts now and lays out when there were any. Message thread. */
    void adoptPendingToasts();

    /** The toast at that position (oldest first), or nullptr. */
    Toast* getToast (int index) const noexcept { return toasts[index]; }

    void resized() override;

    /** Follows the new ancestors' moves and resizes. */
    void parentHierarchyChanged() override;

    /** Dims the whole window while toasts are shown. */
    void paint (juce::Graphics&) override;

    /** A toast asked to be dismissed. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    struct PendingToast
    {
        juce::String text;
        ToastLevel level;
        bool dismissable;
    };

    void handleAsyncUpdate() override;
    void addToast (const PendingToast&);

    /** An ancestor moved or changed size: what the window shows of the manager may have too. */
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;
    void stopWatchingAncestors();

    juce::OwnedArray<Toast> toasts;
    mutable juce::CriticalSection pendingLock;
    std::vector<PendingToast> pendingToasts;
    juce::Array<juce::Component*> watchedAncestors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToastManager)
};
} // namespace tarnwick
