#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

namespace riffloom::test
{
/** Plays blocks into anything with processBlock (buffer, numSamples, position): a transport that runs
    from tick 0 at a fixed tempo, block after block, and keeps every event with its tick. */
template <typename Target, typename = void>
constexpr bool hasRenderingsToWaitFor = false;

template <typename Target>
constexpr bool
    hasRenderingsToWaitFor<Target, std::void_t<decltype (std::declval<Target&>().waitForRenderings())>> =
        true;

struct BlockDriver
{
    struct Event
    {
        double tick;
        juce::MidiMessage message;
    };

    double sampleRate = 44100.0;
    double bpm = 120.0;
    int blockSize = 512;
    juce::int64 samplePosition = 0;

    double ticksPerSample() const { return bpm / 60.0 * 960.0 / sampleRate; }
    double currentTick() const { return (double)samplePosition * ticksPerSample(); }
    int blocksFor (double ticks) const { return (int)std::ceil (ticks / ticksPerSample() / blockSize); }

    template <typename Target>
    std::vector<Event> play (Target& target, int numBlocks)
    {
        std::vector<Event> events;

        for (int b = 0; b < numBlocks; ++b)
        {
            juce::AudioPlayHead::PositionInfo position;
            position.setIsPlaying (true);
            position.setBpm (bpm);
            position.setTimeInSamples (samplePosition);
            position.setPpqPosition (currentTick() / 960.0);

            // A phrase manager renders on its own thread; in real time every rendering is ready long
            // before its block, so the driver waits for them the same way.
            if constexpr (hasRenderingsToWaitFor<Target>)
                target.waitForRenderings();

            juce::MidiBuffer buffer;
            target.processBlock (buffer, blockSize, position);

            for (const auto metadata : buffer)
                events.push_back ({(double)(samplePosition + metadata.samplePosition) * ticksPerSample(),
                                   metadata.getMessage()});

            samplePosition += blockSize;
        }

        return events;
    }
};
} // namespace riffloom::test
