#pragma once

#include "editor/sidebar/ParameterLabeledToggleButton.h"
#include "editor/sidebar/VerticalControlPanel.h"

/**
    "Passthrough": which input notes, controllers and velocities go to the output unchanged, and
    whether passed notes are snapped to the key. "Passthrough To Key Lock" is enabled only while
    "note_passthrough" is on.

    A change of "note_passthrough" on the message thread enables or disables the toggle at once;
    one from another thread (host automation) only raises a flag, which dispatchPendingUpdates
    applies on the message thread. Message thread only, apart from parameterValueChanged.
*/
class PassthroughPanel : public VerticalControlPanel, private juce::AudioProcessorParameter::Listener
{
public:
    explicit PassthroughPanel (juce::AudioProcessorValueTreeState& parameters);
    ~PassthroughPanel() override;

    /** Applies a "note_passthrough" change that arrived on another thread. Message thread. */
    void dispatchPendingUpdates();

    ParameterLabeledToggleButton ccToggle, noteToggle, velocityToggle, toKeyLockToggle;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void updateToKeyLockEnablement();

    juce::AudioProcessorValueTreeState* parameters;
    juce::RangedAudioParameter* notePassthrough = nullptr;
    std::atomic<bool> updatePending{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassthroughPanel)
};
