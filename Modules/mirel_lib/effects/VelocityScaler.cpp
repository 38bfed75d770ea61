/*
 * Rescales note velocities along a straight line between two atomically stored ends, which scale
 * reads afresh for each note.
 */
namespace mirel
{
void VelocityScaler::setParameter (int parameterIndex, float newValue)
{
    if (parameterIndex == 0)
        minVelocity = juce::roundToInt (newValue);
    else if (parameterIndex == 1)
        maxVelocity = juce::roundToInt (newValue);
}

int VelocityScaler::scale (int velocity) const noexcept
{
    const int low = minVelocity;
    const int high = maxVelocity;

    if (low == high)
        return juce::jlimit (0, 127, low);

    // With ends 100 and 20, velocity 64 gives -80 * 64 / 127, rounded to -40, and so 60. The clamp
    // below is needed because setParameter accepts ends outside 0-127.
    const auto t = (float)(high - low) * (float)velocity / 127.0f;
    return juce::jlimit (0, 127, low + juce::roundToInt (t));
}

void VelocityScaler::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    for (const auto metadata : midi)
        if (isNoteEvent (metadata.data, metadata.numBytes))
            setNoteVelocity (metadata, scale (metadata.data[2]));
}
} // namespace mirel
