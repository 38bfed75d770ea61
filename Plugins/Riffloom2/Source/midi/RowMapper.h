#pragma once

#include "midi/HeldNotePool.h"
#include "phrases/RowSettings.h"

#include <array>
#include <vector>

/** One sounding row note: what its note-on sent, so that its note-off releases exactly that. */
struct ActiveRowNote
{
    static constexpr int maxPitches = 128;

    int row = 0;           ///< the rendered note number
    int channel = 1;       ///< the rendered note's own channel, 1-16 (not the output channel)
    int tag = 0;           ///< the rendered note's semitone tag (0 for a plain note)
    int outputChannel = 1; ///< the channel the pitches went out on
    int numPitches = 0;
    std::array<juce::uint8, maxPitches> pitches{}; ///< in sending order

    // Where its note-ons lie among the events of their sample, while the mapper is at that sample.
    juce::uint32 startedAt = 0; ///< the mapper's position count when the note-ons went out
    int firstByte = 0, numBytes = 0;
};

/**
    Turns the rendered block of the current phrase into playable MIDI. Every row note
    becomes the pitches that its row selects from the held notes, moved by the row's
    transpose and octave and the note's tag, on the row's channel; controller-lane events
    pass, system-exclusive events (loop-count markers) are dropped, and at each sample
    position note-offs come first.

    Each note-on is recorded as an ActiveRowNote, and the matching note-off releases
    exactly the recorded pitches on the recorded channel, whatever happened to the row in
    between: a channel change, overlapping notes on the row, or a mute. Muting a row
    releases what it has sounding at the start of the next block. A note-off releases the
    first record with its row, channel and tag (0 for a plain note), so every note ends at
    its own end; the players' flushes send one note-off with its tag for every note-on.

    A record released at the very sample of the block where it started is a note of no
    length: its note-ons are taken back and nothing of it goes out, since a note-off that
    the note-offs-first order put before its own note-on would leave it sounding.

    Audio thread only. Storage is reserved up front, so mapping allocates nothing.
*/
class RowMapper
{
public:
    RowMapper();

    /**
        Maps the block in place. `rows` is the row list (a row beyond its end plays as a
        default row: Pitch 0, channel 1, no transpose); with velocityPassthrough the pitches
        take the held note's velocity instead of the phrase note's.
    */
    void mapRowNotes (juce::MidiBuffer& block, const juce::Array<RowSettings>& rows,
                      const HeldNotePool& heldNotes, bool velocityPassthrough);

    /** Forgets every record without sending anything (the caller releases the output notes). */
    void clear() noexcept;

    int getNumActiveRowNotes() const noexcept { return numActive; }

    /** More simultaneous records than this release the oldest one early. */
    static constexpr int maxActiveRowNotes = 128 * 16;

private:
    /** A rendered row note event, its tag decoded. */
    struct RowNote
    {
        int row = 0, channel = 1, tag = 0;
        juce::uint8 velocity = 0;
    };

    /** Row (a data byte, below 256) and channel (1-16) in one number. */
    static int keyOf (int row, int channel) noexcept { return row * 16 + channel - 1; }
    static constexpr int numKeys = 256 * 16;
    static constexpr juce::int16 none = -1;

    /** A record's place in two lists linked through the slots: every record, oldest first, and
        the records of its row and channel, oldest first. */
    struct Links
    {
        juce::int16 previous = none, next = none;
        juce::int16 previousOfKey = none, nextOfKey = none;
    };

    /** The first and last slot of a list. */
    struct Ends
    {
        juce::int16 first = none, last = none;
    };

    void startNote (const RowNote& noteOn, int samplePosition, const RowSettings& row,
                    const HeldNotePool::ScopedReader& heldNotes, bool velocityPassthrough);
    void stopNote (const RowNote& noteOff, int samplePosition);
    void releaseMutedRows (const juce::Array<RowSettings>& rows);
    void release (const ActiveRowNote& note, juce::uint8 velocity, int samplePosition);
    void link (juce::int16 slot);
    void unlink (juce::int16 slot);

    /** Ends a record: releases its pitches, or takes back its note-ons when it started at this
        very sample. The record must still be linked. */
    void end (juce::int16 slot, juce::uint8 velocity, int samplePosition);

    /** Ends the sample position being mapped: what it holds besides note-offs follows them
        into the result, without the note-ons taken back. */
    void endSample();

    /** Takes the note-ons of the records ended where they started out of the sample's events. */
    void removeTakenBack();
    bool startedHere (const ActiveRowNote& note) const noexcept { return note.startedAt == positionCount; }

    // The records live in fixed slots; a note-off walks only the records of its own row and
    // channel, so a dense block costs no more per note-off than the notes it releases.
    std::vector<ActiveRowNote> slots;
    std::vector<Links> links;
    std::vector<Ends> keys;
    std::vector<juce::int16> freeSlots;
    Ends all;
    int numActive = 0;
    // The bytes of note-ons taken back at the sample being mapped, removed together when it ends,
    // or sooner when more are waiting than this.
    struct ByteRange
    {
        int first = 0, size = 0;
    };
    static constexpr int maxTakenBack = 4096;
    std::vector<ByteRange> takenBack;

    juce::Array<HeldNote> selection;
    // The note-offs of the block go straight into result; the other events of the sample being
    // mapped wait in rest, so the block comes out note-offs first without sorting it.
    juce::MidiBuffer result, rest, scratch;
    mirel::MidiBufferAppender resultAppender{result}, restAppender{rest};

    // Counts the sample positions met, block after block, so a record knows whether it started
    // at the one being mapped.
    juce::uint32 positionCount = 0;
    int lastPosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowMapper)
};
