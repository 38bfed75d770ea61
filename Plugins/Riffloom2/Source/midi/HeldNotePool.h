#pragma once

#include "midi/HeldNote.h"
#include "phrases/RowSettings.h"

#include <atomic>

/** Orders note events for HeldNotePool::releaseScan: by timestamp, then note-offs
    (and note-ons of velocity 0) before note-ons, then by note number. */
struct NoteEventComparator
{
    static int compareElements (const juce::MidiMessage& a, const juce::MidiMessage& b) noexcept;
};

/**
    The notes held at the plug-in's input (after the latch), in arrival order,
    at most one per note number whatever the channel. Rows take their pitches
    from it.

    Every operation takes the pool's own re-entrant lock, so any thread may call
    it; in the product only the audio thread does. The audio-thread operations
    work in storage sized up front and allocate nothing; those that return a
    juce::Array by value allocate for the result.
*/
class HeldNotePool
{
public:
    /** The generator serves Random rows and must outlive the pool. */
    explicit HeldNotePool (juce::Random& randomToUse = juce::Random::getSystemRandom());

    /** "Fill Notes": when on, selection by pitch goes on upward through the octaves
        above the highest held note. Written by the parameter listener. */
    std::atomic<bool> fillOctaves{true};

    /** Applies a block's input in buffer order: note-ons above velocity 0 add, note-offs
        and note-ons of velocity 0 remove, everything else is ignored. */
    void updateFromBuffer (const juce::MidiBuffer& buffer);

    /** Adds the message's note unless that note number is held already (on any
        channel): the first arrival keeps its velocity, channel and place. */
    void add (const juce::MidiMessage& noteOn);

    /** Removes the message's note number, whatever the channel. */
    void remove (const juce::MidiMessage& noteOff);

    /** Empties the pool. Its storage is kept, so the audio thread never allocates for it. */
    void clear();

    /** A copy of the held notes, oldest first. */
    juce::Array<HeldNote> getAll() const;

    /**
        The held notes by ascending note number. With fillOctaves on they are
        followed by a ladder repeating the held pitch classes in every octave above
        the highest held note, up to and including the first note of 128 or more
        (held 60, 64, 67 gives 60, 64, 67, 72, 76, 79, ... 124, 127, 132).
    */
    juce::Array<HeldNote> sortedByPitch() const;

    /** Entry n of sortedByPitch, or the empty note when there is none. */
    HeldNote nthByPitch (int n) const;

    /**
        The held notes that drive a row, by its trigger type and value:
        - Pitch: rank n of sortedByPitch (so with fill on it may reach into the ladder);
          value 16 is always the highest held note itself.
        - Velocity: rank n from the quietest (equal velocities lower note first); 8 the loudest.
        - Timing: rank n from the oldest; 8 the latest.
        - Fixed: the row's note at full velocity on the row's channel, held or not.
        - Random: one held note chosen uniformly.
        - All: every held note, oldest first (nothing when nothing is held).
        Every type but All gives exactly one note, the empty note when there is none.
        Stored types and values outside their ranges are read through the row's safe accessors.
    */
    juce::Array<HeldNote> selectForRow (const RowSettings& row) const;

    /** The same into the caller's array, which is cleared first; with storage for 128
        notes reserved in it, the audio thread allocates nothing here. */
    void selectForRow (const RowSettings& row, juce::Array<HeldNote>& result) const;

    /** Holds the pool's lock while it lives, so that the many row notes of a block select under
        one lock rather than one each. */
    class ScopedReader
    {
    public:
        explicit ScopedReader (const HeldNotePool& poolToRead)
            : pool (poolToRead)
            , hold (poolToRead.lock)
        {
        }

        /** selectForRow into the caller's array, under the lock already held. */
        void selectForRow (const RowSettings& row, juce::Array<HeldNote>& result) const
        {
            pool.selectHeld (row, result);
        }

    private:
        const HeldNotePool& pool;
        const juce::ScopedLock hold;

        JUCE_DECLARE_NON_COPYABLE (ScopedReader)
    };

    /**
        The sample position of the first note-on in the block that arrives while
        no note is held, or -1. Events are taken in NoteEventComparator order,
        starting from the notes held now; the pool itself is not changed.
    */
    int releaseScan (const juce::MidiBuffer& buffer) const;

private:
    // Note numbers are unique, so at most 128 are held; the pitch ladder above the
    // highest of them adds at most one entry per semitone up to 139.
    static constexpr int maxHeld = 128;
    static constexpr int maxSorted = 256;
    using SortedList = juce::Array<HeldNote, juce::DummyCriticalSection, maxSorted>;
    static constexpr int initialScanEvents = 1024;

    template <typename Destination>
    void fillSortedByPitch (Destination& sorted) const;

    /** The held notes by pitch (with the octave ladder when filling), made again only after the
        held notes or the fill setting changed. With the lock held. */
    const SortedList& pitchOrder() const;

    /** nthByPitch and selectForRow with the lock held. */
    HeldNote nthInPitchOrder (int n) const;
    void selectHeld (const RowSettings& row, juce::Array<HeldNote>& result) const;
    HeldNote selectByRank (int rank, int lastRankValue) const;

    juce::CriticalSection lock;
    juce::Random& random;
    mirel::ReservedArray<HeldNote, maxHeld> held;

    // Working storage, used only while the lock is held.
    mutable SortedList sortedScratch;

    // Every row note asks for the pitch order; the held notes change far less often.
    mutable SortedList pitchOrderCache;
    mutable bool pitchOrderValid = false;
    mutable bool pitchOrderFilled = false;
    mutable juce::Array<juce::MidiMessage, juce::DummyCriticalSection, initialScanEvents> scanEvents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeldNotePool)
};
