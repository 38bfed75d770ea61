#pragma once

namespace mirel
{
/**
    Base of the effects that rewrite a block's MIDI. Subclasses build the
    block's new events into `output` (cleared for them, its storage kept) and
    call replaceWith, so processBlock allocates nothing for any block that fits
    the reserved storage.
*/
class MidiEffectProcessor : public BaseEffectProcessor
{
public:
    MidiEffectProcessor() { output.ensureSize (reservedMidiBufferBytes); }

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

protected:
    /** Swaps the built events into the caller's buffer. Audio thread. */
    void replaceWith (juce::MidiBuffer& midi) noexcept
    {
        midi.swapWith (output);
        output.clear();
    }

    /** Adds a note event to `output` with its velocity byte replaced by the given
        value, limited to 0-127. A note-on keeps a velocity of at least 1, so it never
        turns into a note-off, and a note-on of velocity 0 stays a note-off. */
    void addNoteWithVelocity (const juce::MidiMessageMetadata& note, int velocity)
    {
        juce::uint8 bytes[3] = {note.data[0], note.data[1], note.data[2]};
        const auto isNoteOn = bytes[0] >= 0x90;

        if (!isNoteOn || bytes[2] > 0)
            bytes[2] = (juce::uint8)juce::jlimit (isNoteOn ? 1 : 0, 127, velocity);

        output.addEvent (bytes, 3, note.samplePosition);
    }

    juce::MidiBuffer output;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiEffectProcessor)
};
} // namespace mirel
