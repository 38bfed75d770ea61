/*
 * Draws a note grid with a fixed phrase that puts velocities, chances, repeats, transpositions and
 * row loops side by side, in four themes and in two cursor modes. NoteGridSheet builds the phrase,
 * hands it to the editor and sizes the ruler and the key column to match. The test installs a
 * theme before it builds a sheet, writes the PNG files and checks one pixel of a selected note.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <tarnwick_module/tarnwick_module.h>

namespace
{
/** The note grid with its ruler and row column, as the piano roll shows it, for a person to look at. */
struct NoteGridSheet : public juce::Component
{
    NoteGridSheet()
    {
        auto phrase = makePhrase();
        // The editor and the key column need the same range, or the keys would not line up with
        // the rows.
        editor.setRowRange ({0, rows});
        keys.setRowRange ({0, rows});
        editor.setSize (860, 360);
        editor.setSequence (phrase);
        ruler.setTimeSignatureAndLengths (phrase.getTimeSignature(), phrase.getLength(),
                                          editor.getLengthInTicks());

        // Select the two notes on row 9.
        for (auto* note : editor.getNoteComponents())
            if (note->note->number == 9)
                editor.setSelection (note, true);

        // With 3840 ticks to a bar, 5400 lies in the second bar.
        editor.setPlayheadPosition (5400);
        addAndMakeVisible (ruler);
        addAndMakeVisible (keys);
        addAndMakeVisible (editor);
        setSize (900, 390);
    }

    static mirel::MidiSequence makePhrase()
    {
        mirel::MidiSequence phrase;
        phrase.setLength (13440); // three and a half bars: the last half bar is shaded
        // Returns a pointer into the note array, which a later add may move, so callers use it
        // before they add again.
        const auto add = [&] (int row, int start, int length, int velocity, int chance = 100)
        {
            mirel::SequenceNote note (row, {velocity, velocity}, start, length, 1);
            note.chance = chance;
            phrase.getNotes().add (note);
            return &phrase.getNotes().getReference (phrase.getNotes().size() - 1);
        };

        for (int i = 0; i < 8; ++i)
            add (2, i * 960, 480, 40 + i * 12); // rising velocities
        for (int i = 0; i < 4; ++i)
            add (4, i * 1920, 960, 110, 25 + i * 25); // rising chances
        add (9, 1920, 1920, 127);
        add (9, 5760, 960, 90)->repeat = mirel::NoteRepeat (mirel::NoteRepeat::Equal, 4);
        add (12, 0, 3840, 100)->repeat = mirel::NoteRepeat (mirel::NoteRepeat::Sync, 105); // 1/32 ratchet
        auto* down = add (14, 3840, 1920, 100);
        down->transposeMin = -3;
        auto* both = add (16, 7680, 1920, 100);
        both->transposeMin = -2;
        both->transposeMax = 5;
        auto* up = add (18, 1920, 480, 100);
        up->octaveMax = 1;
        add (20, 9600, 240, 70);

        // The notes were added row by row and not by start time, so they are sorted once all are
        // in.
        phrase.sortAndUpdate();
        phrase.setRowLoop (4, {0, 3840}); // a one-bar loop on the chance row
        phrase.setRowLoop (12, {960, 2880});
        return phrase;
    }

    // The ruler skips the 40 of the key column so that it starts where the editor does. From 900 x
    // 390 the editor keeps 860 x 360.
    void resized() override
    {
        auto area = getLocalBounds();
        auto top = area.removeFromTop (30);
        top.removeFromLeft (40);
        ruler.setBounds (top);
        keys.setBounds (area.removeFromLeft (40));
        editor.setBounds (area);
    }

    // 24 rows of 15 fill the editor's height of 360.
    static constexpr int rows = 24;
    mirel::NoteEditorTimeline ruler;
    mirel::VerticalPianoComponent keys;
    mirel::NoteEditor editor;
};
} // namespace

TEST (NoteGridSheet, RendersInEveryThemeAndInLoopMode)
{
    for (const char* theme : {"Default", "Ice", "Night", "TwentyTwenty"})
    {
        tarnwick::TarnwickLookAndFeel lf;
        lf.setTheme (theme);
        // Declared after lf and before the sheet, so the sheet goes first and lf last.
        riffloom::test::ScopedDefaultLookAndFeel scoped (lf);

        NoteGridSheet sheet;
        const auto file = riffloom::test::renderToPng (sheet, juce::String ("notegrid-") + theme);
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

        // The selected notes are brighter than the row colour of the others.
        const auto image = riffloom::test::renderToImage (sheet);
        // Row 0 is at the bottom and a row is 15 high: row 9 ends at 30 + 360 - 135 = 255, and 7
        // higher is about its middle. The 40 is the key column.
        const auto selected = image.getPixelAt (40 + 161, 30 + 360 - 9 * 15 - 7);
        EXPECT_GT (selected.getBrightness(),
                   lf.findColour (ThemeColourIds::primaryColourId).getBrightness() * 0.95f)
            << theme;

        sheet.editor.setCursorMode (mirel::NoteEditor::Loop);
        EXPECT_TRUE (
            riffloom::test::renderToPng (sheet, juce::String ("notegrid-loop-") + theme).existsAsFile());
    }
}
