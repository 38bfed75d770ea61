#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace riffloom::benchmarks
{
constexpr double sampleRate = 44100.0;
constexpr double bpm = 120.0;

/** A host transport moved on by each block it is given; set it playing at the tempo first.
    Read and moved on by the thread that calls processBlock. */
struct BenchmarkPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    static double quartersIn (int numSamples) { return numSamples / sampleRate * bpm / 60.0; }

    /** Stopped or playing at the tempo, in 4/4, at the timeline's start. */
    void start (bool playing)
    {
        position.setIsPlaying (playing);
        position.setBpm (bpm);
        position.setTimeSignature (juce::AudioPlayHead::TimeSignature{4, 4});
        advance (0);
    }

    void advance (int numSamples)
    {
        ppq += quartersIn (numSamples);
        position.setPpqPosition (ppq);
        position.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
    }

    PositionInfo position;
    double ppq = 0.0;
};
} // namespace riffloom::benchmarks
