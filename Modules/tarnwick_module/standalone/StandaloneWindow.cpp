/*
 * Builds the standalone window around a plug-in holder and the content that shows its processor,
 * places it on a display and takes it all down again. The content is made after the holder, the
 * constrainer is given a plain pointer to it, and both links are cut before the processor goes.
 * Construction, resetToDefaults and the destructor share that order. The position is read from the
 * settings at construction and written back at destruction, so the settings must outlive the
 * window.
 */
namespace tarnwick
{
namespace
{
    // Default for a missing coordinate: one missing value is enough for getInitialBounds to ignore
    // the stored point.
    constexpr int absent = -100;
}

StandaloneWindow::StandaloneWindow (const juce::String& title, juce::Colour backgroundColour,
                                    juce::PropertySet* settingsToUse,
                                    StandalonePluginHolder::Options holderOptions, bool addToDesktop)
    : juce::DocumentWindow (title, backgroundColour,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton,
                            addToDesktop)
    , settings (settingsToUse)
{
    setConstrainer (&constrainer);
    holder = std::make_unique<StandalonePluginHolder> (settings, std::move (holderOptions));
    setNewContent();

    // Resizable before it is placed: the wider border a resizable window draws is part of the
    // size that has to fit on the display.
    if (auto* editor = getContent() != nullptr ? getContent()->getEditor() : nullptr)
        setResizable (editor->isResizable(), false);

    // The content has sized the window by now, so getWidth and getHeight give the size to place.
    setBoundsConstrained (getInitialBounds (settings, {getWidth(), getHeight()}));
}

StandaloneWindow::~StandaloneWindow()
{
    if (settings != nullptr)
    {
        settings->setValue ("windowX", getX());
        settings->setValue ("windowY", getY());
    }

    holder->disconnectProcessor();
    // The constrainer's pointer is cleared before clearContentComponent deletes its target, and
    // the content goes before the holder because its editor belongs to the holder's processor.
    constrainer.setContent (nullptr);
    clearContentComponent();
    holder = nullptr;
}

StandaloneContentComponent* StandaloneWindow::getContent() const noexcept
{
    return dynamic_cast<StandaloneContentComponent*> (getContentComponent());
}

void StandaloneWindow::setNewContent()
{
    auto content = std::make_unique<StandaloneContentComponent> (*this);
    constrainer.setContent (content.get());
    // Passing true resizes the window to fit the new content.
    setContentOwned (content.release(), true);
}

juce::Rectangle<int> StandaloneWindow::getInitialBounds (juce::PropertySet* settings, juce::Point<int> size)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto x = settings != nullptr ? settings->getIntValue ("windowX", absent) : absent;
    const auto y = settings != nullptr ? settings->getIntValue ("windowY", absent) : absent;

    if (x != absent && y != absent)
    {
        const juce::Rectangle<int> stored (x, y, size.x, size.y);

        if (const auto* display = displays.getDisplayForRect (stored))
        {
            const auto area = display->userArea;
            // A 400 wide window stored at x = 1800 on an area from 0 to 1920 goes to 1520. When
            // the window is larger than the area, jmax stops the upper limit from falling below
            // the lower one, and the window starts at the area's left or top edge.
            return stored.withPosition (
                juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - size.x), x),
                juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - size.y), y));
        }
    }

    const auto* main = displays.getPrimaryDisplay();
    const auto area = main != nullptr ? main->userArea : juce::Rectangle<int> (0, 0, size.x, size.y);
    return juce::Rectangle<int> (size.x, size.y).withCentre (area.getCentre());
}

juce::Rectangle<int> StandaloneWindow::getWorkArea() const
{
    if (const auto* display =
            juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        return display->userArea;

    // No display is known: nothing to keep the window inside.
    return getScreenBounds().withSizeKeepingCentre (1 << 20, 1 << 20);
}

void StandaloneWindow::childBoundsChanged (juce::Component* child)
{
    // The window takes the content's new size, then moves back onto its display where it grew
    // past an edge (the content never asks for more than the work area holds).
    juce::DocumentWindow::childBoundsChanged (child);

    if (child != nullptr && child == getContentComponent())
    {
        // constrainedWithin can also shrink the rectangle, so just its position is taken and the
        // size stays the content's.
        const auto inside = getBounds().constrainedWithin (getWorkArea());

        if (inside.getPosition() != getPosition())
            setTopLeftPosition (inside.getPosition());
    }
}

void StandaloneWindow::closeButtonPressed()
{
    holder->storeProcessorState();

    if (onCloseRequested)
        onCloseRequested();
    else
        juce::JUCEApplicationBase::quit();
}

void StandaloneWindow::resetToDefaults()
{
    holder->disconnectProcessor();
    constrainer.setContent (nullptr);
    clearContentComponent();
    holder->destroyProcessor();

    if (settings != nullptr)
        settings->removeValue ("filterState");

    holder->createProcessor();
    setNewContent();
    holder->connectProcessor();
}
} // namespace tarnwick
