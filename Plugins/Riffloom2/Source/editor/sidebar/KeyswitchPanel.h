#pragma once

#include "editor/sidebar/ParameterLabeledToggleButton.h"
#include "editor/sidebar/VerticalControlPanel.h"

/**
    "Keyswitches": whether keyswitch notes switch phrases, whether a phrase plays only while its
    keyswitch is held, whether switching restarts the phrase, and the keyswitch octave.

    Every control is bound to its host parameter; the controls are open for tests to drive.
    Message thread only.
*/
class KeyswitchPanel : public VerticalControlPanel
{
public:
    /** rangeNames: one text per "keyswitch_range" index. */
    KeyswitchPanel (juce::AudioProcessorValueTreeState& parameters, juce::StringArray rangeNames);
    ~KeyswitchPanel() override;

    ParameterLabeledToggleButton enableToggle, holdToggle, retriggerToggle;
    juce::ComboBox rangeBox;
    juce::Label rangeLabel;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> rangeAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyswitchPanel)
};
