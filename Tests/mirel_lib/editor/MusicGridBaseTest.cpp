/*
 * Checks how the grid converts between ticks and x, and between rows and y, then how its lines are
 * drawn. Sizes are chosen so that conversions are easy to follow, mostly 10 ticks per pixel. The
 * conversions depend on the component's size, its length in ticks, the grid step and the row
 * range, so the tests set these before asking. The drawing tests read line opacity from a
 * transparent image, where overlapping layers can be told apart.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Overrides the length, which is 960 in the base class, with one the tests can change at any time.
struct Grid : public mirel::MusicGridBase
{
    int getLengthInTicks() const override { return length; }
    int length = 3840;
};
} // namespace

TEST (MusicGridBase, TicksMapToXRoundedToEvenAndClamped)
{
    mirel::MusicGridBase base;
    base.setSize (960, 100);
    EXPECT_EQ (base.getLengthInTicks(), 960);

    for (auto [tick, x] : {std::pair{480, 480}, {0, 0}, {960, 960}, {5000, 960}, {-10, 0}})
        EXPECT_EQ (base.tickToX (tick), x) << tick;

    base.setSize (2, 10);
    // 240 x 2 / 960 is 0.5 and 720 x 2 / 960 is 1.5; these go to 0 and 2.
    EXPECT_EQ (base.tickToX (240), 0) << "0.5 rounds to even";
    EXPECT_EQ (base.tickToX (720), 2) << "1.5 rounds to even";
}

TEST (MusicGridBase, XMapsToTicksAndSnapsToTheNearestGridLine)
{
    Grid grid;
    grid.setSize (384, 100); // 10 ticks per pixel, one bar

    struct Case
    {
        int x;
        bool snap;
        int tick;
    };
    // The default grid step is 240 ticks. Pixel 11 is tick 110, below the halfway point of 120,
    // and snaps to 0. Pixel 12 is exactly 120 and goes up to 240, so ties go upwards here, unlike
    // in tickToX. Positions outside the component are clamped to the ends.
    const Case cases[] = {
        {11, false, 110},  {11, true, 0},     {12, true, 240},   {36, true, 480},
        {384, true, 3840}, {383, true, 3840}, {500, true, 3840}, {-20, true, 0},
    };

    for (const auto& k : cases)
        EXPECT_EQ (grid.xToTick (k.x, k.snap), k.tick) << k.x << (k.snap ? " snapped" : "");

    grid.setGridLength (mirel::NoteLength (8, mirel::NoteLength::Dotted));
    EXPECT_EQ (grid.getGridTicks(), 720);
    EXPECT_EQ (grid.xToTick (36, true), 720);
    // The range is the whole grid cell around the point: about tick 1000 lies between 720 and
    // 1440.
    EXPECT_EQ (grid.getGridRangeAt ({100.9f, 3.0f}), juce::Range<int> (720, 1440));
    EXPECT_EQ (grid.getGridRangeAt ({0.0f, 3.0f}), juce::Range<int> (0, 720));
}

TEST (MusicGridBase, RowsCountUpFromTheBottomAndStayInRange)
{
    Grid grid;
    grid.setSize (100, 128);

    // With 128 rows of one pixel each, the row is 127 - y, and y values beyond the component give
    // the nearest end row.
    for (auto [y, row] : {std::pair{0, 127}, {127, 0}, {64, 63}, {63, 64}, {-5, 127}, {500, 0}})
        EXPECT_EQ (grid.getRowAt ({3, y}), row) << "y " << y;

    // The end is exclusive: four rows, 0 to 3, each 25 pixels high in a height of 100.
    grid.setRowRange ({0, 4});
    grid.setSize (100, 100);
    EXPECT_EQ (grid.getRowBounds (0), juce::Rectangle<int> (0, 75, 100, 25));
    EXPECT_EQ (grid.getRowBounds (3), juce::Rectangle<int> (0, 0, 100, 25));
    // A quarter of the way to halfway through the 3840 ticks is x 25 to 50, and row 1 is the
    // second from the bottom.
    EXPECT_EQ (grid.getNoteBounds (960, 1920, 1), juce::Rectangle<int> (25, 50, 25, 25));
    EXPECT_EQ (grid.getNoteBounds (960, 1920, -1), juce::Rectangle<int> (25, 0, 25, 100))
        << "no row: full height";
}

TEST (MusicGridBase, ThinRowsOverlapInsteadOfVanishing)
{
    Grid grid;
    // 128 rows in 100 pixels leaves about 0.78 pixels per row, so some rows must share one to keep
    // a height of at least 1.
    grid.setSize (50, 100);

    for (int row = 0; row < 128; ++row)
        EXPECT_GE (grid.getRowBounds (row).getHeight(), 1) << row;

    EXPECT_EQ (grid.getRowBounds (1), grid.getRowBounds (2)) << "neighbours share a pixel";
    EXPECT_EQ (grid.getRowBounds (0).getBottom(), 100);
    EXPECT_EQ (grid.getRowBounds (127).getY(), 0);
}

TEST (MusicGridBase, EmptySizesAnswerZeroInsteadOfDividing)
{
    Grid grid;
    grid.setSize (0, 0);
    EXPECT_EQ (grid.xToTick (10, true), 0);
    EXPECT_EQ (grid.tickToX (100), 0);
    EXPECT_EQ (grid.yToRow (5), 0);
    // The position falls back to tick 0, so the first grid cell is returned.
    EXPECT_EQ (grid.getGridRangeAt ({3.0f, 3.0f}), juce::Range<int> (0, 240));

    grid.setSize (100, 100);
    grid.length = 0; // the row column shows no ticks
    EXPECT_EQ (grid.tickToX (100), 0);

    grid.setRowRange ({5, 5});
    // An empty row range answers with its start.
    EXPECT_EQ (grid.yToRow (50), 5);
    EXPECT_EQ (grid.getRowBounds (2).getHeight(), 0);
}

TEST (MusicGridBase, GridBeatAndBarLinesLayerInOrder)
{
    riffloom::test::TestLookAndFeel lf;
    Grid grid;
    grid.setLookAndFeel (&lf);
    grid.length = 7680; // two bars of 4/4
    grid.setSize (768, 10);

    const auto lineAlpha = [&] (mirel::NoteLength step, int tick)
    {
        grid.setGridLength (step);
        juce::Image image (juce::Image::ARGB, 768, 10, true);
        juce::Graphics g (image);
        lf.drawMusicGrid (g, grid);
        return (int)image.getPixelAt (tick / 10, 5).getAlpha();
    };

    // Opacity of one layer over another is a + b - a x b / 255. A half-opaque beat line over a
    // faint grid line gives 128 + 26 - 13 = 141.
    const auto faint = 26, beatOverGrid = 128 + 26 - 128 * 26 / 255, bar = 255;
    // A default-constructed NoteLength is a straight sixteenth, 240 ticks.
    const mirel::NoteLength sixteenth, quarter (4, mirel::NoteLength::Straight),
        dottedEighth (8, mirel::NoteLength::Dotted);

    struct Case
    {
        mirel::NoteLength step;
        int tick, alpha;
    };
    // Beat lines appear only where a grid line falls too: with a dotted eighth of 720 ticks, beat
    // 960 stays empty, but 2880 is both 4 x 720 and 3 x 960.
    const Case cases[] = {
        {sixteenth, 240, faint}, {sixteenth, 960, beatOverGrid},
        {sixteenth, 3840, bar},  {sixteenth, 0, bar},
        {sixteenth, 1000, 0},    {quarter, 960, beatOverGrid},
        {quarter, 480, 0},       {dottedEighth, 720, faint},
        {dottedEighth, 960, 0},  {dottedEighth, 2880, beatOverGrid},
    };

    for (const auto& k : cases)
        EXPECT_NEAR (lineAlpha (k.step, k.tick), k.alpha, 1) << k.step.getLabel() << " at " << k.tick;

    // The faint lines are the grid colour darkened by 0.4.
    grid.setGridLength (sixteenth);
    juce::Image image (juce::Image::ARGB, 768, 10, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        lf.drawMusicGrid (g, grid);
    }
    const auto expected = juce::Colours::black.interpolatedWith (
        juce::Colour (riffloom::test::TestLookAndFeel::gridLine).darker (0.4f), 26.0f / 255.0f);
    // Tick 240 is at x 24, a faint line. One step of tolerance allows for rounding in the blend.
    // Tick 3840 at x 384 is a bar line, which hides what is beneath.
    EXPECT_NEAR (image.getPixelAt (24, 5).getRed(), expected.getRed(), 1);
    EXPECT_EQ (image.getPixelAt (384, 5), juce::Colour (riffloom::test::TestLookAndFeel::gridLine));

    grid.setLookAndFeel (nullptr);
}

TEST (MusicGridBase, GridLinesCoverAPartialRepaintBelowTheTop)
{
    riffloom::test::TestLookAndFeel lf;
    Grid grid;
    grid.setLookAndFeel (&lf);
    grid.setSize (384, 100);

    juce::Image image (juce::Image::ARGB, 384, 100, true);
    {
        juce::Graphics g (image);
        // The clip starts at y 60 and is 40 high. Lines that took 40 as their bottom edge would
        // end above it, so both the first and the last visible row are sampled.
        g.reduceClipRegion (0, 60, 384, 40); // only the lower part is repainted
        lf.drawMusicGrid (g, grid);
    }

    EXPECT_EQ (image.getPixelAt (0, 99), juce::Colour (riffloom::test::TestLookAndFeel::gridLine))
        << "bar line";
    EXPECT_EQ (image.getPixelAt (0, 60), juce::Colour (riffloom::test::TestLookAndFeel::gridLine));
    EXPECT_GT (image.getPixelAt (96, 80).getAlpha(), 0) << "beat line";
    EXPECT_EQ (image.getPixelAt (0, 59).getAlpha(), 0) << "nothing outside the clip";

    grid.setLookAndFeel (nullptr);
}
