/*
 * Packs a note-on or note-off and its tag into seven bytes and unpacks them again. The message
 * overloads pass their raw bytes to the byte overloads, so both forms recognise and unpack a note
 * by the same rule. No state is kept between calls.
 */
namespace mirel
{
namespace
{
    constexpr juce::uint8 noteOnKind = 0x44;  // 'D'
    constexpr juce::uint8 noteOffKind = 0x45; // 'E'
    constexpr int tagBias = 100;
} // namespace

juce::MidiMessage TaggedNote::encode (const juce::MidiMessage& message, int tag)
{
    if (!message.isNoteOnOrOff())
        return message;

    // The bias lets an unsigned byte carry a negative tag: -5 is stored as 95 and read back as 95
    // - 100 = -5, while 90 is clamped to 72 and stored as 172.
    const juce::uint8 bytes[] = {0xf0,
                                 message.isNoteOn() ? noteOnKind : noteOffKind,
                                 (juce::uint8)message.getChannel(),
                                 (juce::uint8)message.getNoteNumber(),
                                 message.getVelocity(),
                                 (juce::uint8) ((juce::jlimit (minTag, maxTag, tag) + tagBias) & 0xff),
                                 0xf7};

    // Seven bytes fit the message's own storage: no allocation.
    return juce::MidiMessage (bytes, (int)sizeof (bytes), message.getTimeStamp());
}

bool TaggedNote::isTaggedNote (const juce::MidiMessage& message)
{
    return isTaggedNote (message.getRawData(), message.getRawDataSize());
}

bool TaggedNote::isTaggedNote (const juce::uint8* data, int numBytes) noexcept
{
    return numBytes == 7 && data[0] == 0xf0 && (data[1] == noteOnKind || data[1] == noteOffKind);
}

juce::MidiMessage TaggedNote::decode (const juce::MidiMessage& message, int& tag)
{
    juce::uint8 plain[3];

    if (!decode (message.getRawData(), message.getRawDataSize(), plain, tag))
        return message;

    return juce::MidiMessage (plain[0], plain[1], plain[2], message.getTimeStamp());
}

bool TaggedNote::decode (const juce::uint8* data, int numBytes, juce::uint8 (&plain)[3], int& tag) noexcept
{
    if (!isTaggedNote (data, numBytes))
        return false;

    // The stored channel counts from 1, the status nibble from 0. Clamping keeps a stored 0 or 17
    // from spilling into the kind bits.
    const auto channelBits = (juce::uint8)juce::jlimit (0, 15, (int)data[2] - 1);
    plain[0] = (juce::uint8) ((data[1] == noteOnKind ? 0x90 : 0x80) | channelBits);
    plain[1] = (juce::uint8) (data[3] & 0x7f);
    // Clamped rather than masked: 128 masked to seven bits would be 0 and turn a note-on into a
    // note-off.
    plain[2] = (juce::uint8)juce::jmin ((int)data[4], 127);
    tag = (int)data[5] - tagBias;
    return true;
}
} // namespace mirel
