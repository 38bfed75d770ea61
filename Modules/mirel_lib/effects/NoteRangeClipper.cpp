/*
 * Filters note events by number against two limits packed into one atomic word, which the setters
 * change by compare-and-swap and a block reads once.
 */
namespace mirel
{
void NoteRangeClipper::setLow (int note) noexcept
{
    auto current = range.load();

    // A failed exchange reloads current, so the other end is worked out again from the latest
    // value. From 40-60, setLow (72) gives 72-72.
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
    clip (midi, getRange());
}

void NoteRangeClipper::clip (juce::MidiBuffer& midi, juce::Range<int> notes)
{
    const auto low = notes.getStart();
    // The end of a juce::Range is exclusive: 0 to 127 arrives as 0 to 128.
    const auto high = notes.getEnd() - 1;
    const auto passes = [low, high] (const juce::MidiMessageMetadata& metadata)
    {
        return !isNoteEvent (metadata.data, metadata.numBytes)
               || (metadata.data[1] >= low && metadata.data[1] <= high);
    };

    // Most blocks keep every event; those stay as they are.
    if (std::all_of (midi.cbegin(), midi.cend(), passes))
        return;

    for (const auto metadata : midi)
        if (passes (metadata))
            addToOutput (metadata);

    replaceWith (midi);
}
} // namespace mirel
