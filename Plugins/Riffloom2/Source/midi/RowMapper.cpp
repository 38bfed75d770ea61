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
    releaseMutedRows (rows);

    for (const auto metadata : block)
    {
        int tag = 0;
        const auto message = mirel::TaggedNote::decode (metadata.getMessage(), tag);
        const auto position = metadata.samplePosition;

        if (message.isSysEx())
            continue;

        if (!mirel::isNoteEvent (message))
        {
            resultAppender.add (message, position);
            continue;
        }

        const auto row = message.getNoteNumber();

        if (mirel::isSoundingNoteOn (message))
        {
            // A muted row starts nothing; its note-offs still release what it started before.
            if (!isMuted (rows, row))
                startNote (message, tag, position, rowOrDefault (rows, row), heldNotes, velocityPassthrough);
        }
        else
        {
            stopNote (message, tag, position);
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

    for (const auto slot : active)
    {
        if (pred (slots[(size_t)slot]))
            freeSlots.push_back (slot);
        else
            *keep++ = slot;
    }

    active.erase (keep, active.end());
}

void RowMapper::startNote (const juce::MidiMessage& noteOn, int tag, int samplePosition,
                           const RowSettings& row, const HeldNotePool& heldNotes, bool velocityPassthrough)
{
    if ((int)active.size() >= maxActiveRowNotes)
    {
        release (slots[(size_t)active.front()], 0, samplePosition);
        freeSlots.push_back (active.front());
        active.erase (active.begin());
    }

    heldNotes.selectForRow (row, selection);

    const auto slot = freeSlots.back();
    freeSlots.pop_back();
    auto& record = slots[(size_t)slot];
    record.numPitches = 0;
    record.row = noteOn.getNoteNumber();
    record.channel = noteOn.getChannel();
    record.tag = tag;
    record.outputChannel = row.getSafeChannel();

    const auto offset = row.getPitchOffset() + tag;

    for (const auto& held : selection)
    {
        if (held.isEmpty())
            continue;

        const auto pitch = held.note + offset;

        if (!juce::isPositiveAndBelow (pitch, 128) || record.numPitches >= ActiveRowNote::maxPitches)
            continue;

        const auto velocity = velocityPassthrough ? held.getVelocityByte() : noteOn.getVelocity();

        resultAppender.add (juce::MidiMessage::noteOn (record.outputChannel, pitch, velocity),
                            samplePosition);
        record.pitches[(size_t)record.numPitches++] = (juce::uint8)pitch;
    }

    active.push_back (slot);
}

void RowMapper::stopNote (const juce::MidiMessage& noteOff, int tag, int samplePosition)
{
    const auto row = noteOff.getNoteNumber();
    const auto channel = noteOff.getChannel();
    const auto velocity = noteOff.getVelocity();

    if (tag != 0)
    {
        const auto found = std::find_if (active.begin(), active.end(),
                                         [&] (juce::int16 slot)
                                         {
                                             const auto& note = slots[(size_t)slot];
                                             return note.matches (row, channel) && note.tag == tag;
                                         });

        if (found != active.end())
        {
            release (slots[(size_t)*found], velocity, samplePosition);
            freeSlots.push_back (*found);
            active.erase (found);
        }

        return;
    }

    // A plain note-off may be the players' flush, which sends one untagged note-off per
    // row and channel for every tag: it releases them all.
    removeRecordsIf (
        [&] (const ActiveRowNote& note)
        {
            if (!note.matches (row, channel))
                return false;

            release (note, velocity, samplePosition);
            return true;
        });
}

void RowMapper::releaseMutedRows (const juce::Array<RowSettings>& rows)
{
    removeRecordsIf (
        [&] (const ActiveRowNote& note)
        {
            if (!isMuted (rows, note.row))
                return false;

            release (note, 0, 0);
            return true;
        });
}

void RowMapper::release (const ActiveRowNote& note, juce::uint8 velocity, int samplePosition)
{
    for (int i = 0; i < note.numPitches; ++i)
        resultAppender.add (
            juce::MidiMessage::noteOff (note.outputChannel, note.pitches[(size_t)i], velocity),
            samplePosition);
}
