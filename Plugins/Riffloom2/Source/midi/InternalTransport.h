#pragma once

#include <mirel_lib/mirel_lib.h>

/**
    The play position the processor runs on its own while the host is stopped.
    It starts at PPQ 0 and is never reset: when it runs again it goes on where it
    stopped. Audio thread only (setSampleRate from prepareToPlay).
*/
class InternalTransport
{
public:
    InternalTransport() = default;

    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    /**
        For a block position that carries a tempo, a PPQ position and a last bar
        start: rewrites it to the internal position (playing, not looping, the
        previous block's position as the last bar start), then moves the internal
        position on by the block's length at that tempo. Any other position is
        left alone and the internal position does not move.
    */
    void advance (juce::AudioPlayHead::PositionInfo& position, int numSamples) noexcept;

    double getPpq() const noexcept { return ppq; }
    double getPreviousPpq() const noexcept { return previousPpq; }

private:
    double ppq = 0.0;
    double previousPpq = 0.0;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalTransport)
};
