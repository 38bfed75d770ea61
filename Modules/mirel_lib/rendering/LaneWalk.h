#pragma once

namespace mirel
{
/** Renders one controller lane of a pass piece by piece, exactly as a walk over every tick
    0 .. length - 1 would: the first point's value before it, points on their own ticks, the
    flattened curve between them, the last value after the last point, one event each time the
    rounded value changes. Within a curve piece the value is monotonic, so each change is found
    by bisection and the work is proportional to the points, pieces and changes, not the ticks.

    The walk can stop at any tick and go on from there later with the same result, and it can
    skip ahead without making events (after a jump), which costs only the points and pieces it
    passes. It flattens the curve as it goes, so it holds one piece, not the thousands a long
    lane has. The lane and its path must outlive the walk.
*/
class LaneWalk
{
public:
    /** One straight piece of the lane's flattened curve. */
    struct Piece
    {
        float x1, y1, x2, y2;

        /** The value at tick i on this piece, in single precision as the walk defines it. */
        int valueAt (int i) const;
    };

    /** path: the lane's curve (see ControllerLane::createPath). */
    LaneWalk (const ControllerLane& lane, const juce::Path& path, int length);

    /** Walks the ticks from where the walk stands up to end (not included), appending an event
        for each change, or none when events is null. */
    void walkUntil (int end, std::vector<juce::MidiMessage>* events);

private:
    void send (int value, int tick, std::vector<juce::MidiMessage>* events);
    void walkCurve (int from, int to, std::vector<juce::MidiMessage>* events);
    void nextPiece();

    const ControllerLane& lane;
    juce::PathFlatteningIterator pieces;
    Piece piece{};
    bool hasPiece = false;
    const int length;
    int tick = 0;
    int nextPoint = 0;
    int last = -1;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE (LaneWalk)
};
} // namespace mirel
