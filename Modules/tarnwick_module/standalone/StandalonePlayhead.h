#pragma once

namespace tarnwick
{
/**
    The transport the standalone application gives the processor in place of a host: a fixed
    93 BPM in 4/4 that runs while playing, counted in quarter notes from the samples the
    device has processed.

    The fields are written on the audio device thread (advance) and on the message thread
    (prepare, play, stop) and read on both; each is one atomic value, so neither side waits.
*/
class StandalonePlayhead : public juce::AudioPlayHead
{
public:
    static constexpr int tempo = 93;

    StandalonePlayhead() { prepare (44100.0); }

    /** Back to position 0 for a device running at that rate. */
    void prepare (double sampleRate);

    /** After each processed block: moves on by the block while playing. Audio thread. */
    void advance (int numSamples) noexcept;

    /** Restarts from the beginning. */
    void play() noexcept;

    /** Stops where it is. */
    void stop() noexcept { playing = false; }

    bool isPlaying() const noexcept { return playing; }
    double getQuarterNotePosition() const noexcept { return position; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    std::atomic<bool> playing{true};
    std::atomic<double> beatsPerSample{0.0};
    std::atomic<double> position{0.0};
    std::atomic<double> previousPosition{0.0};
};
} // namespace tarnwick
