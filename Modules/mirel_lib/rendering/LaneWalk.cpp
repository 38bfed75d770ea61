/*
 * Turns one lane into MIDI events in tick order, holding a single flattened curve piece at a time.
 * walkUntil picks what applies at the current tick: the lead-in before the first point, a point,
 * the curve between points, or the tail after the last one. Each value goes through send, which
 * drops repeats of the value before. Ticks, points and pieces are only ever moved forward, so a
 * walk cannot go back; an end at or before the current tick does nothing.
 */
namespace mirel
{
int LaneWalk::Piece::valueAt (int i) const
{
    // A vertical piece has no slope to divide by, so it takes the value it ends on.
    if (x2 == x1)
        return juce::roundToInt (y2);

    return juce::roundToInt (y1 + (y2 - y1) * ((float)i - x1) / (x2 - x1));
}

LaneWalk::LaneWalk (const ControllerLane& l, const juce::Path& path, int phraseLength)
    : lane (l)
    , pieces (path)
    , length (phraseLength)
{
    // Nothing to walk without points or ticks; this also keeps walkUntil from asking an empty lane
    // for its first point.
    finished = lane.getPoints().isEmpty() || length <= 0;
    nextPiece();
}

void LaneWalk::nextPiece()
{
    hasPiece = pieces.next();

    if (hasPiece)
        piece = {pieces.x1, pieces.y1, pieces.x2, pieces.y2};
}

void LaneWalk::send (int value, int at, std::vector<juce::MidiMessage>* events)
{
    if (value == last)
        return;

    // Remembered even when no event is made, so that after skipping, the next event comes only
    // where the value differs from the one at the jump.
    last = value;

    if (events == nullptr)
        return;

    // Pitch bend values are signed around 0: 0 becomes 8192, sent as low byte 0 and high byte 64.
    const auto& type = lane.getType();
    const auto status = juce::jlimit (0, 15, type.channel - 1);

    // A number MIDI cannot carry names no controller: masking it would send another one
    // (-5 would be 123, all notes off).
    if (type.kind == ControllerLane::ControllerChange && juce::isPositiveAndNotGreaterThan (type.number, 127))
        events->push_back (juce::MidiMessage (0xB0 | status, type.number, value & 0x7f).withTimeStamp (at));
    else if (type.kind == ControllerLane::PitchBend)
        events->push_back (
            juce::MidiMessage (0xE0 | status, (value + 8192) & 0x7f, ((value + 8192) >> 7) & 0x7f)
                .withTimeStamp (at));
}

void LaneWalk::walkCurve (int from, int to, std::vector<juce::MidiMessage>* events)
{
    for (auto i = from; i <= to;)
    {
        // A piece that ends exactly on tick i is kept, so a tick on a joint takes its value from
        // the earlier piece.
        while (hasPiece && (double)piece.x2 < (double)i)
            nextPiece();

        if (!hasPiece)
            return;

        const auto current = piece;
        // The last whole tick on this piece: one that ends at x = 7.6 serves ticks up to 7, and is
        // dropped when i becomes 8.
        const auto pieceEnd = (int)juce::jmin ((double)to, std::floor ((double)current.x2));

        // Skipping: the walk would end this stretch on the value at its last tick.
        if (events == nullptr && pieceEnd >= i)
            send (current.valueAt (pieceEnd), pieceEnd, nullptr);

        for (auto k = i; events != nullptr && k <= pieceEnd;)
        {
            const auto value = current.valueAt (k);
            send (value, k, events);

            // The value is monotonic on a piece, so equal values at both ends mean no change in
            // between.
            if (current.valueAt (pieceEnd) == value)
                break;

            // The value at same equals the one just sent and the value at changed differs. With 5
            // up to tick 103 and 6 from 104 on a piece from 100 to 108, changed goes to 104, same
            // to 102 and then 103, and the next event falls on 104.
            auto same = k, changed = pieceEnd;

            while (changed - same > 1)
            {
                const auto mid = same + (changed - same) / 2;
                (current.valueAt (mid) == value ? same : changed) = mid;
            }

            k = changed;
        }

        i = pieceEnd + 1;
    }
}

void LaneWalk::walkUntil (int end, std::vector<juce::MidiMessage>* events)
{
    const auto& points = lane.getPoints();
    // The tick at length itself is never walked, even when end lies past it.
    const auto stop = juce::jmin (end, length);

    while (!finished && tick < stop)
    {
        const auto firstTick = points.getFirst().timestamp;
        const auto lastTick = points.getLast().timestamp;

        if (tick < firstTick)
        {
            send (points.getFirst().value, tick, events);
            tick = juce::jmin (firstTick, stop);
        }
        else if (tick > lastTick)
        {
            send (points.getLast().value, tick, events);
            finished = true;
        }
        else if (nextPoint < points.size() && tick == points.getReference (nextPoint).timestamp)
        {
            // Points sharing a tick are sent in order, so a jump in the lane makes one event for
            // each differing value.
            while (nextPoint < points.size() && points.getReference (nextPoint).timestamp == tick)
                send (points.getReference (nextPoint++).value, tick, events);

            ++tick;
        }
        else
        {
            // The curve stops one tick short of the next point, which the branch above must
            // handle. From tick 10 with a point at 20 and stop at 960, it covers 10 to 19.
            auto to = juce::jmin (stop - 1, lastTick);

            if (nextPoint < points.size() && points.getReference (nextPoint).timestamp > tick)
                to = juce::jmin (to, points.getReference (nextPoint).timestamp - 1);

            walkCurve (tick, to, events);
            tick = to + 1;
        }
    }
}
} // namespace mirel
