/*
 * Shows the device selector below an optional error line and an optional mute row, and keeps the
 * page as tall as its contents. Height flows both ways: a selector that changes its own height
 * makes the page follow, while a resized page lays out the selector, so isResizing stops one from
 * triggering the other.
 */
namespace tarnwick
{
StandaloneSettingsComponent::StandaloneSettingsComponent (StandalonePluginHolder& holder, int maximumInputs,
                                                          int maximumOutputs)
    : owner (holder)
    , deviceSelector (holder.getDeviceManager(), 0, maximumInputs, 0, maximumOutputs, true,
                      holder.getProcessor() != nullptr && holder.getProcessor()->producesMidi(), true, false)
{
    setOpaque (true);
    muteInputToggle.setClickingTogglesState (true);
    // The toggle shares the holder's Value, so a click reaches the holder's listener without a
    // button callback here.
    muteInputToggle.getToggleStateValue().referTo (owner.getShouldMuteInput());

    addAndMakeVisible (deviceSelector);

    if (owner.getDeviceError().isNotEmpty())
    {
        deviceErrorLabel.setText (owner.getDeviceError(), juce::dontSendNotification);
        addAndMakeVisible (deviceErrorLabel);
    }

    if (owner.isFeedbackPossible())
    {
        addAndMakeVisible (muteInputToggle);
        addAndMakeVisible (feedbackLabel);
        feedbackLabel.attachToComponent (&muteInputToggle, true);
    }
}

void StandaloneSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

int StandaloneSettingsComponent::getTopHeight() const
{
    const auto itemHeight = deviceSelector.getItemHeight();
    // Must match what resized takes off the top: with an item height of 24, the mute row needs 36
    // and the error line another 24.
    auto top = owner.isFeedbackPossible() ? itemHeight + itemHeight / 2 : 0;
    return deviceErrorLabel.isVisible() ? top + itemHeight : top;
}

void StandaloneSettingsComponent::resized()
{
    const juce::ScopedValueSetter<bool> resizing (isResizing, true);
    const auto itemHeight = deviceSelector.getItemHeight();
    auto area = getLocalBounds();

    if (deviceErrorLabel.isVisible())
        deviceErrorLabel.setBounds (area.removeFromTop (itemHeight).reduced (10, 0));

    if (owner.isFeedbackPossible())
    {
        // The free 35 percent on the left holds the attached label: at a width of 500 the toggle
        // starts at 175 and is 300 wide.
        muteInputToggle.setBounds (juce::roundToInt (getWidth() * 0.35), area.getY() + itemHeight / 2,
                                   juce::roundToInt (getWidth() * 0.6), itemHeight);
        area.removeFromTop (itemHeight + itemHeight / 2);
    }

    deviceSelector.setBounds (area);
}

void StandaloneSettingsComponent::childBoundsChanged (juce::Component* child)
{
    if (!isResizing && child == &deviceSelector)
        updateHeight();
}

void StandaloneSettingsComponent::updateHeight()
{
    // setSize calls resized, whose own setter puts back the true set here, so the guard holds
    // until this method returns.
    const juce::ScopedValueSetter<bool> resizing (isResizing, true);
    setSize (getWidth(), deviceSelector.getHeight() + getTopHeight());
}
} // namespace tarnwick
