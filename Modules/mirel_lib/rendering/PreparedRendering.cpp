/*
 * Holds a stretch of events with its loop framing, either taken from a whole rendered stream or
 * handed over as a finished window, and can copy the events back into a sequence.
 */
namespace mirel
{
namespace
{
    std::vector<juce::MidiMessage> eventsOf (const juce::MidiMessageSequence& sequence)
    {
        std::vector<juce::MidiMessage> events;
        events.reserve ((size_t)sequence.getNumEvents());

        for (const auto* holder : sequence)
            events.push_back (holder->message);

        return events;
    }
} // namespace

// Reading the marker also removes it from wholePass, so the events are copied afterwards, in the
// body.
PreparedRendering::PreparedRendering (juce::MidiMessageSequence wholePass)
    : loopLength ((double)MidiSequence::getLoopLength (wholePass))
    , maxLoops (MidiSequence::readLoopCountMarker (wholePass))
{
    events = eventsOf (wholePass);
    // One past the later of loop end and last event, so endsPass holds: a loop of 3840 gives 3841.
    to = juce::jmax (loopLength, events.empty() ? 0.0 : events.back().getTimeStamp()) + 1.0;
}

PreparedRendering::PreparedRendering (std::vector<juce::MidiMessage> windowEvents, double length, int loops,
                                      double start, double end)
    : events (std::move (windowEvents))
    , loopLength (length)
    , maxLoops (loops)
    , from (start)
    , to (end)
{
}

juce::MidiMessageSequence PreparedRendering::toSequence() const
{
    juce::MidiMessageSequence sequence;

    for (const auto& event : events)
        sequence.addEvent (event);

    return sequence;
}
} // namespace mirel
