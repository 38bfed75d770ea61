/*
 * Groups a phrase's notes by row in one walk, then builds each row's occurrences and each lane's
 * curve, so that rows and lanePaths are indexed by row and by lane.
 */
namespace mirel
{
PhraseLayout::PhraseLayout (MidiSequence sequence)
    : phrase (std::move (sequence))
{
    std::array<std::vector<const SequenceNote*>, MidiSequence::numRows> notesOfRow;

    // Walks the member, not the moved-from argument: the rows keep these pointers, so phrase must
    // not change afterwards.
    for (const auto& note : phrase.getNotes())
        if (juce::isPositiveAndBelow (note.number, MidiSequence::numRows))
            notesOfRow[(size_t)note.number].push_back (&note);

    rows.reserve (MidiSequence::numRows - 1);

    for (int row = 0; row < MidiSequence::numRows - 1; ++row)
        rows.emplace_back (phrase, row, notesOfRow[(size_t)row]);

    for (const auto& lane : phrase.getLanes())
        lanePaths.push_back (lane.createPath());
}
} // namespace mirel
