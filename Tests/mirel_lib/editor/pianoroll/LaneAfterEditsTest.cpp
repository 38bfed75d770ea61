/*
 * Edits a piano roll through its grid and its value lane, keeps its own undo history, and compares
 * the lane with a second one built on the same grid. Both lanes point at the same note components,
 * so notes can be compared by address while the sliders are compared by what they show. The first
 * test follows three fixed edits and counts which slider objects are new. The second runs seeded
 * random gestures and compares after each one that took effect, once pending messages are handled;
 * after an undo it also checks the grid against the phrase it was given.
 */
#include "GuiTestSupport.h"
#include "editor/lanes/LaneTestSupport.h"

#include <gtest/gtest.h>

#include <random>

// The value lane follows each edit and undo of the piano roll by changing only the sliders of
// the notes that changed, and still shows exactly what a lane built afresh on the same notes shows.
namespace
{
using riffloom::test::gesture;

constexpr int numRows = 6;
constexpr int notesPerRow = 16;
constexpr int noteTicks = 240;

/** Rows 0..5 with every other 1/16 cell of four bars filled, velocities 20..119. */
mirel::MidiSequence phraseWithGaps()
{
    mirel::MidiSequence phrase;
    phrase.setLength (4 * 3840);

    // Odd rows start one cell later than even ones: row 0 has notes at ticks 0, 480 and 960, row 1
    // at 240, 720 and 1200. Every note therefore has a free cell right after it, which the first
    // test draws into.
    for (int row = 0; row < numRows; ++row)
        for (int i = 0; i < notesPerRow; ++i)
        {
            // The 96 notes count from 0 to 95, so no two share a velocity and a slider showing the
            // wrong note's value stands out.
            const auto velocity = 20 + (row * notesPerRow + i) % 100;
            phrase.getNotes().add (
                mirel::SequenceNote (row, {velocity, velocity}, (2 * i + row % 2) * noteTicks, noteTicks, 1));
        }

    // Notes were added row by row, so their start times jump back at each new row until they are
    // sorted here.
    phrase.sortAndUpdate();
    return phrase;
}

/** The host's side: every reported edit goes on a stack, and an undo shows the one before. */
struct RollWithHistory : public mirel::PianoRoll::Listener
{
    RollWithHistory()
    {
        roll.setVisible (true);
        roll.setBounds (0, 0, 1000, 600);
        roll.setRowRange ({0, numRows});

        // A colour per row, so that a slider keeping its note's old row or velocity shows it.
        grid().noteColourForRow = [] (int row)
        { return juce::Colour::fromHSV ((float)row / numRows, 0.8f, 0.9f, 1.0f); };
        // The first load comes before the listener is added, so the history starts with exactly
        // one entry, taken from the roll itself rather than from the phrase handed in.
        roll.setSequence (phraseWithGaps());
        roll.addListener (this);
        history.push_back (roll.getSequence());
    }

    ~RollWithHistory() override { roll.removeListener (this); }

    // Each entry is the whole phrase after an edit, so the last one is what the roll shows now.
    void sequenceChanged (mirel::PianoRoll* changed) override { history.push_back (changed->getSequence()); }

    bool undo()
    {
        // The first entry is the loaded phrase and has nothing before it, so it is never popped.
        if (history.size() < 2)
            return false;

        history.pop_back();
        // With entries A and B, B is dropped and A is shown. This relies on setSequence not being
        // reported as an edit: a report would push A again, and the next undo would show A once
        // more.
        roll.setSequence (history.back());
        return true;
    }

    mirel::NoteEditor& grid() { return roll.getNoteEditor(); }
    mirel::VelocityEditor& lane() { return roll.velocityEditor; }
    const juce::OwnedArray<mirel::NoteEditor::Note>& notes() { return grid().getNoteComponents(); }

    juce::Point<int> pointOf (int tick, int row)
    {
        // Two pixels right of the tick and halfway down the row, so the point falls inside a cell
        // and not on its border.
        return {grid().tickToX (tick) + 2, grid().getRowBounds (row).getCentreY()};
    }

    std::vector<const mirel::NoteSlider*> sliders()
    {
        std::vector<const mirel::NoteSlider*> all;

        for (auto* slider : lane().getSliders())
            all.push_back (slider);

        return all;
    }

    mirel::PianoRoll roll;
    std::vector<mirel::MidiSequence> history;
};

/** The sliders among a lane's children, back to front, as the notes they show. */
std::vector<const mirel::NoteEditor::Note*> stackOf (const mirel::VelocityEditor& lane)
{
    // Returns notes rather than sliders, because two lanes have different slider objects but share
    // the notes. Children that are not sliders are passed over.
    std::vector<const mirel::NoteEditor::Note*> stack;

    for (auto* child : lane.getChildren())
        if (auto* slider = dynamic_cast<const mirel::NoteSlider*> (child))
            stack.push_back (&slider->getNote());

    return stack;
}

juce::String describe (const mirel::NoteSlider& s, bool withColour)
{
    // One string holds everything compared, so a failure prints both sliders in full. The colour
    // is left out where the lane may not have updated it yet.
    return s.getBounds().toString() + " " + juce::String (s.getValue()) + " " + juce::String (s.getMinValue())
           + ".." + juce::String (s.getMaxValue()) + (s.isVisible() ? "" : " hidden")
           + (withColour ? " " + s.getProperties()["mirel_velocity_slider_colour"].toString()
                         : juce::String());
}

/** Each slider against those of a lane built now on the same notes: same notes, places and
    values; after the lane took in a change of the notes, also the same colours and stacking (a
    lane that is not on screen leaves those to the next change when only the selection changed). */
void expectLaneAsIfBuiltAfresh (RollWithHistory& h, bool laneUpdated, const std::string& context)
{
    auto& lane = h.lane();
    mirel::VelocityEditor fresh;
    // The new lane gets the same bounds, grid and mode as the kept one; a difference in any of
    // these would show up as a difference in the sliders.
    fresh.setBounds (lane.getBounds());
    fresh.setNoteEditor (&h.grid());
    fresh.setSliderRangeMode (lane.getMode(), lane.isRangeMode());

    // A failed ASSERT leaves only this function, not the test, so the caller has to look for
    // failures itself. Equal sizes are needed before the loop below can index both lanes.
    ASSERT_EQ (lane.getSliders().size(), h.notes().size()) << context;
    ASSERT_EQ (fresh.getSliders().size(), h.notes().size()) << context;

    for (int i = 0; i < fresh.getSliders().size(); ++i)
    {
        const auto& kept = *lane.getSliders()[i];
        const auto& made = *fresh.getSliders()[i];
        // Stops here if the order differs, since comparing the values of two different notes would
        // say nothing.
        ASSERT_EQ (&kept.getNote(), &made.getNote()) << context << ", slider " << i;
        EXPECT_EQ (describe (kept, laneUpdated), describe (made, laneUpdated)) << context << ", slider " << i;
    }

    if (laneUpdated)
    {
        EXPECT_EQ (stackOf (lane), stackOf (fresh)) << context;
    }
}

/** The grid's notes against the phrase it was handed, in its order, each where a grid loading
    that phrase afresh puts it. */
void expectGridShows (RollWithHistory& h, const mirel::MidiSequence& phrase, const std::string& context)
{
    // Row range and bounds are copied from the grid under test, because the places of the notes
    // are compared in pixels.
    mirel::NoteEditor fresh;
    fresh.setRowRange (h.grid().getRowRange());
    fresh.setBounds (h.grid().getBounds());
    fresh.setSequence (phrase);

    const auto& notes = h.notes();
    ASSERT_EQ (notes.size(), phrase.getNotes().size()) << context;

    for (int i = 0; i < notes.size(); ++i)
    {
        // Compares the notes as value trees, so every property they store counts and not just row,
        // start and length.
        EXPECT_TRUE (notes[i]->note->toValueTree().isEquivalentTo (phrase.getNotes()[i].toValueTree()))
            << context << ", note " << i;
        EXPECT_EQ (notes[i]->getBounds(), fresh.getNoteComponents()[i]->getBounds())
            << context << ", note " << i;
        // Loading a phrase, as an undo does, leaves nothing selected.
        EXPECT_FALSE (notes[i]->selected) << context << ", note " << i;
    }
}
} // namespace

TEST (LaneAfterEdits, AnEditOrItsUndoReplacesOnlyTheSlidersOfTheNotesItChanged)
{
    RollWithHistory h;
    const auto before = h.sliders();
    const auto count = (int)before.size();
    // Tells new sliders from kept ones by address, always against the lane as it was before the
    // first edit, so the counts below add up over the edits.
    const auto changedSliders = [&]
    {
        const auto now = h.sliders();
        std::vector<const mirel::NoteSlider*> fresh;

        for (auto* slider : now)
            if (std::find (before.begin(), before.end(), slider) == before.end())
                fresh.push_back (slider);

        return fresh;
    };

    // A velocity edit, then its undo: the note comes back with its old value in one new slider.
    auto& edited = *h.lane().getSliders()[10];
    // Copied now, because the undo replaces this slider and the reference to it must not be used
    // afterwards.
    const auto oldVelocity = edited.getValue();
    const auto centre = edited.getBounds().getCentre();
    gesture (*h.lane().getSliders()[10], {{10, centre.y}, {10, centre.y + 20}});
    // Without a real change of the note, the undo would have nothing to bring back and the checks
    // after it would prove little.
    ASSERT_NE (h.notes()[10]->note->velocityMin, (int)oldVelocity);
    // Succeeds only if the drag was reported to the listener, since the history otherwise holds
    // just the first phrase.
    ASSERT_TRUE (h.undo());
    ASSERT_EQ (h.sliders().size(), (size_t)count);
    auto replaced = changedSliders();
    ASSERT_EQ (replaced.size(), 1u);
    EXPECT_EQ (replaced[0]->getValue(), oldVelocity);

    // A note drawn into a gap and one deleted: one slider more, then one fewer, no other new.
    const auto& gap = *h.notes()[20]->note;
    h.roll.setCursorMode (mirel::NoteEditor::Pencil);
    // One note length after the start of note 20 is the free cell behind it. Press and release are
    // at the same point.
    riffloom::test::drag (h.grid(), h.pointOf (gap.timestamp + noteTicks, gap.number),
                          h.pointOf (gap.timestamp + noteTicks, gap.number));
    h.roll.setCursorMode (mirel::NoteEditor::Cursor);
    EXPECT_EQ (h.sliders().size(), (size_t)count + 1);
    EXPECT_EQ (changedSliders().size(), 2u) << "the undone note's slider and the drawn one";

    h.grid().setSelection (h.notes()[30], false);
    h.grid().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (h.sliders().size(), (size_t)count);
    // The deleted note was one of the first ones, so its slider goes without adding to the new
    // ones: still one from the undo and one from the drawing.
    EXPECT_EQ (changedSliders().size(), 2u);
    expectLaneAsIfBuiltAfresh (h, true, "after the three edits");
}

TEST (LaneAfterEdits, ShowsWhatAFreshLaneShowsAfterEverySeriesOfEditsAndUndos)
{
    enum Gesture
    {
        draw,
        doubleClick,
        moveByKey,
        moveSeveral,
        remove,
        duplicate,
        velocity,
        undo,
        switchLane
    };

    // Counted from the last enumerator, so a new gesture has to go before switchLane to be picked
    // at all.
    constexpr int numGestures = switchLane + 1;

    std::array<int, numGestures> made{};
    auto compared = 0, updates = 0;

    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        RollWithHistory h;
        // A fixed seed repeats the same series of gestures, and the seed and step in the context
        // lead back to the one that failed.
        std::mt19937 random (seed);
        // Gives 0 to size - 1, so size must be at least 1; a size of 0 would be an invalid range.
        const auto pick = [&random] (int size)
        { return std::uniform_int_distribution<int> (0, size - 1) (random); };
        const auto anyNote = [&] { return h.notes()[pick (h.notes().size())]; };

        for (int step = 0; step < 150; ++step)
        {
            const auto kind = (Gesture)pick (numGestures);
            // The history size and lane mode are noted before the gesture, to tell afterwards
            // whether it changed anything.
            const auto edits = h.history.size();
            const auto laneMode = h.lane().getMode();
            const auto context = "seed " + std::to_string (seed) + " step " + std::to_string (step)
                                 + " gesture " + std::to_string ((int)kind);
            auto done = true;

            // With no notes left there is nothing to pick, so only the gestures that can bring
            // notes back go ahead. Skipped steps are not counted.
            if (h.notes().isEmpty() && kind != draw && kind != doubleClick && kind != undo)
                continue;

            switch (kind)
            {
                case draw:
                case doubleClick:
                {
                    // The point may fall on a note as well as in a gap, so both cases come up.
                    const auto at = h.pointOf (pick (4 * 3840), pick (numRows));
                    h.roll.setCursorMode (kind == draw ? mirel::NoteEditor::Pencil
                                                       : mirel::NoteEditor::Cursor);

                    if (kind == draw)
                        riffloom::test::drag (h.grid(), at, at.translated (pick (60), 0));
                    else
                        gesture (h.grid(), {at}, {}, 2);

                    h.roll.setCursorMode (mirel::NoteEditor::Cursor);
                    break;
                }
                case moveByKey:
                case moveSeveral:
                case remove:
                case duplicate:
                {
                    h.grid().setSelection (anyNote(), false);

                    if (kind == moveSeveral)
                    {
                        // One time in four all notes are selected; otherwise up to five more picks
                        // are added, possibly none and possibly the same note twice.
                        if (pick (4) == 0)
                            h.grid().selectAll();
                        else
                            for (int i = pick (6); --i >= 0;)
                                h.grid().setSelection (anyNote(), true);
                    }

                    const int arrows[] = {juce::KeyPress::leftKey, juce::KeyPress::rightKey,
                                          juce::KeyPress::upKey, juce::KeyPress::downKey};
                    const auto key = kind == remove ? juce::KeyPress (juce::KeyPress::deleteKey)
                                     : kind == duplicate
                                         ? juce::KeyPress ('d', juce::ModifierKeys::ctrlModifier, 0)
                                         : juce::KeyPress (arrows[pick (4)]);
                    h.grid().keyPressed (key);
                    break;
                }
                case velocity:
                {
                    auto& slider = *h.lane().getSliders()[pick (h.lane().getSliders().size())];
                    const auto y = pick (slider.getHeight());
                    // Both ends of the drag are picked inside the slider, and they may be the
                    // same.
                    gesture (slider, {{10, y}, {10, pick (slider.getHeight())}});
                    break;
                }
                case undo:
                    done = h.undo();
                    break;
                case switchLane:
                    // May pick the lane already shown; the mode then stays the same and no update
                    // is expected.
                    h.roll.showSliderEditor (pick (2));
                    break;
            }

            if (!done)
                continue;

            ++made[(size_t)kind];
            // Work posted to the message loop has to run before the lanes are compared.
            riffloom::test::pumpMessages();
            // A key press that reports no edit leaves the history as it was and is compared
            // without colours and stacking. So is a velocity drag even when it adds an entry,
            // because it starts in the lane itself.
            const auto notesChanged = kind == undo || h.lane().getMode() != laneMode
                                      || (kind != velocity && h.history.size() > edits);
            updates += notesChanged ? 1 : 0;
            expectLaneAsIfBuiltAfresh (h, notesChanged, context);

            if (kind == undo)
                expectGridShows (h, h.history.back(), context);

            ++compared;

            // Stops at the first failure, as later steps would build on a lane that is already
            // wrong.
            if (::testing::Test::HasFailure())
                return;
        }
    }

    // 12 seeds of 150 steps are 1800 picks among nine gestures, about 200 each, so more than 100
    // leaves room for skipped steps while showing that none was left out.
    for (int kind = 0; kind < numGestures; ++kind)
        EXPECT_GT (made[(size_t)kind], 100) << "gesture " << kind;

    EXPECT_EQ (compared, std::accumulate (made.begin(), made.end(), 0));
    EXPECT_GT (updates, compared / 2) << "most gestures change the notes";
}
