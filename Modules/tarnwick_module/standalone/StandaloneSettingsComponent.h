#pragma once

namespace tarnwick
{
class StandalonePluginHolder;

/**
    The page of the "Audio/MIDI Settings" dialog: the device selector (with the MIDI output
    when the processor produces MIDI) and, where feedback is possible, the "Mute audio input"
    toggle. When the devices could not be opened, a line above the selector says why.
    Message thread.
*/
class StandaloneSettingsComponent : public juce::Component
{
public:
    StandaloneSettingsComponent (StandalonePluginHolder& holder, int maximumInputs, int maximumOutputs);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    /** Keeps the width; the height follows the selector. */
    void updateHeight();

    const juce::Label& getDeviceErrorLabel() const noexcept { return deviceErrorLabel; }
    bool showsMuteToggle() const noexcept { return muteInputToggle.isVisible(); }

private:
    int getTopHeight() const;

    StandalonePluginHolder& owner;
    juce::AudioDeviceSelectorComponent deviceSelector;
    juce::Label deviceErrorLabel;
    juce::Label feedbackLabel{"Feedback Loop:", "Feedback Loop:"};
    juce::ToggleButton muteInputToggle{"Mute audio input"};
    bool isResizing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneSettingsComponent)
};
} // namespace tarnwick
