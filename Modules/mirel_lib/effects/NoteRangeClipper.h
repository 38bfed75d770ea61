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

    int getLow() const noexcept { return lowNote.load(); }
    int getHigh() const noexcept { return highNote.load(); }

private:
    std::atomic<int> lowNote{0};
    std::atomic<int> highNote{127};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteRangeClipper)
};
} // namespace mirel
