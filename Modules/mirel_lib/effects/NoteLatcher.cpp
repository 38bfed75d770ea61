/*
 * Turns incoming note events into a latched chord by tracking two lists that processBlock and its
 * helpers share. The keys down decide whether a note-on starts a new chord or joins the current
 * one, and the withheld note-offs record what is still owed to the output. A block first settles a
 * requested flush, then sends its events through the latching or the plain branch, and replaceWith
 * takes the result over at the end.
 */
namespace mirel
{
namespace
{
    template <typename List>
    int indexOfKey (const List& list, const juce::MidiMessage& m) noexcept
    {
        for (int i = 0; i < list.size(); ++i)
            if (list.getReference (i).getChannel() == m.getChannel()
                && list.getReference (i).getNoteNumber() == m.getNoteNumber())
                return i;

        return -1;
    }
} // namespace

NoteLatcher::NoteLatcher()
{
    keysDown.ensureStorageAllocated (maxKeys);
    withheldNoteOffs.ensureStorageAllocated (maxKeys);
}

void NoteLatcher::setLatchEnabled (bool shouldLatch) noexcept
{
    // Stored before the flush request, so a block that takes the request already sees the latch
    // off and does not withhold new note-offs behind the flush, unless the latch is turned on
    // again meanwhile.
    latchEnabled = shouldLatch;

    if (!shouldLatch)
        flushPending = true;
}

void NoteLatcher::flush (juce::MidiBuffer& buffer, int samplePosition)
{
    MidiBufferAppender out (buffer);
    flush (out, samplePosition);
}

void NoteLatcher::flush (MidiBufferAppender& out, int samplePosition)
{
    for (const auto& noteOff : withheldNoteOffs)
        out.add (noteOff, samplePosition);

    withheldNoteOffs.clearQuick();
}

void NoteLatcher::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    // The exchange takes the request once. Position 0 puts the note-offs ahead of this block's own
    // events.
    if (flushPending.exchange (false))
        flush (getOutput(), 0);

    if (!latchEnabled)
    {
        const auto blockLength = audio.getNumSamples();

        for (const auto metadata : midi)
        {
            // The keys down are kept also while not latching, so that turning the latch on
            // later starts from the keys that are really down.
            if (isSoundingNoteOn (metadata.data, metadata.numBytes))
                addKeyDown (metadata.getMessage());
            else if (isNoteOffLike (metadata.data, metadata.numBytes))
                removeKeyDown (metadata.getMessage());

            if (metadata.samplePosition >= 0 && metadata.samplePosition < blockLength)
                addToOutput (metadata);
        }
    }
    else
    {
        for (const auto metadata : midi)
        {
            if (isSoundingNoteOn (metadata.data, metadata.numBytes))
                pressKey (metadata.getMessage(), metadata.samplePosition);
            else if (isNoteOffLike (metadata.data, metadata.numBytes))
                releaseKey (metadata.getMessage());
            else
                addToOutput (metadata);
        }
    }

    replaceWith (midi);
}

void NoteLatcher::pressKey (const juce::MidiMessage& noteOn, int samplePosition)
{
    // Tested before the key is added, as the list would never be empty afterwards. With C and E
    // released but sounding, pressing G sends both note-offs and then G; with E still held, G just
    // joins them.
    if (keysDown.isEmpty())
        flush (getOutput(), samplePosition);

    addKeyDown (noteOn);
    addToOutput (noteOn, samplePosition);
}

void NoteLatcher::addKeyDown (const juce::MidiMessage& noteOn)
{
    if (indexOfKey (keysDown, noteOn) < 0)
        keysDown.add (noteOn);
}

void NoteLatcher::removeKeyDown (const juce::MidiMessage& noteOff)
{
    const auto index = indexOfKey (keysDown, noteOff);

    if (index >= 0)
        keysDown.remove (index);
}

bool NoteLatcher::isKeyDown (int channel, int note) const noexcept
{
    for (const auto& key : keysDown)
        if (key.getChannel() == channel && key.getNoteNumber() == note)
            return true;

    return false;
}

void NoteLatcher::forgetKeys() noexcept
{
    keysDown.clearQuick();
    withheldNoteOffs.clearQuick();
}

void NoteLatcher::releaseKey (const juce::MidiMessage& noteOff)
{
    removeKeyDown (noteOff);

    // One note-off per key is enough: holding C while tapping E twice withholds a single note-off
    // for E.
    if (indexOfKey (withheldNoteOffs, noteOff) < 0)
        withheldNoteOffs.add (noteOff);
}
} // namespace mirel
