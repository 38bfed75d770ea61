namespace mirel
{
void NoteRangeClipper::setLow (int note) noexcept
{
    lowNote = note;

    if (highNote < note)
        highNote = note;
}

void NoteRangeClipper::setHigh (int note) noexcept
{
    highNote = note;

    if (lowNote > note)
        lowNote = note;
}

void NoteRangeClipper::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    const int low = lowNote;
    const int high = highNote;

    for (const auto metadata : midi)
        if (!isNoteEvent (metadata.data, metadata.numBytes)
            || (metadata.data[1] >= low && metadata.data[1] <= high))
            output.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    replaceWith (midi);
}
} // namespace mirel
