#pragma once

namespace mirel
{
/** The bar and beat ruler above the note grid: a mark and a label on every beat of the shown
    length, bar numbers on bar starts ("3.2" for the second beat of bar 3, beat labels only when
    beats are at least 40 pixels apart), dimmed marks after the phrase's end and a triangle that
    points at the end. Opaque and buffered. The piano roll sets its lengths; message thread only.

    Before its lengths are set (shown length 0) it paints only its background. */
class NoteEditorTimeline : public MusicGridBase
{
public:
    enum ColourIds
    {
        textColourId = 0x2000080,      ///< marks, labels and the end marker
        backgroundColourId = 0x2000081 ///< the ruler's ground
    };

    NoteEditorTimeline();

    /** Stores the time signature, the phrase's length and the shown length in ticks, then repaints. */
    void setTimeSignatureAndLengths (TimeSignature newTimeSignature, int phraseLength, int shownLength);

    int getPhraseLengthInTicks() const { return phraseLengthInTicks; }
    int getShownLengthInTicks() const { return shownLengthInTicks; }

    void paint (juce::Graphics&) override;

private:
    int phraseLengthInTicks = 0;
    int shownLengthInTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteEditorTimeline)
};
} // namespace mirel
