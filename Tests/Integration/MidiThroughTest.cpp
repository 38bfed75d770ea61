/*
 * Sends the same block of notes through the hosted plug-in three times while the transport plays,
 * and compares input and output as text.
 */
#include "HostedPlugin.h"
#include "JucePrinters.h"

#include <gtest/gtest.h>

using riffloom::test::HostedPlugin;

namespace
{
// The sample position is part of each text, so an event that is moved fails as one that is changed
// does, and the failure prints readably.
juce::StringArray describe (const juce::MidiBuffer& buffer)
{
    juce::StringArray events;

    for (const auto metadata : buffer)
        events.add (juce::String (metadata.samplePosition) + ": " + metadata.getMessage().getDescription());

    return events;
}
} // namespace

// Until the MIDI road exists the product hands its input back unchanged, also while
// the host transport plays.
TEST (HostedMidi, InputComesBackUnchanged)
{
    HostedPlugin host;
    host.playHead.play (120.0);

    juce::MidiBuffer input;
    input.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    input.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8)90), 17);
    input.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8)0), 300);
    // Sample 511 is the last one of the default 512-sample block.
    input.addEvent (juce::MidiMessage::noteOff (2, 64, (juce::uint8)40), 511);

    for (int block = 0; block < 3; ++block)
        EXPECT_EQ (describe (host.process (input)), describe (input)) << "block " << block;
}
