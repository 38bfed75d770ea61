#pragma once

namespace mirel
{
/**
    The input note latch. While latching, releasing keys sends nothing: the
    released notes sound on until a key is pressed while no key is down, and
    then all withheld note-offs go out just before that note-on. A key pressed
    while others are down adds to the latched chord. Turning the latch off
    releases everything at the start of the next block.

    Keys are told apart by channel and note number. Other events pass at their
    positions. The keys down are followed on every block, latching or not.
    processBlock runs on the audio thread; setLatchEnabled may be
    called from any thread.
*/
class NoteLatcher : public MidiEffectProcessor
{
public:
    NoteLatcher();

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using MidiEffectProcessor::processBlock;

    /** Turning the latch off also requests a flush of the withheld note-offs in the next block. */
    void setLatchEnabled (bool shouldLatch) noexcept;
    bool isLatchEnabled() const noexcept { return latchEnabled.load(); }

    /** Adds every withheld note-off to the buffer at the given position, in the
        order they were withheld, and forgets them. Audio thread. */
    void flush (juce::MidiBuffer& buffer, int samplePosition);

    /** Forgets the keys down and the withheld note-offs without sending anything, for when
        the keys' notes were released elsewhere and the latch will not see the keys go up
        (the plug-in switched off). Audio thread. */
    void forgetKeys() noexcept;

    /** The keys down as the latch sees them: kept whether or not it latches. Audio thread. */
    int getNumKeysDown() const noexcept { return keysDown.size(); }

    /** True while the key of that channel (1-16) and note went down and not up, as the latch
        saw it. Audio thread. */
    bool isKeyDown (int channel, int note) const noexcept;

private:
    // One entry per channel and note at most, so these never outgrow 16 * 128.
    static constexpr int maxKeys = 16 * 128;
    using KeyList = ReservedArray<juce::MidiMessage, maxKeys>;

    void flush (MidiBufferAppender& out, int samplePosition);
    void pressKey (const juce::MidiMessage&, int samplePosition);
    void releaseKey (const juce::MidiMessage&);
    void addKeyDown (const juce::MidiMessage&);
    void removeKeyDown (const juce::MidiMessage&);

    std::atomic<bool> latchEnabled{true};
    std::atomic<bool> flushPending{false};
    KeyList keysDown;
    KeyList withheldNoteOffs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteLatcher)
};
} // namespace mirel
