#pragma once

#include "editor/sidebar/ParameterLabeledToggleButton.h"
#include "editor/sidebar/VerticalControlPanel.h"

/**
    "Input": latch, fill, whether playback follows only the host's timeline, and what at the
    input restarts the phrase.

    Every control is bound to its host parameter; the controls are open for tests to drive.
    Message thread only.
*/
class InputPanel : public VerticalControlPanel
{
public:
    /** retriggerNames: one text per "input_retrigger" index. */
    InputPanel (juce::AudioProcessorValueTreeState& parameters, juce::StringArray retriggerNames);
    ~InputPanel() override;

    ParameterLabeledToggleButton latchToggle, fillToggle, dawTimelineToggle;
    juce::ComboBox retriggerBox;
    juce::Label retriggerLabel;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> retriggerAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputPanel)
};
