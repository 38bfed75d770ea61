/*
 * Adds a fresh random offset to the velocity byte of each note event, leaving the number and order
 * of events alone.
 */
namespace mirel
{
VelocityRandomiser::VelocityRandomiser (juce::Random& randomToUse)
    : random (randomToUse)
{
}

void VelocityRandomiser::setParameter (int parameterIndex, float newValue)
{
    if (parameterIndex == 0)
        amount = juce::roundToInt (newValue);
}

void VelocityRandomiser::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    if (midi.isEmpty())
        return;

    // A negative amount would give an empty range to draw from.
    const auto spread = std::abs (amount.load());

    for (const auto metadata : midi)
    {
        if (isNoteEvent (metadata.data, metadata.numBytes))
        {
            // The upper bound is exclusive, hence the + 1: an amount of 5 or -5 draws from -5 to
            // 5, and 0 can draw just 0.
            const auto offset = random.nextInt (juce::Range<int> (-spread, spread + 1));
            setNoteVelocity (metadata, metadata.data[2] + offset);
        }
    }
}
} // namespace mirel
