/*
 * Keeps a fixed pool of nodes, each either free or part of two chains at once: a doubly linked
 * list in order of adding, and a singly linked chain for its channel and note. trackMessage turns
 * outgoing events into add and remove calls, which move nodes between the pool and the chains.
 * sendAllNotesOff walks the ordered list, writes the note-offs and gives every node back. Nodes
 * refer to each other by index, with -1 ending a chain.
 */
namespace mirel
{
SoundingNoteTracker::SoundingNoteTracker()
    : nodes ((size_t)capacity)
{
    freeNodes.reserve ((size_t)capacity);

    for (auto node = capacity; --node >= 0;)
        freeNodes.push_back (node);

    firstOfKey.fill (-1);
}

size_t SoundingNoteTracker::keyOf (int channel, int note) noexcept
{
    // The masks keep the index inside firstOfKey: channel 2, note 60 gives 1 * 128 + 60 = 188, and
    // channel 17 would share the keys of channel 1.
    return (size_t)(((channel - 1) & 0x0f) * 128 + (note & 0x7f));
}

void SoundingNoteTracker::add (int channel, int note, int tag)
{
    const Entry entry{channel, note, tag};
    auto& head = firstOfKey[keyOf (channel, note)];

    for (auto node = head; node >= 0; node = nodes[(size_t)node].nextOfKey)
    {
        if (nodes[(size_t)node].entry == entry)
        {
            ++nodes[(size_t)node].noteOns;
            return;
        }
    }

    if (freeNodes.empty())
    {
        jassertfalse; // more notes sounding at once than anything can play
        return;
    }

    const auto node = freeNodes.back();
    freeNodes.pop_back();
    // The node joins the end of the ordered list but the front of its key's chain, so the old head
    // has to be stored in nextOfKey before head is overwritten.
    nodes[(size_t)node] = {entry, last, -1, head, 1};
    head = node;

    if (last >= 0)
        nodes[(size_t)last].next = node;
    else
        first = node;

    last = node;
}

void SoundingNoteTracker::remove (int channel, int note, int tag)
{
    const Entry entry{channel, note, tag};
    // link points at the index that leads to the node, be it the key's head or the preceding
    // node's nextOfKey, so one assignment takes out either. A note-off without an equal entry
    // changes nothing.
    auto* link = &firstOfKey[keyOf (channel, note)];

    for (auto node = *link; node >= 0; link = &nodes[(size_t)node].nextOfKey, node = *link)
    {
        if (nodes[(size_t)node].entry == entry)
        {
            if (--nodes[(size_t)node].noteOns > 0)
                return;

            *link = nodes[(size_t)node].nextOfKey;
            unlink (node);
            freeNodes.push_back (node);
            return;
        }
    }
}

void SoundingNoteTracker::unlink (int node) noexcept
{
    // Repairs the ordered list only; remove has already taken the node out of its key's chain.
    const auto& n = nodes[(size_t)node];

    if (n.previous >= 0)
        nodes[(size_t)n.previous].next = n.next;
    else
        first = n.next;

    if (n.next >= 0)
        nodes[(size_t)n.next].previous = n.previous;
    else
        last = n.previous;
}

juce::Array<SoundingNoteTracker::Entry> SoundingNoteTracker::getEntries() const
{
    juce::Array<Entry> entries;

    for (auto node = first; node >= 0; node = nodes[(size_t)node].next)
        entries.add (nodes[(size_t)node].entry);

    return entries;
}

void SoundingNoteTracker::trackMessage (const juce::MidiMessage& message)
{
    trackMessage (message.getRawData(), message.getRawDataSize());
}

void SoundingNoteTracker::trackMessage (const juce::uint8* data, int numBytes)
{
    int tag = 0;
    juce::uint8 plain[3];

    // A tagged note is swapped for its three plain bytes, so channel and note are read from the
    // same positions below for both kinds.
    if (TaggedNote::decode (data, numBytes, plain, tag))
    {
        data = plain;
        numBytes = (int)sizeof (plain);
    }

    const auto channel = (data[0] & 0x0f) + 1;

    if (isSoundingNoteOn (data, numBytes))
        add (channel, data[1], tag);
    else if (isNoteOffLike (data, numBytes))
        remove (channel, data[1], tag);
}

void SoundingNoteTracker::trackBuffer (const juce::MidiBuffer& buffer)
{
    for (const auto metadata : buffer)
        trackMessage (metadata.data, metadata.numBytes);
}

void SoundingNoteTracker::sendAllNotesOff (juce::MidiBuffer& out, int sampleOffset)
{
    MidiBufferAppender appender (out);
    sendAllNotesOff (appender, sampleOffset);
}

void SoundingNoteTracker::sendAllNotesOff (MidiBufferAppender& out, int sampleOffset)
{
    for (auto node = first; node >= 0; node = nodes[(size_t)node].next)
    {
        const auto& entry = nodes[(size_t)node].entry;
        const auto noteOff =
            juce::MidiMessage (0x80 | juce::jlimit (0, 15, entry.channel - 1), entry.note & 0x7f, 0);

        for (auto i = nodes[(size_t)node].noteOns; --i >= 0;)
            out.add (entry.tag != 0 ? TaggedNote::encode (noteOff, entry.tag) : noteOff, sampleOffset);

        firstOfKey[keyOf (entry.channel, entry.note)] = -1;
        // Freeing only records the index. The node's links stay intact until add reuses it, so the
        // loop can still step to next.
        freeNodes.push_back (node);
    }

    first = last = -1;
}
} // namespace mirel
