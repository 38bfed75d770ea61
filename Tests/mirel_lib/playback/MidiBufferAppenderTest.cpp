/*
 * Checks MidiBufferAppender, which writes into a juce::MidiBuffer that the caller owns, against
 * JUCE's own addEvent and addEvents. Two buffers get the same events, one by each route, and are
 * then compared by position and raw bytes. For addEventsInside, which moves events into a block,
 * the expected buffer is put together by hand instead.
 */
#include <gtest/gtest.h>
#include <mirel_lib/mirel_lib.h>

namespace
{
// Copies each event's position and bytes into plain vectors, which can be compared with ==. The
// order is kept, so two events swapped at the same sample count as a difference.
std::vector<std::pair<int, std::vector<juce::uint8>>> contentsOf (const juce::MidiBuffer& buffer)
{
    std::vector<std::pair<int, std::vector<juce::uint8>>> result;

    for (const auto metadata : buffer)
        result.push_back ({metadata.samplePosition, {metadata.data, metadata.data + metadata.numBytes}});

    return result;
}
} // namespace

TEST (MidiBufferAppender, GivesTheSameBufferAsAddEventInAnyOrder)
{
    // Samples 5, 9 and 40 each occur twice: there the event added later must stay behind the
    // earlier one. The tagged note brings in a message longer than the usual three bytes.
    const std::vector<std::pair<juce::MidiMessage, int>> events{
        {juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 5},
        {juce::MidiMessage::noteOff (1, 60), 5},
        {juce::MidiMessage::controllerEvent (2, 7, 3), 9},
        {mirel::TaggedNote::encode (juce::MidiMessage::noteOn (3, 61, (juce::uint8)90), -4), 9},
        {juce::MidiMessage::noteOn (1, 62, (juce::uint8)100), 2}, // earlier than the last: goes into place
        {juce::MidiMessage::pitchWheel (1, 100), 40},
        {juce::MidiMessage::allNotesOff (4), 40},
    };

    juce::MidiBuffer expected, appended;
    // Both buffers start with an event at sample 3, so the appender meets a target that is not
    // empty, and the event for sample 2 has to go in front of it.
    expected.addEvent (juce::MidiMessage::noteOn (5, 1, (juce::uint8)1), 3);
    appended.addEvent (juce::MidiMessage::noteOn (5, 1, (juce::uint8)1), 3);
    mirel::MidiBufferAppender appender (appended);

    for (const auto& [message, sample] : events)
    {
        expected.addEvent (message, sample);
        appender.add (message, sample);
    }

    EXPECT_EQ (contentsOf (appended), contentsOf (expected));
    EXPECT_EQ (appended.getNumEvents(), expected.getNumEvents());
    EXPECT_EQ (appended.getLastEventTime(), 40);
}

TEST (MidiBufferAppender, AddsTheSameRangeOfEventsAsTheFramework)
{
    const juce::uint8 sysEx[] = {0xf0, 0x7d, 0x01, 0x02, 0xf7};
    juce::MidiBuffer source;
    source.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    source.addEvent (juce::MidiMessage::noteOff (1, 60), 4);
    source.addEvent (sysEx, (int)sizeof (sysEx), 4);
    source.addEvent (juce::MidiMessage::channelPressureChange (2, 9), 10);
    source.addEvent (juce::MidiMessage::controllerEvent (1, 7, 3), 63);

    // start, length (negative: all from start on), shift
    const std::tuple<int, int, int> ranges[] = {{0, -1, 0},   {4, -1, 0}, {4, 6, 0},
                                                {5, 100, -5}, {0, 4, 7},  {64, -1, 0}};

    // The end of a range is exclusive: start 4 with length 6 covers samples 4 to 9 and leaves out
    // the event at 10. The shift applies after the choice, so {5, 100, -5} takes the events at 10
    // and 63 and puts them at 5 and 58. Start 64 lies past the last event and adds nothing.
    for (const auto& [start, length, shift] : ranges)
    {
        SCOPED_TRACE (juce::String (start) + " " + juce::String (length) + " " + juce::String (shift));
        juce::MidiBuffer expected, appended;
        expected.addEvent (juce::MidiMessage::noteOn (5, 1, (juce::uint8)1), 0);
        appended.addEvent (juce::MidiMessage::noteOn (5, 1, (juce::uint8)1), 0);
        expected.addEvents (source, start, length, shift);
        mirel::MidiBufferAppender (appended).addEvents (source, start, length, shift);
        EXPECT_EQ (contentsOf (appended), contentsOf (expected));
    }
}

// Events before a block go to its first sample and those at or past its end to its last, in their
// order, after what the target holds there already.
TEST (MidiBufferAppender, MovesEventsOutsideTheBlockToItsEdges)
{
    juce::MidiBuffer source;
    source.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), -3);
    source.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8)100), 2);
    source.addEvent (juce::MidiMessage::noteOff (1, 60), 8);
    source.addEvent (juce::MidiMessage::noteOff (1, 61), 108);

    juce::MidiBuffer inside, expected;
    inside.addEvent (juce::MidiMessage::controllerEvent (1, 7, 3), 7);
    // In a block of 8 samples the last one is 7: the event at -3 moves to 0, the one at 2 stays,
    // and those at 8 and 108 both move to 7.
    mirel::MidiBufferAppender (inside).addEventsInside (source, 8);

    // addEvent puts an event behind those already at its sample, so the order of the three calls
    // for sample 7 is part of what is expected.
    expected.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    expected.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8)100), 2);
    expected.addEvent (juce::MidiMessage::controllerEvent (1, 7, 3), 7);
    expected.addEvent (juce::MidiMessage::noteOff (1, 60), 7);
    expected.addEvent (juce::MidiMessage::noteOff (1, 61), 7);
    EXPECT_EQ (contentsOf (inside), contentsOf (expected));
}
