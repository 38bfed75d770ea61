/*
 * Lists a row's own notes once and computes the copies its loop makes from an occurrence number.
 * Numbers below the count of originals name those notes; higher ones split into a loop pass and a
 * place among the copied notes. get goes from number to note and start, firstStartingFrom from a
 * tick to a number.
 */
namespace mirel
{
RowOccurrences::RowOccurrences (const MidiSequence& phrase, int row,
                                const std::vector<const SequenceNote*>& rowNotes)
    : phraseLength (phrase.getLength())
{
    const auto loop = phrase.getRowLoop (row);
    const auto limit = loop.end != -1 ? juce::jmin (loop.end, phraseLength) : phraseLength;

    for (const auto* note : rowNotes)
    {
        // The notes come in time order, so the rest are later too. A note on the limit itself
        // stays, with length 0.
        if (note->timestamp > limit)
            break;

        originals.push_back (note);
        originalLengths.push_back (juce::jmin (note->length, limit - note->timestamp));
    }

    // A loop that does not span at least one tick cannot repeat.
    looped = loop.start != -1 && loop.end != -1 && loop.end > loop.start;

    if (!looped)
        return;

    loopStart = loop.start;
    loopEnd = loop.end;
    span = loop.end - loop.start;

    // Notes before the loop start play once and are not copied.
    for (int i = 0; i < (int)originals.size(); ++i)
        if (originals[(size_t)i]->timestamp >= loopStart)
            copied.push_back (i);
}

RowOccurrences::Occurrence RowOccurrences::get (juce::int64 n) const
{
    const auto numOriginals = (juce::int64)originals.size();

    if (n < 0)
        return {};

    if (n < numOriginals)
        return {originals[(size_t)n], n, originals[(size_t)n]->timestamp, originalLengths[(size_t)n]};

    if (copied.empty())
        return {};

    // With originals at 0, 960 and 1440 and a loop from 960 to 1920, number 6 is pass 1, second
    // copied note: 1920 + 960 + 480 = 3360.
    const auto pass = (n - numOriginals) / (juce::int64)copied.size();
    const auto index = (size_t)copied[(size_t)((n - numOriginals) % (juce::int64)copied.size())];
    const auto start = (juce::int64)loopEnd + pass * span + (originals[index]->timestamp - loopStart);

    // The starts of the copies do not decrease, so every later number is past the phrase end as
    // well.
    if (start >= phraseLength)
        return {};

    return {originals[index], n, (int)start, juce::jmin (originalLengths[index], phraseLength - (int)start)};
}

juce::int64 RowOccurrences::firstStartingFrom (int tick) const
{
    const auto startsBefore = [] (const SequenceNote* note, int t) { return note->timestamp < t; };
    const auto firstOriginal = std::lower_bound (originals.begin(), originals.end(), tick, startsBefore);
    const auto numOriginals = (juce::int64)originals.size();

    // Without copies, a tick after the last note gives the number of originals, for which get
    // finds no note.
    if (firstOriginal != originals.end() || copied.empty())
        return (juce::int64) (firstOriginal - originals.begin());

    // Copies of pass p start within [loopEnd + p * span, loopEnd + (p + 1) * span].
    const auto numCopied = (juce::int64)copied.size();
    // Starts one pass early, because a note on the loop end is copied to the very end of its pass.
    // For loop end 1920, span 960 and tick 3840 this is pass 1, whose copies can start as late as
    // 3840.
    auto pass = juce::jmax ((juce::int64)0, ((juce::int64)tick - loopEnd) / span - 1);

    for (;; ++pass)
    {
        const auto passStart = (juce::int64)loopEnd + pass * span;

        // No copy can start from here on; get answers this number with a null note, which ends the
        // row.
        if (passStart >= phraseLength)
            return numOriginals + pass * numCopied;

        for (juce::int64 c = 0; c < numCopied; ++c)
            if (passStart + (originals[(size_t)copied[(size_t)c]]->timestamp - loopStart) >= tick)
                return numOriginals + pass * numCopied + c;
    }
}
} // namespace mirel
