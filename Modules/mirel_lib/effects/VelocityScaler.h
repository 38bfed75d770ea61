#pragma once

namespace mirel
{
/**
    Maps the velocity of every note-on and note-off from 0-127 linearly onto
    minimum to maximum (downward when the maximum is below the minimum); equal
    ends give every note that velocity. A note-on keeps a velocity of at least 1.
    Other events pass unchanged.

    processBlock runs on the audio thread; setParameter may be called from any thread.
*/
class VelocityScaler : public MidiEffectProcessor
{
public:
    VelocityScaler() = default;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using MidiEffectProcessor::processBlock;

    /** Index 0 sets the minimum, index 1 the maximum, each to the rounded value;
        other indices are ignored. */
    void setParameter (int parameterIndex, float newValue) override;

private:
    int scale (int velocity) const noexcept;

    std::atomic<int> minVelocity{0};
    std::atomic<int> maxVelocity{127};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityScaler)
};
} // namespace mirel
