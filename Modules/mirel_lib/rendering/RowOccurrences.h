#pragma once

namespace mirel
{
/** The occurrences of one row's notes in a pass, in the order a pass plays them: the row's notes up
    to its loop end, then the copies its loop makes, loop by loop, up to the phrase end. Starts never
    decrease along that order.

    Each occurrence has a number (its place in that order) that names it within the phrase, and any
    occurrence, or the ones sounding across a tick, is found without walking those before it, so a
    pass can be rendered from any tick on. Holds pointers into the phrase, which must outlive it.
*/
class RowOccurrences
{
public:
    struct Occurrence
    {
        const SequenceNote* note = nullptr; ///< null: no such occurrence
        juce::int64 number = 0;
        int start = 0;
        int length = 0; ///< clipped to the loop and the phrase end
    };

    /** rowNotes: the row's notes in the phrase's (timestamp) order. */
    RowOccurrences (const MidiSequence& phrase, int row, const std::vector<const SequenceNote*>& rowNotes);

    /** Occurrence number n; its note is null when the row has no such occurrence. */
    Occurrence get (juce::int64 n) const;

    /** The number of the first occurrence that starts at or after tick. */
    juce::int64 firstStartingFrom (int tick) const;

    /** Calls visit (const Occurrence&) for every occurrence that starts before tick and ends at or
        after it, in their order. */
    template <typename Visitor>
    void forEachSoundingAt (int tick, Visitor&& visit) const
    {
        const auto firstLater = firstStartingFrom (tick);

        for (juce::int64 n = 0; n < juce::jmin (firstLater, (juce::int64)originals.size()); ++n)
            if (const auto o = get (n); o.start + o.length >= tick)
                visit (o);

        // A loop copy lasts at most one span, so only copies of the last two passes can sound here.
        if (firstLater > (juce::int64)originals.size())
            for (auto n =
                     juce::jmax ((juce::int64)originals.size(), firstLater - 2 * (juce::int64)copied.size());
                 n < firstLater; ++n)
                if (const auto o = get (n); o.note != nullptr && o.start + o.length >= tick)
                    visit (o);
    }

private:
    std::vector<const SequenceNote*> originals;
    std::vector<int> originalLengths;
    std::vector<int> copied; ///< indices of the originals the loop copies
    bool looped = false;
    int loopStart = 0, loopEnd = 0, span = 1;
    int phraseLength = 0;
};
} // namespace mirel
