#pragma once

#include "editor/sidebar/ParameterLabeledToggleButton.h"
#include "editor/sidebar/VerticalControlPanel.h"

#include <tarnwick_module/tarnwick_module.h>

class Riffloom2AudioProcessor;
struct KeySignature;

/**
    "Modifiers" of the playback side bar: key lock with the key signature's root and scale, swing
    amount and speed, random velocity, the output velocity range and the output note range.

    The sliders and the Key Lock toggle are bound to host parameters. The root, scale and
    swing-speed boxes edit the processor's key signature and swing rate, which are no parameters:
    a choice goes straight to the processor, and the boxes follow the processor through the
    parameters "internal" (raised after every such change) and "lock_to_key" (which enables the
    key boxes). A change of those on the message thread refreshes the boxes with the next message;
    one from another thread (host automation) only raises a flag, which dispatchPendingUpdates
    turns into the same refresh on the message thread.

    When the processor's scale is not one of the table's (a restored state can name any scale),
    the scale box shows its name with no item selected, and choosing a root keeps that scale.

    Message thread only, apart from parameterChanged.
*/
class OutputPanel : public VerticalControlPanel,
                    private juce::ComboBox::Listener,
                    private juce::AudioProcessorValueTreeState::Listener,
                    private juce::AsyncUpdater
{
public:
    OutputPanel (juce::AudioProcessorValueTreeState& parameters, Riffloom2AudioProcessor& processor);
    ~OutputPanel() override;

    /** Shows the processor's key signature in the root and scale boxes (an unknown name as text
        with no item selected) and enables them while "lock_to_key" is on. */
    void refreshKeySignature();

    /** Refreshes the boxes when "internal" or "lock_to_key" changed on another thread. Message
        thread. */
    void dispatchPendingUpdates();

    juce::FlexBox swingRowBox;
    ParameterLabeledToggleButton keyLockToggle;
    juce::ComboBox rootBox, scaleBox;
    tarnwick::ParameterLabelSlider swingSlider;
    juce::ComboBox swingSpeedBox;
    tarnwick::ParameterLabelSlider randomVelocitySlider, velocityLowSlider, velocityHighSlider;
    tarnwick::ParameterLabelRangeSlider outputRangeSlider;

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    /** The key the root and scale boxes name; a box without a selection keeps the processor's part. */
    KeySignature getChosenKeySignature() const;

    juce::AudioProcessorValueTreeState& parameterTree;
    Riffloom2AudioProcessor* processor;
    std::atomic<bool> updatePending{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputPanel)
};
