/*
 * Shifts block positions by an offset kept between blocks and measured on the unshifted position,
 * so a new retrigger replaces the old anchor instead of adding to it.
 */
#include "midi/RetriggerAnchor.h"

void RetriggerAnchor::apply (juce::AudioPlayHead::PositionInfo& position, int retriggerSample) noexcept
{
    const auto tempo = position.getBpm();
    const auto ppq = position.getPpqPosition();
    const auto lastBarStart = position.getPpqPositionOfLastBarStart();

    if (!tempo.hasValue() || !ppq.hasValue() || !lastBarStart.hasValue())
        return;

    if (retriggerSample >= 0)
    {
        // Without a sample rate the retrigger is taken at the block start.
        const auto beatsIntoBlock = sampleRate > 0.0 ? retriggerSample * *tempo / (60.0 * sampleRate) : 0.0;
        // At 120 BPM and 48000 Hz, sample 12000 is 0.5 beats in: a block at PPQ 8 puts the anchor
        // at 8.5 and itself starts at -0.5.
        ppqOffset = *ppq + beatsIntoBlock;
    }

    // Read once, so that a reset from another thread cannot shift these values by different
    // amounts.
    const auto offset = ppqOffset.load();
    position.setPpqPosition (*ppq - offset);
    position.setPpqPositionOfLastBarStart (*lastBarStart - offset);

    if (const auto loop = position.getLoopPoints())
        position.setLoopPoints (
            juce::AudioPlayHead::LoopPoints{loop->ppqStart - offset, loop->ppqEnd - offset});
}
