#pragma once

#include "TestEnvironment.h"

#include <tarnwick_module/tarnwick_module.h>

namespace riffloom::test
{
/** A fresh pair of application-data folders inside the temporary HOME. */
tarnwick::FrameLocations makeFrameLocations (const juce::String& prefix);

/** Writes a preset file with the given root tag and root attributes. */
void writePresetFile (const juce::File& file, const juce::String& rootTag = "riffloom2",
                      const juce::StringPairArray& attributes = {});

/** The lines of a text file, without the line ends. */
juce::StringArray readLines (const juce::File& file);

/**
    A small product on the frame: three parameters ("level" in %, "enable" as a switch,
    "mode" as a choice of five) and hooks that note every call, so tests can check what
    the frame calls and when. Its clock can be set by the test.
*/
class FrameTestProcessor : public tarnwick::TarnwickProcessor
{
public:
    explicit FrameTestProcessor (const tarnwick::FrameLocations& locations);

    void stripNonPresetState (juce::ValueTree& stateCopy, bool isInitialPatch) override;
    void saveStateToTree (bool forPreset, bool isInitialPatch) override;
    void rememberGlobalParameters (bool forPreset, bool isInitialPatch) override;
    void stateSaved (bool forPreset, bool isInitialPatch) override;
    void loadStateFromTree (bool forPreset, bool isInitialPatch) override;

    /** Keeps its "playback" part. */
    bool keepsStatePart (juce::ValueTree& parent, juce::ValueTree& element) override;
    void processMidi (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    juce::uint32 getMillisecondCounter() const override { return clock; }

    /** Sets a parameter by its plain value. */
    void setPlainValue (const juce::String& parameterID, float plainValue);
    float getPlainValue (const juce::String& parameterID) const;

    juce::StringArray calls;
    juce::StringArray changedParameters;
    int processedBlocks = 0;
    juce::uint32 clock = 5000;
};
} // namespace riffloom::test
