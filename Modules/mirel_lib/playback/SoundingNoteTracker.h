#pragma once

namespace mirel
{
/** The output notes that went out and were not released yet, so that a note-off can
    be sent for all of them at once (transport stop, phrase switch, jump).

    Each entry is {channel 1..16, note 0..127, tag}; the tag is that of a tagged note
    (0 for a plain one), and a note-off only releases the entry with the same tag. An entry
    struck again while it sounds counts its note-ons: each note-off takes one, and
    sendAllNotesOff sends one note-off for each, since the row mapping gives every tagged
    note-on a record of its own that one note-off ends.
    Unsynchronised: one thread at a time, normally the audio thread. Its storage is fixed
    up front, so tracking never allocates.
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

    /** Appends the entry, or counts one more note-on of the equal one listed. */
    void add (int channel, int note, int tag);

    /** Counts one note-on of the equal entry less; removes it at none. */
    void remove (int channel, int note, int tag);

    /** Updates the list from one outgoing message: note-ons add, note-offs (and
        note-ons with velocity 0) remove; tagged notes are decoded with their tag;
        everything else is ignored. */
    void trackMessage (const juce::MidiMessage& message);
    void trackMessage (const juce::uint8* data, int numBytes);

    /** trackMessage for every event of the buffer, in buffer order. */
    void trackBuffer (const juce::MidiBuffer& buffer);

    /** Adds a note-off for every note-on of every entry, in list order, at the sample offset
        (tagged entries get tagged note-offs), then empties the list. */
    void sendAllNotesOff (juce::MidiBuffer& out, int sampleOffset);
    void sendAllNotesOff (MidiBufferAppender& out, int sampleOffset);

    /** A copy of the entries in the order they were added. Not for the audio thread. */
    juce::Array<Entry> getEntries() const;
    bool isEmpty() const noexcept { return first < 0; }

    /** True while any entry of the channel and note is listed. */
    bool isSounding (int channel, int note) const noexcept { return firstOfKey[keyOf (channel, note)] >= 0; }

    /** At most this many entries sound at once; more note-ons are not tracked. */
    static constexpr int capacity = 4 * 16 * 128;

private:
    // Entries sit in fixed nodes, linked in the order they were added (for sendAllNotesOff) and,
    // per channel and note, to the other entries of that key, so that finding one takes as long
    // as its key has entries, whatever else sounds.
    struct Node
    {
        Entry entry;
        int previous = -1, next = -1, nextOfKey = -1;
        int noteOns = 1;
    };

    static size_t keyOf (int channel, int note) noexcept;
    void unlink (int node) noexcept;

    std::vector<Node> nodes;
    std::vector<int> freeNodes;
    std::array<int, 16 * 128> firstOfKey;
    int first = -1, last = -1;

    JUCE_LEAK_DETECTOR (SoundingNoteTracker)
};
} // namespace mirel
