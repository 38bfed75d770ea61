#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace riffloom::test
{
/** A host transport that a test scripts: set `position` (playing, tempo, PPQ, bar
    start, time signature) before a block; HostedPlugin::process advances it by the
    block's length while it plays, as a DAW's transport would.
*/
class ScriptedPlayHead final : public juce::AudioPlayHead
{
public:
    explicit ScriptedPlayHead (double sampleRate);

    juce::Optional<PositionInfo> getPosition() const override { return position; }

    /** Starts playing at the given PPQ position and tempo; the last bar start, the time
        in seconds and in samples follow the position. */
    void play (double bpm, double ppqPosition = 0.0);

    /** Stops the transport where it is. */
    void stop();

    /** Moves a playing transport on by a block, keeping the bar start in step. */
    void advance (int numSamples);

    /** What the host reports; starts stopped, in 4/4. Tests may set any field. */
    PositionInfo position;

private:
    double sampleRate;
};

/** The built "Riffloom 2.vst3" bundle loaded through JUCE's VST3 hosting, prepared to
    play at a fixed sample rate and block size with a ScriptedPlayHead. Construct one
    per test on the message thread (the test main's thread); each is a fresh instance.

    @code
    HostedPlugin host;
    host.playHead.play (120.0);                  // host transport at 120 bpm, bar 1
    const auto output = host.process (input);    // one 512-sample block
    @endcode
*/
class HostedPlugin
{
public:
    static constexpr double defaultSampleRate = 44100.0;
    static constexpr int defaultBlockSize = 512;

    explicit HostedPlugin (double sampleRate = defaultSampleRate, int blockSize = defaultBlockSize);
    ~HostedPlugin();

    /** What a host's scan finds in the bundle: exactly one description, or a failed test. */
    static juce::PluginDescription describe();

    /** The bundle folder under test. */
    static juce::File getBundle();

    juce::AudioPluginInstance& instance() noexcept { return *plugin; }

    /** The hosted parameter for a product parameter id (VST3 carries a hash of the id),
        or nullptr. */
    juce::AudioProcessorParameter* findParameter (const juce::String& id) const;

    /** The VST3 parameter id that the wrapper derives from a product parameter id. */
    static juce::String vst3ParameterId (const juce::String& id);

    /** Sets a product parameter to a normalised value as a host's automation does, and
        waits until the plug-in has taken it. */
    void setParameter (const juce::String& id, float normalisedValue);

    /** Switches the host's bypass of the instance, as a DAW's bypass button does: the hosted
        bypass parameter (the wrapper's own "Bypass", as the product has none) goes to the
        plug-in with the next block. */
    void setBypassed (bool bypassed);

    /** Selects a host program, as a DAW's program list does, and waits until the plug-in
        has taken it. */
    void selectProgram (int index);

    /** Runs one block: the MIDI goes in, the plug-in's MIDI comes back. The audio buffer
        is silent stereo; the play head moves on by the block while playing. */
    juce::MidiBuffer process (const juce::MidiBuffer& input, int numSamples = -1);

    /** The host's whole saved state for this instance (JUCE's hosting wraps the
        plug-in's component and controller states in its own XML). */
    juce::MemoryBlock getState();
    void setState (const juce::MemoryBlock& state);

    /** The bytes the plug-in itself hands a VST3 host as its component state: the
        product's chunk, then the wrapper's private data. */
    juce::MemoryBlock getComponentState();

    /** Gives the plug-in exactly these bytes as its component state, as a DAW does when
        it reopens a project. */
    void setComponentState (const juce::MemoryBlock& componentState);

    /** The product's part of a component state, checked against the chunk layout (magic,
        length, XML text, zero byte) and parsed; nullptr when the layout does not hold. */
    static std::unique_ptr<juce::XmlElement> parseProductChunk (const juce::MemoryBlock& componentState);

    /** A product chunk around the given XML text, in the framework's layout. */
    static juce::MemoryBlock makeProductChunk (const juce::String& xmlText);

    /** The plain value the plug-in saves for a parameter, read from its component state. */
    float getSavedValue (const juce::String& id);

    /** The host transport the plug-in reads; script it before each block. */
    ScriptedPlayHead playHead;

private:
    void flushParameterChanges();

    double sampleRate;
    int blockSize;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> audio;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedPlugin)
};
} // namespace riffloom::test
