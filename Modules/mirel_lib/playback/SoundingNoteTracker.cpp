namespace mirel
{
SoundingNoteTracker::SoundingNoteTracker() { entries.ensureStorageAllocated (reservedEntries); }

void SoundingNoteTracker::add (int channel, int note, int tag)
{
    entries.addIfNotAlreadyThere ({channel, note, tag});
}

void SoundingNoteTracker::remove (int channel, int note, int tag)
{
    entries.removeFirstMatchingValue ({channel, note, tag});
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
}
} // namespace mirel
