namespace mirel
{
void NoteRangeClipper::setLow (int note) noexcept
{
    auto current = range.load();

    while (!range.compare_exchange_weak (current, pack (note, juce::jmax (note, highOf (current)))))
    {
    }
}

void NoteRangeClipper::setHigh (int note) noexcept
{
    auto current = range.load();

    while (!range.compare_exchange_weak (current, pack (juce::jmin (note, lowOf (current)), note)))
    {
    }
}

void NoteRangeClipper::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    const auto ends = range.load();
    const auto low = lowOf (ends);
    const auto high = highOf (ends);

    for (const auto metadata : midi)
        if (!isNoteEvent (metadata.data, metadata.numBytes)
            || (metadata.data[1] >= low && metadata.data[1] <= high))
            output.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    replaceWith (midi);
}
} // namespace mirel
