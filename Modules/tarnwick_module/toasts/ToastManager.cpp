namespace tarnwick
{
ToastManager::ToastManager() = default;

ToastManager::~ToastManager() = default;

void ToastManager::showToast (const juce::String& text, ToastLevel level, bool dismissable)
{
    const auto shownText = level == ToastLevel::error ? "ERROR: " + text : text;
    juce::Logger::writeToLog (shownText);

    toasts.add (std::make_unique<Toast> (shownText, level, dismissable));
    layoutToasts();
}

void ToastManager::showError (const juce::String& text) { showToast (text, ToastLevel::error, true); }

void ToastManager::showSuccess (const juce::String& text) { showToast (text, ToastLevel::success, true); }

void ToastManager::showMessage (const juce::String& text) { showToast (text, ToastLevel::message, true); }

void ToastManager::removeToast (int index)
{
    if (juce::isPositiveAndBelow (index, toasts.size()))
        toasts.remove (index);

    layoutToasts();
}

void ToastManager::layoutToasts()
{
    if (getParentComponent() == nullptr)
        return;

    for (int i = 0; i < toasts.size(); ++i)
    {
        auto* toast = toasts[i];

        // Adopted here rather than when raised: a toast may be raised on a worker thread,
        // and listener lists belong to the message thread.
        if (toast->getParentComponent() != this)
        {
            addChildComponent (toast);
            toast->addChangeListener (this);
        }

        toast->setVisible (true);
        toast->setBounds (10, 20 + 60 * i, getWidth() - 20, 50);
    }

    setVisible (!toasts.isEmpty());
    toFront (false);
}

void ToastManager::resized() { layoutToasts(); }

void ToastManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (int i = 0; i < toasts.size(); ++i)
    {
        if (toasts[i] == source)
        {
            removeToast (i);
            return;
        }
    }
}
} // namespace tarnwick
