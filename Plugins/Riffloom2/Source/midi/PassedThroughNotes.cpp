/*
 * Remembers what was sent, in one pitch entry per channel and input key and one flag per channel
 * and hold pedal, so that it can be released later. noteOn fills an entry, noteOff and
 * releaseNotes empty it, and numKeysOut has to follow each of these changes, since isEmpty and
 * releaseNotes rely on it. The pedal flags come from controllerSent, so the caller has to report
 * the controllers it sends.
 */
#include "midi/PassedThroughNotes.h"

PassedThroughNotes::PassedThroughNotes() { outputPitches.fill (-1); }

void PassedThroughNotes::noteOn (juce::MidiBuffer& out, const juce::MidiMessage& noteOn, int outputPitch,
                                 int sampleOffset)
{
    const auto channel = noteOn.getChannel();
    const auto key = noteOn.getNoteNumber();

    if (!isValidChannel (channel) || !juce::isPositiveAndBelow (key, 128)
        || !juce::isPositiveAndBelow (outputPitch, 128))
        return;

    // Channels count from 1, so channel 2 with key 60 uses entry 1 * 128 + 60 = 188.
    auto& pitch = outputPitches[(size_t)((channel - 1) * 128 + key)];

    // A key that is already out only changes its pitch, so the count stays. Its note-off is added
    // first and therefore comes before the new note-on at the same offset.
    if (pitch >= 0)
        out.addEvent (juce::MidiMessage::noteOff (channel, pitch, (juce::uint8)0), sampleOffset);
    else
        ++numKeysOut;

    pitch = (juce::int8)outputPitch;
    auto moved = noteOn;
    moved.setNoteNumber (outputPitch);
    out.addEvent (moved, sampleOffset);
}

bool PassedThroughNotes::noteOff (juce::MidiBuffer& out, const juce::MidiMessage& message, int sampleOffset)
{
    const auto channel = message.getChannel();
    const auto key = message.getNoteNumber();

    if (!isValidChannel (channel) || !juce::isPositiveAndBelow (key, 128))
        return false;

    auto& pitch = outputPitches[(size_t)((channel - 1) * 128 + key)];

    if (pitch < 0)
        return false;

    out.addEvent (juce::MidiMessage::noteOff (channel, pitch, message.getVelocity()), sampleOffset);
    pitch = -1;
    --numKeysOut;
    return true;
}

void PassedThroughNotes::controllerSent (int channel, int controller, int value) noexcept
{
    const auto index = pedalIndex (controller);

    if (index >= 0 && isValidChannel (channel))
        pedalsDown[(size_t)((channel - 1) * numPedals + index)] = value >= 64;
}

// Reads the flag without changing it: a release that goes out must also be given to
// controllerSent, or releasePedals would send another.
bool PassedThroughNotes::isPedalRelease (int channel, int controller, int value) const noexcept
{
    const auto index = pedalIndex (controller);
    return index >= 0 && isValidChannel (channel) && value < 64
           && pedalsDown[(size_t)((channel - 1) * numPedals + index)];
}

bool PassedThroughNotes::isEmpty() const noexcept
{
    return numKeysOut == 0
           && std::none_of (pedalsDown.begin(), pedalsDown.end(), [] (bool down) { return down; });
}

void PassedThroughNotes::releaseAll (juce::MidiBuffer& out, int sampleOffset)
{
    releaseNotes (out, sampleOffset);
    releasePedals (out, sampleOffset);
}

void PassedThroughNotes::releaseNotes (juce::MidiBuffer& out, int sampleOffset)
{
    for (size_t i = 0; i < outputPitches.size() && numKeysOut > 0; ++i)
    {
        if (outputPitches[i] >= 0)
        {
            // The index gives the channel back: entry 188 is 188 / 128 + 1 = 2.
            out.addEvent (juce::MidiMessage::noteOff ((int)i / 128 + 1, outputPitches[i], (juce::uint8)0),
                          sampleOffset);
            outputPitches[i] = -1;
            --numKeysOut;
        }
    }
}

void PassedThroughNotes::releasePedals (juce::MidiBuffer& out, int sampleOffset)
{
    for (size_t i = 0; i < pedalsDown.size(); ++i)
    {
        if (pedalsDown[i])
        {
            // Entry 4 is channel 4 / 3 + 1 = 2 and pedals[4 % 3], controller 66.
            out.addEvent (
                juce::MidiMessage::controllerEvent ((int)i / numPedals + 1, pedals[i % numPedals], 0),
                sampleOffset);
            pedalsDown[i] = false;
        }
    }
}

void PassedThroughNotes::clear() noexcept
{
    outputPitches.fill (-1);
    pedalsDown.fill (false);
    numKeysOut = 0;
}
