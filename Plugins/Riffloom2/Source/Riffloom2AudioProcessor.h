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

/** The plug-in instance: the frame's processor with the product's 37 host parameters.

    For now the MIDI at the input passes through unchanged. Created by the format
    wrappers through createPluginFilter (the wrapper owns it) and, in tests, with
    temporary frame locations.
*/
class Riffloom2AudioProcessor : public tarnwick::TarnwickProcessor
{
public:
    explicit Riffloom2AudioProcessor (
        const tarnwick::FrameLocations& frameLocations = tarnwick::FrameLocations::getSystemLocations());
    ~Riffloom2AudioProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** Leaves the block's MIDI as it came. Audio thread. */
    void processMidi (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;

    /** Choice texts of "keyswitch_range": entry i names the octave of notes 12 i to 12 i + 11. */
    const juce::StringArray keyswitchRangeNames;

    /** Choice texts of "input_retrigger", in InputRetriggerMode order. */
    const juce::StringArray inputRetriggerNames;

private:
    void createParameters();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Riffloom2AudioProcessor)
};
