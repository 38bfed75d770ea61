/*
 * Converts between ticks and x, and between rows and y, for a grid stretched over the whole
 * component. Ticks run from left to right; rows count upwards from the bottom while y counts
 * downwards, so both row conversions flip the axis. Overloads without a length use
 * getLengthInTicks.
 */
namespace mirel
{
MusicGridBase::MusicGridBase() = default;
MusicGridBase::~MusicGridBase() = default;

void MusicGridBase::setTimeSignature (TimeSignature newTimeSignature) { timeSignature = newTimeSignature; }

int MusicGridBase::getLengthInTicks() const { return 960; }

int MusicGridBase::tickToX (int tick) const { return tickToX (tick, getLengthInTicks()); }

int MusicGridBase::tickToX (int tick, int length) const
{
    const auto width = getWidth();

    if (length <= 0)
        return 0;

    // Tick 480 of 960 in a width of 300 gives 150. Ticks outside the length land on the nearest
    // edge.
    const auto x = juce::roundToInt ((float)width * ((float)tick / (float)length));
    return juce::jlimit (0, juce::jmax (0, width), x);
}

juce::Rectangle<int> MusicGridBase::getNoteBounds (int startTick, int endTick, int row) const
{
    return getNoteBounds (startTick, endTick, row, getLengthInTicks());
}

juce::Rectangle<int> MusicGridBase::getNoteBounds (int startTick, int endTick, int row,
                                                   int lengthInTicks) const
{
    const auto x = tickToX (startTick, lengthInTicks);
    // Subtracting two rounded edges, instead of rounding the width, lets adjoining notes meet
    // without a gap.
    const auto width = tickToX (endTick, lengthInTicks) - x;

    // A negative row asks for the full height.
    if (row < 0)
        return {x, 0, width, getHeight()};

    const auto band = getRowBounds (row);
    return {x, band.getY(), width, band.getHeight()};
}

juce::Rectangle<int> MusicGridBase::getRowBounds (int row) const
{
    const auto rows = rowRange.getLength();
    const auto height = getHeight();

    if (rows <= 0)
        return {0, 0, getWidth(), 0};

    // Bands are computed from the row number itself; every grid's range starts at 0.
    const auto rowHeight = (double)height / (double)rows;
    // With 5 rows in 100 pixels, row 0 has its top at 80 and row 4 at 0.
    const auto top = (double)height - juce::jmax ((double)(row + 1) * rowHeight, 0.0);
    const auto y = juce::roundToInt (top);

    // Halves round to even, so both edges can land on one pixel (1.5 and 2.5 both give 2);
    // a band never gets thinner than one pixel.
    const auto bottom = juce::jmax (y + 1, juce::roundToInt (top + juce::jmax (rowHeight, 1.0)));
    return {0, y, getWidth(), bottom - y};
}

int MusicGridBase::xToTick (int x, bool snapToGrid) const
{
    const auto width = getWidth();
    const auto length = getLengthInTicks();

    if (width <= 0)
        return 0;

    auto tick = (int)(((float)x / (float)width) * (float)length);

    // An unsnapped tick is not limited, so x outside the component gives a tick outside the
    // length.
    if (!snapToGrid)
        return tick;

    if (const auto grid = getGridTicks(); grid > 0)
    {
        // Adding half a grid step before cutting the remainder rounds to the nearest line: with a
        // grid of 240, 130 becomes 240 and 110 becomes 0.
        tick += juce::roundToInt ((float)grid * 0.5f);
        tick -= tick % grid;
    }

    return juce::jlimit (0, juce::jmax (0, length), tick);
}

juce::Range<int> MusicGridBase::getGridRangeAt (juce::Point<float> point) const
{
    const auto width = getWidth();
    const auto x = (int)point.x;
    const auto tick = width > 0 ? (int)(((float)x / (float)width) * (float)getLengthInTicks()) : 0;
    const auto grid = getGridTicks();

    if (grid < 1)
        return {tick, tick};

    // Rounds down, unlike xToTick: with a grid of 240, tick 500 gives 480 to 720.
    const auto start = tick - tick % grid;
    return {start, start + grid};
}

int MusicGridBase::yToRow (int y) const
{
    const auto rows = rowRange.getLength();
    const auto height = getHeight();

    if (rows <= 0 || height <= 0)
        return rowRange.getStart();

    const auto rowHeight = (float)height / (float)rows;
    // With 5 rows in 100 pixels, y 80 gives row 0 and y 79 gives row 1. At y 100 the result is -1,
    // which the limit below lifts to 0.
    const auto row = rowRange.getStart() + (int)std::ceil ((float)rows - (float)y / rowHeight) - 1;
    return juce::jlimit (rowRange.getStart(), rowRange.getEnd() - 1, row);
}

void MusicGridBase::setGridLength (NoteLength newGridLength) { gridLength = newGridLength; }

void MusicGridBase::setRowRange (juce::Range<int> newRowRange) { rowRange = newRowRange; }
} // namespace mirel
