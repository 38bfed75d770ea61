#pragma once

#include <mirel_lib/mirel_lib.h>

#include <atomic>

/**
    Makes an input retrigger the phrase's time zero: once a retrigger sample has
    moved the anchor there, every block position is shifted so that the anchor
    falls on PPQ 0, until the anchor is reset.

    apply runs on the audio thread (setSampleRate from prepareToPlay); reset may
    be called from any thread.
*/
class RetriggerAnchor
{
public:
    RetriggerAnchor() = default;

    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    /** Back to no shift. */
    void reset() noexcept { ppqOffset = 0.0; }
    double getPpqOffset() const noexcept { return ppqOffset.load(); }

    /**
        For a position that carries a tempo, a PPQ position and a last bar start:
        a retrigger sample of 0 or more moves the anchor to that sample's musical
        position (-1 = no retrigger in this block); then the PPQ position, the last
        bar start and any loop points are shifted back by the anchor. Any other
        position is left alone.
    */
    void apply (juce::AudioPlayHead::PositionInfo& position, int retriggerSample) noexcept;

private:
    std::atomic<double> ppqOffset{0.0};
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RetriggerAnchor)
};
