#pragma once

namespace mirel
{
/** One controller lane of a phrase: its points in timestamp order and what it controls.

    Value type; copies are independent. The points are kept in the order they are given (the curve editor
    keeps them sorted; the saved-form reader takes the stored order).
*/
class ControllerLane
{
public:
    enum LaneKind
    {
        ControllerChange = 0, ///< values 0 to 127
        PitchBend = 1         ///< values -8192 to 8191
    };

    /** What a lane controls: kind, controller number (-1 for kinds other than ControllerChange),
        MIDI channel 1 to 16 and a name (empty: the display name is generated). */
    struct LaneType
    {
        /** Pitch bend on channel 1, unnamed. */
        LaneType() = default;
        LaneType (int kind, int number, int channel, const juce::String& name = {});

        int kind = PitchBend;
        int number = -1;
        int channel = 1;
        juce::String name;

        /** The "controller_type" tree. */
        juce::ValueTree toValueTree() const;

        /** Reads a "controller_type" tree into this type; a tree of another type changes nothing.
            Keys that are missing take the defaults (pitch bend, number -1, channel 1, no name); a channel
            outside 1 to 16 becomes 1, a kind other than the two becomes pitch bend (number -1) and a
            controller number outside 0 to 127 becomes 1. */
        void fromValueTree (const juce::ValueTree& tree);

        /** The value range of this kind: 0..127 for ControllerChange, -8192..8191 otherwise. */
        int getMinimumValue() const noexcept { return kind == ControllerChange ? 0 : -8192; }
        int getMaximumValue() const noexcept { return kind == ControllerChange ? 127 : 8191; }

        bool operator== (const LaneType& other) const noexcept
        {
            return kind == other.kind && number == other.number && channel == other.channel
                   && name == other.name;
        }

        bool operator!= (const LaneType& other) const noexcept { return !operator== (other); }
    };

    /** No points, controller 1 on channel 1. */
    ControllerLane();

    /** No points and the given type. */
    explicit ControllerLane (const LaneType& type);

    const LaneType& getType() const noexcept { return type; }

    /** Replaces kind, number, channel and name; the points stay as they are. */
    void setType (const LaneType& newType) { type = newType; }

    void setName (const juce::String& newName) { type.name = newName; }

    juce::Array<ControllerPoint>& getPoints() noexcept { return points; }
    const juce::Array<ControllerPoint>& getPoints() const noexcept { return points; }

    /** The lane's curve with x = tick and y = value; empty without points. The curve starts flat at the
        first point's value from tick 0. */
    juce::Path createPath() const;

    /** The title shown for the lane: its name, or "CC n - <standard name>" or "Pitch Bend", with
        " (Ch: n)" for channels above 1. */
    juce::String getDisplayName() const;

    /** The "controller" tree. */
    juce::ValueTree toValueTree() const;

    /** Reads a "controller" tree. A tree of another type, or one without "controller_type", gives the
        default lane. Point values are clamped to the lane's range, curves to 0..1, shapes to 0..2. */
    static ControllerLane fromValueTree (const juce::ValueTree& tree);

private:
    juce::Array<ControllerPoint> points;
    LaneType type{ControllerChange, 1, 1};
};
} // namespace mirel
