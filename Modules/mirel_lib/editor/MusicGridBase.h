#pragma once

namespace mirel
{
/** Base of every editor component whose x axis is musical time (960 ticks per quarter
    note) and whose y axis is a band of numbered rows counted upward from the bottom edge.

    It maps ticks to x and rows to y and back, holds the snapping grid and the time signature,
    and declares the look-and-feel interface that draws the bar, beat and grid lines. It paints
    nothing itself: subclasses call drawMusicGrid from their own paint. Value lanes use the
    row axis as their value axis. Message thread only.

    A component with no width, no shown length or no rows maps everything to 0 (or to the
    first row) instead of dividing by zero. */
class MusicGridBase : public juce::Component
{
public:
    enum ColourIds
    {
        gridLineColourId = 0x2000100 ///< bar, beat and grid lines
    };

    /** Implemented by the look-and-feel that draws music grids. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawMusicGrid (juce::Graphics&, MusicGridBase&) = 0;
    };

    MusicGridBase();
    ~MusicGridBase() override;

    /** Stores the time signature used for bar and beat lines. */
    virtual void setTimeSignature (TimeSignature newTimeSignature);

    /** The number of ticks the full width shows; one quarter note here. */
    virtual int getLengthInTicks() const;

    /** width x tick / length, rounded to nearest and clamped to 0 .. width. */
    int tickToX (int tick) const;

    /** tickToX for a shown length looked up once, for passes over every note of a long phrase. */
    int tickToX (int tick, int lengthInTicks) const;

    /** x = tickToX (startTick), width up to tickToX (endTick); a row below 0 spans the full height. */
    juce::Rectangle<int> getNoteBounds (int startTick, int endTick, int row) const;
    juce::Rectangle<int> getNoteBounds (int startTick, int endTick, int row, int lengthInTicks) const;

    /** The full-width band of a row; at least one pixel tall, so thin rows overlap rather than vanish. */
    juce::Rectangle<int> getRowBounds (int row) const;

    /** The tick at x (truncated); with snapToGrid the nearest grid line, clamped to 0 .. length. */
    int xToTick (int x, bool snapToGrid) const;

    /** The grid cell [start, start + grid) holding the point's x; empty below a 1-tick grid. */
    juce::Range<int> getGridRangeAt (juce::Point<float> point) const;

    /** The row at y, kept within the row range. */
    int yToRow (int y) const;
    int getRowAt (juce::Point<int> point) const { return yToRow (point.y); }

    /** Replacing the grid or the rows does not repaint. */
    NoteLength getGridLength() const { return gridLength; }
    void setGridLength (NoteLength newGridLength);
    int getGridTicks() const { return gridLength.getTicks(); }

    TimeSignature getTimeSignature() const { return timeSignature; }

    juce::Range<int> getRowRange() const { return rowRange; }
    void setRowRange (juce::Range<int> newRowRange);

protected:
    juce::Range<int> rowRange{0, 128};
    NoteLength gridLength;
    TimeSignature timeSignature;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MusicGridBase)
};
} // namespace mirel
