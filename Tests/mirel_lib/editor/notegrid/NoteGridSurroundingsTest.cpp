/*
 * Paints the ruler, the row background, the piano keys, the small overlays and the cursor image
 * into pictures, then checks single pixels or counts of them. The ruler and the grid get known
 * colours through a look and feel, so a pixel can be compared exactly or against a neighbour that
 * should be bare. The points read follow from the sizes and lengths set in each test, so changing
 * one of those means working the points out again. The last test paints nothing and compares the
 * cursors the editor reports in each mode.
 */
#include "NoteGridTestSupport.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
constexpr juce::uint32 rulerText = 0xffc0c0c0, rulerGround = 0xff101010, stripe = 0xff505a64,
                       ground = 0xff283038;

// The look and feel is declared before the ruler that uses it and so is destroyed after it; the
// destructor also takes it off the ruler before any member goes.
struct RulerFixture
{
    RulerFixture()
    {
        lookAndFeel.setColour (mirel::NoteEditorTimeline::textColourId, juce::Colour (rulerText));
        lookAndFeel.setColour (mirel::NoteEditorTimeline::backgroundColourId, juce::Colour (rulerGround));
        ruler.setLookAndFeel (&lookAndFeel);
    }
    ~RulerFixture() { ruler.setLookAndFeel (nullptr); }

    // Lengths are in ticks, 3840 to a bar of 4/4. Size and lengths are set on every call, so one
    // ruler can be painted in several states in turn.
    juce::Image paint (int width, int phraseLength, int shownLength)
    {
        ruler.setSize (width, 40);
        ruler.setTimeSignatureAndLengths ({}, phraseLength, shownLength);
        return renderToImage (ruler);
    }

    /** Whether anything is drawn in an area (from y 2 down): pixels that differ from the top
        of their own column, where no mark or label reaches. */
    static bool hasInk (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Each column is held against its own pixel at y 1, so a background that changes from left
        // to right does not count as ink. An empty area gives false.
        for (int x = area.getX(); x < area.getRight(); ++x)
            for (int y = juce::jmax (2, area.getY()); y < area.getBottom(); ++y)
                if (image.getPixelAt (x, y) != image.getPixelAt (x, 1))
                    return true;
        return false;
    }

    TestLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel fonts{lookAndFeel};
    mirel::NoteEditorTimeline ruler;
};
} // namespace

TEST (NoteEditorTimeline, MarksBarsAndBeatsAndDimsWhatLiesBeyondThePhrase)
{
    RulerFixture f;
    EXPECT_FALSE (RulerFixture::hasInk (f.paint (768, 0, 0), {0, 0, 768, 40})) << "before its first lengths";

    // Two bars of 4/4 over 768 pixels: a beat every 96 pixels. Bar marks start at y 30, beat marks at 32.
    auto image = f.paint (768, 7680, 7680);
    // At 10 ticks a pixel the second bar, tick 3840, falls on x 384, and x 380 is bare ground at
    // the same height.
    EXPECT_NE (image.getPixelAt (384, 30), image.getPixelAt (380, 30));
    EXPECT_EQ (image.getPixelAt (96, 31), image.getPixelAt (100, 31));
    // Beat 2 is tick 960, x 96. Nothing at y 31 but a mark at y 33 tells it from the longer bar
    // mark.
    EXPECT_NE (image.getPixelAt (96, 33), image.getPixelAt (100, 33));
    // The area starts two pixels right of the mark and ends above it, so only the right half of
    // the label can give ink here.
    EXPECT_TRUE (RulerFixture::hasInk (image, {386, 0, 12, 28})) << "bar number 2 centred on its mark";
    // The text and ground colours are greys, so one channel is enough to measure how bright the
    // mark is.
    const auto insideMark = image.getPixelAt (384, 37).getRed();

    // A phrase of one bar: no number on the bar that starts at its end, and the marks after it dimmed.
    image = f.paint (768, 3840, 7680);
    EXPECT_FALSE (RulerFixture::hasInk (image, {386, 0, 12, 28}));
    // The mark at x 384 lies exactly on the end of the one-bar phrase and already counts as beyond
    // it.
    EXPECT_LT (image.getPixelAt (384, 37).getRed(), insideMark - 20);
    EXPECT_TRUE (RulerFixture::hasInk (image, {379, 10, 5, 20})) << "the end triangle points left at the end";
    EXPECT_FALSE (RulerFixture::hasInk (image, {385, 10, 5, 20}));

    // Beat labels (1.2 at x 50 here) only when beats are at least 40 pixels apart.
    EXPECT_TRUE (RulerFixture::hasInk (f.paint (400, 0, 7680), {40, 0, 20, 28}));
    // 7680 ticks are eight beats: over 400 pixels they are 50 apart and labelled, over 300 only
    // 37.5 and not. The area lies around x 37.5, where the label would be.
    EXPECT_FALSE (RulerFixture::hasInk (f.paint (300, 0, 7680), {28, 0, 20, 28}));
}

TEST (NoteEditorBackground, ShadesRowsByTheEditorsRuleUnderTheGridLines)
{
    NoteGridFixture f;
    f.lookAndFeel.setColour (mirel::NoteGridColourIds::rowStripeColourId, juce::Colour (stripe));
    f.lookAndFeel.setColour (mirel::NoteGridColourIds::backgroundColourId, juce::Colour (ground));
    // Rows count from the bottom, 10 pixels each, so row 0 is read at y 155 and row 5 at y 105.
    // Column 30 keeps clear of the bar line at x 0 and the beat at x 96.
    const auto rowPixel = [&] (const juce::Image& image, int row)
    { return image.getPixelAt (30, 155 - row * 10); };

    auto image = renderToImage (f.editor);
    EXPECT_EQ (rowPixel (image, 0), juce::Colour (stripe));
    EXPECT_EQ (rowPixel (image, 1), juce::Colour (ground)) << "a black key's row";
    EXPECT_EQ (rowPixel (image, 5), juce::Colour (stripe));
    // Row 1 covers y 140 to 149, so this is its lowest line of pixels.
    EXPECT_EQ (image.getPixelAt (30, 149), juce::Colour (ground).darker (0.2f)) << "outlined a little darker";
    EXPECT_EQ (image.getPixelAt (0, 145), juce::Colour (TestLookAndFeel::gridLine)) << "bar line on top";

    // A row for which the rule gives true takes the background colour and the others take the
    // stripe, so the odd row 5 turns from stripe to ground.
    f.editor.isShadedRow = [] (int row) { return row % 2 == 1; };
    f.editor.sendLookAndFeelChange(); // how a change of the rows' look reaches the grid
    image = renderToImage (f.editor);
    EXPECT_EQ (rowPixel (image, 5), juce::Colour (ground));
    EXPECT_EQ (rowPixel (image, 6), juce::Colour (stripe));
}

TEST (VerticalPianoComponent, DrawsKeysOnTheRowsAndNamesEveryC)
{
    TestLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel fonts (lookAndFeel);
    mirel::VerticalPianoComponent keys;
    EXPECT_EQ (keys.getLengthInTicks(), 0);
    keys.setRowRange ({0, 12});
    keys.setSize (40, 120);

    const auto image = renderToImage (keys);
    // Twelve rows on 120 pixels, counted from the bottom: row 1 covers y 100 to 109 and row 2
    // covers y 90 to 99.
    EXPECT_EQ (image.getPixelAt (20, 105), juce::Colours::black) << "row 1";
    EXPECT_EQ (image.getPixelAt (20, 95), juce::Colours::white) << "row 2";

    auto inkInRowZero = 0;
    // The whole strip of row 0 is counted, so the test does not depend on where along the key the
    // name is written.
    for (int x = 0; x < 40; ++x)
        for (int y = 110; y < 120; ++y)
            inkInRowZero += image.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
    EXPECT_GT (inkInRowZero, 5) << "C-2 written on row 0";
}

TEST (NoteGridParts, ShadesMarqueePlayheadAndDrawableCursors)
{
    mirel::BlackBox box;
    box.setSize (4, 4);
    EXPECT_EQ (renderToImage (box).getPixelAt (2, 2), juce::Colours::black.withAlpha ((juce::uint8)178));
    // Both start as true, so a false afterwards can only come from the call.
    bool clicks = true, childClicks = true;
    box.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    mirel::MarqueeComponent marquee;
    marquee.setSize (10, 10);
    const auto marqueeImage = renderToImage (marquee);
    EXPECT_EQ (marqueeImage.getPixelAt (5, 5), juce::Colours::white.withAlpha ((juce::uint8)26));
    EXPECT_GT (marqueeImage.getPixelAt (0, 5).getAlpha(), marqueeImage.getPixelAt (5, 5).getAlpha());

    mirel::PlayheadLine line (juce::Colours::orange);
    line.setSize (1, 10);
    EXPECT_EQ (renderToImage (line).getPixelAt (0, 5), juce::Colours::orange);
    // JUCE does not paint what lies behind an opaque component, so the line has to cover its whole
    // area, as the pixel above shows it does.
    EXPECT_TRUE (line.isOpaque());

    auto pencil = juce::Drawable::createFromImageData (BinaryData::pencil_svg, BinaryData::pencil_svgSize);
    const auto cursor = mirel::createDrawableCursorImage (*pencil);
    auto white = 0, black = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const auto c = cursor.getPixelAt (x, y);
            // The alpha limit leaves out the soft pixels at the edges, which are neither clearly
            // outline nor clearly fill.
            white += c.getAlpha() > 200 && c.getBrightness() > 0.9f ? 1 : 0;
            black += c.getAlpha() > 200 && c.getBrightness() < 0.1f ? 1 : 0;
        }
    EXPECT_EQ (cursor.getWidth(), 20);
    EXPECT_GT (white, 10) << "a white outline";
    EXPECT_GT (black, 10) << "filled in black";
}

TEST (NoteEditorCursorImages, PencilAndBrushModesShowTheirIcons)
{
    NoteGridFixture f;
    const juce::MouseCursor normal (juce::MouseCursor::NormalCursor);
    EXPECT_EQ (f.editor.getMouseCursor(), normal);

    f.editor.setCursorMode (mirel::NoteEditor::Pencil);
    const auto pencil = f.editor.getMouseCursor();
    EXPECT_NE (pencil, normal);

    {
        ScopedModifiers shift (shiftKey);
        // Called by hand because no real key event arrives to tell the editor that the modifiers
        // changed.
        f.editor.modifierKeysChanged (shiftKey);
        EXPECT_EQ (f.editor.getMouseCursor(), normal) << "shift makes the pencil a marquee";
    }

    f.editor.setCursorMode (mirel::NoteEditor::Brush);
    EXPECT_NE (f.editor.getMouseCursor(), normal);
    EXPECT_NE (f.editor.getMouseCursor(), pencil);
    f.editor.setCursorMode (mirel::NoteEditor::Cursor);
    EXPECT_EQ (f.editor.getMouseCursor(), normal);
}
