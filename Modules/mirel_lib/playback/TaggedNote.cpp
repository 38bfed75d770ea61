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
    if (!message.isSysEx() || message.getSysExDataSize() != 5)
        return false;

    const auto kind = message.getSysExData()[0];
    return kind == noteOnKind || kind == noteOffKind;
}

juce::MidiMessage TaggedNote::decode (const juce::MidiMessage& message, int& tag)
{
    if (!isTaggedNote (message))
        return message;

    const auto* data = message.getSysExData();
    const auto channel = juce::jlimit (0, 15, (int)data[1] - 1) + 1;
    const auto note = (int)(data[2] & 0x7f);
    const auto velocity = (juce::uint8)juce::jmin ((int)data[3], 127);
    tag = (int)data[4] - tagBias;

    auto plain = data[0] == noteOnKind ? juce::MidiMessage::noteOn (channel, note, velocity)
                                       : juce::MidiMessage::noteOff (channel, note, velocity);
    return plain.withTimeStamp (message.getTimeStamp());
}
} // namespace mirel
