#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <utility>
#include <vector>

namespace riffloom::test
{
/** Short readable forms of MIDI messages for comparing buffers in tests. */
inline juce::MidiMessage on (int channel, int note, int velocity)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8)velocity);
}

inline juce::MidiMessage off (int channel, int note, int velocity = 0)
{
    return juce::MidiMessage::noteOff (channel, note, (juce::uint8)velocity);
}

inline juce::MidiMessage cc (int channel, int number, int value)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}

/** Writes one track of timed messages (in file ticks) as a standard MIDI file of that resolution,
    over what the file held; false when it could not be written. */
inline bool writeMidiFile (const juce::MidiMessageSequence& track, int ticksPerQuarter,
                           const juce::File& file)
{
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarter);
    midiFile.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && midiFile.writeTo (stream);
}

/** A buffer holding the given messages at the given sample positions, in list order. */
inline juce::MidiBuffer makeBuffer (std::initializer_list<std::pair<int, juce::MidiMessage>> events)
{
    juce::MidiBuffer buffer;
    for (const auto& [position, message] : events)
        buffer.addEvent (message, position);
    return buffer;
}

/** One line per event, "position: on|off|cc channel number value" or the bytes in hex. */
inline std::string describe (int position, const juce::uint8* data, int numBytes)
{
    const auto status = data[0] & 0xf0;
    const auto channel = (data[0] & 0x0f) + 1;
    juce::String text (position);
    text << ": ";

    if (numBytes == 3 && (status == 0x80 || status == 0x90 || status == 0xb0))
        text << (status == 0x80   ? "off "
                 : status == 0x90 ? "on "
                                  : "cc ")
             << channel << " " << (int)data[1] << " " << (int)data[2];
    else
        text << juce::String::toHexString (data, numBytes);

    return text.toStdString();
}

inline std::vector<std::string> describe (const juce::MidiBuffer& buffer)
{
    std::vector<std::string> lines;
    for (const auto metadata : buffer)
        lines.push_back (describe (metadata.samplePosition, metadata.data, metadata.numBytes));
    return lines;
}

using Lines = std::vector<std::string>;
} // namespace riffloom::test
