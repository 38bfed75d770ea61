namespace mirel
{
void LateNotePairs::add (const juce::MidiMessage& event, const SoundingNoteTracker& sounding)
{
    jassert (!isFull());
    const auto index = numEvents++;
    events[(size_t)index] = &event;
    paired[(size_t)index] = false;

    juce::uint8 plain[3];
    int tag = 0;
    const auto* data = event.getRawData();
    const auto tagged = TaggedNote::decode (data, event.getRawDataSize(), plain, tag);
    const auto* note = tagged ? plain : data;
    const auto numBytes = tagged ? (int)sizeof (plain) : event.getRawDataSize();

    if (!isNoteEvent (note, numBytes))
        return;

    const auto channel = (note[0] & 0x0f) + 1;
    auto& key = keys[(size_t)((channel - 1) * 128 + note[1])];

    if (key.run != run)
        key = {run, sounding.isSounding (channel, note[1]) ? KeyState::sent : KeyState::clear, 0, 0};

    if (key.state == KeyState::sent)
        return;

    if (isSoundingNoteOn (note, numBytes))
    {
        if (key.state == KeyState::clear)
            key = {run, KeyState::pending, (juce::int8)tag, (juce::int16)index};
        else
            key.state = KeyState::sent;

        return;
    }

    // With nothing of its own sounding, a note-off releases nothing of this run.
    if (key.state == KeyState::clear)
        return;

    // A plain note-off releases every note of its channel and note, here only the one.
    if (key.tag == tag)
    {
        paired[(size_t)key.pending] = true;
        paired[(size_t)index] = true;
        key.state = KeyState::clear;
        return;
    }

    key.state = KeyState::sent;
}
} // namespace mirel
