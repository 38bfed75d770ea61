/*
 * Checks how a run of late MIDI events is thinned out before it is sent. Events go in one by one
 * through add, together with a tracker of the notes already sounding, and sendAndClear passes the
 * remaining ones to a callback and empties the run. The first test compares the events sent with a
 * table of short runs, the second puts two runs through one object.
 */
#include <gtest/gtest.h>
#include <mirel_lib/mirel_lib.h>

namespace
{
juce::MidiMessage on (int channel, int note)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8)90);
}
juce::MidiMessage off (int channel, int note) { return juce::MidiMessage::noteOff (channel, note); }
juce::MidiMessage tagged (const juce::MidiMessage& note, int tag)
{
    return mirel::TaggedNote::encode (note, tag);
}
} // namespace

// Of a run of late events, only a note that starts and ends in it with nothing else of its channel
// and note in the way is left out; everything else goes as it came, in order.
TEST (LateNotePairs, LeavesOutOnlyTheNotesThatStartAndEndInTheRun)
{
    struct Case
    {
        const char* name;
        std::vector<juce::MidiMessage> run;
        std::vector<int> kept; // indices into run
        // Channel and note of what the tracker holds before the run begins; empty unless a case
        // fills it.
        std::vector<std::pair<int, int>> soundingBefore = {};
    };

    const auto cc = juce::MidiMessage::controllerEvent (1, 74, 20);
    // In the last case the second note-on (index 1) comes while the first is open. That spoils
    // channel 1, note 60 until the run ends, so even the clean pair at 4 and 5 is kept.
    const Case cases[] = {
        {"a plain note", {on (1, 60), cc, off (1, 60)}, {1}},
        {"a tagged note", {tagged (on (2, 61), 7), tagged (off (2, 61), 7)}, {}},
        {"a velocity-0 note-on ends it", {on (1, 60), juce::MidiMessage (0x90, 60, 0)}, {}},
        {"other tag", {tagged (on (2, 61), 7), tagged (off (2, 61), 5)}, {0, 1}},
        {"plain off for a tagged note", {tagged (on (2, 61), 7), off (2, 61)}, {0, 1}},
        {"plain off for a note tagged 0", {tagged (on (2, 61), 0), off (2, 61)}, {}},
        {"still sounding", {on (1, 60), off (1, 61)}, {0, 1}},
        {"other channel", {on (1, 60), off (2, 60)}, {0, 1}},
        {"overlapping", {on (1, 60), on (1, 60), off (1, 60), off (1, 60)}, {0, 1, 2, 3}},
        {"sounding before the run", {on (1, 60), off (1, 60)}, {0, 1}, {{1, 60}}},
        {"one after the other", {on (1, 60), off (1, 60), on (1, 60), off (1, 60)}, {}},
        {"a release of nothing, then a note", {off (1, 60), on (1, 60), off (1, 60)}, {0}},
        {"once in the way, for the rest of the run",
         {on (1, 60), on (1, 60), off (1, 60), off (1, 60), on (1, 60), off (1, 60)},
         {0, 1, 2, 3, 4, 5}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mirel::SoundingNoteTracker tracker;

        for (const auto& [channel, note] : c.soundingBefore)
            tracker.add (channel, note, 0);

        mirel::LateNotePairs pairs;

        // The tracker is not updated with the run's own events: it keeps describing what sounded
        // before them.
        for (const auto& event : c.run)
            pairs.add (event, tracker);

        std::vector<int> kept;
        // The index comes from the event's address, so the callback must receive the very objects
        // given to add, not copies, and the run has to outlive this call.
        pairs.sendAndClear ([&] (const juce::MidiMessage& event)
                            { kept.push_back ((int)(&event - c.run.data())); });
        EXPECT_EQ (kept, c.kept);
    }
}

// A run starts afresh: what an earlier run left pending pairs with nothing of the next one.
TEST (LateNotePairs, ARunPairsNothingOfTheRunBefore)
{
    const std::vector<juce::MidiMessage> first{on (1, 60)}, second{off (1, 60)};
    const mirel::SoundingNoteTracker nothingSounding;
    mirel::LateNotePairs pairs;
    int sent = 0;

    pairs.add (first[0], nothingSounding);
    pairs.sendAndClear ([&] (const juce::MidiMessage&) { ++sent; });
    pairs.add (second[0], nothingSounding);
    pairs.sendAndClear ([&] (const juce::MidiMessage&) { ++sent; });

    // Both events go out. The note-on was already sent with the first run, so leaving out its
    // note-off would let the note hang.
    EXPECT_EQ (sent, 2);
    EXPECT_TRUE (pairs.isEmpty());
}
