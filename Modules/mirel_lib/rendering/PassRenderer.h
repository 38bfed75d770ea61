#pragma once

namespace mirel
{
/** Renders one pass of a phrase window by window, in the order the pass plays: events that fall
    on one tick come row by row, each row's in the order its occurrences make them, and lane events
    after the notes of their tick. A plain note-on that finds its key already struck by the one
    before is preceded by a note-off there, so no note is struck twice without a release.

    Every occurrence draws its chance, velocity, transpose and octave from a generator seeded
    from the pass's seed, its row and its number, so a window can be rendered without rendering
    the ones before: a pass can start at any tick (after a jump), and however a pass is cut into
    windows, the events are those of the whole pass.

    What it holds follows the notes sounding at once, not the phrase length. Not for the audio
    thread (allocates).
*/
class PassRenderer
{
public:
    /** Windows end on multiples of this many ticks (a quarter note), or at the pass end. */
    static constexpr int windowGrain = 960;

    /** Renders the pass of phrase layout with the given seed from startTick on (0 to its length). */
    PassRenderer (std::shared_ptr<const PhraseLayout> layout, juce::int64 seed, int startTick = 0);

    /** The next window: from where the last one ended up to the first grain boundary at which it
        holds maxEvents events or more, or to the pass end (then it holds the events at the loop end
        and the end-of-track event). Null once the pass is rendered. */
    std::unique_ptr<PreparedRendering> renderNextWindow (juce::int64 maxEvents);

    bool isFinished() const noexcept { return finished; }

    /** splitmix64: neighbouring inputs give unrelated seeds (neighbouring seeds of juce::Random
        give nearly the same first draws). */
    static juce::int64 mixSeed (juce::uint64 x) noexcept;

private:
    /** What a sounding occurrence sends next. */
    enum Stage
    {
        strikeOn,
        repeatOff,
        repeatOn,
        releaseOff
    };

    /** An occurrence that plays, with its draws made. */
    struct Strike
    {
        const SequenceNote* note = nullptr;
        int row = 0;
        juce::int64 number = 0;
        int start = 0, end = 0;
        int velocity = 0, offset = 0;
        int repeat = 0;
        Stage stage = strikeOn;
        int time = 0;
    };

    static int ordinalOf (Stage stage, int repeat) noexcept;

    /** Something due at a tick: an event of a sounding occurrence (slot >= 0), or a row's next
        occurrence, whose draws are made when it is due (slot -1). */
    struct Due
    {
        int time;
        int row;
        juce::int64 number;
        int ordinal;
        int slot;

        bool operator> (const Due& other) const noexcept;
    };

    void joinSounding (int row, const RowOccurrences::Occurrence& occurrence);
    void startRowAt (int row, juce::int64 number);
    bool makeStrike (int row, const RowOccurrences::Occurrence& occurrence, Strike& strike) const;
    void scheduleNextEvent (int slot);
    void renderNotesUntil (int end, std::vector<juce::MidiMessage>& out);
    void emit (const Strike& strike, bool noteOn, int time, std::vector<juce::MidiMessage>& out);
    std::optional<int> repeatTime (const Strike& strike, int repeat) const;

    std::shared_ptr<const PhraseLayout> layout;
    const MidiSequence& phrase;
    const juce::int64 seed;
    std::vector<Strike> strikes;
    std::vector<int> freeSlots;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due;
    std::vector<std::unique_ptr<LaneWalk>> lanes;
    std::array<bool, 16 * 128> keyStruck{};
    int position = 0;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassRenderer)
};
} // namespace mirel
