#pragma once

namespace mirel
{
/**
    Base of the effects that rewrite a block's MIDI. Subclasses add the block's
    new events with addToOutput (in constant time each, when they come in sample
    order) and call replaceWith, so processBlock allocates nothing for any block
    that fits the reserved storage. An effect that only changes velocities changes
    them in the block itself with setNoteVelocity.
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
        appender.restart();
    }

    /** Adds an event to `output`, in constant time when events come in sample order. Every event
        of `output` goes in through these. */
    void addToOutput (const juce::MidiMessageMetadata& metadata) { appender.add (metadata); }
    void addToOutput (const juce::MidiMessage& message, int samplePosition)
    {
        appender.add (message, samplePosition);
    }

    MidiBufferAppender& getOutput() noexcept { return appender; }

    /** Replaces the velocity byte of a note event of the block being processed by the
        given value, limited to 0-127, where the event lies. A note-on keeps a velocity of
        at least 1, so it never turns into a note-off, and a note-on of velocity 0 stays a
        note-off. */
    static void setNoteVelocity (const juce::MidiMessageMetadata& note, int velocity) noexcept
    {
        auto* bytes = bytesToRewrite (note);
        const auto isNoteOn = bytes[0] >= 0x90;

        if (!isNoteOn || bytes[2] > 0)
            bytes[2] = (juce::uint8)juce::jlimit (isNoteOn ? 1 : 0, 127, velocity);
    }

private:
    juce::MidiBuffer output;
    MidiBufferAppender appender{output};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiEffectProcessor)
};
} // namespace mirel
