#pragma once

namespace mirel
{
/** Shows a phrase length as bars, beats and sixteenths (a quarter of a beat) in three
    drag-to-change fields, measured in a time signature.

    A change made by the user is announced with an asynchronous change message; the listener
    reads getLength. The smallest length a user can set is one sixteenth. setLength and
    setBarsBeatsSixteenths send no message. Message thread only. */
class SequenceLengthComponent : public juce::Component,
                                public juce::Slider::Listener,
                                public juce::ChangeBroadcaster,
                                public juce::SettableTooltipClient
{
public:
    SequenceLengthComponent();
    ~SequenceLengthComponent() override;

    /** Shows a length measured in a time signature. While a mouse button is held on the control
        or one of its fields the values are stored but not shown, and the length is kept. */
    void setLength (int ticks, TimeSignature newTimeSignature);
    int getLength() const noexcept { return lengthInTicks; }

    void setBarsBeatsSixteenths (int newBars, int newBeats, int newSixteenths);

    /** Puts the stored values into the fields and recomputes the length. */
    void updateLength();

    /** The length the stored values stand for; touches nothing. */
    int computeLength() const;

    /** The beats field runs 0 .. numerator - 1 and is disabled for a numerator of 1. */
    void updateSliderRanges();

    int getBars() const noexcept { return bars; }
    int getBeats() const noexcept { return beats; }
    int getSixteenths() const noexcept { return sixteenths; }
    TimeSignature getTimeSignature() const noexcept { return timeSignature; }

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void setTooltip (const juce::String& newTooltip) override;

    void resized() override;
    void paint (juce::Graphics&) override;

    int beats = 0;
    int bars = 4;
    int sixteenths = 0;
    int lengthInTicks = 0;
    SequenceLengthComponentValue beatsField, barsField, sixteenthsField;
    TimeSignature timeSignature;

private:
    float getBeatTicks() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequenceLengthComponent)
};
} // namespace mirel
