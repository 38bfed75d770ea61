#pragma once

namespace mirel
{
/** A row (or column) of text buttons bound to one choice parameter: one button per
    choice, exactly one of them on. Clicking another button sets the parameter as one host
    gesture; the buttons follow the parameter through an asynchronous update.

    parameterChanged may arrive on the audio thread (host automation): it only stores the
    index atomically and posts an update; the buttons are touched on the message thread. */
class ParameterChoiceButtons : public juce::Component,
                               public juce::Button::Listener,
                               public juce::AudioProcessorValueTreeState::Listener,
                               public juce::AsyncUpdater
{
public:
    /** The parameter should exist; a missing one leaves the first button on and clicks do nothing. */
    ParameterChoiceButtons (juce::String parameterId, juce::AudioProcessorValueTreeState& state,
                            juce::StringArray choices);
    ~ParameterChoiceButtons() override;

    /** Gives button i caption i, for every i below both counts, and hides its rename field. */
    virtual void setChoiceTexts (juce::StringArray texts);

    /** Turns on exactly button i; that button cannot be switched off by clicking it. */
    void setSelectedIndex (int i);

    void setTooltips (juce::StringArray tooltips);
    void setOnTextChanged (std::function<void (BetterTextButton*, juce::String)> callback);
    void setOnRightClick (std::function<void (BetterTextButton*)> callback);

    /** Pixels left free on both sides of every button along the row. */
    void setGap (int newGap);

    /** 0 automatic (horizontal when wider than high), 1 vertical, 2 horizontal. */
    void setOrientation (int newOrientation);

    int getNumButtons() const noexcept { return buttons.size(); }
    BetterTextButton* getButton (int i) const noexcept { return buttons[i]; }

    void resized() override;
    void colourChanged() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    void buttonClicked (juce::Button*) override;

private:
    juce::OwnedArray<BetterTextButton> buttons;
    juce::String parameterId;
    juce::AudioProcessorValueTreeState& state;
    std::atomic<int> selectedIndex{0};
    int orientation = 0;
    int gap = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChoiceButtons)
};
} // namespace mirel
