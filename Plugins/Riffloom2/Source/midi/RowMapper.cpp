#include "midi/RowMapper.h"

#include "midi/SortNoteOffsFirst.h"

namespace
{
const RowSettings& rowOrDefault (const juce::Array<RowSettings>& rows, int row)
{
    static const RowSettings defaultRow;
    return juce::isPositiveAndBelow (row, rows.size()) ? rows.getReference (row) : defaultRow;
}

bool isMuted (const juce::Array<RowSettings>& rows, int row)
{
    return juce::isPositiveAndBelow (row, rows.size()) && rows.getReference (row).muted;
}
} // namespace

RowMapper::RowMapper()
    : slots ((size_t)maxActiveRowNotes)
{
    active.reserve ((size_t)maxActiveRowNotes);
    freeSlots.reserve ((size_t)maxActiveRowNotes);
    clear();
    selection.ensureStorageAllocated (ActiveRowNote::maxPitches);
    result.ensureSize (mirel::reservedMidiBufferBytes);
    scratch.ensureSize (mirel::reservedMidiBufferBytes);
}

void RowMapper::mapRowNotes (juce::MidiBuffer& block, const juce::Array<RowSettings>& rows,
                             const HeldNotePool& heldNotes, bool velocityPassthrough)
{
    result.clear();
    resultAppender.restart();
    ++positionCount;
    lastPosition = 0;
    releaseMutedRows (rows);

    for (const auto metadata : block)
    {
        const auto* data = metadata.data;
        auto numBytes = metadata.numBytes;
        const auto position = metadata.samplePosition;
        juce::uint8 plain[3];

        if (position != lastPosition)
        {
            ++positionCount;
            lastPosition = position;
        }

        int tag = 0;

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
            resultAppender.add (data, numBytes, position);
            continue;
        }

        const RowNote note{data[1], (data[0] & 0x0f) + 1, tag, data[2]};

        if (mirel::isSoundingNoteOn (data, numBytes))
        {
            // A muted row starts nothing; its note-offs still release what it started before.
            if (!isMuted (rows, note.row))
                startNote (note, position, rowOrDefault (rows, note.row), heldNotes, velocityPassthrough);
        }
        else
        {
            stopNote (note, position);
        }
    }

    sortNoteOffsFirst (result, scratch);
    block.swapWith (result);
}

void RowMapper::clear() noexcept
{
    active.clear();
    freeSlots.clear();

    for (auto slot = maxActiveRowNotes; --slot >= 0;)
        freeSlots.push_back ((juce::int16)slot);
}

template <typename Predicate>
void RowMapper::removeRecordsIf (Predicate&& pred)
{
    auto keep = active.begin();

    for (const auto entry : active)
    {
        if (pred (entry))
            freeSlots.push_back (entry.slot);
        else
            *keep++ = entry;
    }

    active.erase (keep, active.end());
}

void RowMapper::startNote (const RowNote& noteOn, int samplePosition, const RowSettings& row,
                           const HeldNotePool& heldNotes, bool velocityPassthrough)
{
    if ((int)active.size() >= maxActiveRowNotes)
    {
        const auto oldest = active.front();
        end (oldest, 0, samplePosition);
        freeSlots.push_back (oldest.slot);
        active.erase (active.begin());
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
    record.firstByte = result.data.size();

    for (const auto& held : selection)
    {
        if (held.isEmpty())
            continue;

        const auto pitch = held.note + offset;

        if (!juce::isPositiveAndBelow (pitch, 128) || record.numPitches >= ActiveRowNote::maxPitches)
            continue;

        const auto velocity = velocityPassthrough ? held.getVelocityByte() : noteOn.velocity;

        resultAppender.add (juce::MidiMessage::noteOn (record.outputChannel, pitch, velocity),
                            samplePosition);
        record.pitches[(size_t)record.numPitches++] = (juce::uint8)pitch;
    }

    record.numBytes = result.data.size() - record.firstByte;
    active.push_back ({slot, keyOf (record.row, record.channel)});
}

void RowMapper::stopNote (const RowNote& noteOff, int samplePosition)
{
    const auto key = keyOf (noteOff.row, noteOff.channel);

    if (noteOff.tag != 0)
    {
        const auto found =
            std::find_if (active.begin(), active.end(),
                          [&] (const ActiveSlot& entry)
                          { return entry.key == key && slots[(size_t)entry.slot].tag == noteOff.tag; });

        if (found != active.end())
        {
            end (*found, noteOff.velocity, samplePosition);
            freeSlots.push_back (found->slot);
            active.erase (found);
        }

        return;
    }

    // A plain note-off may be the players' flush, which sends one untagged note-off per
    // row and channel for every tag: it releases them all.
    removeRecordsIf (
        [&] (const ActiveSlot& entry)
        {
            if (entry.key != key)
                return false;

            end (entry, noteOff.velocity, samplePosition);
            return true;
        });
}

void RowMapper::releaseMutedRows (const juce::Array<RowSettings>& rows)
{
    removeRecordsIf (
        [&] (const ActiveSlot& entry)
        {
            const auto& note = slots[(size_t)entry.slot];

            if (!isMuted (rows, note.row))
                return false;

            release (note, 0, 0);
            return true;
        });
}

void RowMapper::end (const ActiveSlot& entry, juce::uint8 velocity, int samplePosition)
{
    const auto& note = slots[(size_t)entry.slot];

    if (!startedHere (note))
    {
        release (note, velocity, samplePosition);
        return;
    }

    // Its note-ons are the last events of this sample but for those of the records started after
    // it, which are the newest records; they move up by what is taken out. Copied around them
    // into the other reserved buffer: removing from an array in place may shrink its storage.
    const auto* bytes = result.data.begin();
    const auto afterEnd = note.firstByte + note.numBytes;
    scratch.data.clearQuick();
    scratch.data.addArray (bytes, note.firstByte);
    scratch.data.addArray (bytes + afterEnd, result.data.size() - afterEnd);
    result.swapWith (scratch);

    for (auto later = active.rbegin(); later != active.rend() && later->slot != entry.slot; ++later)
        if (auto& moved = slots[(size_t)later->slot]; startedHere (moved) && moved.firstByte > note.firstByte)
            moved.firstByte -= note.numBytes;
}

void RowMapper::release (const ActiveRowNote& note, juce::uint8 velocity, int samplePosition)
{
    for (int i = 0; i < note.numPitches; ++i)
        resultAppender.add (
            juce::MidiMessage::noteOff (note.outputChannel, note.pitches[(size_t)i], velocity),
            samplePosition);
}
