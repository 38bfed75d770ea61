/*
 * Maps a rendered block one sample position at a time. Note-offs are written to result at once,
 * while note-ons and other events wait in rest until endSample appends them, which puts the
 * note-offs first. startNote takes a free slot, records what it sent and links the record;
 * stopNote finds that record again, and end either releases it or marks its note-ons for removal
 * from rest. A record has to be ended before it is unlinked, and its row and channel must not
 * change while it is linked, because they select its list.
 */
#include "midi/RowMapper.h"

namespace
{
const RowSettings& rowOrDefault (const juce::Array<RowSettings>& rows, int row)
{
    // Static because the caller receives a reference, which has to outlive this call.
    static const RowSettings defaultRow;
    return juce::isPositiveAndBelow (row, rows.size()) ? rows.getReference (row) : defaultRow;
}

bool isMuted (const juce::Array<RowSettings>& rows, int row)
{
    return juce::isPositiveAndBelow (row, rows.size()) && rows.getReference (row).muted;
}

/** The bytes the framework's noteOn and noteOff make (type 0x90 or 0x80), added without building
    a message: a dense block maps thousands. */
void addNote (mirel::MidiBufferAppender& out, int type, int channel, int pitch, int velocity, int position)
{
    // The status byte joins type and zero-based channel: 0x90 on channel 3 gives 0x92.
    const juce::uint8 bytes[] = {(juce::uint8) (type | juce::jlimit (0, 15, channel - 1)),
                                 (juce::uint8) (pitch & 127), (juce::uint8)juce::jlimit (0, 127, velocity)};
    out.add (bytes, (int)sizeof (bytes), position);
}
} // namespace

RowMapper::RowMapper()
    : slots ((size_t)maxActiveRowNotes)
    , links ((size_t)maxActiveRowNotes)
    , keys ((size_t)numKeys)
{
    // There is at most one free entry per slot, so with this reserve neither clear nor unlink
    // makes the vector grow.
    freeSlots.reserve ((size_t)maxActiveRowNotes);
    takenBack.reserve ((size_t)maxTakenBack);
    clear();
    selection.ensureStorageAllocated (ActiveRowNote::maxPitches);
    result.ensureSize (mirel::reservedMidiBufferBytes);
    rest.ensureSize (mirel::reservedMidiBufferBytes);
    scratch.ensureSize (mirel::reservedMidiBufferBytes);
}

void RowMapper::mapRowNotes (juce::MidiBuffer& block, const juce::Array<RowSettings>& rows,
                             const HeldNotePool& heldNotes, bool velocityPassthrough)
{
    result.clear();
    resultAppender.restart();
    rest.clear();
    restAppender.restart();
    // A new count for the block's first position, so that a record started at the end of the
    // previous block does not pass for one started here.
    ++positionCount;
    lastPosition = 0;
    // Runs before any event is read, so these note-offs at sample 0 lead the result.
    releaseMutedRows (rows);
    const HeldNotePool::ScopedReader reader (heldNotes);

    for (const auto metadata : block)
    {
        const auto* data = metadata.data;
        auto numBytes = metadata.numBytes;
        const auto position = metadata.samplePosition;
        juce::uint8 plain[3];

        // The sample has to be finished under its old count, because removeTakenBack finds the
        // records it must adjust by comparing with positionCount.
        if (position != lastPosition)
        {
            endSample();
            ++positionCount;
            lastPosition = position;
        }

        int tag = 0;

        // Tried before the system-exclusive test, so that an event which decodes as a tagged note
        // is never dropped there. From here on it is handled as three plain bytes.
        if (mirel::TaggedNote::decode (data, numBytes, plain, tag))
        {
            data = plain;
            numBytes = (int)sizeof (plain);
        }
        else if (data[0] == 0xf0)
        {
            continue;
        }

        if (!mirel::isNoteEvent (data, numBytes))
        {
            restAppender.add (data, numBytes, position);
            continue;
        }

        const RowNote note{data[1], (data[0] & 0x0f) + 1, tag, data[2]};

        if (mirel::isSoundingNoteOn (data, numBytes))
        {
            // A muted row starts nothing; its note-offs still release what it started before.
            if (!isMuted (rows, note.row))
                startNote (note, position, rowOrDefault (rows, note.row), reader, velocityPassthrough);
        }
        else
        {
            stopNote (note, position);
        }
    }

    // No later event closes the last sample, so it is closed here. The swap hands the result to
    // the caller and leaves the block's old storage to be cleared and used at the next call.
    endSample();
    block.swapWith (result);
}

// Old records and links may stay in their slots: nothing reaches them once the list ends are
// empty, and startNote and link write them anew.
void RowMapper::clear() noexcept
{
    std::fill (keys.begin(), keys.end(), Ends{});
    all = {};
    numActive = 0;
    freeSlots.clear();

    // Pushed from the highest down, so that slot 0 is taken first from the back.
    for (auto slot = maxActiveRowNotes; --slot >= 0;)
        freeSlots.push_back ((juce::int16)slot);
}

void RowMapper::link (juce::int16 slot)
{
    const auto& record = slots[(size_t)slot];
    auto& ends = keys[(size_t)keyOf (record.row, record.channel)];
    auto& entry = links[(size_t)slot];
    // Takes the old tails of both lists before they are replaced below.
    entry = {all.last, none, ends.last, none};

    (all.last != none ? links[(size_t)all.last].next : all.first) = slot;
    all.last = slot;
    (ends.last != none ? links[(size_t)ends.last].nextOfKey : ends.first) = slot;
    ends.last = slot;
    ++numActive;
}

// Closes the gap in both lists; where a neighbour is missing, the list's first or last slot is
// updated instead. Row 60 on channel 2 uses key 60 * 16 + 2 - 1 = 961.
void RowMapper::unlink (juce::int16 slot)
{
    const auto& record = slots[(size_t)slot];
    auto& ends = keys[(size_t)keyOf (record.row, record.channel)];
    const auto entry = links[(size_t)slot];

    (entry.previous != none ? links[(size_t)entry.previous].next : all.first) = entry.next;
    (entry.next != none ? links[(size_t)entry.next].previous : all.last) = entry.previous;
    (entry.previousOfKey != none ? links[(size_t)entry.previousOfKey].nextOfKey : ends.first) =
        entry.nextOfKey;
    (entry.nextOfKey != none ? links[(size_t)entry.nextOfKey].previousOfKey : ends.last) =
        entry.previousOfKey;

    freeSlots.push_back (slot);
    --numActive;
}

void RowMapper::startNote (const RowNote& noteOn, int samplePosition, const RowSettings& row,
                           const HeldNotePool::ScopedReader& heldNotes, bool velocityPassthrough)
{
    // Giving up the oldest record here guarantees that freeSlots is not empty when a slot is taken
    // below.
    if (numActive >= maxActiveRowNotes)
    {
        const auto oldest = all.first;
        end (oldest, 0, samplePosition);
        unlink (oldest);
    }

    heldNotes.selectForRow (row, selection);

    const auto slot = freeSlots.back();
    freeSlots.pop_back();
    auto& record = slots[(size_t)slot];
    record.numPitches = 0;
    record.row = noteOn.row;
    record.channel = noteOn.channel;
    record.tag = noteOn.tag;
    record.outputChannel = row.getSafeChannel();

    const auto offset = row.getPitchOffset() + noteOn.tag;
    record.startedAt = positionCount;
    // The offset in rest where this record's note-ons begin, needed to cut them out again if the
    // note ends at this sample.
    record.firstByte = rest.data.size();

    for (const auto& held : selection)
    {
        if (held.isEmpty())
            continue;

        const auto pitch = held.note + offset;

        // A pitch outside 0-127 is left out, not clamped: held note 120 with an offset of 12 gives
        // 132 and sends nothing, while 64 with 12 and tag -1 gives 75.
        if (!juce::isPositiveAndBelow (pitch, 128) || record.numPitches >= ActiveRowNote::maxPitches)
            continue;

        const auto velocity = velocityPassthrough ? held.getVelocityByte() : noteOn.velocity;

        addNote (restAppender, 0x90, record.outputChannel, pitch, velocity, samplePosition);
        // Stored as sent, so the release depends neither on the pool nor on the row's later
        // settings.
        record.pitches[(size_t)record.numPitches++] = (juce::uint8)pitch;
    }

    record.numBytes = rest.data.size() - record.firstByte;
    // Linked even when no pitch went out. Otherwise the note-off of a silent note would end a
    // later overlapping note with the same row, channel and tag.
    link (slot);
}

// A note-off that finds no record, such as that of a note its muted row never started, sends
// nothing.
void RowMapper::stopNote (const RowNote& noteOff, int samplePosition)
{
    // Each note ends at its own end: a note-off releases the oldest record of its row, channel
    // and tag, a plain one (tag 0) no transposed note. The players' flushes send a note-off of
    // its own tag for every note-on they sounded.
    for (auto slot = keys[(size_t)keyOf (noteOff.row, noteOff.channel)].first; slot != none;
         slot = links[(size_t)slot].nextOfKey)
    {
        if (slots[(size_t)slot].tag == noteOff.tag)
        {
            end (slot, noteOff.velocity, samplePosition);
            unlink (slot);
            return;
        }
    }
}

void RowMapper::releaseMutedRows (const juce::Array<RowSettings>& rows)
{
    if (std::none_of (rows.begin(), rows.end(), [] (const RowSettings& row) { return row.muted; }))
        return;

    for (auto slot = all.first; slot != none;)
    {
        const auto next = links[(size_t)slot].next;

        if (isMuted (rows, slots[(size_t)slot].row))
        {
            // Calls release directly rather than end: the position count has just moved on, so no
            // record can have started at this position.
            release (slots[(size_t)slot], 0, 0);
            unlink (slot);
        }

        slot = next;
    }
}

void RowMapper::end (juce::int16 slot, juce::uint8 velocity, int samplePosition)
{
    const auto& note = slots[(size_t)slot];

    if (!startedHere (note))
    {
        release (note, velocity, samplePosition);
        return;
    }

    // Its note-ons come out when the sample is done: taking them out of the middle of the
    // sample's events now would move everything after them, once for every note of no length.
    if (takenBack.size() == takenBack.capacity())
        removeTakenBack();

    // The range is read only now because removeTakenBack may just have moved this record's
    // firstByte. It can do so only while the record is linked, which is why callers unlink after
    // end.
    takenBack.push_back ({note.firstByte, note.numBytes});
}

void RowMapper::endSample()
{
    // Has to come before the copy, since the ranges are offsets into rest and would mean nothing
    // once it is cleared.
    removeTakenBack();
    result.data.addArray (rest.data.begin(), rest.data.size());
    rest.clear();
    restAppender.restart();
}

void RowMapper::removeTakenBack()
{
    if (takenBack.empty())
        return;

    // Records end in any order, but their note-ons never overlap.
    std::sort (takenBack.begin(), takenBack.end(),
               [] (const ByteRange& a, const ByteRange& b) { return a.first < b.first; });

    // Copied around them into the other reserved buffer: removing from an array in place may
    // shrink its storage.
    const auto* bytes = rest.data.begin();
    auto from = 0, removed = 0;
    scratch.data.clearQuick();

    for (const auto& range : takenBack)
    {
        scratch.data.addArray (bytes + from, range.first - from);
        from = range.first + range.size;
        removed += range.size;
    }

    scratch.data.addArray (bytes + from, rest.data.size() - from);
    rest.swapWith (scratch);

    // The records started at this sample, the newest, can still be taken back: their note-ons
    // move up by what lay before them.
    auto range = takenBack.size();

    // Goes from the newest record back, dropping from the total the ranges that do not lie before
    // it. With records of 9 bytes at 0, 9 and 18 and the second taken back, the third moves to 9
    // and the first stays at 0.
    for (auto slot = all.last; slot != none && startedHere (slots[(size_t)slot]);
         slot = links[(size_t)slot].previous)
    {
        auto& record = slots[(size_t)slot];

        for (; range > 0 && takenBack[range - 1].first >= record.firstByte; --range)
            removed -= takenBack[range - 1].size;

        record.firstByte -= removed;
    }

    takenBack.clear();
}

// Writes to result, not rest, and so comes ahead of everything still waiting for this sample.
void RowMapper::release (const ActiveRowNote& note, juce::uint8 velocity, int samplePosition)
{
    for (int i = 0; i < note.numPitches; ++i)
        addNote (resultAppender, 0x80, note.outputChannel, note.pitches[(size_t)i], velocity, samplePosition);
}
