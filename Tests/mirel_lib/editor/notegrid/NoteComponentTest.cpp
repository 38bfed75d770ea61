/*
 * Checks how one note of the grid is coloured, drawn and made to react to the mouse. The drawing
 * tests build a note straight on the fixture's editor, outside its phrase, give it a size, render
 * it and read single pixels back, or ask for its colour directly. A fixed row colour lets the
 * expected values be worked out by hand. The hover test uses a note the editor has laid out
 * itself, since the resize zones are measured against its real width.
 */
#include "NoteGridTestSupport.h"

#include <gtest/gtest.h>

using namespace riffloom::test;
using Editor = mirel::NoteEditor;

namespace
{
const juce::Colour rowColour (0xff4080c0);

/** Note components drawn on their own, with a fixed row colour. */
struct NoteFixture : public NoteGridFixture
{
    NoteFixture()
    {
        editor.noteColourForRow = [] (int) { return rowColour; };
    }

    // The note is a temporary that no layout has touched, so its size must be set before
    // rendering. Pixel positions in the image count from the note's own top left corner.
    juce::Image paint (mirel::SequenceNote data, int width, int height)
    {
        Editor::Note note (editor, data);
        note.setSize (width, height);
        return renderToImage (note);
    }

    // The selected flag is set on the component itself, so the editor's selection list and commits
    // play no part in the colour.
    juce::Colour colourOf (mirel::SequenceNote data, bool selected = false)
    {
        Editor::Note note (editor, data);
        note.selected = selected;
        return note.getColour();
    }
};

mirel::SequenceNote shifted (int transposeMin, int transposeMax, int octaveMin = 0, int octaveMax = 0)
{
    auto note = makeNote (2, 0, 960, 127);
    note.transposeMin = transposeMin;
    note.transposeMax = transposeMax;
    note.octaveMin = octaveMin;
    note.octaveMax = octaveMax;
    return note;
}

// The row colour's channels are 64, 128 and 192, all under the limit of 240, so the plain fill of
// a note can't pass for an arrow.
bool isWhite (juce::Colour c) { return c.getRed() > 240 && c.getGreen() > 240 && c.getBlue() > 240; }

// One step of slack per channel absorbs rounding when a colour is scaled or brightened. Alpha has
// to match exactly.
void expectNear (juce::Colour actual, juce::Colour expected, const char* what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 1) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 1) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 1) << what;
    EXPECT_EQ (actual.getAlpha(), expected.getAlpha()) << what;
}
} // namespace

TEST (NoteComponent, ColourShowsSelectionVelocityAndChance)
{
    NoteFixture f;
    auto full = makeNote (2, 0, 960, 127);
    expectNear (f.colourOf (full), rowColour, "velocity 127 keeps the row colour");
    expectNear (f.colourOf (full, true), rowColour.brighter (0.4f).brighter (0.4f), "selected");

    // Half of 0x40, 0x80 and 0xc0 is 0x20, 0x40 and 0x60: velocity dims the colour, while alpha
    // stays at 255.
    const auto half = f.colourOf (makeNote (2, 0, 960, 0));
    expectNear (half,
                juce::Colour ((juce::uint8)0x20, (juce::uint8)0x40, (juce::uint8)0x60, (juce::uint8)255),
                "velocity 0 at half");

    // Alpha runs from a quarter to full with the chance: at 50 it is 0.25 + 0.75 * 0.5 = 0.625,
    // and 0.625 * 255 gives 159.
    for (auto [chance, alpha] : {std::pair{50, 159}, {0, 64}, {100, 255}})
    {
        full.chance = chance;
        EXPECT_EQ (f.colourOf (full).getAlpha(), alpha) << chance;
    }

    NoteGridFixture plain; // the editor's own row colour: the look-and-feel's primary colour
    Editor::Note note (plain.editor, makeNote (2, 0, 960, 127));
    expectNear (note.getColour(), juce::Colour (TestLookAndFeel::primary), "default row colour");
}

TEST (NoteComponent, ChanceSetsTheFillHeightAndRepeatsDrawMarks)
{
    NoteFixture f;
    auto note = makeNote (2, 0, 960, 127);
    note.chance = 50;
    auto image = f.paint (note, 100, 21);
    EXPECT_GT (image.getPixelAt (40, 16).getRed(), image.getPixelAt (40, 5).getRed())
        << "the lower half is filled, the upper half shows the darker box";

    note.chance = 100;
    note.repeat = mirel::NoteRepeat (mirel::NoteRepeat::Equal, 4);
    image = f.paint (note, 100, 21);
    // At chance 100 the colour is opaque and fills the whole height, so pixels can be compared for
    // equality instead of brightness.
    const auto colour = f.colourOf (note);
    const auto darker = colour.darker (0.4f).darker (0.4f);

    // Four equal repeats on 100 pixels put marks at 25, 50 and 75. Thirds of the 21 rows are 7
    // high: rows 2 and 18 fall in the outer ones, row 10 in the middle.
    for (int x : {25, 50, 75})
    {
        EXPECT_EQ (image.getPixelAt (x, 2), darker) << "mark at " << x;
        EXPECT_EQ (image.getPixelAt (x, 18), darker) << "mark at " << x;
        EXPECT_EQ (image.getPixelAt (x, 10), colour) << "marks cover only the outer thirds";
    }
    EXPECT_EQ (image.getPixelAt (30, 2), colour);

    // A Sync repeat marks every rate step: 1/8 on a one-bar grid 384 pixels wide is 48 pixels.
    note.repeat = mirel::NoteRepeat (mirel::NoteRepeat::Sync,
                                     mirel::NoteLength (8, mirel::NoteLength::Straight).getId());
    image = f.paint (note, 100, 21);
    EXPECT_EQ (image.getPixelAt (48, 2), darker);
    EXPECT_EQ (image.getPixelAt (96, 2), darker);
    EXPECT_EQ (image.getPixelAt (25, 2), colour);
}

TEST (NoteComponent, ArrowsShowTheRangeOfPitchShift)
{
    NoteFixture f;
    struct Case
    {
        const char* what;
        mirel::SequenceNote note;
        bool downAtCentre, upAtCentre, bothApart;
    };
    // A single arrow is centred on rows 12 to 17, so its wide side is row 12 when it points down
    // and row 17 when it points up. With both, the up arrow moves 4 rows up and ends at row 13,
    // and the down arrow moves 4 down and starts at row 16.
    const Case cases[] = {
        {"transpose -2..0: one down arrow", shifted (-2, 0), true, false, false},
        {"transpose 0..3: one up arrow", shifted (0, 3), false, true, false},
        {"transpose -2..3: both, 4 pixels apart from the centre", shifted (-2, 3), false, false, true},
        {"octave -1..1: both", shifted (0, 0, -1, 1), false, false, true},
        {"no shift: none", shifted (0, 0), false, false, false},
    };

    // On a 30-pixel-tall note the arrows are 10 x 6, starting at x 10; a down arrow is wide on top.
    for (const auto& k : cases)
    {
        const auto image = f.paint (k.note, 100, 30);
        EXPECT_EQ (isWhite (image.getPixelAt (11, 12)), k.downAtCentre) << k.what;
        EXPECT_EQ (isWhite (image.getPixelAt (11, 17)), k.upAtCentre) << k.what;
        EXPECT_EQ (isWhite (image.getPixelAt (11, 16)) && isWhite (image.getPixelAt (11, 13)), k.bothApart)
            << k.what;
        EXPECT_FALSE (isWhite (image.getPixelAt (6, 12))) << k.what;
    }

    // Narrower than 30 pixels the arrows sit at the note's centre.
    const auto narrow = f.paint (shifted (-2, 0), 20, 30);
    // Centred on 20 pixels, the arrow covers x 5 to 14. Starting at x 10 as on a wide note, it
    // would miss pixel 6 and cover pixel 16.
    EXPECT_TRUE (isWhite (narrow.getPixelAt (6, 12)));
    EXPECT_FALSE (isWhite (narrow.getPixelAt (16, 12)));
}

TEST (NoteComponent, HoveringTellsTheEditorsListenersAndPicksTheResizeEdge)
{
    NoteGridFixture f (makePhrase ({makeNote (2, 0, 960)}));
    auto& note = f.note (0);
    note.mouseEnter (mouseAt (note, {2.0f, 2.0f}, {2.0f, 2.0f}, {}));
    note.mouseExit (mouseAt (note, {2.0f, 2.0f}, {2.0f, 2.0f}, {}));
    EXPECT_EQ (f.listener.hoverChanges, 2);

    // The note is 96 pixels wide, and less than 6 pixels from a side picks that edge: 91 is 5 from
    // the right, 90 is exactly 6 and picks none. The last case must leave the edge at 0 for the
    // check in Loop mode below.
    for (auto [x, edge] : {std::pair{91.0f, 1}, {90.0f, 0}, {5.0f, -1}, {6.0f, 0}})
    {
        note.mouseMove (mouseAt (note, {x, 5.0f}, {x, 5.0f}, {}));
        EXPECT_EQ (note.resizeEdge, edge) << x;
    }

    f.editor.setCursorMode (mirel::NoteEditor::Loop);
    note.mouseMove (mouseAt (note, {2.0f, 5.0f}, {2.0f, 5.0f}, {}));
    EXPECT_EQ (note.resizeEdge, 0) << "kept outside Cursor and Pencil modes";
}
