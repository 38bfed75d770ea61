#pragma once

namespace mirel
{
/**
    Base of the library's small MIDI effects: a juce::AudioProcessor with every
    framework operation answered by a do-nothing default, so an effect only
    writes its processBlock. The effects are owned by value and called directly
    by their owner; they are never hosted on their own and have no parameters,
    editor or state.
*/
class BaseEffectProcessor : public juce::AudioProcessor
{
public:
    BaseEffectProcessor() = default;

    const juce::String getName() const override { return {}; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseEffectProcessor)
};
} // namespace mirel
