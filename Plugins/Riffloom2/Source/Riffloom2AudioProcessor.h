#pragma once

#include <tarnwick_module/tarnwick_module.h>

/** The choices of "input_retrigger": what at the input restarts the current phrase. */
enum class InputRetriggerMode
{
    Off = 0,
    NoteOnAndOff,
    NoteOn,
    NoteOff,
    AllNotesOff
};

/** The plug-in instance: identity, buses and the 37 host parameters.

    For now the MIDI at the input passes through unchanged. Created by the format
    wrappers through createPluginFilter; the wrapper owns it.
*/
class Riffloom2AudioProcessor : public juce::AudioProcessor
{
public:
    Riffloom2AudioProcessor();
    ~Riffloom2AudioProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    const juce::String getName() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    double getTailLengthSeconds() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The host parameter tree. */
    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }

    /** Choice texts of "keyswitch_range": entry i names the octave of notes 12 i to 12 i + 11. */
    const juce::StringArray keyswitchRangeNames;

    /** Choice texts of "input_retrigger", in InputRetriggerMode order. */
    const juce::StringArray inputRetriggerNames;

private:
    void createParameters();

    void addParameter (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                       float defaultValue, std::function<juce::String (float, int)> valueToText,
                       std::function<float (const juce::String&)> textToValue, bool listen, bool automatable,
                       bool meta);
    void addChoiceParameter (const juce::String& id, const juce::String& name,
                             const juce::StringArray& choices, int defaultIndex, bool listen);
    void addFloatParameter (const juce::String& id, const juce::String& name, float minimum, float maximum,
                            float defaultValue, const juce::String& unit, bool listen);
    void addBoolParameter (const juce::String& id, const juce::String& name, const juce::String& offText,
                           const juce::String& onText, bool defaultValue, bool listen);

    juce::AudioProcessorValueTreeState parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Riffloom2AudioProcessor)
};
