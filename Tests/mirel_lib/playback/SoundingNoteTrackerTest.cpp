/*
 * Checks that a tracker learns from the messages it is fed which notes are sounding and can end
 * them all. Notes go in through trackMessage() or trackBuffer(), plain or wrapped by TaggedNote,
 * and are told apart by channel, note and tag, where a plain note has tag 0. sendAllNotesOff()
 * then writes the matching note-offs at one sample offset and leaves the tracker empty.
 */
#include <gtest/gtest.h>
#include <mirel_lib/mirel_lib.h>

namespace
{
std::vector<std::vector<juce::uint8>> eventsOf (const juce::MidiBuffer& buffer, int expectedOffset)
{
    std::vector<std::vector<juce::uint8>> result;

    for (const auto metadata : buffer)
    {
        EXPECT_EQ (metadata.samplePosition, expectedOffset);
        result.emplace_back (metadata.data, metadata.data + metadata.numBytes);
    }

    return result;
}
} // namespace

TEST (SoundingNoteTracker, TracksNotesByChannelNoteAndTag)
{
    mirel::SoundingNoteTracker tracker;
    const auto on = juce::MidiMessage::noteOn (2, 60, (juce::uint8)100);

    tracker.trackMessage (on);
    tracker.trackMessage (on);
    tracker.trackMessage (mirel::TaggedNote::encode (on, 3));
    tracker.trackMessage (juce::MidiMessage::noteOn (1, 61, (juce::uint8)100));
    tracker.trackMessage (juce::MidiMessage::controllerEvent (1, 64, 127));
    tracker.trackMessage (juce::MidiMessage::createSysExMessage ("\x2A\x01", 2));
    // The repeated plain note-on adds no second entry, and the controller and the SysEx add none.
    // That leaves channel 2 note 60 with tag 0, the same note with tag 3, and channel 1 note 61.
    ASSERT_EQ (tracker.getEntries().size(), 3);

    // A note-off with another tag does not release the note; velocity-0 note-ons do.
    tracker.trackMessage (mirel::TaggedNote::encode (juce::MidiMessage::noteOff (2, 60), 4));
    tracker.trackMessage (juce::MidiMessage (0x90, 61, 0));
    ASSERT_EQ (tracker.getEntries().size(), 2);
    EXPECT_EQ (tracker.getEntries()[0], (mirel::SoundingNoteTracker::Entry{2, 60, 0}));
    EXPECT_EQ (tracker.getEntries()[1], (mirel::SoundingNoteTracker::Entry{2, 60, 3}));
}

TEST (SoundingNoteTracker, SendsPlainOrTaggedNoteOffsForEverythingAndEmpties)
{
    mirel::SoundingNoteTracker tracker;
    juce::MidiBuffer played;
    played.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 3);
    played.addEvent (mirel::TaggedNote::encode (juce::MidiMessage::noteOn (1, 62, (juce::uint8)90), 3), 5);
    tracker.trackBuffer (played);

    juce::MidiBuffer out;
    tracker.sendAllNotesOff (out, 17);

    // Each note ends in the form in which it started. In the tagged one 0x45 marks a note-off,
    // 0x01 is the channel and 103 is the tag 3 plus 100.
    const std::vector<std::vector<juce::uint8>> expected{{0x80, 60, 0},
                                                         {0xF0, 0x45, 0x01, 62, 0x00, 103, 0xF7}};
    EXPECT_EQ (eventsOf (out, 17), expected);
    EXPECT_TRUE (tracker.isEmpty());

    juce::MidiBuffer again;
    tracker.sendAllNotesOff (again, 0);
    EXPECT_TRUE (again.isEmpty());
}

// The row mapping gives each tagged note-on a record that one note-off ends: a note struck again
// while it sounds needs as many note-offs, from the score or from a flush.
TEST (SoundingNoteTracker, CountsANoteStruckAgainWhileItSounds)
{
    mirel::SoundingNoteTracker tracker;
    const auto on = mirel::TaggedNote::encode (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 3);
    const auto off = mirel::TaggedNote::encode (juce::MidiMessage::noteOff (1, 60), 3);

    tracker.trackMessage (on);
    tracker.trackMessage (on);
    tracker.trackMessage (off);
    EXPECT_TRUE (tracker.isSounding (1, 60));

    // One strike was left after the note-off above; this one makes it two, so the flush has to
    // send two identical tagged note-offs.
    tracker.trackMessage (on);
    juce::MidiBuffer out;
    tracker.sendAllNotesOff (out, 0);
    const std::vector<juce::uint8> taggedOff (off.getRawData(), off.getRawData() + off.getRawDataSize());
    EXPECT_EQ (eventsOf (out, 0), (std::vector<std::vector<juce::uint8>>{taggedOff, taggedOff}));
    EXPECT_TRUE (tracker.isEmpty());
}
