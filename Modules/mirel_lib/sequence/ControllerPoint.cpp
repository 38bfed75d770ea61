/*
 * Places a bent segment's control points: from (0, 0) to (100, 100) with curve 0.25, the first is
 * (25, 75) and the second (75, 25).
 */
namespace mirel
{
juce::Point<int> ControllerPoint::getControlPoint (const ControllerPoint& previous, bool second) const
{
    auto dt = (float)(timestamp - previous.timestamp);
    auto dv = (float)(value - previous.value);
    auto timeFactor = second ? 1.0f - curve : curve;
    auto valueFactor = second ? curve : 1.0f - curve;

    return {juce::roundToInt ((float)previous.timestamp + dt * timeFactor),
            juce::roundToInt ((float)previous.value + dv * valueFactor)};
}
} // namespace mirel
