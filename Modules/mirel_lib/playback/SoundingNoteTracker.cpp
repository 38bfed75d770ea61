namespace mirel
{
SoundingNoteTracker::SoundingNoteTracker() { entries.ensureStorageAllocated (reservedEntries); }

size_t SoundingNoteTracker::keyOf (int channel, int note) noexcept
{
    return (size_t)(((channel - 1) & 0x0f) * 128 + (note & 0x7f));
}

void SoundingNoteTracker::add (int channel, int note, int tag)
{
    auto& count = entriesPerKey[keyOf (channel, note)];

    // Most note-ons are of a key with nothing sounding: no search needed.
    if (count > 0 && entries.contains ({channel, note, tag}))
        return;

    entries.add ({channel, note, tag});
    ++count;
}

void SoundingNoteTracker::remove (int channel, int note, int tag)
{
    auto& count = entriesPerKey[keyOf (channel, note)];

    if (count == 0)
        return;

    // Entries are unique, and a note-off mostly ends a recent note: search from the end.
    for (auto i = entries.size(); --i >= 0;)
    {
        if (entries.getReference (i) == Entry{channel, note, tag})
        {
            entries.remove (i);
            --count;
            return;
        }
    }
}

void SoundingNoteTracker::trackMessage (const juce::MidiMessage& message)
{
    int tag = 0;
    const auto* note = &message;
    juce::MidiMessage decoded;

    if (message.isSysEx())
    {
        if (!TaggedNote::isTaggedNote (message))
            return;

        decoded = TaggedNote::decode (message, tag);
        note = &decoded;
    }

    if (note->isNoteOn())
        add (note->getChannel(), note->getNoteNumber(), tag);
    else if (note->isNoteOff())
        remove (note->getChannel(), note->getNoteNumber(), tag);
}

void SoundingNoteTracker::trackBuffer (const juce::MidiBuffer& buffer)
{
    for (const auto metadata : buffer)
        trackMessage (metadata.getMessage());
}

void SoundingNoteTracker::sendAllNotesOff (juce::MidiBuffer& out, int sampleOffset)
{
    MidiBufferAppender appender (out);
    sendAllNotesOff (appender, sampleOffset);
}

void SoundingNoteTracker::sendAllNotesOff (MidiBufferAppender& out, int sampleOffset)
{
    for (const auto& entry : entries)
    {
        const auto noteOff =
            juce::MidiMessage (0x80 | juce::jlimit (0, 15, entry.channel - 1), entry.note & 0x7f, 0);
        out.add (entry.tag != 0 ? TaggedNote::encode (noteOff, entry.tag) : noteOff, sampleOffset);
    }

    entries.clearQuick();
    entriesPerKey.fill (0);
}
} // namespace mirel
