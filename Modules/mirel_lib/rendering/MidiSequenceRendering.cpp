// The rendering members of MidiSequence: a whole pass as one stream, and the stream's framing.

namespace mirel
{
namespace
{
    constexpr juce::uint8 loopCountMarkerId = 0x2A;

    juce::MidiMessage loopCountMarker (int loopCount)
    {
        // The count is stored two higher, so -1 travels as 1; readLoopCountMarker takes the 2 off
        // again.
        const juce::uint8 data[] = {loopCountMarkerId, (juce::uint8) (loopCount + 2)};
        return juce::MidiMessage::createSysExMessage (data, (int)sizeof (data)).withTimeStamp (0.0);
    }
} // namespace

juce::MidiMessageSequence MidiSequence::toMidiMessageSequence() const
{
    juce::Random random (juce::Time::currentTimeMillis());
    return toMidiMessageSequence (random);
}

juce::MidiMessageSequence MidiSequence::toMidiMessageSequence (juce::Random& random) const
{
    // The layout copies this sequence, so the renderer does not depend on it staying unchanged.
    PassRenderer pass (std::make_shared<const PhraseLayout> (*this), random.nextInt64());
    // With no event limit the first window runs to the pass end, and a fresh renderer never
    // answers null.
    const auto window = pass.renderNextWindow (std::numeric_limits<juce::int64>::max());

    juce::MidiMessageSequence result;
    // Added first, and addEvent puts equal times after those already there, so the marker precedes
    // the phrase's events at tick 0.
    result.addEvent (loopCountMarker (loopCount));

    // Every plain note-on is followed, on its key, by its note-off: link them in one pass.
    std::array<juce::MidiMessageSequence::MidiEventHolder*, 16 * 128> struck{};

    for (const auto& event : window->events)
    {
        auto* holder = result.addEvent (event);

        if (!event.isNoteOnOrOff())
            continue;

        // One entry for each channel and key: channel 2, note 60 is entry 188. It holds the
        // note-on still waiting for its note-off.
        auto& last = struck[(size_t)((event.getChannel() - 1) * 128 + event.getNoteNumber())];

        if (event.isNoteOn())
        {
            last = holder;
        }
        else if (last != nullptr)
        {
            last->noteOffObject = holder;
            last = nullptr;
        }
    }

    return result;
}

void MidiSequence::addLoopCountMarker (juce::MidiMessageSequence& sequence, int loopCount)
{
    sequence.addEvent (loopCountMarker (loopCount));
}

int MidiSequence::readLoopCountMarker (juce::MidiMessageSequence& sequence)
{
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& m = sequence.getEventPointer (i)->message;

        // Four bytes: the SysEx start, the marker id, the count and the SysEx end.
        if (m.isSysEx() && m.getRawDataSize() == 4 && m.getSysExData()[0] == loopCountMarkerId)
        {
            const auto loopCount = (int)m.getSysExData()[1] - 2;
            // m refers into the event deleted here, so the count must be read before.
            sequence.deleteEvent (i, false);
            return loopCount;
        }
    }

    // A sequence without a marker gives the same answer as one whose marker carries -1.
    return -1;
}

int MidiSequence::getLoopLength (const juce::MidiMessageSequence& sequence)
{
    for (const auto* holder : sequence)
        if (holder->message.isEndOfTrackMetaEvent())
            return juce::roundToInt (holder->message.getTimeStamp());

    // Without an end-of-track event the last event's time serves as the length.
    return sequence.getNumEvents() > 0 ? juce::roundToInt (sequence.getEndTime()) : 0;
}
} // namespace mirel
