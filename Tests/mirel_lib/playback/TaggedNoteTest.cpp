/*
 * Checks the packing of a note together with a tag into a 7-byte SysEx message, and its unpacking.
 * Between 0xF0 and 0xF7 stand 0x44 for a note-on or 0x45 for a note-off, the channel from 1, the
 * note, the velocity and the tag plus 100. encode() and decode() both keep the time stamp and pass
 * on unchanged whatever they do not handle.
 */
#include <gtest/gtest.h>
#include <mirel_lib/mirel_lib.h>

namespace
{
std::vector<juce::uint8> bytesOf (const juce::MidiMessage& m)
{
    return {m.getRawData(), m.getRawData() + m.getRawDataSize()};
}

// Takes only the bytes between 0xF0 and 0xF7, since JUCE adds these two itself.
juce::MidiMessage sysEx (std::vector<juce::uint8> data)
{
    return juce::MidiMessage::createSysExMessage (data.data(), (int)data.size());
}
} // namespace

TEST (TaggedNote, EncodesNoteOnAndOffWithTagAndKeepsTime)
{
    const auto on =
        mirel::TaggedNote::encode (juce::MidiMessage::noteOn (1, 5, (juce::uint8)100).withTimeStamp (12), 2);
    EXPECT_EQ (bytesOf (on), (std::vector<juce::uint8>{0xF0, 0x44, 0x01, 0x05, 0x64, 0x66, 0xF7}));
    EXPECT_EQ (on.getTimeStamp(), 12.0);

    const auto off = mirel::TaggedNote::encode (juce::MidiMessage (0x80, 5, 0), 2);
    EXPECT_EQ (bytesOf (off), (std::vector<juce::uint8>{0xF0, 0x45, 0x01, 0x05, 0x00, 0x66, 0xF7}));

    // Velocity 0 makes this a note-off, hence 0x45. Status 0x93 is channel 4, and tag -1 becomes
    // 99, which is 0x63.
    const auto velocityZeroOn = mirel::TaggedNote::encode (juce::MidiMessage (0x93, 60, 0), -1);
    EXPECT_EQ (bytesOf (velocityZeroOn),
               (std::vector<juce::uint8>{0xF0, 0x45, 0x04, 0x3C, 0x00, 0x63, 0xF7}));

    const auto controller = juce::MidiMessage::controllerEvent (1, 7, 3);
    EXPECT_EQ (bytesOf (mirel::TaggedNote::encode (controller, 5)), bytesOf (controller));
}

TEST (TaggedNote, TagsAreClampedSoTheMessageCanNeverEndEarly)
{
    // Unclamped, a tag of 147 would give the byte 0xF7 inside the message.
    for (const auto& [tag, expected] : {std::pair{147, 72}, {500, 72}, {-300, -72}, {72, 72}, {-72, -72}})
    {
        // With the limits at -72 and 72 the tag byte stays between 28 and 172, below 0xF7, which
        // is 247.
        const auto encoded =
            mirel::TaggedNote::encode (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), tag);
        const auto bytes = bytesOf (encoded);
        ASSERT_EQ (bytes.size(), 7u);
        EXPECT_EQ (std::count (bytes.begin(), bytes.end(), 0xF7), 1) << tag;

        int decodedTag = 0;
        mirel::TaggedNote::decode (encoded, decodedTag);
        EXPECT_EQ (decodedTag, expected) << tag;
    }
}

TEST (TaggedNote, DecodesTaggedNotesAndLeavesEverythingElse)
{
    struct Case
    {
        std::vector<juce::uint8> data;
        std::vector<juce::uint8> expected;
        int expectedTag;
    };

    // Decoding does not clamp the tag as encoding does: the last row's byte 0 gives -100.
    const Case cases[] = {
        {{0x44, 0x01, 0x05, 0x64, 0x66}, {0x90, 0x05, 0x64}, 2},
        {{0x45, 0x10, 0x3C, 0x00, 0x64}, {0x8F, 0x3C, 0x00}, 0},
        {{0x44, 0x00, 0x05, 0x64, 0x64}, {0x90, 0x05, 0x64}, 0},    // channel byte 0 -> channel 1
        {{0x44, 0x11, 0x05, 0x64, 0x64}, {0x9F, 0x05, 0x64}, 0},    // channel above 16 -> 16
        {{0x44, 0x02, 0x85, 0x7F, 0x00}, {0x91, 0x05, 0x7F}, -100}, // note masked to 7 bits
    };

    for (const auto& c : cases)
    {
        // No row expects 99, so a tag that decode() failed to write would show.
        int tag = 99;
        const auto decoded = mirel::TaggedNote::decode (sysEx (c.data).withTimeStamp (7), tag);
        EXPECT_EQ (bytesOf (decoded), c.expected);
        EXPECT_EQ (tag, c.expectedTag);
        EXPECT_EQ (decoded.getTimeStamp(), 7.0);
    }

    // In order: too few bytes, another first byte, the right length but neither 0x44 nor 0x45, and
    // a plain note. For these decode() must not write the tag either.
    const juce::MidiMessage untouched[] = {sysEx ({0x44, 0x01, 0x05}), sysEx ({0x2A, 0x01}),
                                           sysEx ({0x46, 0x01, 0x05, 0x64, 0x66}),
                                           juce::MidiMessage::noteOn (1, 60, (juce::uint8)100)};

    for (const auto& m : untouched)
    {
        int tag = 99;
        EXPECT_EQ (bytesOf (mirel::TaggedNote::decode (m, tag)), bytesOf (m));
        EXPECT_EQ (tag, 99);
    }
}
