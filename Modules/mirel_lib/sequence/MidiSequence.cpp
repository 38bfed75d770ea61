/*
 * Keeps a phrase consistent while it is edited, copied, saved and read back. Operations that
 * change note times, rows, row loops or the length finish in sortAndUpdate, which restores note
 * order, the 128 loop entries and contentEnd; the lane edits and the append calls leave that to
 * their caller. Reading fills a fresh sequence from a tree, limits the stored numbers, clips times
 * to the phrase length and only then sorts. makeSafe sends a sequence already in memory through
 * the same limits, converting its notes one by one.
 */
namespace mirel
{
namespace
{
    // The length control's limit, in bars of the phrase's own time signature.
    constexpr int maximumBars = 9999;
    constexpr int maximumNumerator = 32;
    constexpr int maximumLoopCount = 5;

    bool isReadableTimeSignature (int numerator, int denominator)
    {
        return numerator >= 1 && numerator <= maximumNumerator
               && (denominator == 1 || denominator == 2 || denominator == 4 || denominator == 8
                   || denominator == 16 || denominator == 32);
    }

    bool isValidRow (int row) { return juce::isPositiveAndBelow (row, MidiSequence::numRows); }

    int clampToInt (juce::int64 value)
    {
        return (int)juce::jlimit ((juce::int64)std::numeric_limits<int>::min(),
                                  (juce::int64)std::numeric_limits<int>::max(), value);
    }

    // Scaled times stay within int even for the longest phrases the length control allows.
    int scaleTicks (int ticks, float factor)
    {
        auto scaled = (float)ticks * factor;

        // Written as a negation so that NaN lands here too; both sign tests then fail and the
        // result is 0. 1,500,000,000 ticks times 2 gives the largest int instead of overflowing in
        // roundToInt.
        if (!(std::abs (scaled) < 2.0e9f))
            return scaled > 0.0f ? std::numeric_limits<int>::max()
                                 : (scaled < 0.0f ? std::numeric_limits<int>::min() : 0);

        return juce::roundToInt (scaled);
    }

    /** Whether two curves are written as the same text: the writer tells every float apart, zero
        from minus zero too (a curve is never NaN: its reader takes finite numbers only). */
    bool curvesSaveAlike (float a, float b) { return a == b && std::signbit (a) == std::signbit (b); }

    /** Whether two lanes have the same saved tree (see ControllerLane::toValueTree), field by field:
        a lane type's controller number is saved for controller changes only. */
    bool lanesSaveAlike (const ControllerLane& a, const ControllerLane& b)
    {
        // A field added to the lane's saved tree must be compared here too, or isEqualTo would
        // miss a change to it.
        const auto& typeA = a.getType();
        const auto& typeB = b.getType();

        if (typeA.kind != typeB.kind || typeA.channel != typeB.channel || typeA.name != typeB.name
            || (typeA.kind == ControllerLane::ControllerChange && typeA.number != typeB.number))
            return false;

        // Given both ends of both ranges, std::equal also answers false when the point counts
        // differ.
        return std::equal (a.getPoints().begin(), a.getPoints().end(), b.getPoints().begin(),
                           b.getPoints().end(),
                           [] (const ControllerPoint& p, const ControllerPoint& q)
                           {
                               return p.timestamp == q.timestamp && p.value == q.value && p.shape == q.shape
                                      && curvesSaveAlike (p.curve, q.curve);
                           });
    }
} // namespace

// Row lookups index this list after checking only the row number, so it must hold all 128 entries
// from the start.
MidiSequence::MidiSequence() { rowLoops.insertMultiple (0, RowLoop::none(), numRows); }

MidiSequence::MidiSequence (const MidiSequence& other)
    : notes (other.notes)
{
    copyAllButNotesFrom (other);
}

// Only the notes change hands. Lanes, loops and scalars are copied, so other keeps its own, and
// its contentEnd is not recomputed.
MidiSequence::MidiSequence (MidiSequence&& other)
    : notes (std::move (other.notes))
{
    copyAllButNotesFrom (other);
}

MidiSequence& MidiSequence::operator= (const MidiSequence& other)
{
    // Into the notes' storage already held: an editor shown a long phrase again after an edit or
    // an undo then writes into memory it has, instead of megabytes the system must hand out anew.
    if (this != &other)
    {
        // The self-assignment test above is essential: clearing would otherwise empty the source
        // as well.
        notes.clearQuick();
        notes.addArray (other.notes);
        copyAllButNotesFrom (other);
    }

    return *this;
}

MidiSequence& MidiSequence::operator= (MidiSequence&& other)
{
    if (this != &other)
    {
        notes = std::move (other.notes);
        copyAllButNotesFrom (other);
    }

    return *this;
}

void MidiSequence::copyAllButNotesFrom (const MidiSequence& other)
{
    rowLoops = other.rowLoops;
    lanes = other.lanes;
    takeScalarsFrom (other);
}

// Callers put notes, lanes and row loops in place first: the closing sortAndUpdate works
// contentEnd out from them rather than copying it, and compares the loops with the new length.
void MidiSequence::takeScalarsFrom (const MidiSequence& other)
{
    taggedOutput = other.taggedOutput;
    length = other.length;
    timeSignature = other.timeSignature;
    name = other.name;
    loopCount = other.loopCount;
    sortAndUpdate();
}

// The three lists are exchanged, but the scalars go one way. Other receives this sequence's old
// lists while keeping its own length, name and previous contentEnd; only this side is updated.
void MidiSequence::swapWith (MidiSequence& other)
{
    notes.swapWith (other.notes);
    lanes.swapWith (other.lanes);
    rowLoops.swapWith (other.rowLoops);
    takeScalarsFrom (other);
}

void MidiSequence::sortAndUpdate()
{
    // Stable: notes that start together keep their order, so a copy equals its original. A copy
    // of a sorted phrase is sorted already, and checking is far cheaper than sorting again.
    const auto byStart = [] (const SequenceNote& a, const SequenceNote& b)
    { return a.timestamp < b.timestamp; };

    if (notes.size() > 1 && !std::is_sorted (notes.begin(), notes.end(), byStart))
        std::stable_sort (notes.begin(), notes.end(), byStart);

    // Starts again from 0, so the end can shrink after notes or points were removed.
    contentEnd = 0;

    // Added in 64 bits, because a note at 2,000,000,000 with a length of 1,000,000,000 would
    // overflow int; the end then stops at the largest int.
    for (auto& note : notes)
        contentEnd =
            clampToInt (juce::jmax ((juce::int64)contentEnd, (juce::int64)note.timestamp + note.length));

    for (auto& lane : lanes)
        for (auto& point : lane.getPoints())
            contentEnd = juce::jmax (contentEnd, point.timestamp);

    // Surplus loops are cut from the end and missing ones are appended there (index -1 means
    // append), so existing rows keep their loops.
    if (rowLoops.size() > numRows)
        rowLoops.removeRange (numRows, rowLoops.size() - numRows);
    else if (rowLoops.size() < numRows)
        rowLoops.insertMultiple (-1, RowLoop::none(), numRows - rowLoops.size());

    // Depends on the current length: with a loop {0, 1920}, setting the length to 1920 clears it,
    // and lengthening the phrase again does not bring it back.
    for (auto& loop : rowLoops)
        if (loop.start == 0 && loop.end == length)
            loop = RowLoop::none();
}

void MidiSequence::copyNotesFrom (const MidiSequence& other) { notes.addArray (other.notes); }

void MidiSequence::appendLanes (const juce::Array<ControllerLane>& lanesToAppend)
{
    lanes.addArray (lanesToAppend);
}

// Notes and points beyond a shorter length are kept, so contentEnd may lie past it.
void MidiSequence::setLength (int newLength)
{
    length = newLength;
    sortAndUpdate();
}

void MidiSequence::setTimeSignature (const TimeSignature& newTimeSignature)
{
    timeSignature = newTimeSignature;
    sortAndUpdate();
}

RowLoop MidiSequence::getRowLoop (int row) const
{
    return isValidRow (row) ? rowLoops.getReference (row) : RowLoop();
}

// A loop covering exactly the whole phrase does not read back as given, since sortAndUpdate turns
// it into "no loop".
void MidiSequence::setRowLoop (int row, RowLoop loop)
{
    if (!isValidRow (row))
        return;

    rowLoops.set (row, loop);
    sortAndUpdate();
}

void MidiSequence::setRowLoops (const juce::Array<RowLoop>& newLoops)
{
    rowLoops = newLoops;
    sortAndUpdate();
}

void MidiSequence::setAllRowLoops (RowLoop loop)
{
    // Overwrites existing entries only, and so relies on the list already having its full 128.
    rowLoops.fill (loop);
    sortAndUpdate();
}

void MidiSequence::appendRowLoops (const juce::Array<RowLoop>& loopsToAppend)
{
    rowLoops.addArray (loopsToAppend);
}

//==============================================================================
void MidiSequence::quantise (const NoteLength& grid)
{
    auto gridTicks = (float)grid.getTicks();

    // Also stops NaN; the division below needs a positive grid.
    if (!(gridTicks > 0.0f))
        return;

    for (auto& note : notes)
        note.timestamp =
            juce::roundToInt ((float)juce::roundToInt ((float)note.timestamp / gridTicks) * gridTicks);

    sortAndUpdate();
}

// Needs the notes sorted, so that notes sharing a start are neighbours; the first of each group
// survives. Starts 0, 0, 480 and 960 leave three notes: the first two get length 480 and the last
// keeps its own.
void MidiSequence::makeLegato()
{
    if (notes.isEmpty())
        return;

    juce::Array<SequenceNote> kept;
    kept.add (notes.getReference (0));

    for (int i = 1; i < notes.size(); ++i)
        if (notes.getReference (i).timestamp != notes.getReference (i - 1).timestamp)
            kept.add (notes.getReference (i));

    for (int i = 0; i < kept.size() - 1; ++i)
        kept.getReference (i).length = kept.getReference (i + 1).timestamp - kept.getReference (i).timestamp;

    notes.swapWith (kept);
    sortAndUpdate();
}

void MidiSequence::scaleTime (float factor)
{
    auto scale = [factor] (int ticks) { return scaleTicks (ticks, factor); };

    for (auto& note : notes)
    {
        note.timestamp = scale (note.timestamp);
        note.length = scale (note.length);
    }

    for (auto& loop : rowLoops)
    {
        // Only positive ticks are scaled, so the -1 that marks "no loop" survives; a factor of 2
        // would otherwise make it -2.
        if (loop.start > 0)
            loop.start = scale (loop.start);

        if (loop.end > 0)
            loop.end = scale (loop.end);

        // A reversed loop collapses to an empty one: {480, 240} scaled by 2 is {960, 480} and ends
        // as {480, 480}.
        if (loop.end < loop.start)
            loop.start = loop.end;
    }

    for (auto& lane : lanes)
        for (auto& point : lane.getPoints())
            point.timestamp = scale (point.timestamp);

    length = scale (length);
    sortAndUpdate();
}

void MidiSequence::deleteRow (int row)
{
    if (!isValidRow (row))
        return;

    // Must come before the renumbering: otherwise the notes of the row above would take this
    // number and be removed too.
    notes.removeIf ([row] (const SequenceNote& note) { return note.number == row; });

    for (auto& note : notes)
        if (note.number > row)
            --note.number;

    // Removing the entry moves the loops above down in step with the notes; the added one refills
    // row 127 and keeps the count at 128.
    rowLoops.remove (row);
    rowLoops.add (RowLoop::none());
    sortAndUpdate();
}

void MidiSequence::moveRow (int from, int to)
{
    if (!isValidRow (from) || !isValidRow (to))
        return;

    if (from != to)
    {
        // The branches exclude each other, so a note is renumbered at most once. Moving row 2 to 5
        // turns 2 into 5, 3 into 2, 4 into 3 and 5 into 4.
        for (auto& note : notes)
        {
            if (note.number == from)
                note.number = to;
            else if (from < to && note.number > from && note.number <= to)
                --note.number;
            else if (to < from && note.number >= to && note.number < from)
                ++note.number;
        }

        // Array::move shifts the entries in between the same way, so each loop stays with its
        // row's notes.
        rowLoops.move (from, to);
    }

    sortAndUpdate();
}

std::pair<int, int> MidiSequence::getRowRange() const
{
    if (notes.isEmpty())
        return {-1, -1};

    std::pair<int, int> range{notes.getReference (0).number, notes.getReference (0).number};

    // Notes are ordered by time, not by row, so all of them have to be looked at.
    for (auto& note : notes)
    {
        range.first = juce::jmin (range.first, note.number);
        range.second = juce::jmax (range.second, note.number);
    }

    return range;
}

// Ignoring the channel means that asking for controller 7 on channel 2 can return the lane on
// channel 1. The copy keeps that lane's own type, so passing it to saveControllerLane overwrites
// the lane it came from.
ControllerLane MidiSequence::getControllerLane (const ControllerLane::LaneType& type) const
{
    for (auto& lane : lanes)
    {
        auto& laneType = lane.getType();

        if (laneType.kind == type.kind
            && (type.kind != ControllerLane::ControllerChange || laneType.number == type.number))
            return lane;
    }

    return ControllerLane (type);
}

void MidiSequence::saveControllerLane (const ControllerLane& lane)
{
    auto& type = lane.getType();

    for (auto& existing : lanes)
    {
        auto& existingType = existing.getType();

        // The channel counts here, unlike in getControllerLane, so the same controller can have
        // one lane per channel.
        if (existingType.kind == type.kind && existingType.channel == type.channel
            && (type.kind != ControllerLane::ControllerChange || existingType.number == type.number))
        {
            existing = lane;
            return;
        }
    }

    lanes.add (lane);
}

void MidiSequence::setControllerType (int laneIndex, const ControllerLane::LaneType& type)
{
    if (!juce::isPositiveAndBelow (laneIndex, lanes.size()))
        return;

    auto& lane = lanes.getReference (laneIndex);
    // Read before setType replaces it; the old kind decides whether the values need converting.
    auto oldKind = lane.getType().kind;
    lane.setType (type);

    if (oldKind == type.kind)
        return;

    for (auto& point : lane.getPoints())
    {
        // Both ranges meet at their ends: 0 becomes -8192, and 127 becomes 127 * 129 - 8192 =
        // 8191. As 127 * 129 is 16383, a controller value converted to pitch bend and back is
        // unchanged. Bend values round down on the way to a controller: the centre 0 gives 8192 *
        // 127 / 16383, which is 63.
        if (type.kind == ControllerLane::PitchBend)
            point.value = point.value * 129 - 8192;
        else if (type.kind == ControllerLane::ControllerChange)
            point.value = (point.value + 8192) * 127 / 16383;
    }
}

void MidiSequence::copyLanePoints (int source, int destination)
{
    if (!juce::isPositiveAndBelow (source, lanes.size())
        || !juce::isPositiveAndBelow (destination, lanes.size()) || source == destination)
        return;

    lanes.getReference (destination).getPoints() = lanes.getReference (source).getPoints();
}

bool MidiSequence::isEqualTo (const MidiSequence& other) const
{
    // The size test also guards the indexed loop below. Notes are compared position by position,
    // so the same notes in a different order at one tick count as different.
    if (notes.size() != other.notes.size() || rowLoops != other.rowLoops)
        return false;

    if (length != other.length || timeSignature != other.timeSignature || name != other.name
        || loopCount != other.loopCount)
        return false;

    for (int i = 0; i < notes.size(); ++i)
        if (notes.getReference (i).isNotEqualTo (other.notes.getReference (i)))
            return false;

    // The notes are equal: the lanes decide, compared as saved but without printing them, which
    // for 32 lanes of curves took seconds.
    return std::equal (lanes.begin(), lanes.end(), other.lanes.begin(), other.lanes.end(), lanesSaveAlike);
}

//==============================================================================
juce::ValueTree MidiSequence::toValueTree() const
{
    juce::ValueTree tree (ids::sequence);
    tree.setProperty (ids::length, length, nullptr);
    tree.setProperty (ids::timeSignatureNumerator, timeSignature.numerator, nullptr);
    tree.setProperty (ids::timeSignatureDenominator, timeSignature.denominator, nullptr);

    if (name.isNotEmpty())
        tree.setProperty (ids::name, name, nullptr);

    // The reader takes a missing count as -1, so leaving it out loses nothing.
    if (loopCount != -1)
        tree.setProperty (ids::loopCount, loopCount, nullptr);

    if (!notes.isEmpty())
    {
        juce::ValueTree notesTree (ids::notes);

        for (auto& note : notes)
            notesTree.appendChild (note.toValueTree(), nullptr);

        tree.appendChild (notesTree, nullptr);
    }

    // Row 127 is left out of the saved form; stored phrases have always had 127 loop rows.
    juce::ValueTree loopsTree (ids::loops);

    for (int row = 0; row < numRows - 1; ++row)
    {
        auto& loop = rowLoops.getReference (row);

        // Rows without an entry read back as "no loop", because a new sequence starts with that on
        // every row.
        if (loop.start == -1 && loop.end == -1)
            continue;

        juce::ValueTree loopTree (ids::loop);
        loopTree.setProperty (ids::row, row, nullptr);
        loopTree.setProperty (ids::start, loop.start, nullptr);
        loopTree.setProperty (ids::end, loop.end, nullptr);
        loopsTree.appendChild (loopTree, nullptr);
    }

    if (loopsTree.getNumChildren() > 0)
        tree.appendChild (loopsTree, nullptr);

    juce::ValueTree controllersTree (ids::controllers);

    for (auto& lane : lanes)
        controllersTree.appendChild (lane.toValueTree(), nullptr);

    // Added even when there are no lanes, unlike the notes and loops.
    tree.appendChild (controllersTree, nullptr);
    return tree;
}

MidiSequence MidiSequence::fromValueTree (const juce::ValueTree& tree)
{
    juce::Array<SequenceNote> readNotes;

    if (tree.hasType (ids::sequence))
        for (auto noteTree : tree.getChildWithName (ids::notes))
            readNotes.add (SequenceNote::fromValueTree (noteTree));

    return fromValueTree (tree, std::move (readNotes));
}

MidiSequence MidiSequence::fromValueTree (const juce::ValueTree& tree, juce::Array<SequenceNote>&& readNotes)
{
    MidiSequence sequence;

    if (!tree.hasType (ids::sequence))
        return sequence;

    int numerator = tree.getProperty (ids::timeSignatureNumerator, 0);
    int denominator = tree.getProperty (ids::timeSignatureDenominator, 0);

    // Missing keys read as 0 and fail this test, which leaves the default 4/4.
    if (isReadableTimeSignature (numerator, denominator))
        sequence.timeSignature = {numerator, denominator};

    int storedLength = tree.getProperty (ids::length, 0);
    // Uses the signature accepted above, so that must be read first. In 4/4 a bar is 3840 ticks,
    // which limits the length to 9999 * 3840 = 38,396,160.
    auto longest = maximumBars * sequence.timeSignature.getBarTicks();
    sequence.length = storedLength > 0 ? juce::jmin (storedLength, longest) : defaultLength;

    sequence.name = tree.getProperty (ids::name).toString();
    // The rendered stream carries the loop count in one data byte; the repeat box offers -1 to 5.
    sequence.loopCount = juce::jlimit (-1, maximumLoopCount, (int)tree.getProperty (ids::loopCount, -1));

    sequence.notes = std::move (readNotes);

    for (auto loopsTree : tree)
    {
        if (!loopsTree.hasType (ids::loops))
            continue;

        for (auto loopTree : loopsTree)
        {
            int row = loopTree.getProperty (ids::row, 0);
            int start = loopTree.getProperty (ids::start, 0);
            int end = loopTree.getProperty (ids::end, 0);

            if (!isValidRow (row))
                continue;

            // A loop without a positive span could never advance when played.
            RowLoop loop{start, juce::jmax (start, end)};
            // A later entry for the same row replaces an earlier one, even when the later one only
            // resets it to "no loop".
            sequence.rowLoops.set (row, loop.isPlayable() ? loop : RowLoop::none());
        }
    }

    for (auto controllersTree : tree)
        if (controllersTree.hasType (ids::controllers))
            for (auto laneTree : controllersTree)
                sequence.lanes.add (ControllerLane::fromValueTree (laneTree));

    // Clipping moves starts and shortens notes, so it comes before sortAndUpdate works out
    // contentEnd. It also needs the length and lanes read above.
    sequence.clipStoredTimesToLength();
    sequence.sortAndUpdate();
    return sequence;
}

MidiSequence MidiSequence::makeSafe (MidiSequence sequence)
{
    // Notes are taken out first so that the tree built below holds everything but them. What the
    // saved form omits, the tagged-output flag and row 127's loop, is back at its default in the
    // result.
    auto notes = std::move (sequence.notes);
    sequence.notes.clear();
    auto safe = fromValueTree (sequence.toValueTree());

    // Each note's tree lives only for one pass, which keeps memory low while applying the same
    // reader as a stored phrase.
    for (auto& note : notes)
        note = SequenceNote::fromValueTree (note.toValueTree());

    safe.notes = std::move (notes);
    // Needed again: the clipping inside fromValueTree ran while the sequence had no notes.
    safe.clipStoredTimesToLength();
    safe.sortAndUpdate();
    return safe;
}

void MidiSequence::clipStoredTimesToLength()
{
    // Stored times are outside input bounded only by int; the rendering adds repeat steps
    // and loop spans to them. Within the phrase every such sum stays below twice the
    // longest phrase, which int holds. Nothing past the phrase end is heard anyway.
    for (auto& note : notes)
    {
        // The start is clipped first because the room left for the length depends on it. In a
        // phrase of 3840, a note at 3800 with length 100 is cut to 40; one at 5000 moves to 3840
        // with length 1, so its end lies one tick past the phrase.
        note.timestamp = juce::jlimit (0, length, note.timestamp);
        note.length = juce::jlimit (1, juce::jmax (1, length - note.timestamp), note.length);
    }

    for (auto& lane : lanes)
        for (auto& point : lane.getPoints())
            point.timestamp = juce::jlimit (0, length, point.timestamp);
}
} // namespace mirel
