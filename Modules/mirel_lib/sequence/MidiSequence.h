#pragma once

namespace mirel
{
/** One phrase: notes on numbered rows, one loop region per row, controller lanes, a length, a time
    signature, a name and a loop count.

    A value type: copies are deep and independent, moves take the notes over. Every constructor, assignment
    and setter of length, time signature or row loops ends with sortAndUpdate, which keeps the invariants:
    notes in ascending timestamp order, contentEnd up to date, a row loop equal to {0, length} stored as
    "no loop", exactly 128 row loops. Whoever edits notes or lanes through the mutable accessors calls
    sortAndUpdate afterwards.

    Nothing here locks: a sequence is owned by one thread at a time (players and editors hold their own
    copies). Times are ticks at 960 per quarter note.
*/
class MidiSequence
{
public:
    static constexpr int numRows = 128;
    static constexpr int defaultLength = 3840;

    /** No notes, 128 rows without loops, no lanes, length 3840, 4/4, no name, loop count -1. */
    MidiSequence();

    MidiSequence (const MidiSequence& other);
    MidiSequence (MidiSequence&& other);
    MidiSequence& operator= (const MidiSequence& other);
    MidiSequence& operator= (MidiSequence&& other);

    /** Exchanges notes, lanes and row loops with other and takes over its time signature, length, name,
        loop count and tagged-output flag. */
    void swapWith (MidiSequence& other);

    /** Sorts the notes by timestamp (notes that start together keep their order), recomputes contentEnd and
        clears every row loop equal to {0, length}. */
    void sortAndUpdate();

    //==============================================================================
    juce::Array<SequenceNote>& getNotes() noexcept { return notes; }
    const juce::Array<SequenceNote>& getNotes() const noexcept { return notes; }
    int getNumNotes() const noexcept { return notes.size(); }

    /** Appends copies of the other's notes; the caller runs sortAndUpdate. */
    void copyNotesFrom (const MidiSequence& other);

    juce::Array<ControllerLane>& getLanes() noexcept { return lanes; }
    const juce::Array<ControllerLane>& getLanes() const noexcept { return lanes; }

    /** Appends copies of the lanes; the caller runs sortAndUpdate. */
    void appendLanes (const juce::Array<ControllerLane>& lanesToAppend);

    //==============================================================================
    int getLength() const noexcept { return length; }
    void setLength (int newLength);

    /** The latest note end or controller point, at least 0. */
    int getContentEnd() const noexcept { return contentEnd; }

    const TimeSignature& getTimeSignature() const noexcept { return timeSignature; }
    void setTimeSignature (const TimeSignature& newTimeSignature);

    const juce::String& getName() const noexcept { return name; }
    void setName (const juce::String& newName) { name = newName; }

    /** -1: the phrase repeats without end; n >= 0: the number of passes the loop player plays. */
    int getLoopCount() const noexcept { return loopCount; }
    void setLoopCount (int newLoopCount) noexcept { loopCount = newLoopCount; }

    /** When set, rendering sends row notes with a non-zero drawn offset as tagged notes. Neither saved nor
        compared; copied with the sequence. */
    bool isTaggedOutput() const noexcept { return taggedOutput; }
    void setTaggedOutput (bool shouldTag) noexcept { taggedOutput = shouldTag; }

    //==============================================================================
    /** The row's loop; {0, 0} for a row outside 0 to 127. */
    RowLoop getRowLoop (int row) const;

    /** All 128 row loops, indexed by row. */
    const juce::Array<RowLoop>& getRowLoops() const noexcept { return rowLoops; }

    /** Sets one row's loop; a row outside 0 to 127 is ignored. */
    void setRowLoop (int row, RowLoop loop);

    /** Replaces all row loops (the list is cut or padded with "no loop" to 128 entries). */
    void setRowLoops (const juce::Array<RowLoop>& newLoops);

    /** Gives every row the same loop; RowLoop::none() clears them all. */
    void setAllRowLoops (RowLoop loop);

    /** Appends copies of the loops; the caller runs sortAndUpdate, which keeps the first 128. */
    void appendRowLoops (const juce::Array<RowLoop>& loopsToAppend);

    /** The bar or beat start ticks of the time signature below the length. */
    juce::Array<int> getBarStarts() const { return timeSignature.getBarStarts (length); }
    juce::Array<int> getBeatStarts() const { return timeSignature.getBeatStarts (length); }

    //==============================================================================
    /** Moves every note start to the nearest line of the grid (exact halves to the even line). */
    void quantise (const NoteLength& grid);

    /** Keeps one note per start tick and stretches every note but the last to the start of the next one,
        whatever their rows. */
    void makeLegato();

    /** Multiplies every time (notes, row loops, controller points, the length) by factor. */
    void scaleTime (float factor);

    /** Removes row's notes and loop; the rows above move down by one. A row outside 0..127 is ignored. */
    void deleteRow (int row);

    /** Moves the notes and loop of row from to row to; the rows in between shift by one towards from.
        Rows outside 0..127 are ignored. */
    void moveRow (int from, int to);

    /** The lowest and highest row used by a note; (-1, -1) without notes. */
    std::pair<int, int> getRowRange() const;

    /** A copy of the first lane of the same kind (and, for ControllerChange, the same number; channel and
        name are not compared), or a new empty lane of that type. */
    ControllerLane getControllerLane (const ControllerLane::LaneType& type) const;

    /** Overwrites the first lane with the same kind, channel and (for ControllerChange) number, or appends
        the lane. No sortAndUpdate. */
    void saveControllerLane (const ControllerLane& lane);

    /** Gives lane laneIndex a new type; when the kind changes its values are converted between the
        controller range 0..127 and the pitch-bend range -8192..8191. An invalid index is ignored.
        No sortAndUpdate. */
    void setControllerType (int laneIndex, const ControllerLane::LaneType& type);

    /** Replaces the points of lane destination with a copy of those of lane source; the destination keeps
        its type. Invalid indices are ignored. No sortAndUpdate. */
    void copyLanePoints (int source, int destination);

    /** Equal when note counts, row loops, length, time signature, name, loop count and every note match
        and the lanes' saved trees are the same; the tagged-output flag is not compared. */
    bool isEqualTo (const MidiSequence& other) const;

    //==============================================================================
    /** The "sequence" tree: a new tree without undo manager or listeners. */
    juce::ValueTree toValueTree() const;

    /** Reads a "sequence" tree into a new sequence; a tree of another type gives the default sequence.
        The result is always safe to play: lengths of 0 or less read as 3840 and longer than 9999 bars are
        cut there, time signatures other than 1..32 over 1, 2, 4, 8, 16 or 32 read as 4/4, loops on rows
        outside 0..127 or without a positive span are dropped, loop counts are kept in -1..5, and notes and
        lanes are clamped by their own readers. Note starts and controller point times are then clipped to
        0..length and note lengths to the phrase end (at least 1), so no rendered time can overflow. */
    static MidiSequence fromValueTree (const juce::ValueTree& tree);

    /** The same for a tree whose notes were read already, each by SequenceNote::fromValueTree and
        in stored order: the tree's own "notes" are not read. */
    static MidiSequence fromValueTree (const juce::ValueTree& tree, juce::Array<SequenceNote>&& readNotes);

    /** What fromValueTree gives for the sequence's tree, without holding every note's tree at once
        (each takes hundreds of bytes): for sequences built from outside files, which may hold
        hundreds of thousands of notes. */
    static MidiSequence makeSafe (MidiSequence sequence);

    //==============================================================================
    // A whole pass as one stream (defined in rendering/; players take it window by window
    // from a PassRenderer instead).

    /** Renders one pass of the phrase into a MIDI message sequence in ticks: the loop-count
        marker at 0, the row notes (rows 0 to 126; plain notes, or tagged notes for offset
        occurrences when the tagged-output flag is set), repeats and row loops, the controller
        lanes, and the end-of-track event at the length. Chances, velocities, transposes and
        octaves are drawn from a seed taken from random, so each rendering is a new variation.
        Allocates, and holds the whole pass: not for the audio thread, nor for phrases whose
        passes are huge. */
    juce::MidiMessageSequence toMidiMessageSequence (juce::Random& random) const;

    /** The same with a generator seeded from the wall-clock time in milliseconds. */
    juce::MidiMessageSequence toMidiMessageSequence() const;

    /** Adds the loop-count marker F0 2A (loopCount + 2) F7 at tick 0. */
    static void addLoopCountMarker (juce::MidiMessageSequence& sequence, int loopCount);

    /** Removes the first loop-count marker and answers its loop count; -1, and the sequence
        unchanged, when there is none. */
    static int readLoopCountMarker (juce::MidiMessageSequence& sequence);

    /** The time of the first end-of-track event, else of the last event; 0 when empty. */
    static int getLoopLength (const juce::MidiMessageSequence& sequence);

private:
    /** Clips stored note times and lengths and controller point times to the phrase (reading only). */
    void clipStoredTimesToLength();

    /** Copies everything but the notes (moves take the notes over, copies copy them), then sortAndUpdate. */
    void copyAllButNotesFrom (const MidiSequence& other);

    /** Takes the tagged-output flag, length, time signature, name and loop count, then sortAndUpdate. */
    void takeScalarsFrom (const MidiSequence& other);

    juce::Array<SequenceNote> notes;
    juce::Array<RowLoop> rowLoops;
    juce::Array<ControllerLane> lanes;
    bool taggedOutput = false;
    int length = defaultLength;
    int contentEnd = 0;
    TimeSignature timeSignature;
    juce::String name;
    int loopCount = -1;

    void renderRow (int row, const std::vector<const SequenceNote*>& rowNotes, juce::Random& random,
                    std::vector<juce::MidiMessage>& events) const;

    JUCE_LEAK_DETECTOR (MidiSequence)
};
} // namespace mirel
