#include "midi/InternalTransport.h"

void InternalTransport::advance (juce::AudioPlayHead::PositionInfo& position, int numSamples) noexcept
{
    const auto tempo = position.getBpm();

    if (!tempo.hasValue() || !position.getPpqPosition().hasValue()
        || !position.getPpqPositionOfLastBarStart().hasValue())
        return;

    position.setPpqPosition (ppq);
    position.setPpqPositionOfLastBarStart (previousPpq);
    position.setIsPlaying (true);
    position.setIsLooping (false);

    previousPpq = ppq;

    // Without a sample rate the position would become infinite; it stands still instead.
    if (sampleRate > 0.0)
        ppq += numSamples * *tempo / (60.0 * sampleRate);
}
