#pragma once

namespace mirel
{
/** One point of a controller lane, and the form of the curve segment that ends at it.

    curve (0 to 1) says how the segment bends, 0.5 being symmetric; shape is 0 for a straight line,
    1 for a single bend (quadratic) and 2 for an S-curve (cubic).
*/
struct ControllerPoint
{
    enum Shape
    {
        Line = 0,
        SingleBend = 1,
        SCurve = 2
    };

    int timestamp = 0;
    int value = 0;
    float curve = 0.0f;
    int shape = Line;

    /** A control point of the segment from previous to this point: the first one (the only one of a
        single bend) when second is false, the second one of an S-curve when second is true.
        Rounded to whole ticks and values. */
    juce::Point<int> getControlPoint (const ControllerPoint& previous, bool second) const;

    bool operator== (const ControllerPoint& other) const noexcept
    {
        return timestamp == other.timestamp && value == other.value && curve == other.curve
               && shape == other.shape;
    }

    bool operator!= (const ControllerPoint& other) const noexcept { return !operator== (other); }
};
} // namespace mirel
