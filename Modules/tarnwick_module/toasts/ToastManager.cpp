/*
 * Collects toasts from any thread, stacks them as child components and deletes those that ask to
 * go. On the message thread showToast adds and lays out at once; elsewhere it queues under
 * pendingLock, and the async update leads to adoptPendingToasts. addToast registers the manager as
 * listener, so a dismissal returns through changeListenerCallback to removeToast and a new layout.
 */
namespace tarnwick
{
ToastManager::ToastManager() = default;

ToastManager::~ToastManager()
{
    // A pending update or an ancestor's listener list would otherwise still refer to this object
    // after its destruction.
    cancelPendingUpdate();
    stopWatchingAncestors();
}

void ToastManager::showToast (const juce::String& text, ToastLevel level, bool dismissable)
{
    const auto shownText = level == ToastLevel::error ? "ERROR: " + text : text;
    juce::Logger::writeToLog (shownText);

    const PendingToast toast{shownText, level, dismissable};

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Queued ones came first, so they go first.
        adoptPendingToasts();
        addToast (toast);
        layoutToasts();
        return;
    }

    {
        const juce::ScopedLock sl (pendingLock);
        pendingToasts.push_back (toast);
    }

    triggerAsyncUpdate();
}

void ToastManager::showError (const juce::String& text) { showToast (text, ToastLevel::error, true); }

void ToastManager::showSuccess (const juce::String& text) { showToast (text, ToastLevel::success, true); }

void ToastManager::showMessage (const juce::String& text) { showToast (text, ToastLevel::message, true); }

int ToastManager::getNumPendingToasts() const
{
    const juce::ScopedLock sl (pendingLock);
    return (int)pendingToasts.size();
}

void ToastManager::adoptPendingToasts()
{
    JUCE_ASSERT_MESSAGE_THREAD

    std::vector<PendingToast> adopted;

    {
        // The swap empties the queue while holding the lock briefly; the components are then built
        // outside it, so a worker thread isn't kept waiting.
        const juce::ScopedLock sl (pendingLock);
        adopted.swap (pendingToasts);
    }

    if (adopted.empty())
        return;

    for (const auto& toast : adopted)
        addToast (toast);

    layoutToasts();
}

void ToastManager::handleAsyncUpdate() { adoptPendingToasts(); }

void ToastManager::addToast (const PendingToast& pending)
{
    auto* toast = toasts.add (std::make_unique<Toast> (pending.text, pending.level, pending.dismissable));
    toast->addChangeListener (this);
}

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

    const auto shown = mirel::ShownArea::of (*this);

    for (int i = 0; i < toasts.size(); ++i)
    {
        auto* toast = toasts[i];

        if (toast->getParentComponent() != this)
            addChildComponent (toast);

        toast->setVisible (true);
        // Toast 0 starts 20 pixels below the shown area's top and toast 1 at 80; with a height of
        // 50 that leaves gaps of 10.
        toast->setBounds (shown.getX() + 10, shown.getY() + 20 + 60 * i,
                          juce::jmax (0, shown.getWidth() - 20), 50);
    }

    setVisible (!toasts.isEmpty());
    toFront (false);
}

void ToastManager::resized() { layoutToasts(); }

void ToastManager::parentHierarchyChanged()
{
    // The old chain is dropped first, so no ancestor is listed twice.
    stopWatchingAncestors();

    for (auto* ancestor = getParentComponent(); ancestor != nullptr;
         ancestor = ancestor->getParentComponent())
    {
        ancestor->addComponentListener (this);
        watchedAncestors.add (ancestor);
    }

    if (!toasts.isEmpty())
        layoutToasts();
}

void ToastManager::componentMovedOrResized (juce::Component&, bool, bool)
{
    if (!toasts.isEmpty())
        layoutToasts();
}

void ToastManager::componentBeingDeleted (juce::Component& ancestor)
{
    ancestor.removeComponentListener (this);
    // Without this, stopWatchingAncestors would later call into a deleted component.
    watchedAncestors.removeFirstMatchingValue (&ancestor);
}

void ToastManager::stopWatchingAncestors()
{
    for (auto* ancestor : watchedAncestors)
        ancestor->removeComponentListener (this);

    watchedAncestors.clear();
}

void ToastManager::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xcc000000)); }

void ToastManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (int i = 0; i < toasts.size(); ++i)
    {
        if (toasts[i] == source)
        {
            removeToast (i);
            // The toast is deleted and later indices have shifted, so the loop must not go on.
            return;
        }
    }
}
} // namespace tarnwick
