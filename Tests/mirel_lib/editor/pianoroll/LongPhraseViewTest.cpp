#include "GuiTestSupport.h"

#include <gtest/gtest.h>

// A long phrase seen through a zoomed piano roll: what scrolls into view is drawn and takes the
// mouse, and overlapping value-lane sliders stack as they always did.
namespace
{
constexpr int numRows = 16;
constexpr int notesPerRow = 64;
constexpr int noteTicks = 480;

/** 16 rows of back-to-back 1/8 notes over 16 bars, all at velocity 127 and full chance. */
mirel::MidiSequence longPhrase()
{
    mirel::MidiSequence phrase;
    phrase.setLength (notesPerRow * noteTicks);

    for (int row = 0; row < numRows; ++row)
        for (int i = 0; i < notesPerRow; ++i)
            phrase.getNotes().add (mirel::SequenceNote (row, {127, 127}, i * noteTicks, noteTicks, 1));

    phrase.sortAndUpdate();
    return phrase;
}

struct RollHarness
{
    explicit RollHarness (mirel::MidiSequence phrase)
    {
        roll.setVisible (true);
        roll.setWideRowHeader();
        roll.setBounds (0, 0, 900, 600);
        roll.setSequence (std::move (phrase));
        roll.setRowRange ({0, numRows});
        roll.getNoteEditorView().resetZoomAndFit();
        roll.getNoteEditor().noteColourForRow = [] (int) { return juce::Colours::red; };
    }

    mirel::NoteEditor& editor() { return roll.getNoteEditor(); }
    mirel::ScrollableNoteEditor& view() { return roll.getNoteEditorView(); }

    /** The point of the roll at the middle of a component inside it. */
    juce::Point<int> centreInRoll (juce::Component& component)
    {
        return roll.getLocalPoint (&component, component.getLocalBounds().getCentre());
    }

    mirel::PianoRoll roll;
};
} // namespace

TEST (LongPhraseView, NotesScrolledIntoViewAreDrawnAndTakeTheMouse)
{
    RollHarness h (longPhrase());
    auto& view = h.view();
    view.horizontalZoom = 8.0f;
    view.updateZoom();
    view.setViewPosition (0, view.getViewPositionY());
    riffloom::test::renderToImage (h.roll);

    // One screen to the right, then to the end: notes that were out of view come in.
    for (const auto step : {1, 7})
    {
        view.setViewPosition (view.getViewPositionX() + step * view.getViewWidth(), view.getViewPositionY());
        const auto image = riffloom::test::renderToImage (h.roll);
        const auto visible = view.getViewArea();
        int checked = 0;

        for (auto* note : h.editor().getNoteComponents())
        {
            if (!visible.reduced (1).contains (note->getBounds()))
                continue;

            const auto centre = h.centreInRoll (*note);
            EXPECT_EQ (image.getPixelAt (centre.x, centre.y), juce::Colours::red) << "drawn at " << centre.x;
            EXPECT_EQ (h.roll.getComponentAt (centre), note) << "under the mouse at " << centre.x;
            ++checked;
        }

        EXPECT_GT (checked, numRows) << "view at " << view.getViewPositionX();
    }

    // A press on the last note of the top row selects it, as a press on any note does.
    auto* last = h.editor().getNoteComponents().getLast();
    const auto centre = h.centreInRoll (*last);
    ASSERT_EQ (h.roll.getComponentAt (centre), last);
    riffloom::test::click (*last, last->getWidth() / 2, last->getHeight() / 2);
    EXPECT_EQ (h.editor().getSelectedNotes(), juce::Array<mirel::NoteEditor::Note*> ({last}));
    riffloom::test::pumpMessages();
}

TEST (LongPhraseView, OverlappingSlidersStackTheFirstNoteOnTopAndTheSelectedAboveAll)
{
    // Three notes at the same tick on different rows: their sliders lie exactly on each other.
    mirel::MidiSequence phrase;
    phrase.setLength (3840);

    for (int row = 0; row < 3; ++row)
        phrase.getNotes().add (mirel::SequenceNote (row, {100, 100}, 960, 240, 1));

    phrase.sortAndUpdate();
    RollHarness h (phrase);
    auto& lane = h.roll.velocityEditor;
    ASSERT_EQ (lane.getSliders().size(), 3);

    const auto topSliderAt = [&] (mirel::NoteSlider& slider)
    { return dynamic_cast<mirel::NoteSlider*> (lane.getComponentAt (slider.getBounds().getCentre())); };

    auto& sliders = lane.getSliders();
    EXPECT_EQ (topSliderAt (*sliders[0]), sliders[0]) << "the first note's slider is on top";

    // A layout (a resize of the roll) puts a selected note's slider above the others.
    h.editor().setSelection (&sliders[2]->getNote(), false);
    h.roll.setSize (901, 600);
    EXPECT_EQ (topSliderAt (*sliders[0]), sliders[2]);

    // Without a selection, the next layout puts the first note's slider back on top.
    h.editor().setSelection (nullptr, false);
    h.roll.setSize (900, 600);
    EXPECT_EQ (topSliderAt (*sliders[0]), sliders[0]);
    riffloom::test::pumpMessages();
}
