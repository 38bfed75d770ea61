#pragma once

namespace mirel
{
/** Shows a time signature as two drag-to-change fields with "/" between them; the
    denominator steps through 1, 2, 4, 8, 16, 32. A change by the user is announced with an
    asynchronous change message; setTimeSignature sends none. Message thread only. */
class TimeSignatureComponent : public juce::Component,
                               public juce::Slider::Listener,
                               public juce::ChangeBroadcaster,
                               public juce::SettableTooltipClient
{
public:
    TimeSignatureComponent();
    ~TimeSignatureComponent() override;

    void setTimeSignature (TimeSignature newTimeSignature);
    TimeSignature getTimeSignature() const { return {numerator, denominator}; }

    /** Puts numerator and denominator into the fields without notification. */
    void updateSliders();

    void sliderValueChanged (juce::Slider*) override;
    void setTooltip (const juce::String& newTooltip) override;

    void resized() override;
    void paint (juce::Graphics&) override;

    int numerator = 4;
    int denominator = 4;
    TimeSignatureComponentValue numeratorField{true}, denominatorField{false};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeSignatureComponent)
};
} // namespace mirel
