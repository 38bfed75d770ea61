#pragma once

namespace mirel
{
/** The output notes that went out and were not released yet, so that a note-off can
    be sent for all of them at once (transport stop, phrase switch, jump).

    Each entry is {channel 1..16, note 0..127, tag}; the tag is that of a tagged note
    (0 for a plain one), and a note-off only releases the entry with the same tag.
    Unsynchronised: one thread at a time, normally the audio thread. Storage for every
    note of every channel is reserved up front and kept (the list never shrinks below
    it), so the steady path does not allocate.
*/
class SoundingNoteTracker
{
public:
    struct Entry
    {
        int channel = 1;
        int note = 0;
        int tag = 0;

        bool operator== (const Entry& other) const noexcept
        {
            return channel == other.channel && note == other.note && tag == other.tag;
        }
    };

    SoundingNoteTracker();

    /** Appends the entry unless an equal one is listed. */
    void add (int channel, int note, int tag);

    /** Removes the equal entry. */
    void remove (int channel, int note, int tag);

    /** Updates the list from one outgoing message: note-ons add, note-offs (and
        note-ons with velocity 0) remove; tagged notes are decoded with their tag;
        everything else is ignored. */
    void trackMessage (const juce::MidiMessage& message);

    /** trackMessage for every event of the buffer, in buffer order. */
    void trackBuffer (const juce::MidiBuffer& buffer);

    /** Adds a note-off for every entry, in list order, at the sample offset (tagged
        entries get a tagged note-off), then empties the list. */
    void sendAllNotesOff (juce::MidiBuffer& out, int sampleOffset);
    void sendAllNotesOff (MidiBufferAppender& out, int sampleOffset);

    /** Storage for this many entries is kept for good: removals never shrink it. */
    static constexpr int reservedEntries = 16 * 128;
    using EntryList = ReservedArray<Entry, reservedEntries>;

    const EntryList& getEntries() const noexcept { return entries; }
    bool isEmpty() const noexcept { return entries.isEmpty(); }

private:
    static size_t keyOf (int channel, int note) noexcept;

    EntryList entries;
    std::array<juce::uint16, 16 * 128> entriesPerKey{}; // entries per channel and note

    JUCE_LEAK_DETECTOR (SoundingNoteTracker)
};
} // namespace mirel
