/*
 * Turns a controller lane into its saved tree, its drawn curve and its title, and rebuilds a lane
 * from a stored tree. Reading takes the type first and the points second, because the kind sets
 * the value range the points are clamped to. Points are neither sorted nor limited in time here:
 * drawing and saving follow the stored order, and MidiSequence clips the times once a lane has
 * been read.
 */
namespace mirel
{
namespace
{
    juce::String channelSuffix (int channel)
    {
        return channel > 1 ? " (Ch: " + juce::String (channel) + ")" : juce::String();
    }

    float readCurve (const juce::var& stored)
    {
        return (float)juce::jlimit (0.0, 1.0, OutsideNumber::toDouble (stored, 0.0));
    }
} // namespace

ControllerLane::LaneType::LaneType (int kindToUse, int numberToUse, int channelToUse,
                                    const juce::String& nameToUse)
    : kind (kindToUse)
    , number (numberToUse)
    , channel (channelToUse)
    , name (nameToUse)
{
}

juce::ValueTree ControllerLane::LaneType::toValueTree() const
{
    juce::ValueTree tree (ids::controllerType);
    tree.setProperty (ids::type, kind, nullptr);
    tree.setProperty (ids::channel, channel, nullptr);

    // Left out for pitch bend, where the reader's default of -1 takes its place. lanesSaveAlike in
    // MidiSequence.cpp mirrors this condition, so the two must change together.
    if (kind == ControllerChange)
        tree.setProperty (ids::number, number, nullptr);

    if (name.isNotEmpty())
        tree.setProperty (ids::name, name, nullptr);

    return tree;
}

void ControllerLane::LaneType::fromValueTree (const juce::ValueTree& tree)
{
    if (!tree.hasType (ids::controllerType))
        return;

    number = tree.getProperty (ids::number, -1);
    channel = tree.getProperty (ids::channel, 1);
    name = tree.getProperty (ids::name).toString();
    kind = tree.getProperty (ids::type, (int)PitchBend);

    // Outside input: a lane must never send on a channel or controller that MIDI cannot carry.
    if (channel < 1 || channel > 16)
        channel = 1;

    // The editors make only these two kinds; any other reads as the default one.
    if (kind != ControllerChange && kind != PitchBend)
    {
        kind = PitchBend;
        number = -1;
    }

    // Runs after the kind is settled, since the number matters only to controller changes. A
    // controller type stored without a number reads as -1 and so becomes controller 1.
    if (kind == ControllerChange && (number < 0 || number > 127))
        number = 1;
}

ControllerLane::ControllerLane() = default;

ControllerLane::ControllerLane (const LaneType& typeToUse)
    : type (typeToUse)
{
}

juce::Path ControllerLane::createPath() const
{
    juce::Path path;

    if (points.isEmpty())
        return path;

    // A made-up point at tick 0 with the first point's value. As the values match, the first
    // segment takes the straight-line branch whatever shape the first point has.
    ControllerPoint previous{0, points.getFirst().value, 0.0f, ControllerPoint::Line};
    path.startNewSubPath (0.0f, (float)previous.value);

    for (auto& point : points)
    {
        auto end = juce::Point<float> ((float)point.timestamp, (float)point.value);

        // With equal values the control points would lie on the straight line anyway, so shape and
        // curve have no effect.
        if (point.value == previous.value || point.shape == ControllerPoint::Line)
        {
            path.lineTo (end);
        }
        else if (point.shape == ControllerPoint::SingleBend)
        {
            path.quadraticTo (point.getControlPoint (previous, false).toFloat(), end);
        }
        else if (point.shape == ControllerPoint::SCurve)
        {
            path.cubicTo (point.getControlPoint (previous, false).toFloat(),
                          point.getControlPoint (previous, true).toFloat(), end);
        }

        previous = point;
    }

    return path;
}

juce::String ControllerLane::getDisplayName() const
{
    if (type.name.isNotEmpty())
        return type.name + channelSuffix (type.channel);

    if (type.kind == ControllerChange)
    {
        juce::String title = "CC " + juce::String (type.number);

        if (auto* standardName = juce::MidiMessage::getControllerName (type.number))
        {
            // Controller 7, which JUCE names "Volume (coarse)", is shown as "CC 7 - Volume".
            auto shortName = juce::String (standardName).replace (" (coarse)", "");

            if (shortName.isNotEmpty())
                title << " - " << shortName;
        }

        return title + channelSuffix (type.channel);
    }

    if (type.kind == PitchBend)
        return "Pitch Bend" + channelSuffix (type.channel);

    return "Pitch Bend";
}

juce::ValueTree ControllerLane::toValueTree() const
{
    juce::ValueTree tree (ids::controller);
    // The reader rejects a tree without this child, so it is written even for a lane without
    // points.
    tree.appendChild (type.toValueTree(), nullptr);

    if (!points.isEmpty())
    {
        juce::ValueTree pointsTree (ids::points);

        for (auto& point : points)
        {
            juce::ValueTree pointTree (ids::point);
            pointTree.setProperty (ids::timestamp, point.timestamp, nullptr);
            pointTree.setProperty (ids::value, point.value, nullptr);
            pointTree.setProperty (ids::curve, (double)point.curve, nullptr);
            pointTree.setProperty (ids::shape, point.shape, nullptr);
            pointsTree.appendChild (pointTree, nullptr);
        }

        tree.appendChild (pointsTree, nullptr);
    }

    return tree;
}

ControllerLane ControllerLane::fromValueTree (const juce::ValueTree& tree)
{
    auto typeTree = tree.getChildWithName (ids::controllerType);

    // The lane returned here controls controller 1 on channel 1, unlike a default LaneType, which
    // is pitch bend.
    if (!tree.hasType (ids::controller) || !typeTree.isValid())
        return {};

    ControllerLane lane;
    lane.type.fromValueTree (typeTree);

    auto minimum = lane.type.getMinimumValue();
    auto maximum = lane.type.getMaximumValue();

    // Several "points" children would be joined in stored order; other children, the type among
    // them, are passed over.
    for (auto pointsTree : tree)
    {
        if (!pointsTree.hasType (ids::points))
            continue;

        for (auto pointTree : pointsTree)
        {
            // A stored value of 9000 becomes 8191 in a pitch-bend lane and 127 in a controller
            // lane; a shape of 7 becomes 2. The time is taken as stored.
            lane.points.add ({(int)pointTree.getProperty (ids::timestamp, 0),
                              juce::jlimit (minimum, maximum, (int)pointTree.getProperty (ids::value, 0)),
                              readCurve (pointTree.getProperty (ids::curve, 0.0)),
                              juce::jlimit (0, 2, (int)pointTree.getProperty (ids::shape, 0))});
        }
    }

    return lane;
}
} // namespace mirel
