#pragma once

namespace mirel
{
/**
    Drops every note-on and note-off whose note number lies outside low to high
    (inclusive); every other event passes. The two ends never cross: setting one
    past the other drags the other along.

    processBlock runs on the audio thread; the setters may be called from any thread.
*/
class NoteRangeClipper : public MidiEffectProcessor
{
public:
    NoteRangeClipper() = default;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using MidiEffectProcessor::processBlock;

    void setLow (int note) noexcept;
    void setHigh (int note) noexcept;

    int getLow() const noexcept { return lowOf (range.load()); }
    int getHigh() const noexcept { return highOf (range.load()); }

    /** Both ends from one read, for a block that needs them more than once. */
    juce::Range<int> getRange() const noexcept
    {
        const auto ends = range.load();
        return {lowOf (ends), highOf (ends) + 1};
    }

    /** processBlock with ends the caller read (getRange): notes from range.getStart() to
        range.getEnd() - 1 pass. */
    void clip (juce::MidiBuffer& midi, juce::Range<int> notes);

private:
    // Both ends live in one word, so the audio thread never sees one end moved and the
    // other not yet dragged along (a block in which even released notes were dropped).
    static juce::uint64 pack (int low, int high) noexcept
    {
        return ((juce::uint64) (juce::uint32)low << 32) | (juce::uint32)high;
    }

    static int lowOf (juce::uint64 packed) noexcept { return (int)(juce::uint32) (packed >> 32); }
    static int highOf (juce::uint64 packed) noexcept { return (int)(juce::uint32)packed; }

    std::atomic<juce::uint64> range{pack (0, 127)};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteRangeClipper)
};
} // namespace mirel
