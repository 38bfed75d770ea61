/*
 * Keeps a song position in quarter notes, which moves on with each processed block and is handed
 * to the processor through getPosition as 4/4 without a loop.
 */
namespace tarnwick
{
void StandalonePlayhead::prepare (double sampleRate)
{
    position = 0.0;
    previousPosition = 0.0;
    // A beat lasts 44100 / 93 * 60, about 28452 samples, so 512 samples add about 0.018 beats. A
    // rate of zero or less holds the position still.
    beatsPerSample = sampleRate > 0.0 ? 1.0 / (sampleRate / tempo * 60.0) : 0.0;
}

void StandalonePlayhead::advance (int numSamples) noexcept
{
    if (!playing)
        return;

    const auto current = position.load();
    previousPosition = current;
    position = current + numSamples * beatsPerSample.load();
}

void StandalonePlayhead::play() noexcept
{
    position = 0.0;
    previousPosition = 0.0;
    playing = true;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> StandalonePlayhead::getPosition() const
{
    PositionInfo info;
    info.setTimeSignature (TimeSignature{4, 4});
    info.setLoopPoints (LoopPoints{0.0, 0.0});
    info.setIsLooping (false);
    info.setPpqPosition (position.load());
    info.setPpqPositionOfLastBarStart (previousPosition.load());
    info.setBpm (tempo);
    info.setIsPlaying (playing.load());
    return info;
}
} // namespace tarnwick
