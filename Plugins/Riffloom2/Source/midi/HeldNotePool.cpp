/*
 * Keeps the held notes in order of arrival and picks from them the notes a row plays. Note events
 * change the list, and readers derive pitch, velocity or arrival order from it under the same
 * lock. The pitch order is cached until the list or the octave setting changes; the other two
 * rankings are rebuilt in a shared scratch list for each request. A separate scan plays a buffer
 * through note counts without changing the held list.
 */
#include "midi/HeldNotePool.h"

#include <array>

// At one time stamp note-offs come first, then lower notes, so releaseScan sees a release before a
// note-on that replaces it at the same position.
int NoteEventComparator::compareElements (const juce::MidiMessage& a, const juce::MidiMessage& b) noexcept
{
    if (a.getTimeStamp() != b.getTimeStamp())
        return a.getTimeStamp() < b.getTimeStamp() ? -1 : 1;

    const auto aIsOff = mirel::isNoteOffLike (a);

    if (aIsOff != mirel::isNoteOffLike (b))
        return aIsOff ? -1 : 1;

    if (a.getNoteNumber() == b.getNoteNumber())
        return 0;

    return a.getNoteNumber() < b.getNoteNumber() ? -1 : 1;
}

HeldNotePool::HeldNotePool (juce::Random& randomToUse)
    : random (randomToUse)
{
    held.ensureStorageAllocated (maxHeld);
    sortedScratch.ensureStorageAllocated (maxSorted);
    pitchOrderCache.ensureStorageAllocated (maxSorted);
    scanEvents.ensureStorageAllocated (initialScanEvents);
}

void HeldNotePool::updateFromBuffer (const juce::MidiBuffer& buffer)
{
    for (const auto metadata : buffer)
    {
        if (mirel::isSoundingNoteOn (metadata.data, metadata.numBytes))
            add (metadata.getMessage());
        else if (mirel::isNoteOffLike (metadata.data, metadata.numBytes))
            remove (metadata.getMessage());
    }
}

void HeldNotePool::add (const juce::MidiMessage& noteOn)
{
    const juce::ScopedLock sl (lock);
    const auto note = noteOn.getNoteNumber();

    // A note number is held once, whatever its channel: a repeat keeps the first one's place,
    // velocity and channel, and the cached order stays valid.
    for (int i = held.size(); --i >= 0;)
        if (held.getReference (i).note == note)
            return;

    held.add (HeldNote (noteOn));
    pitchOrderValid = false;
}

void HeldNotePool::remove (const juce::MidiMessage& noteOff)
{
    const juce::ScopedLock sl (lock);
    const auto note = noteOff.getNoteNumber();

    // Runs backward, so removing an entry does not shift one still to be looked at.
    for (int i = held.size(); --i >= 0;)
        if (held.getReference (i).note == note)
            held.remove (i);

    pitchOrderValid = false;
}

void HeldNotePool::clear()
{
    const juce::ScopedLock sl (lock);
    held.clearQuick();
    pitchOrderValid = false;
}

juce::Array<HeldNote> HeldNotePool::getAll() const
{
    const juce::ScopedLock sl (lock);
    juce::Array<HeldNote> copy;
    copy.addArray (held);
    return copy;
}

// Call with the lock held. With octave filling, the held pitch classes are repeated upward from
// the highest held note: 60, 64 and 67 are followed by 72, 76, 79, 84 and so on.
template <typename Destination>
void HeldNotePool::fillSortedByPitch (Destination& sorted) const
{
    sorted.clearQuick();
    sorted.addArray (held);
    std::sort (sorted.begin(), sorted.end(), [] (const auto& a, const auto& b) { return a.note < b.note; });

    if (!fillOctaves || sorted.isEmpty())
        return;

    // One entry per pitch class, keeping its first arrival's velocity and channel.
    std::array<HeldNote, 12> classes;
    int numClasses = 0;

    for (const auto& h : held)
    {
        const auto pitchClass = h.note % 12;
        const auto end = classes.begin() + numClasses;

        if (std::find_if (classes.begin(), end, [&] (const auto& c) { return c.note == pitchClass; }) == end)
            classes[(size_t)numClasses++] = HeldNote (pitchClass, h.velocity, h.channel);
    }

    std::sort (classes.begin(), classes.begin() + numClasses,
               [] (const auto& a, const auto& b) { return a.note < b.note; });

    const auto highest = sorted.getLast().note;
    auto octave = highest / 12;
    // For 67 the walk starts in octave 5 at the last of the classes 0, 4, 7. Stepping before
    // adding wraps it to class 0 in octave 6, which is 72, so 67 is not repeated.
    auto k = (int)std::distance (classes.begin(),
                                 std::find_if (classes.begin(), classes.begin() + numClasses,
                                               [&] (const auto& c) { return c.note == highest % 12; }));

    for (;;)
    {
        if (++k == numClasses)
        {
            k = 0;
            ++octave;
        }

        const auto& c = classes[(size_t)k];
        sorted.add (HeldNote (c.note + 12 * octave, c.velocity, c.channel));

        if (c.note + 12 * octave >= 128)
            break;
    }
}

const HeldNotePool::SortedList& HeldNotePool::pitchOrder() const
{
    // Read before the list is built: should the setting change meanwhile, the older value is
    // recorded and the next call builds again.
    const auto filled = fillOctaves.load();

    if (!pitchOrderValid || pitchOrderFilled != filled)
    {
        fillSortedByPitch (pitchOrderCache);
        pitchOrderValid = true;
        pitchOrderFilled = filled;
    }

    return pitchOrderCache;
}

juce::Array<HeldNote> HeldNotePool::sortedByPitch() const
{
    const juce::ScopedLock sl (lock);
    juce::Array<HeldNote> sorted;
    fillSortedByPitch (sorted);
    return sorted;
}

HeldNote HeldNotePool::nthByPitch (int n) const
{
    const juce::ScopedLock sl (lock);
    return nthInPitchOrder (n);
}

HeldNote HeldNotePool::nthInPitchOrder (int n) const
{
    if (n < 0 || held.isEmpty())
        return {};

    const auto& sorted = pitchOrder();
    return n < sorted.size() ? sorted.getReference (n) : HeldNote();
}

// Reads the list the caller has just put into sortedScratch. With three notes and a last value of
// 8, ranks 0 to 2 give them in order, 3 to 7 give the empty note and 8 gives the third.
HeldNote HeldNotePool::selectByRank (int rank, int lastRankValue) const
{
    if (rank == lastRankValue && !sortedScratch.isEmpty())
        return sortedScratch.getLast();

    return juce::isPositiveAndBelow (rank, sortedScratch.size()) ? sortedScratch.getReference (rank)
                                                                 : HeldNote();
}

juce::Array<HeldNote> HeldNotePool::selectForRow (const RowSettings& row) const
{
    juce::Array<HeldNote> result;
    selectForRow (row, result);
    return result;
}

void HeldNotePool::selectForRow (const RowSettings& row, juce::Array<HeldNote>& result) const
{
    const juce::ScopedLock sl (lock);
    selectHeld (row, result);
}

void HeldNotePool::selectHeld (const RowSettings& row, juce::Array<HeldNote>& result) const
{
    const auto value = row.getSafeValue();
    result.clearQuick();

    switch (row.getTriggerType())
    {
        case RowTriggerType::Pitch:
            if (value != 16)
            {
                result.add (nthInPitchOrder (value));
            }
            else if (held.isEmpty())
            {
                result.add (HeldNote());
            }
            else
            {
                // Filled octaves lie above every held note, so this index is the highest held note
                // and not the end of the filled list.
                result.add (pitchOrder().getReference (held.size() - 1));
            }
            break;

        case RowTriggerType::Velocity:
            sortedScratch.clearQuick();
            sortedScratch.addArray (held);
            // Velocities compare as 7-bit numbers and ties go to the lower note, so the order does
            // not depend on how std::sort treats equals.
            std::sort (sortedScratch.begin(), sortedScratch.end(),
                       [] (const auto& a, const auto& b)
                       {
                           const auto va = a.getVelocityByte(), vb = b.getVelocityByte();
                           return va != vb ? va < vb : a.note < b.note;
                       });
            result.add (selectByRank (value, 8));
            break;

        case RowTriggerType::Timing:
            sortedScratch.clearQuick();
            // Not sorted: the order of arrival is already the rank.
            sortedScratch.addArray (held);
            result.add (selectByRank (value, 8));
            break;

        case RowTriggerType::Fixed:
            // Does not look at the held notes, so it gives a note even when none is held.
            result.add (HeldNote (value, 1.0f, row.getSafeChannel()));
            break;

        case RowTriggerType::Random:
            result.add (held.isEmpty() ? HeldNote() : held.getReference (random.nextInt (held.size())));
            break;

        case RowTriggerType::All:
            // With nothing held this leaves the result empty, where the other types that read the
            // held notes give one empty note.
            result.addArray (held);
            break;
    }
}

// Gives the position of the first note-on that comes while nothing is held, else -1. With 60 held,
// an off for 60 at 10 and a note-on for 64 at 20 give 20; with the 64 at 5 instead, a note is held
// throughout and the result is -1.
int HeldNotePool::releaseScan (const juce::MidiBuffer& buffer) const
{
    const juce::ScopedLock sl (lock);

    // The scan only asks whether any note is held, so a count per note number
    // stands in for a copy of the pool. Masking keeps a malformed data byte in range.
    std::array<int, 128> heldCount{};
    int totalHeld = 0;

    for (const auto& h : held)
    {
        ++heldCount[(size_t)(h.note & 0x7f)];
        ++totalHeld;
    }

    scanEvents.clearQuick();

    for (const auto metadata : buffer)
        if (mirel::isNoteEvent (metadata.data, metadata.numBytes))
            scanEvents.add (metadata.getMessage());

    NoteEventComparator comparator;
    scanEvents.sort (comparator);

    for (const auto& event : scanEvents)
    {
        auto& count = heldCount[(size_t)(event.getNoteNumber() & 0x7f)];

        if (mirel::isNoteOffLike (event))
        {
            // An off clears the whole count of its number, as remove does, so a repeated note-on
            // needs only one off.
            totalHeld -= count;
            count = 0;
        }
        else if (totalHeld == 0)
        {
            return juce::roundToInt (event.getTimeStamp());
        }
        else
        {
            ++count;
            ++totalHeld;
        }
    }

    return -1;
}
