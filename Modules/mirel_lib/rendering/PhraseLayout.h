#pragma once

namespace mirel
{
/** A phrase as the pass renderer reads it: an own copy of the phrase, the occurrences of each
    rendered row (rows 0 to 126; row 127 is never rendered) and each lane's curve.
    Made once for a stored phrase, off the audio thread, and shared read-only by every pass
    rendered from it. Its size follows the phrase's notes and points, not its length.
*/
class PhraseLayout
{
public:
    explicit PhraseLayout (MidiSequence phrase);

    const MidiSequence& getPhrase() const noexcept { return phrase; }
    const std::vector<RowOccurrences>& getRows() const noexcept { return rows; }
    const std::vector<juce::Path>& getLanePaths() const noexcept { return lanePaths; }

private:
    MidiSequence phrase;
    std::vector<RowOccurrences> rows;
    std::vector<juce::Path> lanePaths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhraseLayout)
};
} // namespace mirel
