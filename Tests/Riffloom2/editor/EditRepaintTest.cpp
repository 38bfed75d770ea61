// What one edit of a long phrase has the window repaint: the grid and the value lane show every
// note at once when zoomed out, so repainting all of either draws thousands of notes per edit.

#include "../../mirel_lib/editor/notegrid/NoteGridTestSupport.h"
#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "editor/HeadlessWindow.h"
#include "editor/Riffloom2AudioProcessorEditor.h"

#include <gtest/gtest.h>
#include <map>

using namespace riffloom::test;

namespace
{
// Builds a long phrase in a headless window, makes one edit or gesture, and reads from the
// window's peer which areas it was asked to repaint. The first test sets an upper limit, so a
// small edit must not redraw much; the second sets a lower one, so no changed note may be left
// undrawn. Each case gets a window of its own, clears the peer's list just before acting, and
// calls settle() before measuring, so that repaints from posted messages and from the editor's
// tick are counted too.
constexpr int numRows = 16;
// With 16 rows this makes 1024 notes; the tests index into the note components and set their
// thresholds from these two numbers.
constexpr int notesPerRow = 64;

/** numRows rows of 1/32 notes with a 1/32 gap after each. */
mirel::MidiSequence gappedPhrase()
{
    mirel::MidiSequence phrase;
    // 64 steps of 240 ticks are 15360 ticks; the last note runs from 15120 to 15240, so all notes
    // end inside the length.
    phrase.setLength (notesPerRow * 240);

    for (int row = 0; row < numRows; ++row)
        for (int i = 0; i < notesPerRow; ++i)
            phrase.getNotes().add (mirel::SequenceNote (row, {100, 100}, i * 240, 120, 1));

    phrase.sortAndUpdate();
    return phrase;
}

/** The share of a region of the window that it was asked to repaint. */
double repaintedShare (const juce::RectangleList<int>& repainted, juce::Rectangle<int> region)
{
    // Clips a copy, so the peer's own list stays whole for the next region measured.
    auto inside = repainted;
    inside.clipTo (region);
    double area = 0.0;

    for (const auto& r : inside)
        area += (double)r.getWidth() * (double)r.getHeight();

    // A 10 x 50 repaint in a 100 x 50 region gives 0.1. The region must not be empty: 0 / 0 is not
    // a number, which fails any "less than" check.
    return area / ((double)region.getWidth() * (double)region.getHeight());
}

/** The gapped phrase on its rows in a window whose editor reloads only when the test ticks. */
struct LongPhraseWindow
{
    LongPhraseWindow()
    {
        juce::Array<RowSettings> rows;

        for (int row = 0; row < numRows; ++row)
        {
            RowSettings settings;
            // A different value for each row, so no two rows are alike.
            settings.value = row;
            rows.add (settings);
        }

        h.setRows (rows);
        // Rows and phrase are stored before the editor is constructed, in the slot that is
        // current, so the editor starts out with them.
        h.setPhrase (h.processor.getPhraseManager().getCurrentIndex(), gappedPhrase());
        editor = std::make_unique<Riffloom2AudioProcessorEditor> (h.processor);
        // From here on the tick comes only from settle(), so no reload can slip in between
        // clearing the repaints and the edit.
        editor->stopTimer();
        window = std::make_unique<HeadlessWindow> (*editor);
        settle();
    }

    /** Delivers what was posted, one tick of the window, and what that posted. */
    void settle()
    {
        pumpMessages();
        editor->timerCallback();
        pumpMessages();
    }

    // The cast is unchecked: the window must be on the desktop with a HeadlessWindow peer. The
    // reference is good only as long as the window lives.
    HeadlessWindow::Peer& peer() { return static_cast<HeadlessWindow::Peer&> (*window->getPeer()); }

    // Declaration order matters: members are destroyed in reverse, so the window goes before the
    // editor it shows, and the editor before the processor it uses.
    ProcessorHarness h;
    std::unique_ptr<Riffloom2AudioProcessorEditor> editor;
    std::unique_ptr<HeadlessWindow> window;
};

using Edit = std::function<void (Riffloom2AudioProcessorEditor&, PhraseManager&, mirel::NoteEditor::Note&)>;

// One row of the first test's table. Both functions get the same note component, picked before
// prepare runs; the edit may delete it, so the test does not touch it afterwards.
struct EditCase
{
    const char* name;
    Edit prepare; // made and shown before the repaints are counted
    Edit edit;
};
} // namespace

TEST (EditRepaint, AnEditOfALongPhraseRepaintsLittleOfTheGridAndTheLane)
{
    const auto sliderOf = [] (mirel::VelocityEditor& lane,
                              mirel::NoteEditor::Note& note) -> mirel::NoteSlider&
    {
        // Matched by the address of the note component, as many notes share the same velocity and
        // length.
        for (auto* slider : lane.getSliders())
            if (&slider->getNote() == &note)
                return *slider;

        throw std::logic_error ("a note without its slider");
    };
    const auto dragVelocity = [&] (Riffloom2AudioProcessorEditor& e, mirel::NoteEditor::Note& note)
    {
        auto& slider = sliderOf (e.pianoRoll.velocityEditor, note);
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        // Ten pixels down from the slider's centre, in the slider's own coordinates.
        Gesture (slider, slider, centre).to (centre.translated (0.0f, 10.0f)).release();
    };

    const Edit dragOnNote = [&] (Riffloom2AudioProcessorEditor& e, PhraseManager&,
                                 mirel::NoteEditor::Note& note) { dragVelocity (e, note); };
    const Edit nothing = [] (Riffloom2AudioProcessorEditor&, PhraseManager&, mirel::NoteEditor::Note&) {};

    const EditCase cases[] = {
        {"a note drawn in a gap", nothing,
         [] (Riffloom2AudioProcessorEditor& e, PhraseManager&, mirel::NoteEditor::Note& near)
         {
             auto& grid = e.pianoRoll.getNoteEditor();
             // The middle of the gap after the note: a note at 720 ends at 840, the next starts at
             // 960, and the click falls on 900.
             const auto gap = near.note->timestamp + 120 + 60;
             const juce::Point<float> cell ((float)grid.tickToX (gap),
                                            (float)grid.getRowBounds (near.note->number).getCentreY());
             Gesture (grid, grid, cell, leftButton, 2).release();
         }},
        {"a note moved up a row", nothing,
         [] (Riffloom2AudioProcessorEditor& e, PhraseManager&, mirel::NoteEditor::Note& note)
         {
             // The key acts on the selection, so the note is selected first. Every row has notes
             // at the same ticks, so the moved note lands exactly on one in the next row.
             e.pianoRoll.getNoteEditor().setSelection (&note, false);
             e.pianoRoll.getNoteEditor().keyPressed (juce::KeyPress (juce::KeyPress::upKey));
         }},
        {"a note deleted", nothing,
         [] (Riffloom2AudioProcessorEditor& e, PhraseManager&, mirel::NoteEditor::Note& note)
         {
             e.pianoRoll.getNoteEditor().setSelection (&note, false);
             e.pianoRoll.getNoteEditor().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
         }},
        {"a velocity dragged", nothing, dragOnNote},
        {"the undo of a velocity drag (a reload)", dragOnNote,
         [] (Riffloom2AudioProcessorEditor&, PhraseManager& phrases, mirel::NoteEditor::Note&)
         { phrases.undo(); }},
    };

    for (const auto& c : cases)
    {
        LongPhraseWindow w;
        auto& e = *w.editor;
        auto& window = *w.window;
        auto& phrases = w.h.processor.getPhraseManager();
        auto& grid = e.pianoRoll.getNoteEditor();
        // Must hold before a note is picked by index below; it also shows that the whole phrase
        // was loaded.
        ASSERT_EQ (grid.getNoteComponents().size(), numRows * notesPerRow);

        // A note in the middle of the phrase, on a row below the top one.
        auto& note = *grid.getNoteComponents()[numRows * notesPerRow / 2 + 3];
        auto& peer = w.peer();
        c.prepare (e, phrases, note);
        pumpMessages();
        // Drops what opening the window and prepare repainted. No tick has run since prepare, so
        // the one in settle() below counts towards the edit.
        peer.repainted.clear();
        c.edit (e, phrases, note);
        w.settle();

        // Only the visible part of the grid counts. With half of it out of view, a full repaint
        // would otherwise measure as just 0.5.
        const auto gridArea =
            window.getLocalArea (&grid, grid.getLocalBounds()).getIntersection (window.getLocalBounds());
        const auto& lane = e.pianoRoll.velocityEditor;
        const auto laneArea = window.getLocalArea (&lane, lane.getLocalBounds());
        // An edit that repainted nothing would have a share of 0 and pass both limits below.
        ASSERT_FALSE (peer.repainted.isEmpty()) << c.name << ": nothing shown";
        EXPECT_LT (repaintedShare (peer.repainted, gridArea), 0.1) << c.name;
        EXPECT_LT (repaintedShare (peer.repainted, laneArea), 0.1) << c.name;
    }
}

TEST (EditRepaint, AWholePhraseGestureRepaintsEveryNoteItChanges)
{
    using Grid = mirel::NoteEditor;
    using Gesture = std::function<void (Grid&)>;
    const auto ctrlA = juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0);
    const auto noteAt = [] (Grid& grid) -> Grid::Note& { return *grid.getNoteComponents()[numRows * 5 + 2]; };

    const std::pair<const char*, Gesture> gestures[] = {
        {"select all", [&] (Grid& grid) { grid.keyPressed (ctrlA); }},
        {"Up arrow on all",
         [&] (Grid& grid)
         {
             grid.keyPressed (ctrlA);
             grid.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
         }},
        {"a drag of all",
         [&] (Grid& grid)
         {
             grid.keyPressed (ctrlA);
             auto& note = noteAt (grid);
             // The gesture takes its points in grid coordinates, so the note's centre is converted
             // first.
             const auto centre = grid.getLocalArea (&note, note.getLocalBounds()).getCentre().toFloat();
             // Qualified because the local alias Gesture hides the helper class of that name.
             riffloom::test::Gesture (note, grid, centre).to (centre.translated (30.0f, 0.0f)).release();
         }},
        {"a marquee",
         [] (Grid& grid)
         {
             const auto centre = grid.getLocalBounds().getCentre().toFloat();
             // Dragged from the centre up to near the top left corner, so the marquee spans about
             // a quarter of the grid.
             riffloom::test::Gesture (grid, grid, centre).to ({2.0f, 2.0f}).release();
         }},
    };

    for (const auto& [name, gesture] : gestures)
    {
        LongPhraseWindow w;
        auto& window = *w.window;
        auto& grid = w.editor->pianoRoll.getNoteEditor();

        // Where each note was and whether it was drawn as selected.
        std::map<juce::Component*, std::pair<juce::Rectangle<int>, bool>> before;

        // Keyed by component, so a note whose component is created during the gesture has no entry
        // and counts as changed.
        for (auto* note : grid.getNoteComponents())
            before[note] = {note->getBounds(), note->selected};

        auto& peer = w.peer();
        peer.repainted.clear();
        gesture (grid);
        w.settle();

        const auto visible =
            window.getLocalArea (&grid, grid.getLocalBounds()).getIntersection (window.getLocalBounds());
        const auto shown = [&] (juce::Rectangle<int> inGrid)
        { return window.getLocalArea (&grid, inGrid).getIntersection (visible); };
        // A note wholly out of view has an empty area and needs no repaint. Several repainted
        // rectangles may cover one note together.
        const auto covered = [&peer] (juce::Rectangle<int> area)
        { return area.isEmpty() || peer.repainted.containsRectangle (area); };
        int changed = 0, missed = 0;

        for (auto* note : grid.getNoteComponents())
        {
            const auto was = before.find (note);

            // Moving, resizing or a change of selection each make a note count as changed.
            if (was != before.end() && was->second == std::make_pair (note->getBounds(), note->selected))
                continue;

            ++changed;
            // A new component has no old place; its empty rectangle passes as covered.
            const auto from = was != before.end() ? shown (was->second.first) : juce::Rectangle<int>();
            const auto to = shown (note->getBounds());

            // Both places are needed: a note moved from x 100 to 130 must be erased at the first
            // and drawn at the second.
            if (!covered (to) || !covered (from))
                ++missed;
        }

        // More than 64 notes must have changed, otherwise a gesture that did nothing would pass
        // with none missed.
        EXPECT_GT (changed, numRows * 4) << name;
        EXPECT_EQ (missed, 0) << name << ": of " << changed << " changed notes";

        // As a few areas: a window clips its paint to every area it was asked for, one by one.
        EXPECT_LE (peer.repainted.getNumRectangles(), 64) << name;
    }
}
