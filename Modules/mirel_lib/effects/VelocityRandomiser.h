#pragma once

namespace mirel
{
/**
    Moves the velocity of every note-on and note-off by a random amount drawn
    uniformly from -amount to +amount (one draw per note message, also for
    note-offs and at amount 0). A note-on keeps a velocity of at least 1.
    Other events pass unchanged.

    processBlock runs on the audio thread; setParameter may be called from any thread.
*/
class VelocityRandomiser : public MidiEffectProcessor
{
public:
    /** The generator must outlive the effect; the product uses the shared one. */
    explicit VelocityRandomiser (juce::Random& randomToUse = juce::Random::getSystemRandom());

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using MidiEffectProcessor::processBlock;

    /** Index 0 sets the amount to the rounded value; other indices are ignored. */
    void setParameter (int parameterIndex, float newValue) override;

    int getAmount() const noexcept { return amount.load(); }

private:
    juce::Random& random;
    std::atomic<int> amount{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityRandomiser)
};
} // namespace mirel
