// The note grid after a change must look exactly as a freshly opened window shows the same state:
// its ground keeps an image of the row stripes and the bars, which each change must renew.

#include "../../mirel_lib/editor/notegrid/NoteGridTestSupport.h"
#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "editor/HeadlessWindow.h"
#include "editor/Riffloom2AudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
juce::Array<RowSettings> makeRows (int count)
{
    juce::Array<RowSettings> rows;

    for (int row = 0; row < count; ++row)
    {
        RowSettings settings;
        settings.value = row;
        rows.add (settings);
    }

    return rows;
}

/** One note on each of the first rows, so a row that is drawn in the wrong band shows. */
mirel::MidiSequence noteOnEachRow (int rows)
{
    mirel::MidiSequence phrase;
    phrase.setLength (3840);

    for (int row = 0; row < rows; ++row)
        phrase.getNotes().add (mirel::SequenceNote (row, {100, 100}, row * 240, 240, 1));

    phrase.sortAndUpdate();
    return phrase;
}

/** Where two pictures of the grid first differ, or nothing when they are the same. */
juce::String firstDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return "sizes " + a.getBounds().toString() + " and " + b.getBounds().toString();

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return "pixel " + juce::String (x) + ", " + juce::String (y);

    return {};
}

/** A processor whose user folder holds presets of 4 and 9 rows, with 6 rows now. */
struct GridHarness : ProcessorHarness
{
    GridHarness()
    {
        auto& presets = processor.getPresetManager();

        for (const auto rows : {4, 9})
        {
            setRows (makeRows (rows));
            setPhrase (processor.getPhraseManager().getCurrentIndex(), noteOnEachRow (rows));
            const auto file = presets.getFolders().user.getChildFile (juce::String (rows) + " rows.tpre");
            file.getParentDirectory().createDirectory();
            presets.createPresetXml (juce::String (rows) + " rows", {}, {}, {})->writeTo (file);
        }

        presets.rescanPresets();
        setRows (makeRows (6));
        setPhrase (processor.getPhraseManager().getCurrentIndex(), noteOnEachRow (6));
        processor.getPhraseManager().clearUndoHistory();
    }

    int presetIndex (const juce::String& name)
    {
        for (const auto& record : processor.getPresetManager().getPresetList())
            if (record.name == name)
                return record.index;

        return -1;
    }

    /** The grid of a window opened now, painted once to fill its images, then as it shows. */
    juce::Image paintFreshGrid()
    {
        Riffloom2AudioProcessorEditor fresh (processor);
        fresh.stopTimer();
        HeadlessWindow window (fresh);
        settle (fresh);
        renderToImage (fresh.pianoRoll.getNoteEditor());
        return renderToImage (fresh.pianoRoll.getNoteEditor());
    }

    static void settle (Riffloom2AudioProcessorEditor& e)
    {
        pumpMessages();
        e.timerCallback();
        pumpMessages();
    }
};
} // namespace

TEST (GridAfterChanges, AfterTheRowsChangeTheGridLooksAsAFreshlyOpenedOne)
{
    struct Change
    {
        const char* name;
        std::function<void (GridHarness&, Riffloom2AudioProcessorEditor&)> make;
        int rowsAfter;
    };

    const Change changes[] = {
        {"a row added with +",
         [] (GridHarness&, Riffloom2AudioProcessorEditor& e) { e.newRowButton.triggerClick(); }, 7},
        {"the added row undone",
         [] (GridHarness&, Riffloom2AudioProcessorEditor& e)
         {
             e.newRowButton.triggerClick();
             GridHarness::settle (e);
             renderToImage (e.pianoRoll.getNoteEditor());
             e.undoButton.triggerClick();
         },
         6},
        {"a preset of 4 rows loaded",
         [] (GridHarness& h, Riffloom2AudioProcessorEditor&)
         { ASSERT_TRUE (h.processor.getPresetManager().loadPreset (h.presetIndex ("4 rows"))); },
         4},
        {"the next preset, of 9 rows",
         [] (GridHarness& h, Riffloom2AudioProcessorEditor& e)
         {
             auto& presets = h.processor.getPresetManager();
             ASSERT_TRUE (presets.loadPreset (h.presetIndex ("4 rows")));
             GridHarness::settle (e);
             renderToImage (e.pianoRoll.getNoteEditor());
             ASSERT_TRUE (presets.loadNextPreset());
             ASSERT_EQ (presets.getCurrentPreset().name, "9 rows");
         },
         9},
    };

    for (const auto& change : changes)
    {
        GridHarness h;
        juce::Image shown;

        {
            Riffloom2AudioProcessorEditor e (h.processor);
            e.stopTimer(); // reloads only when the test ticks
            HeadlessWindow window (e);
            GridHarness::settle (e);
            auto& grid = e.pianoRoll.getNoteEditor();
            renderToImage (grid); // as shown before the change

            change.make (h, e);
            GridHarness::settle (e);
            ASSERT_EQ (grid.getRowRange().getLength(), change.rowsAfter) << change.name;
            shown = renderToImage (grid);
        }

        EXPECT_EQ (firstDifference (shown, h.paintFreshGrid()), juce::String()) << change.name;
    }
}
