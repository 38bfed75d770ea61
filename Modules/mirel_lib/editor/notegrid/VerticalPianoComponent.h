#pragma once

namespace mirel
{
/** The keyboard column beside the note grid's rows: black and white keys on the rows of the row
    range, with the octave name ("C-2" .. "C8", middle C 60 is "C3") on every C. It shows no ticks
    (length 0). Message thread only. */
class VerticalPianoComponent : public MusicGridBase
{
public:
    VerticalPianoComponent();

    /** Stores the row range and repaints (the base's setter does not repaint). */
    void setRowRange (juce::Range<int> newRowRange);

    int getLengthInTicks() const override { return 0; }

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalPianoComponent)
};
} // namespace mirel
