/*
 * Paints the lane's backdrop from the grid's current state into a cached image, so a change to the
 * grid alone shows only after repaint() is called here.
 */
namespace mirel
{
namespace
{
    // Colour ids of the note grid family, defined with the piano roll.
    constexpr int laneBackgroundColourId = NoteGridColourIds::backgroundColourId;
    constexpr int laneLineColourId = NoteGridColourIds::lineColourId;
} // namespace

SliderSectionBackground::SliderSectionBackground (MusicGridBase& gridToDraw)
    : grid (gridToDraw)
{
    setBufferedToImage (true);
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

void SliderSectionBackground::paint (juce::Graphics& g)
{
    // Must cover the whole area, as setOpaque promises.
    g.fillAll (findColour (laneBackgroundColourId));

    // A look-and-feel without these methods leaves the plain fill.
    if (auto* methods = dynamic_cast<MusicGridBase::LookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawMusicGrid (g, grid);

    const auto range = grid.getRowRange();

    if (range.getStart() < 0 && range.getLength() > 0)
    {
        // Row values grow upwards, so zero lies range-end rows below the top: for -24 to 24 at
        // height 96, 96 / 48 * 24 gives y = 48.
        const auto y =
            juce::roundToInt ((float)getHeight() / (float)range.getLength() * (float)range.getEnd());
        g.setColour (findColour (laneLineColourId).withAlpha ((juce::uint8)51));
        g.fillRect (0, y, getWidth(), 1);
    }
}
} // namespace mirel
