// A long editing session driven through the product editor's real components, checked after every
// gesture against a model of what the user made.

#include "../../mirel_lib/editor/notegrid/NoteGridTestSupport.h"
#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "editor/EditorCommands.h"
#include "editor/HeadlessWindow.h"
#include "OpenMenus.h"
#include "editor/Riffloom2AudioProcessorEditor.h"
#include "editor/rows/RiffloomRowEditor.h"
#include "editor/rows/RiffloomRowPopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

using namespace riffloom::test;

namespace
{
constexpr int numPhrases = 12;
constexpr int grid = 240; // the note editor's 1/16 grid
constexpr int barTicks = 3840;
constexpr int maxRowsInSession = 16;
constexpr int maxLanesInSession = 6;

//==============================================================================
// The model: what the user made, kept by the rules the editors promise.

struct ModelNote
{
    int row, start, length, velocity;

    int end() const { return start + length; }
    auto key() const { return std::tie (row, start, length, velocity); }
    bool operator== (const ModelNote& other) const { return key() == other.key(); }
    bool operator<(const ModelNote& other) const { return key() < other.key(); }
};

struct ModelLane
{
    int kind, number, channel;
    juce::String name;
    std::vector<std::pair<int, int>> points; // tick, value

    auto key() const { return std::tie (kind, number, channel, name, points); }
    bool operator== (const ModelLane& other) const { return key() == other.key(); }
};

struct ModelPhrase
{
    std::vector<ModelNote> notes;
    std::vector<ModelLane> lanes;
    std::vector<std::pair<int, int>> loops; // one per row of the phrase, (-1, -1) = none
    int length = barTicks;
    juce::String name;

    ModelPhrase sorted() const
    {
        auto copy = *this;
        std::sort (copy.notes.begin(), copy.notes.end());
        return copy;
    }

    bool operator== (const ModelPhrase& other) const
    {
        const auto a = sorted(), b = other.sorted();
        return a.notes == b.notes && a.lanes == b.lanes && a.loops == b.loops && a.length == b.length
               && a.name == b.name;
    }

    /** The shown length: the phrase or its content, rounded up to whole bars. */
    int shownLength() const
    {
        auto end = length;
        for (const auto& n : notes)
            end = std::max (end, n.end());
        for (const auto& lane : lanes)
            for (const auto& p : lane.points)
                end = std::max (end, p.first);
        return std::max (barTicks, (end + barTicks - 1) / barTicks * barTicks);
    }
};

/** Everything the undo history covers: the phrases, the controller types and which rows exist in
    which order (by identity; their settings live outside the history). */
struct ModelState
{
    std::vector<ModelPhrase> phrases;
    std::vector<ModelLane> types; // no points
    std::vector<int> rowIds;

    bool operator== (const ModelState& other) const
    {
        return phrases == other.phrases && types == other.types && rowIds == other.rowIds;
    }
};

struct RowOp
{
    enum Kind
    {
        none,
        create,
        remove,
        move
    } kind = none;
    int a = 0, b = 0; // remove: index; move: from, to
};

struct HistoryEntry
{
    ModelState before, after;
    RowOp rowOp;
    int phraseMove = -1; // the left phrase of a swapped pair
};

std::string describe (const ModelNote& n)
{
    return "{" + std::to_string (n.row) + "," + std::to_string (n.start) + "," + std::to_string (n.length)
           + "," + std::to_string (n.velocity) + "}";
}

std::string describe (const ModelPhrase& p)
{
    std::string text = "'" + p.name.toStdString() + "' notes";
    for (const auto& n : p.sorted().notes)
        text += " " + describe (n);
    text += " | lanes";
    for (const auto& lane : p.lanes)
    {
        text += " [" + std::to_string (lane.kind) + ":" + std::to_string (lane.number) + "/"
                + std::to_string (lane.channel) + " '" + lane.name.toStdString() + "'";
        for (const auto& [tick, value] : lane.points)
            text += " " + std::to_string (tick) + "=" + std::to_string (value);
        text += "]";
    }
    text += " | loops";
    for (size_t r = 0; r < p.loops.size(); ++r)
        if (p.loops[r] != std::make_pair (-1, -1))
            text += " " + std::to_string (r) + ":" + std::to_string (p.loops[r].first) + "-"
                    + std::to_string (p.loops[r].second);
    return text;
}

ModelLane laneOfType (const mirel::ControllerLane::LaneType& type)
{
    return {type.kind, type.number, type.channel, type.name, {}};
}

ModelPhrase readPhrase (const mirel::MidiSequence& sequence)
{
    ModelPhrase phrase;
    phrase.length = sequence.getLength();
    phrase.name = sequence.getName();

    for (const auto& n : sequence.getNotes())
        phrase.notes.push_back ({n.number, n.timestamp, n.length, n.velocityMin});

    for (const auto& lane : sequence.getLanes())
    {
        auto model = laneOfType (lane.getType());
        for (const auto& p : lane.getPoints())
            model.points.push_back ({p.timestamp, p.value});
        phrase.lanes.push_back (model);
    }

    for (const auto& loop : sequence.getRowLoops())
        phrase.loops.push_back ({loop.start, loop.end});

    return phrase;
}

/** A note the model cannot hold: another velocity at each end, or another channel. */
bool isPlainNote (const mirel::SequenceNote& n) { return n.velocityMin == n.velocityMax && n.channel == 1; }

bool sameSettings (const RowSettings& a, const RowSettings& b)
{
    return a.toValueTree().isEquivalentTo (b.toValueTree());
}

//==============================================================================
class Session
{
public:
    Session (juce::int64 seed, int gestures)
        : random (seed)
        , restoresUntil (gestures / 10)
    {
        phrases().addListener (&stores);
        editor = std::make_unique<Riffloom2AudioProcessorEditor> (harness.processor);

        // The window's tick runs only in settle(), so an edit can land between a keyswitch and it.
        editor->stopTimer();
        harness.playHead.play();
        settle();
        phrases().clearUndoHistory();

        const auto rows = phrases().getRows();
        for (const auto& row : rows)
        {
            const auto id = nextRowId++;
            state.rowIds.push_back (id);
            rowSettings[id] = row;
        }

        state = readState (state.rowIds);
        startOfHistory = state;
    }

    ~Session()
    {
        editor.reset();
        pumpMessages();
        phrases().removeListener (&stores);
    }

    /** One gesture of a kind drawn by weight; false when the kind could not act now. */
    bool step()
    {
        int total = 0;
        for (const auto& kind : gestureKinds)
            total += kind.weight;

        auto pick = random.nextInt (total);
        const GestureKind* chosen = gestureKinds;
        while (pick >= chosen->weight)
            pick -= (chosen++)->weight;

        // Host restores come every so many gestures of the session's first tenth: a restore
        // clears the history, and the rest of the session builds one long enough for the undo
        // manager to drop its oldest steps.
        if (gesturesMade < restoresUntil && gesturesMade % restoreInterval == restoreInterval - 1)
            chosen = &restoreKind;

        lastGesture = chosen->name;
        closePopups();
        stores.count = 0;
        const auto acted = (this->*(chosen->act))();
        ++gesturesMade;
        if (acted)
            ++acts[chosen->name];
        recent += std::string (chosen->name) + (acted ? "" : "(-)") + " h" + std::to_string (history.size())
                  + "/" + std::to_string (phrases().getUndoManager().getUndoDescriptions().size()) + "; ";
        if (recent.size() > 600)
            recent.erase (0, recent.size() - 600);
        settle();
        return acted;
    }

    /** Compares the product with the model; returns the first difference, empty when none. */
    std::string check()
    {
        if (!midGestureFailure.empty())
            return std::exchange (midGestureFailure, {});

        const auto held = readState (state.rowIds);

        if (held.types != state.types)
            return "controller types differ";

        for (int i = 0; i < numPhrases; ++i)
            if (!(held.phrases[(size_t)i] == state.phrases[(size_t)i]))
                return "phrase " + std::to_string (i) + "\n  held:  " + describe (held.phrases[(size_t)i])
                       + "\n  model: " + describe (state.phrases[(size_t)i]);

        // Nothing the session does sets the other values of a note.
        for (int i = 0; i < numPhrases; ++i)
        {
            const auto sequence = phrases().getSequence (i);
            for (const auto& n : sequence.getNotes())
                if (n.velocityMax != n.velocityMin || n.chance != 100 || n.transposeMin != 0
                    || n.transposeMax != 0 || n.octaveMin != 0 || n.octaveMax != 0 || n.channel != 1
                    || n.repeat.isActive())
                    return "phrase " + std::to_string (i) + " holds a note with other values: "
                           + n.toValueTree()
                                 .toXmlString (juce::XmlElement::TextFormat().singleLine())
                                 .toStdString();
        }

        const auto rows = phrases().getRows();
        if ((size_t)rows.size() != state.rowIds.size())
            return "row count " + std::to_string (rows.size()) + " instead of "
                   + std::to_string (state.rowIds.size());

        for (int r = 0; r < rows.size(); ++r)
            if (!sameSettings (rows.getReference (r), rowSettings[state.rowIds[(size_t)r]]))
                return "row " + std::to_string (r) + " settings differ";

        if (phrases().canUndo() != !history.empty() || phrases().canRedo() != !future.empty()
            || (size_t)phrases().getUndoManager().getUndoDescriptions().size() != history.size())
        {
            std::string order;
            const auto sequence = phrases().getCurrentSequence();
            for (const auto& n : sequence.getNotes())
                order +=
                    " "
                    + n.toValueTree().toXmlString (juce::XmlElement::TextFormat().singleLine()).toStdString();
            return "undo history differs: " + phrases().getUndoManager().getUndoDescription().toStdString()
                   + order;
        }

        // The view shows what is stored, so no edit goes nowhere.
        if (!(readPhrase (noteEditor().getSequence()).sorted().notes == current().sorted().notes))
            return "the note grid shows another phrase";

        // The grid and every lane span what the stored phrase reaches.
        const auto shownLength = current().shownLength();
        const std::pair<const char*, int> lengths[] = {
            {"note grid", noteEditor().getLengthInTicks()},
            {"curve lane", editor->pianoRoll.curveEditor.getLengthInTicks()},
            {"value lane", editor->pianoRoll.velocityEditor.getLengthInTicks()},
        };
        for (const auto& [part, length] : lengths)
            if (length != shownLength)
                return std::string ("the ") + part + " shows " + std::to_string (length)
                       + " ticks, the phrase " + std::to_string (shownLength);
        ++counts["lengths"];

        // The grid's stripes follow the rows whenever their number changes (added rows, a restore).
        if (numRows() != rowsAtStripeCheck)
        {
            if (auto difference = checkStripes(); !difference.empty())
                return difference;
            rowsAtStripeCheck = numRows();
            ++counts["grid stripes after the rows changed"];
        }

        const auto& types = state.types;
        for (auto t = types.begin(); t != types.end(); ++t)
            if (std::any_of (t + 1, types.end(),
                             [&t] (const ModelLane& other) {
                                 return other.kind == t->kind && other.number == t->number
                                        && other.channel == t->channel;
                             }))
            {
                ++counts["two lanes of one controller"];
                break;
            }

        return {};
    }

    /** Undoes everything the history holds; returns whether the product came back to the state
        at the start of the kept history: the session's first, a host restore's, or the one after
        the oldest step the undo manager dropped. */
    std::string undoToTheStart()
    {
        while (!history.empty())
        {
            if (!undo())
                return "undo refused";
            settle();
            if (auto difference = check(); !difference.empty())
                return "after undo: " + difference;
        }

        if (phrases().canUndo())
            return "the product can undo further";

        // Which rows exist is compared by count: a redone row creation makes a row of a new identity.
        auto start = startOfHistory;
        if (start.rowIds.size() != state.rowIds.size())
            return "the oldest kept state had another row count";
        start.rowIds = state.rowIds;
        if (!(readState (state.rowIds) == start))
            return "the oldest kept state did not come back";

        return {};
    }

    const char* lastGesture = "";
    std::string recent;

    /** How often each of the rarer situations was reached and checked. */
    std::map<std::string, int> counts;

    /** How often each gesture kind acted. */
    std::map<std::string, int> acts;

    /** Every gesture kind's name. */
    static std::vector<std::string> gestureNames()
    {
        std::vector<std::string> names{restoreKind.name};
        for (const auto& kind : gestureKinds)
            names.push_back (kind.name);
        return names;
    }

    /** The names of the window's commands that gestureRightAfterACommand follows with a click. */
    static std::vector<std::string> commandNames()
    {
        return {"undo", "redo", "generate", "move row", "add lane", "rename lane", "import"};
    }

private:
    //==============================================================================
    PhraseManager& phrases() { return harness.processor.getPhraseManager(); }
    mirel::NoteEditor& noteEditor() { return editor->pianoRoll.getNoteEditor(); }
    ModelPhrase& current() { return state.phrases[(size_t)shownPhrase]; }
    int numRows() const { return (int)state.rowIds.size(); }

    void settle()
    {
        pumpMessages();
        editor->timerCallback();
        pumpMessages();

        // The tick has shown the player's phrase.
        shownPhrase = phrases().getCurrentIndex();
    }

    ModelState readState (std::vector<int> rowIds) { return readState (phrases(), std::move (rowIds)); }

    static ModelState readState (const PhraseManager& from, std::vector<int> rowIds)
    {
        ModelState read;
        for (int i = 0; i < numPhrases; ++i)
            read.phrases.push_back (readPhrase (from.getSequence (i)));
        for (const auto& type : from.getControllerTypes())
            read.types.push_back (laneOfType (type));
        read.rowIds = std::move (rowIds);
        return read;
    }

    /** The note grid's ground as the window shows it (its buffered image, renewed only where it
        was repainted): each row's band in the row's own shade, odd rows shaded, as a freshly
        opened window draws it. Sampled between grid lines, inside each band's outline. */
    std::string checkStripes()
    {
        auto& ne = noteEditor();
        juce::Component* ground = nullptr;
        for (auto* child : ne.getChildren())
            if (dynamic_cast<mirel::NoteEditorBackground*> (child) != nullptr)
                ground = child;
        if (ground == nullptr || ground->getWidth() <= 0 || ground->getHeight() <= 0)
            return "the note grid has no ground";

        juce::Image image (juce::Image::ARGB, ground->getWidth(), ground->getHeight(), true);
        {
            juce::Graphics g (image);
            if (auto* buffered = ground->getCachedComponentImage())
                buffered->paint (g);
            else
                ground->paintEntireComponent (g, true);
        }

        const auto back = ground->findColour (mirel::NoteGridColourIds::backgroundColourId);
        const auto stripe =
            back.overlaidWith (ground->findColour (mirel::NoteGridColourIds::rowStripeColourId));
        if (stripe == back)
            return {};

        const auto x = ne.tickToX (ne.getGridTicks() / 2) - ground->getX();
        for (int r = 0; r < numRows(); ++r)
        {
            const auto band = ne.getRowBounds (r) - ground->getPosition();
            if (band.getHeight() < 8)
                continue;

            const auto expected = r % 2 == 1 ? back : stripe;
            for (const auto y : {band.getY() + band.getHeight() / 4, band.getCentreY(),
                                 band.getBottom() - 1 - band.getHeight() / 4})
                if (image.getPixelAt (x, y) != expected)
                    return "the grid's ground at row " + std::to_string (r) + " of "
                           + std::to_string (numRows()) + " (y " + std::to_string (y)
                           + ") is not its row's stripe";
        }

        return {};
    }

    /** Records a transaction when the model changed, as the phrase manager does. */
    void record (const ModelState& before, RowOp op = {}, int phraseMove = -1)
    {
        const auto kept = (size_t)phrases().getUndoManager().getUndoDescriptions().size();
        const auto stored = std::exchange (stores.count, 0);

        // A commit that only reorders notes starting at one tick stores a phrase that changes
        // nothing the user can see; the model keeps that empty step too, so undo stays in step.
        if (before == state && stored == 0)
            return;

        history.push_back ({before, state, op, phraseMove});
        future.clear();

        // Once the undo manager holds too much it drops its oldest transactions; the model drops
        // them too, and undo then ends at the state after the oldest one dropped.
        while (history.size() > kept && !history.empty())
        {
            startOfHistory = history.front().after;
            history.erase (history.begin());
            ++counts["oldest undo step dropped"];
        }
    }

    //==============================================================================
    // Notes

    /** The commit's overlap rule, for each selected note in selection order: the unselected notes
        on its row yield; selected notes never cut each other, and of two selected notes with one
        span the one selected first stays. */
    static void resolveSelection (ModelPhrase& phrase, const std::vector<size_t>& selected)
    {
        auto& notes = phrase.notes;
        std::vector<bool> isSelected (notes.size()), removed (notes.size());
        for (auto i : selected)
            isSelected[i] = true;

        for (auto ei : selected)
        {
            const auto e = notes[ei];

            for (size_t hi = 0; hi < notes.size(); ++hi)
            {
                auto& h = notes[hi];
                if (hi == ei || h.row != e.row)
                    continue;

                const auto sameSpan = h.start == e.start && h.end() == e.end();

                if (isSelected[hi])
                {
                    if (sameSpan && !removed[ei])
                        removed[hi] = true;
                }
                else if (h.start < e.start && h.end() > e.start)
                    h.length = e.start - h.start;
                else if (h.start >= e.start && h.start < e.end() && h.end() > e.end())
                {
                    const auto end = h.end();
                    h.start = e.end();
                    h.length = end - h.start;
                }
                else if (h.start >= e.start && h.end() <= e.end() && !(sameSpan && removed[ei]))
                    removed[hi] = true;
            }
        }

        std::vector<ModelNote> kept;
        for (size_t i = 0; i < notes.size(); ++i)
            if (!removed[i])
                kept.push_back (notes[i]);
        notes = kept;
    }

    static void resolve (ModelPhrase& phrase, size_t selected) { resolveSelection (phrase, {selected}); }

    static size_t find (const ModelPhrase& phrase, const ModelNote& note)
    {
        return (size_t)(std::find (phrase.notes.begin(), phrase.notes.end(), note) - phrase.notes.begin());
    }

    /** Resolves around the note and returns its index afterwards. */
    static size_t resolveAround (ModelPhrase& phrase, const ModelNote& note)
    {
        resolve (phrase, find (phrase, note));
        return find (phrase, note);
    }

    static ModelNote modelOf (const mirel::NoteEditor::Note& component)
    {
        const auto& n = *component.note;
        return {n.number, n.timestamp, n.length, n.velocityMin};
    }

    /** A note the user can see and take: on a shown row, one the model holds; with shorterThan,
        one of those shorter than that when there is any. */
    mirel::NoteEditor::Note* pickNote (bool unselected = false, int shorterThan = 0)
    {
        juce::Array<mirel::NoteEditor::Note*> candidates, shortOnes;
        for (auto* note : noteEditor().getNoteComponents())
            if (note->isVisible() && note->note->number < numRows() && isPlainNote (*note->note)
                && !(unselected && note->selected))
            {
                candidates.add (note);
                if (note->note->length < shorterThan)
                    shortOnes.add (note);
            }

        const auto& from = shortOnes.isEmpty() ? candidates : shortOnes;
        return from.isEmpty() ? nullptr : from[random.nextInt (from.size())];
    }

    /** The note grid's pixel to tick (the grid's xToTick): x rounded, across the shown length,
        truncated; snapped to the nearest grid line within the grid. Worked out from the pixel,
        not asked of the grid. */
    int tickAt (float x, bool snap)
    {
        const auto shownLength = current().shownLength();
        auto tick =
            (int)(((float)juce::roundToInt (x) / (float)noteEditor().getWidth()) * (float)shownLength);
        if (!snap)
            return tick;

        tick += grid / 2;
        tick -= tick % grid;
        return juce::jlimit (0, shownLength, tick);
    }

    static int floorToGrid (int tick)
    {
        return tick >= 0 ? tick - tick % grid : -((grid - 1 - tick) / grid) * grid;
    }

    /** The tick delta of a body drag from the pixels: the grabbed note's start snaps to the
        nearest grid line, then the delta shrinks until every dragged note lies in the shown length. */
    int dragDelta (juce::Point<float> from, juce::Point<float> to, const ModelNote& grabbed,
                   const std::vector<ModelNote>& dragged)
    {
        const auto shownLength = current().shownLength();
        const auto width = (float)noteEditor().getWidth();
        const auto pressTick = (int)((float)shownLength * ((float)juce::roundToInt (from.x) / width));
        const auto nowTick = (int)((float)shownLength * (to.x / width));
        const auto snapped = floorToGrid (nowTick - pressTick + grabbed.start + grid / 2);
        auto delta = juce::jlimit (0, shownLength, snapped) - grabbed.start;

        for (size_t pass = 0; pass <= dragged.size(); ++pass)
        {
            auto changed = false;
            for (const auto& n : dragged)
            {
                if (n.start + delta < 0)
                {
                    delta = -n.start;
                    changed = true;
                }
                else if (n.end() + delta > shownLength)
                {
                    delta = shownLength - n.end();
                    changed = true;
                }
            }
            if (!changed)
                break;
        }

        return delta;
    }

    void deselect()
    {
        // As a click on empty grid does.
        noteEditor().setSelection (nullptr, false);
    }

    juce::Point<float> cellCentre (int row, int start) const
    {
        auto& ne = const_cast<Session*> (this)->noteEditor();
        const auto band = ne.getRowBounds (row);
        return {(float)(ne.tickToX (start) + ne.tickToX (start + grid)) * 0.5f, (float)band.getCentreY()};
    }

    bool selectTool (mirel::IconButton& button)
    {
        button.triggerClick();
        pumpMessages();
        return true;
    }

    /** A left click on a note: it becomes the only selected note, and the release commits (one
        transaction of its own when that cut another note). */
    size_t clickNote (mirel::NoteEditor::Note& note)
    {
        const auto model = modelOf (note);
        const auto before = state;
        Gesture (note, noteEditor(), note.getBounds().getCentre().toFloat()).release();
        const auto index = resolveAround (current(), model);
        record (before);
        return index;
    }

    bool drawNote()
    {
        if (numRows() == 0)
            return false;

        const auto row = random.nextInt (numRows());
        const auto start = random.nextInt (current().shownLength() / grid) * grid;

        for (const auto& n : current().notes)
            if (n.row == row && n.start < start + grid && n.end() > start)
                return false; // a click there would land on the note

        selectTool (editor->cursorButton);
        const auto before = state;
        Gesture (noteEditor(), noteEditor(), cellCentre (row, start), leftButton, 2).release();

        const ModelNote note{row, start, grid, noteEditor().getNewNoteVelocity()};
        current().notes.push_back (note);
        resolveAround (current(), note);
        record (before);
        return true;
    }

    bool moveByKey()
    {
        selectTool (editor->cursorButton);
        auto* component = pickNote();
        if (component == nullptr)
            return false;

        const auto index = clickNote (*component);
        const auto before = state;
        auto& note = current().notes[index];

        const int keys[] = {juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::upKey,
                            juce::KeyPress::downKey};
        const auto key = keys[random.nextInt (4)];

        // Up is taken only while the note stays on a shown row; the others at their limits too.
        if (key == juce::KeyPress::upKey && note.row + 1 >= numRows())
            return true;

        EXPECT_TRUE (noteEditor().keyPressed (juce::KeyPress (key)));

        if (key == juce::KeyPress::leftKey && note.start - grid >= 0)
            note.start -= grid;
        else if (key == juce::KeyPress::rightKey && note.end() + grid <= current().length)
            note.start += grid;
        else if (key == juce::KeyPress::upKey)
            note.row = std::min (127, note.row + 1);
        else if (key == juce::KeyPress::downKey)
            note.row = std::max (0, note.row - 1);

        resolve (current(), index);
        record (before);
        return true;
    }

    /** A drag of the note's middle by steps grid steps and onto the middle of row, as pointer
        points in the grid; none when the note is so narrow that its middle is an edge. */
    std::optional<std::pair<juce::Point<float>, juce::Point<float>>>
    bodyDrag (mirel::NoteEditor::Note& component, const ModelNote& model, int steps, int row)
    {
        auto& ne = noteEditor();
        const auto from = component.getBounds().getCentre().toFloat();
        const auto to =
            from
            + juce::Point<float> (
                (float)(ne.tickToX (model.start + steps * grid) - ne.tickToX (model.start)),
                (float)(ne.getRowBounds (row).getCentreY() - ne.getRowBounds (model.row).getCentreY()));

        const auto local = component.getLocalPoint (&ne, from);
        component.mouseMove (mouseAt (component, local, local, {}));
        if (component.resizeEdge != 0)
            return std::nullopt;

        return std::make_pair (from, to);
    }

    /** A body drag of a note the user can take, by whole grid steps onto a row, in grid points. */
    struct NoteDrag
    {
        mirel::NoteEditor::Note* component;
        ModelNote model;
        juce::Point<float> from, to;
        int row;
    };

    std::optional<NoteDrag> planNoteDrag()
    {
        selectTool (editor->cursorButton);
        auto* component = pickNote();
        if (component == nullptr)
            return std::nullopt;

        const auto model = modelOf (*component);
        const auto shown = current().shownLength();
        const auto steps = random.nextInt ({-model.start / grid, (shown - model.end()) / grid + 1});
        const auto row = random.nextInt (numRows());
        const auto points = bodyDrag (*component, model, steps, row);
        if (!points)
            return std::nullopt;

        return NoteDrag{component, model, points->first, points->second, row};
    }

    /** What a finished drag made of the dragged note in the model. */
    void dragInModel (const NoteDrag& drag)
    {
        auto& phrase = current();
        const auto index = find (phrase, drag.model);
        phrase.notes[index].start += dragDelta (drag.from, drag.to, drag.model, {drag.model});
        phrase.notes[index].row = drag.row;
        resolve (phrase, index);
    }

    bool dragNote()
    {
        const auto drag = planNoteDrag();
        if (!drag)
            return false;

        const auto before = state;
        Gesture gesture (*drag->component, noteEditor(), drag->from);
        gesture.to (drag->to);
        gesture.release();
        dragInModel (*drag);
        record (before);
        return true;
    }

    bool resizeNote()
    {
        selectTool (editor->cursorButton);
        auto* component = pickNote();
        if (component == nullptr)
            return false;

        const auto model = modelOf (*component);
        const auto length =
            (1 + random.nextInt (std::max (1, (current().shownLength() - model.start) / grid))) * grid;
        auto& ne = noteEditor();

        const juce::Point<int> edge (component->getWidth() - 2, component->getHeight() / 2);
        component->mouseMove (mouseAt (*component, edge.toFloat(), edge.toFloat(), {}));

        const auto from = ne.getLocalPoint (component, edge).toFloat();
        const auto to = from
                        + juce::Point<float> (
                            (float)(ne.tickToX (model.start + length) - ne.tickToX (model.end())), 0.0f);

        const auto before = state;
        Gesture gesture (*component, ne, from);
        gesture.to (to);
        gesture.release();

        // The end snaps to the grid line nearest the pointer, at least one grid step after the start.
        auto& phrase = current();
        const auto index = find (phrase, model);
        phrase.notes[index].length = std::max (
            grid, std::min (tickAt (to.x, true) - model.start, current().shownLength() - model.start));
        resolve (phrase, index);
        record (before);
        return true;
    }

    /** A left-edge drag: to the press point, to the note's own start or to another grid line. The
        end stays; the start follows the snapped pointer unless that is where the press was, and
        comes no later than one grid step (or the note's own length) before the end. */
    bool resizeLeftEdge()
    {
        // Now and then a note is first made shorter than the grid, so such a left edge comes too.
        if (random.nextInt (4) == 0)
            resizeShort();

        selectTool (editor->cursorButton);
        deselect();
        auto* component = pickNote (false, grid);
        if (component == nullptr)
            return false;

        const auto model = modelOf (*component);
        const juce::Point<int> edge (1, component->getHeight() / 2);
        component->mouseMove (mouseAt (*component, edge.toFloat(), edge.toFloat(), {}));
        if (component->resizeEdge != -1)
            return false; // too narrow to take by its left edge

        auto& ne = noteEditor();
        const auto from = ne.getLocalPoint (component, edge).toFloat();
        const auto choice = random.nextInt (3);
        const auto target = choice == 0   ? model.start
                            : choice == 1 ? model.start + random.nextInt ({-2, 2}) * grid
                                          : floorToGrid (random.nextInt (model.end() + 1));
        const auto to =
            choice == 0 && random.nextBool()
                ? from
                : from + juce::Point<float> ((float)(ne.tickToX (target) - ne.tickToX (model.start)), 0.0f);

        const auto before = state;
        Gesture gesture (*component, ne, from);
        gesture.to (to);
        gesture.release();

        auto& phrase = current();
        const auto index = find (phrase, model);
        const auto tick = tickAt (to.x, true);
        if (tick != tickAt (from.x, true))
        {
            auto& note = phrase.notes[index];
            note.start = juce::jlimit (0, model.end() - std::min (grid, model.length), tick);
            note.length = model.end() - note.start;
        }

        if (model.length < grid)
            ++counts["left edge of a note shorter than the grid"];

        resolve (phrase, index);
        record (before);
        return true;
    }

    /** A right-edge drag with shift: unsnapped, down to 30 ticks, so notes shorter than the grid
        come about. */
    bool resizeShort()
    {
        selectTool (editor->cursorButton);
        deselect();
        auto* component = pickNote();
        if (component == nullptr)
            return false;

        const auto model = modelOf (*component);
        const juce::Point<int> edge (component->getWidth() - 2, component->getHeight() / 2);
        component->mouseMove (mouseAt (*component, edge.toFloat(), edge.toFloat(), {}));
        if (component->resizeEdge != 1)
            return false;

        auto& ne = noteEditor();
        const auto from = ne.getLocalPoint (component, edge).toFloat();
        const auto wanted = model.start + 30 + random.nextInt (grid - 30);
        const auto to =
            from + juce::Point<float> ((float)(ne.tickToX (wanted) - ne.tickToX (model.end())), 0.0f);

        const auto before = state;
        {
            ScopedModifiers shift (shiftKey);
            Gesture gesture (*component, ne, from, shiftLeftButton);
            gesture.to (to);
            gesture.release();
        }

        auto& phrase = current();
        const auto index = find (phrase, model);
        phrase.notes[index].length = std::max (
            30, std::min (tickAt (to.x, false) - model.start, current().shownLength() - model.start));
        resolve (phrase, index);
        record (before);
        return true;
    }

    bool deleteNote()
    {
        selectTool (editor->cursorButton);
        auto* component = pickNote();
        if (component == nullptr)
            return false;

        auto before = state;
        auto& phrase = current();

        if (random.nextBool())
        {
            // A double click deletes the note at once.
            const auto model = modelOf (*component);
            Gesture (*component, noteEditor(), component->getBounds().getCentre().toFloat(), leftButton, 2)
                .release();
            phrase.notes.erase (phrase.notes.begin() + (long)find (phrase, model));
        }
        else
        {
            const auto index = clickNote (*component);
            before = state;
            EXPECT_TRUE (noteEditor().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
            phrase.notes.erase (phrase.notes.begin() + (long)index);
        }

        record (before);
        return true;
    }

    bool duplicateNote()
    {
        selectTool (editor->cursorButton);
        auto* component = pickNote();
        if (component == nullptr)
            return false;

        const auto index = clickNote (*component);
        const auto before = state;
        auto copy = current().notes[index];
        EXPECT_TRUE (noteEditor().keyPressed (juce::KeyPress ('d', juce::ModifierKeys::ctrlModifier, 'd')));

        copy.start += copy.length;
        if (copy.start < current().length)
        {
            current().notes.push_back (copy);
            resolve (current(), current().notes.size() - 1);
        }

        record (before);
        return true;
    }

    bool brush()
    {
        if (numRows() == 0)
            return false;

        selectTool (editor->brushButton);
        const auto cells = current().shownLength() / grid;
        auto row = random.nextInt (numRows());
        auto cell = random.nextInt (cells);
        const auto velocity = (int)noteEditor().getNewNoteVelocity();

        // Brushed notes are never selected: each is added and stored as it is, over whatever lies
        // there.
        const auto paint = [&]
        {
            const auto before = state;
            current().notes.push_back ({row, cell * grid, grid, velocity});
            record (before);
        };

        std::vector<std::pair<int, int>> brushed{{row, cell}};
        Gesture gesture (noteEditor(), noteEditor(), cellCentre (row, cell * grid));
        paint();

        for (int i = random.nextInt (6); --i >= 0;)
        {
            cell = juce::jlimit (0, cells - 1, cell + random.nextInt ({-1, 3}));
            row = juce::jlimit (0, numRows() - 1, row + random.nextInt ({-1, 2}));
            gesture.to (cellCentre (row, cell * grid));

            if (std::find (brushed.begin(), brushed.end(), std::make_pair (row, cell)) == brushed.end())
            {
                brushed.push_back ({row, cell});
                paint();
            }
        }

        gesture.release();
        selectTool (editor->cursorButton);
        return true;
    }

    /** Indices of the group's notes in the shown phrase, in selection order; two alike (a note
        brushed over its twin) are two notes. */
    std::vector<size_t> indicesOf (const std::vector<ModelNote>& group)
    {
        const auto& notes = current().notes;
        std::vector<size_t> indices;

        for (const auto& n : group)
        {
            size_t i = 0;
            while (i < notes.size()
                   && (!(notes[i] == n) || std::find (indices.begin(), indices.end(), i) != indices.end()))
                ++i;
            indices.push_back (i);
        }

        return indices;
    }

    /** A click on one note and shift-clicks on one or two more; every release commits the
        selection so far. Returns the selected notes as they are afterwards, or none (and nothing
        selected) when fewer than two are left. */
    std::vector<ModelNote> selectGroup()
    {
        selectTool (editor->cursorButton);
        deselect();
        std::vector<ModelNote> group;

        for (int i = 0, wanted = 2 + random.nextInt (2); i < wanted; ++i)
        {
            auto* component = pickNote (true);
            if (component == nullptr)
                break;

            const auto before = state;
            group.push_back (modelOf (*component));
            {
                ScopedModifiers keys (i == 0 ? juce::ModifierKeys() : shiftKey);
                Gesture (*component, noteEditor(), component->getBounds().getCentre().toFloat(),
                         i == 0 ? leftButton : shiftLeftButton)
                    .release();
            }

            resolveSelection (current(), indicesOf (group));
            record (before);

            // A later note with the span of an earlier one is gone.
            std::vector<ModelNote> kept;
            for (const auto& n : group)
                if (std::count (current().notes.begin(), current().notes.end(), n)
                    > std::count (kept.begin(), kept.end(), n))
                    kept.push_back (n);
            group = kept;
        }

        if (group.size() < 2)
        {
            deselect();
            return {};
        }

        return group;
    }

    /** A note lying over another one on its row (brushed notes do), or null. */
    mirel::NoteEditor::Note* pickOverlappingNote()
    {
        juce::Array<mirel::NoteEditor::Note*> candidates;
        const auto& notes = noteEditor().getNoteComponents();
        for (auto* a : notes)
            for (auto* b : notes)
                if (a != b && a->isVisible() && a->note->number == b->note->number
                    && a->note->number < numRows()
                    && a->note->timestamp < b->note->timestamp + b->note->length
                    && b->note->timestamp < a->note->timestamp + a->note->length)
                {
                    candidates.add (a);
                    break;
                }

        return candidates.isEmpty() ? nullptr : candidates[random.nextInt (candidates.size())];
    }

    /** A marquee around a note, preferably one lying over another: it selects every note it
        touches and commits nothing, so selected notes may overlap. Returns the selected notes in
        the editor's selection order, or none (and nothing selected) when fewer than two. */
    std::vector<ModelNote> selectByMarquee()
    {
        selectTool (editor->cursorButton);
        deselect();
        auto* component = pickOverlappingNote();
        if (component == nullptr)
            component = pickNote();
        if (component == nullptr)
            return {};

        auto& ne = noteEditor();
        const auto bounds = component->getBounds().toFloat().expanded (3.0f);
        Gesture marquee (ne, ne, bounds.getTopLeft());
        marquee.to (bounds.getBottomRight());
        marquee.release();

        std::vector<ModelNote> group;
        for (auto* note : ne.getSelectedNotes())
            group.push_back (modelOf (*note));

        if (group.size() < 2
            || !std::all_of (group.begin(), group.end(),
                             [this] (const ModelNote& n) { return n.row < numRows(); }))
        {
            deselect();
            return {};
        }

        ++counts["marquee selection"];
        return group;
    }

    /** Every note of the phrase selected by Ctrl+A in the grid, in the editor's order; none (and
        nothing selected) when fewer than two, or when a note lies off the shown rows, which the
        group gestures do not model. */
    std::vector<ModelNote> selectEverything()
    {
        selectTool (editor->cursorButton);
        deselect();
        const auto& notes = current().notes;
        if (notes.size() < 2
            || std::any_of (notes.begin(), notes.end(),
                            [this] (const ModelNote& n) { return n.row >= numRows(); }))
            return {};

        EXPECT_TRUE (noteEditor().keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a')));

        std::vector<ModelNote> group;
        for (auto* note : noteEditor().getSelectedNotes())
            group.push_back (modelOf (*note));

        if (group.size() != notes.size())
            midGestureFailure = "select all selected " + std::to_string (group.size()) + " of "
                                + std::to_string (notes.size()) + " notes";

        ++counts["select all"];
        return group;
    }

    std::vector<ModelNote> pickGroup()
    {
        switch (random.nextInt (4))
        {
            case 0:
                return selectGroup();
            case 3:
                return selectEverything();
            default:
                return selectByMarquee(); // half of them, as a marquee often catches fewer than two
        }
    }

    bool deleteEverything()
    {
        if (selectEverything().empty())
            return false;

        const auto before = state;
        EXPECT_TRUE (noteEditor().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
        current().notes.clear();
        record (before);
        return true;
    }

    bool moveGroupByKey()
    {
        const auto group = pickGroup();
        if (group.empty())
            return false;

        const int keys[] = {juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::upKey,
                            juce::KeyPress::downKey};
        const auto key = keys[random.nextInt (4)];
        const auto all = [&group] (auto&& fits) { return std::all_of (group.begin(), group.end(), fits); };
        const auto length = current().length;

        // The group moves as one or not at all; up only while every note stays on a shown row.
        if (key == juce::KeyPress::upKey
            && !all ([this] (const ModelNote& n) { return n.row + 1 < numRows(); }))
        {
            deselect();
            return true;
        }

        const auto before = state;
        EXPECT_TRUE (noteEditor().keyPressed (juce::KeyPress (key)));

        int ticks = 0, rows = 0;
        if (key == juce::KeyPress::leftKey && all ([] (const ModelNote& n) { return n.start - grid >= 0; }))
            ticks = -grid;
        else if (key == juce::KeyPress::rightKey
                 && all ([length] (const ModelNote& n) { return n.end() + grid <= length; }))
            ticks = grid;
        else if (key == juce::KeyPress::upKey)
            rows = 1;
        else if (key == juce::KeyPress::downKey && all ([] (const ModelNote& n) { return n.row > 0; }))
            rows = -1;

        if (ticks != 0 || rows != 0)
        {
            const auto indices = indicesOf (group);
            for (auto i : indices)
            {
                current().notes[i].start += ticks;
                current().notes[i].row += rows;
            }
            resolveSelection (current(), indices);
            ++counts["group moved by a key"];
        }

        record (before);
        deselect();
        return true;
    }

    bool dragGroup()
    {
        const auto group = pickGroup();
        if (group.empty())
            return false;

        auto& ne = noteEditor();
        const auto grabbed = group[(size_t)random.nextInt ((int)group.size())];
        mirel::NoteEditor::Note* component = nullptr;
        for (auto* note : ne.getNoteComponents())
            if (note->selected && modelOf (*note) == grabbed)
                component = note;
        if (component == nullptr)
            return false;

        const auto shownLength = current().shownLength();
        const auto steps =
            random.nextInt ({-grabbed.start / grid - 1, (shownLength - grabbed.end()) / grid + 2});
        const auto row = random.nextInt (numRows());
        const auto points = bodyDrag (*component, grabbed, steps, row);
        if (!points)
        {
            deselect();
            return false;
        }

        const auto [from, to] = *points;

        const auto before = state;
        Gesture gesture (*component, ne, from);
        gesture.to (to);
        gesture.release();

        // Rows change only when every note stays inside the rows; ticks as one, as far as the
        // whole group fits.
        const auto rowDelta = row - grabbed.row;
        const auto rowsFit = std::all_of (group.begin(), group.end(),
                                          [&] (const ModelNote& n)
                                          { return n.row + rowDelta >= 0 && n.row + rowDelta < numRows(); });
        const auto delta = dragDelta (from, to, grabbed, group);
        const auto indices = indicesOf (group);
        for (auto i : indices)
        {
            current().notes[i].start += delta;
            current().notes[i].row += rowsFit ? rowDelta : 0;
        }

        resolveSelection (current(), indices);
        record (before);
        ++counts["group dragged"];
        deselect();
        return true;
    }

    //==============================================================================
    // The audio thread

    /** A keyswitch in a block on another thread; now and then an edit comes before the window's
        next tick, and must go into the phrase the window still shows. */
    bool keyswitch()
    {
        const auto note = 24 + random.nextInt (numPhrases); // the default keyswitch octave, C0
        std::thread audio (
            [this, note] {
                harness.process (makeBuffer ({{10, on (1, note, 100)}, {20, off (1, note)}}));
            });
        audio.join();

        if (random.nextInt (3) == 0)
            return true;

        bool (Session::*const edits[])() = {&Session::drawNote, &Session::moveByKey, &Session::resizeNote,
                                            &Session::setVelocity, &Session::curveEdit};
        const auto acted = (this->*edits[random.nextInt (5)])();
        if (acted && phrases().getCurrentIndex() != shownPhrase)
            ++counts["edit between a keyswitch and the tick"];
        return true;
    }

    /** Sends the keyswitch of another phrase than the shown one in a block on another thread. */
    void switchToAnotherPhrase()
    {
        keyswitchTo ((shownPhrase + 1 + random.nextInt (numPhrases - 1)) % numPhrases);
    }

    /** Sends the keyswitch of a phrase (in the default keyswitch octave, C0) in a block on another
        thread. */
    void keyswitchTo (int phrase)
    {
        const auto note = 24 + phrase;
        std::thread audio (
            [this, note] {
                harness.process (makeBuffer ({{10, on (1, note, 100)}, {20, off (1, note)}}));
            });
        audio.join();
    }

    /** The window's tick, with what is posted before and after it. */
    void tick()
    {
        pumpMessages();
        editor->timerCallback();
        pumpMessages();
    }

    /** A right-click menu of the piano roll opened on the shown phrase; another phrase's keyswitch
        and the window's tick come while it is open; then an item is chosen in the menu's window.
        The choice lands on the phrase the menu was opened on, and on no other. */
    bool menuAcrossAKeyswitch()
    {
        selectTool (editor->cursorButton);
        deselect();
        while (editor->toasts->getNumToasts() > 0) // a toast may lie over the lane buttons
            editor->toasts->removeToast (0);
        HeadlessWindow window (*editor);
        auto& ne = noteEditor();
        auto& roll = editor->pianoRoll;
        const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        const auto opened = shownPhrase;
        const auto before = state;

        // What the choice does to the phrase; none: the model reads what the product made.
        std::function<void (ModelPhrase&)> apply;
        juce::StringArray choice;
        std::string menu;

        // In turn, so each comes up about as often.
        switch (menusTried++ % 5)
        {
            case 0:
            {
                const auto at = cellCentre (random.nextInt (std::max (1, numRows())),
                                            random.nextInt (current().shownLength() / grid) * grid);
                if (numRows() == 0 || ne.getComponentAt (at.roundToInt()) != &ne)
                    return false; // on a note or a loop region
                const char* items[] = {"Reverse", "Invert", "Legato", "Double Speed", "Half Speed"};
                choice.add (items[random.nextInt (5)]);
                menu = "grid";
                Gesture (ne, ne, at, rightButton).release();
                break;
            }
            case 1:
            {
                auto* component = pickNote();
                if (component == nullptr)
                    return false;
                const auto model = modelOf (*component);
                choice.add ("Delete Note(s)");
                apply = [model] (ModelPhrase& phrase)
                { phrase.notes.erase (phrase.notes.begin() + (long)find (phrase, model)); };
                menu = "note";
                Gesture (*component, ne, component->getBounds().getCentre().toFloat(), rightButton).release();
                break;
            }
            case 2:
            {
                roll.velocityButton.triggerClick();
                pumpMessages();
                auto& lane = roll.velocityEditor;
                const juce::Point<int> at (random.nextInt (std::max (1, lane.getWidth())),
                                           lane.getHeight() / 2);
                if (lane.getWidth() <= 0 || lane.getComponentAt (at) != &lane)
                    return false; // on a slider
                choice.add ("Reset all");
                apply = [] (ModelPhrase& phrase)
                {
                    for (auto& n : phrase.notes)
                        n.velocity = 100;
                };
                menu = "velocity lane";
                Gesture (lane, lane, at.toFloat(), rightButton).release();
                break;
            }
            case 3:
            {
                const auto laneIndex = showRandomLane();
                auto& curve = roll.curveEditor;
                if (laneIndex < 0 || curve.getWidth() <= 0)
                    return false;
                roll.setControllerCursorMode (2); // where "Delete all" is offered anywhere
                choice.add ("Delete all");
                apply = [laneIndex] (ModelPhrase& phrase) { phrase.lanes[(size_t)laneIndex].points.clear(); };
                menu = "curve lane";
                Gesture (curve, curve, curve.getLocalBounds().getCentre().toFloat(), rightButton).release();
                roll.setControllerCursorMode (1);
                break;
            }
            default:
            {
                std::vector<int> lanes;
                for (size_t i = 0; i < state.types.size(); ++i)
                    if (state.types[i].kind == mirel::ControllerLane::ControllerChange)
                        lanes.push_back ((int)i);
                if (lanes.size() < 2)
                    return addLane(); // "Copy To" needs a second controller lane

                const auto from = lanes[(size_t)random.nextInt ((int)lanes.size())];
                auto to = lanes[(size_t)random.nextInt ((int)lanes.size() - 1)];
                to = to == from ? lanes.back() : to;
                const auto text = roll.getControllerButton (to)->getButtonText();
                for (const auto other : lanes)
                    if (other != from && other != to
                        && roll.getControllerButton (other)->getButtonText() == text)
                        return false; // the menu would name two lanes alike

                choice.addArray ({"Copy To", text});
                apply = [from, to] (ModelPhrase& phrase)
                { phrase.lanes[(size_t)to].points = phrase.lanes[(size_t)from].points; };
                menu = "lane button";
                auto& button = *roll.getControllerButton (from);
                Gesture (button, button, button.getLocalBounds().getCentre().toFloat(), rightButton)
                    .release();
                break;
            }
        }

        if (!isAMenuOpen())
        {
            midGestureFailure = "the " + menu + " menu did not open";
            return true;
        }

        switchToAnotherPhrase();
        tick();

        if (!chooseInOpenMenu (choice))
        {
            midGestureFailure = "the " + menu + " menu closed across a keyswitch, or lacks "
                                + choice.joinIntoString (", ").toStdString();
            juce::PopupMenu::dismissAllActiveMenus();
            pumpMessages();
            return true;
        }
        pumpMessages();

        auto& phrase = state.phrases[(size_t)opened];
        if (apply)
            apply (phrase);
        else
            phrase = readPhrase (phrases().getSequence (opened));
        record (before);
        ++counts["menu choice across a keyswitch: " + menu];
        return true;
    }

    /** A note dragged through the window's pointer while keyswitches go to another phrase and back
        (the window's tick between them, or both before it): the drag ends where it was taken. */
    bool dragAcrossKeyswitchesAwayAndBack()
    {
        deselect();
        const auto drag = planNoteDrag();
        if (!drag)
            return false;

        auto& ne = noteEditor();
        HeadlessWindow window (*editor);
        const auto from = drag->from.roundToInt(), to = drag->to.roundToInt();
        if (window.getComponentAt (window.getLocalPoint (&ne, from)) != drag->component)
            return false; // under a toast
        if (from.getDistanceFrom (to) < 8)
            return false; // the framework takes so short a move for a click, which moves nothing

        const auto before = state;
        const auto home = shownPhrase;
        window.pointAt (ne, from, {});
        window.pointAt (ne, from, leftButton);
        window.pointAt (ne, (from + to) / 2, leftButton);
        pumpMessages();

        switchToAnotherPhrase();
        const auto tickBetween = random.nextBool();
        if (tickBetween)
            tick();
        keyswitchTo (home);
        tick();

        window.pointAt (ne, to, leftButton);
        pumpMessages();
        window.pointAt (ne, to, {});
        pumpMessages();

        dragInModel (*drag);
        record (before);
        ++counts[tickBetween ? "drag across keyswitches away and back, a tick between"
                             : "drag across keyswitches away and back between two ticks"];
        return true;
    }

    /** Half a name typed into a row's pop-up or a phrase's rename field when a keyswitch comes:
        after the window's tick the field is open with its text and nothing is stored; the rest is
        typed and Return stores the name. */
    bool typeNameAcrossAKeyswitch()
    {
        const char* names[] = {"Snare", "Chorus", "Tom"};
        const juce::String name = names[random.nextInt (3)];
        const auto half = name.substring (0, 2);
        const auto forRow = numRows() > 0 && random.nextBool();
        const auto target = random.nextInt (forRow ? numRows() : numPhrases);

        const auto field = [this, forRow, target]() -> juce::TextEditor*
        {
            if (!forRow)
                return editor->phraseButtons.getButton (target)->getRenameLabel().getCurrentTextEditor();
            auto* popup = row (target) != nullptr ? row (target)->getPopup() : nullptr;
            return popup != nullptr ? &popup->nameEditor : nullptr;
        };

        if (forRow && row (target) != nullptr)
            click (*row (target), 10, 5, juce::ModifierKeys::rightButtonModifier);
        else if (!forRow)
            editor->handlePhraseMenuResult (target, EditorCommands::renameItem);

        if (field() == nullptr)
            return false;

        field()->setText (half, false);
        switchToAnotherPhrase();
        settle();

        const auto what = std::string (forRow ? "row " : "phrase ") + std::to_string (target);
        auto* open = field();
        if (open == nullptr || open->getText() != half)
        {
            midGestureFailure = "the name field of " + what + (open == nullptr ? " closed" : " lost its text")
                                + " at a keyswitch";
            return true;
        }
        if (auto difference = check(); !difference.empty())
        {
            midGestureFailure = "with half a name typed for " + what + " across a keyswitch: " + difference;
            return true;
        }

        const auto before = state;
        open->setText (name, false);
        open->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages();

        if (forRow)
        {
            rowSettings[state.rowIds[(size_t)target]].name = name;
        }
        else
        {
            state.phrases[(size_t)target].name = name;
            record (before);
        }

        ++counts[forRow ? "row name typed across a keyswitch" : "phrase name typed across a keyswitch"];
        return true;
    }

    //==============================================================================
    // The host's thread

    /** The project as it is with the shown phrase (and now and then others, or the rows) changed,
        written by another processor as a host would keep it. */
    juce::MemoryBlock makeRestoredProject()
    {
        juce::MemoryBlock chunk;
        harness.processor.getStateInformation (chunk);
        project.processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
        auto& other = project.processor.getPhraseManager();

        switch (random.nextInt (4))
        {
            case 0:
                if (other.getNumRows() < maxRowsInSession)
                    other.createRow();
                break;
            case 1:
                if (other.getNumRows() > 1)
                    other.deleteRow (other.getNumRows() - 1);
                break;
            case 2:
                if (other.getNumRows() > 0)
                {
                    const auto r = random.nextInt (other.getNumRows());
                    auto settings = other.getRow (r);
                    settings.name = "Restored";
                    other.setRow (r, settings);
                }
                break;
            default:
                break;
        }

        for (int p = 0; p < numPhrases; ++p)
        {
            if (p != shownPhrase && random.nextInt (4) != 0)
                continue;

            auto phrase = other.getSequence (p);
            phrase.getNotes().clear();
            // Two notes may fall on one cell: a restore keeps both, as the Brush paints them.
            for (int i = random.nextInt (5); --i >= 0 && other.getNumRows() > 0;)
                phrase.getNotes().add (mirel::SequenceNote (random.nextInt (other.getNumRows()), {100, 100},
                                                            random.nextInt (phrase.getLength() / grid) * grid,
                                                            grid, 1));
            phrase.setName ("Restored " + juce::String (++restores));
            phrase.sortAndUpdate();
            other.setSequence (p, phrase, nullptr);
        }

        project.processor.getStateInformation (chunk);
        return chunk;
    }

    /** A host restore on the host's thread. Before the window's reload an edit may come (a held
        arrow key's repeat, a mouse-up): it was made on the copy from before the restore, so it is
        dropped, and the window then shows the restored project. */
    bool hostRestore()
    {
        selectTool (editor->cursorButton);
        deselect();
        const auto chunk = makeRestoredProject();
        const auto edit = random.nextInt (5);
        auto* selected = edit == 1 ? pickNote() : nullptr;
        if (selected != nullptr)
            noteEditor().setSelection (selected, false);

        std::thread host ([this, &chunk]
                          { harness.processor.setStateInformation (chunk.getData(), (int)chunk.getSize()); });
        host.join();

        // Nothing has delivered the restore's reload yet: the window shows the old phrase.
        auto& ne = noteEditor();
        auto edited = false;
        if (edit == 1 && selected != nullptr)
        {
            edited = ne.keyPressed (
                juce::KeyPress (random.nextBool() ? juce::KeyPress::rightKey : juce::KeyPress::upKey));
        }
        else if (edit == 2)
        {
            if (auto* component = pickNote())
            {
                const auto from = component->getBounds().getCentre().toFloat();
                Gesture gesture (*component, ne, from);
                gesture.to (from + juce::Point<float> ((float)(ne.tickToX (grid) - ne.tickToX (0)), 0.0f));
                gesture.release();
                edited = true;
            }
        }
        else if (edit >= 3 && numRows() > 0)
        {
            const auto cell = random.nextInt (current().shownLength() / grid) * grid;
            const auto r = random.nextInt (numRows());
            if (std::none_of (current().notes.begin(), current().notes.end(),
                              [&] (const ModelNote& n)
                              { return n.row == r && n.start < cell + grid && n.end() > cell; }))
            {
                Gesture (ne, ne, cellCentre (r, cell), leftButton, 2).release();
                edited = true;
            }
        }

        auto& restored = project.processor.getPhraseManager();
        std::vector<int> rowIds;
        for (const auto& settings : restored.getRows())
        {
            rowIds.push_back (nextRowId);
            rowSettings[nextRowId++] = settings;
        }

        state = readState (restored, rowIds);
        startOfHistory = state;
        history.clear();
        future.clear();
        stores.count = 0;

        if (edited)
            ++counts["edit between a restore and its reload"];
        return true;
    }

    /** A click elsewhere takes the focus from an open row pop-up, which then closes. */
    void closePopups()
    {
        for (int i = 0; i < editor->rowEditor.getNumRows(); ++i)
            if (auto* label = editor->rowEditor.getRow (i); label->isPopupOpen())
                label->closePopup();
    }

    //==============================================================================
    // Value and curve lanes

    bool setVelocity()
    {
        selectTool (editor->cursorButton);
        editor->pianoRoll.velocityButton.triggerClick();
        pumpMessages();

        auto& lane = editor->pianoRoll.velocityEditor;
        juce::Array<mirel::NoteSlider*> sliders;
        for (auto* child : lane.getChildren())
            if (auto* slider = dynamic_cast<mirel::NoteSlider*> (child))
                if (slider->isVisible() && slider->getNote().note->number < numRows()
                    && isPlainNote (*slider->getNote().note))
                    sliders.add (slider);

        if (sliders.isEmpty())
            return false;

        auto* slider = sliders[random.nextInt (sliders.size())];
        const auto model = modelOf (slider->getNote());
        const auto value = random.nextInt ({(int)slider->getMinimum(), (int)slider->getMaximum() + 1});

        const auto before = state;
        lane.sliderDragStarted (slider);
        slider->setValue (value, juce::sendNotificationSync);
        lane.sliderDragEnded (slider);

        auto& phrase = current();
        const auto index = find (phrase, model);
        phrase.notes[index].velocity = value;
        resolve (phrase, index);
        record (before);
        return true;
    }

    /** Shows a random controller lane by its button; its index, or -1 when there is none. */
    int showRandomLane()
    {
        auto& roll = editor->pianoRoll;
        if (roll.getNumControllerButtons() == 0)
            return -1;

        const auto index = random.nextInt (roll.getNumControllerButtons());
        roll.getControllerButton (index)->triggerClick();
        pumpMessages();
        return index;
    }

    /** The value a pixel row of a curve lane stands for: the bottom row is the range's start,
        the top row its end, linear between, rounded. */
    static int curveValueAt (int y, int height, int kind)
    {
        const auto [low, high] =
            kind == mirel::ControllerLane::PitchBend ? std::pair (-8192, 8191) : std::pair (0, 127);
        const auto bottom = std::max (1, height - 1);
        const auto value =
            low + juce::roundToInt ((double)(bottom - y) / (double)bottom * (double)(high - low));
        return juce::jlimit (low, high, value);
    }

    bool curveEdit()
    {
        const auto laneIndex = showRandomLane();
        auto& curve = editor->pianoRoll.curveEditor;
        if (laneIndex < 0 || curve.getWidth() <= 0 || curve.getHeight() <= 0)
            return false;

        const auto before = state;
        auto& points = current().lanes[(size_t)laneIndex].points;

        if (points.empty())
        {
            // A click on an empty lane puts a point there.
            const auto x = random.nextInt (curve.getWidth());
            const auto y = random.nextInt (curve.getHeight());
            Gesture (curve, curve, {(float)x, (float)y}).release();

            const auto tick = (int)((float)current().shownLength() * ((float)x / (float)curve.getWidth()));
            points.push_back (
                {tick, curveValueAt (y, curve.getHeight(), state.types[(size_t)laneIndex].kind)});
        }
        else
        {
            EXPECT_TRUE (curve.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 'a')));
            EXPECT_TRUE (curve.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
            points.clear();
        }

        record (before);
        return true;
    }

    bool loopEdit()
    {
        if (numRows() == 0)
            return false;

        const auto row = random.nextInt (numRows());
        auto* region = noteEditor().getLoopRegion (row);
        if (region == nullptr)
            return false;

        selectTool (editor->loopButton);
        auto& ne = noteEditor();
        auto& loop = current().loops[(size_t)row];
        const auto before = state;

        if (loop.first >= 0 && random.nextInt (4) == 0)
        {
            Gesture (*region, ne, region->getBounds().getCentre().toFloat(), leftButton, 2).release();
            loop = {-1, -1};
        }
        else
        {
            const auto length = current().length;
            const auto start = loop.first >= 0 ? loop.first : 0;
            const auto oldEnd = loop.first >= 0 ? loop.second : length;
            const auto target = (1 + random.nextInt (length / grid)) * grid;

            const juce::Point<int> edge (region->getWidth() - 2, region->getHeight() / 2);
            region->mouseMove (mouseAt (*region, edge.toFloat(), edge.toFloat(), {}));
            const auto from = ne.getLocalPoint (region, edge).toFloat();

            Gesture gesture (*region, ne, from);
            gesture.to (from + juce::Point<float> ((float)(ne.tickToX (target) - ne.tickToX (oldEnd)), 0.0f));
            gesture.release();

            const auto end = std::max (start + grid, target);
            loop = start == 0 && end == length ? std::make_pair (-1, -1) : std::make_pair (start, end);
        }

        selectTool (editor->cursorButton);
        record (before);
        return true;
    }

    /** The length control set to one to three bars: notes and lane points past the end stay. */
    bool setLength()
    {
        const auto bars = 1 + random.nextInt (3);
        const auto length = bars * barTicks;

        // The next note commit would cut a loop reaching past the new end; the model leaves those out.
        for (const auto& loop : current().loops)
            if (loop.first >= 0 && loop.second > length)
                return false;

        const auto before = state;
        editor->lengthControl.setBarsBeatsSixteenths (bars, 0, 0);
        editor->lengthControl.sendChangeMessage();
        pumpMessages();

        setModelLength (current(), length);
        record (before);
        return true;
    }

    /** What a stored length does: a loop over the whole phrase is none. */
    static void setModelLength (ModelPhrase& phrase, int length)
    {
        phrase.length = length;
        for (auto& loop : phrase.loops)
            if (loop == std::make_pair (0, length))
                loop = {-1, -1};
    }

    /** The length control's bars field dragged through the window's real pointer, with another
        phrase's keyswitch and the window's tick after its first step: every step goes to the
        phrase the drag started on, and the window shows the other phrase once the button is up. */
    bool dragLengthAcrossAKeyswitch()
    {
        const auto startBars = current().length / barTicks;
        if (current().length % barTicks != 0 || startBars > 3)
            return false;

        while (editor->toasts->getNumToasts() > 0) // a toast may lie over the control
            editor->toasts->removeToast (0);

        // Up a bar, then on up another or back down: three pixels a bar.
        const auto endBars = startBars + (random.nextBool() ? 2 : 0);
        auto& field = editor->lengthControl.barsField;
        const auto from = field.getLocalBounds().getCentre();
        HeadlessWindow window (*editor);

        const auto before = state;
        window.pointAt (field, from, leftButton);
        window.pointAt (field, from.translated (0, -3), leftButton);
        pumpMessages();
        setModelLength (current(), (startBars + 1) * barTicks);
        record (before);

        switchToAnotherPhrase();
        pumpMessages();
        editor->timerCallback();
        pumpMessages();
        if (editor->pianoRoll.getLength() != (startBars + 1) * barTicks)
        {
            midGestureFailure = "the window showed another phrase while the length was dragged";
            return true;
        }

        const auto afterFirstStep = state;
        const auto to = from.translated (0, -3 * (endBars - startBars));
        window.pointAt (field, to, leftButton);
        pumpMessages();
        window.pointAt (field, to, {});
        setModelLength (current(), endBars * barTicks);
        record (afterFirstStep);
        ++counts["length dragged across a keyswitch"];
        return true;
    }

    //==============================================================================
    // Controller lanes

    /** A controller type no lane has yet, as the type menu offers it; 0 when none is left. */
    int freeControllerMenuId()
    {
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            const auto channel = 1 + random.nextInt (2);
            const auto number = 20 + random.nextInt (12);
            const auto taken = std::any_of (state.types.begin(), state.types.end(),
                                            [&] (const ModelLane& t) {
                                                return t.kind == mirel::ControllerLane::ControllerChange
                                                       && t.number == number && t.channel == channel;
                                            });
            if (!taken)
                return channel * 1000 + number;
        }

        return 0;
    }

    bool addLane()
    {
        if (state.types.size() >= (size_t)maxLanesInSession)
            return false;

        const auto id = freeControllerMenuId();
        if (id == 0)
            return false;

        const auto before = state;
        editor->pianoRoll.handleNewControllerChoice (id);

        const ModelLane lane{mirel::ControllerLane::ControllerChange, id % 1000, id / 1000, {}, {}};
        state.types.push_back (lane);
        for (auto& phrase : state.phrases)
            phrase.lanes.push_back (lane);

        record (before);
        return true;
    }

    bool deleteLane()
    {
        const auto index = showRandomLane();
        if (index < 0)
            return false;

        const auto before = state;
        editor->pianoRoll.handleControllerMenuResult (index, 5);

        state.types.erase (state.types.begin() + index);
        for (auto& phrase : state.phrases)
            phrase.lanes.erase (phrase.lanes.begin() + index);

        record (before);
        return true;
    }

    bool renameLane()
    {
        const auto index = showRandomLane();
        if (index < 0)
            return false;

        const char* names[] = {"Cutoff", "Wah", "Drive", "Res"};
        const juce::String name = names[random.nextInt (4)];
        const auto before = state;
        auto* button = editor->pianoRoll.getControllerButton (index);
        editor->pianoRoll.handleControllerRenamed (button, name);

        state.types[(size_t)index].name = name;
        for (auto& phrase : state.phrases)
            phrase.lanes[(size_t)index].name = name;

        record (before);
        return true;
    }

    /** Picks menu id (channel x 1000 + number) in the lane's controller menu; the lane's own,
        ticked type changes nothing. */
    void chooseController (int index, int id)
    {
        auto& type = state.types[(size_t)index];
        const auto own = id == type.channel * 1000 + type.number;

        const auto before = state;
        editor->pianoRoll.handleControllerMenuResult (index, id);

        const auto retype = [id] (ModelLane& lane)
        {
            lane.number = id % 1000;
            lane.channel = id / 1000;
            lane.name = {};
        };

        if (!own)
        {
            retype (type);
            for (auto& phrase : state.phrases)
                retype (phrase.lanes[(size_t)index]);
        }

        record (before);
    }

    bool setController()
    {
        const auto index = showRandomLane();
        if (index < 0 || state.types[(size_t)index].kind != mirel::ControllerLane::ControllerChange)
            return false;

        // Now and then the lane's own type.
        const auto& type = state.types[(size_t)index];
        const auto id = random.nextInt (3) == 0 ? type.channel * 1000 + type.number : freeControllerMenuId();
        if (id == 0)
            return false;

        chooseController (index, id);
        return true;
    }

    /** Gives a controller lane the controller of another one: two lanes then share it. */
    bool shareController()
    {
        std::vector<int> lanes;
        for (size_t i = 0; i < state.types.size(); ++i)
            if (state.types[i].kind == mirel::ControllerLane::ControllerChange)
                lanes.push_back ((int)i);

        if (lanes.size() < 2)
            return addLane();

        const auto index = lanes[(size_t)random.nextInt ((int)lanes.size())];
        auto other = lanes[(size_t)random.nextInt ((int)lanes.size() - 1)];
        other = other == index ? lanes.back() : other;

        editor->pianoRoll.getControllerButton (index)->triggerClick();
        pumpMessages();
        chooseController (index,
                          state.types[(size_t)other].channel * 1000 + state.types[(size_t)other].number);
        return true;
    }

    //==============================================================================
    // Rows

    /** The row label, or null while the row column does not show the model's rows. */
    RiffloomRow* row (int index)
    {
        auto& rows = editor->rowEditor;
        return rows.getNumRows() == numRows() ? rows.getRow (index) : nullptr;
    }

    RowSettings newRowSettings() const
    {
        int highest = -1;
        for (auto id : state.rowIds)
            if (rowSettings.at (id).type == (int)RowTriggerType::Pitch)
                highest = std::max (highest, rowSettings.at (id).value);

        RowSettings settings;
        settings.type = (int)RowTriggerType::Pitch;
        settings.value = std::min (highest + 1, 15);
        return settings;
    }

    void createRowInModel()
    {
        const auto id = nextRowId++;
        rowSettings[id] = newRowSettings();
        state.rowIds.push_back (id);
    }

    static void moveInModel (ModelState& model, int from, int to)
    {
        const auto id = model.rowIds[(size_t)from];
        model.rowIds.erase (model.rowIds.begin() + from);
        model.rowIds.insert (model.rowIds.begin() + to, id);

        for (auto& phrase : model.phrases)
        {
            for (auto& n : phrase.notes)
            {
                if (n.row == from)
                    n.row = to;
                else if (from < to && n.row > from && n.row <= to)
                    --n.row;
                else if (to < from && n.row >= to && n.row < from)
                    ++n.row;
            }

            const auto loop = phrase.loops[(size_t)from];
            phrase.loops.erase (phrase.loops.begin() + from);
            phrase.loops.insert (phrase.loops.begin() + to, loop);
        }
    }

    bool addRow()
    {
        if (numRows() >= maxRowsInSession)
            return false;

        const auto before = state;
        editor->newRowButton.triggerClick();
        pumpMessages();
        createRowInModel();
        record (before, {RowOp::create});
        return true;
    }

    bool moveRow()
    {
        if (numRows() < 2)
            return false;

        const auto from = random.nextInt (numRows());
        auto to = random.nextInt (numRows() - 1);
        to += to >= from ? 1 : 0;

        auto& rows = editor->rowEditor;
        auto* label = row (from);
        if (label == nullptr)
            return false;

        auto& dragged = *label;
        const auto dy = rows.getRowGeometry (to).getCentreY() - rows.getRowGeometry (from).getCentreY();

        const auto before = state;
        dragged.mouseDown (makeMouseEvent (dragged, 50, 5));
        dragged.mouseDrag (makeMouseEvent (dragged, 50, 5 + dy));
        dragged.mouseUp (makeMouseEvent (dragged, 50, 5));

        moveInModel (state, from, to);
        record (before, {RowOp::move, from, to});
        return true;
    }

    bool deleteRow()
    {
        if (numRows() < 2)
            return false;

        const auto index = random.nextInt (numRows());
        auto* label = row (index);
        if (label == nullptr)
            return false;

        click (*label, 10, 5, juce::ModifierKeys::rightButtonModifier);
        auto* popup = label->getPopup();
        if (popup == nullptr)
            return false;

        const auto before = state;
        popup->deleteButton.triggerClick();
        pumpMessages();

        state.rowIds.erase (state.rowIds.begin() + index);
        for (auto& phrase : state.phrases)
        {
            auto& notes = phrase.notes;
            notes.erase (std::remove_if (notes.begin(), notes.end(),
                                         [index] (const ModelNote& n) { return n.row == index; }),
                         notes.end());
            for (auto& n : notes)
                if (n.row > index)
                    --n.row;

            phrase.loops.erase (phrase.loops.begin() + index);
            phrase.loops.push_back ({-1, -1});
        }

        record (before, {RowOp::remove, index});
        return true;
    }

    bool editRow()
    {
        if (numRows() == 0)
            return false;

        const auto index = random.nextInt (numRows());
        auto* label = row (index);
        if (label == nullptr)
            return false;

        click (*label, 10, 5, juce::ModifierKeys::rightButtonModifier);
        auto* popup = label->getPopup();
        if (popup == nullptr)
            return false;

        auto& settings = rowSettings[state.rowIds[(size_t)index]];

        switch (random.nextInt (5))
        {
            case 0:
            {
                const auto transpose = random.nextInt ({-24, 25});
                popup->transposeSlider.setValue (transpose, juce::sendNotificationSync);
                settings.transpose = transpose;
                break;
            }
            case 1:
            {
                const char* names[] = {"Kick", "Snare", "Hat", "Lead", ""};
                const juce::String name = names[random.nextInt (5)];
                popup->nameEditor.setText (name);
                popup->textEditorReturnKeyPressed (popup->nameEditor);
                settings.name = name;
                break;
            }
            case 2:
            {
                const auto channel = 1 + random.nextInt (16);
                popup->handleMenuResult (&popup->channelBox, channel);
                settings.channel = channel;
                break;
            }
            case 3:
            {
                const auto type = random.nextInt (3);
                popup->handleMenuResult (&popup->typeBox, type + 1);
                settings.type = type;
                settings.value = 0;
                break;
            }
            default:
            {
                if (settings.type != (int)RowTriggerType::Pitch)
                    break;
                const auto value = random.nextInt (17);
                popup->handleMenuResult (&popup->valueBox, value + 1);
                settings.value = value;
                break;
            }
        }

        return true;
    }

    //==============================================================================
    // Phrases and history

    /** A name typed into a row's pop-up; before Return the rows are reordered (an undo of the
        last row move, or another move). The name lands on the row it was typed for, and only the
        name. */
    bool typeRowNameAcrossAReorder()
    {
        if (numRows() < 2)
            return false;

        const auto index = random.nextInt (numRows());
        const auto id = state.rowIds[(size_t)index];
        for (auto other : state.rowIds)
            if (other != id && sameSettings (rowSettings[other], rowSettings[id]))
                return false; // two rows alike: nothing tells which one was meant

        auto* label = row (index);
        if (label == nullptr)
            return false;

        click (*label, 10, 5, juce::ModifierKeys::rightButtonModifier);
        auto* popup = label->getPopup();
        if (popup == nullptr)
            return false;

        const char* names[] = {"Snare", "Clap", "Tom"};
        const juce::String name = names[random.nextInt (3)];
        popup->nameEditor.setText (name);

        const auto lastWasRowMove = !history.empty() && history.back().rowOp.kind == RowOp::move;
        if (!(lastWasRowMove ? undo() : moveRow()))
        {
            popup->textEditorReturnKeyPressed (popup->nameEditor);
            rowSettings[id].name = name;
            return true;
        }

        // The reload may leave a pop-up open with its text: Return commits it.
        settle();
        for (int i = 0; i < editor->rowEditor.getNumRows(); ++i)
            if (auto* open = editor->rowEditor.getRow (i)->getPopup())
                open->textEditorReturnKeyPressed (open->nameEditor);

        rowSettings[id].name = name;
        ++counts["row name typed across a reorder"];
        return true;
    }

    static int movedTo (int index, int left)
    {
        return index == left ? left + 1 : index == left + 1 ? left : index;
    }

    /** "Move Right" of the phrase menu. */
    bool movePhraseRight (int left)
    {
        const auto before = state;
        editor->handlePhraseMenuResult (left, EditorCommands::moveRightItem);
        std::swap (state.phrases[(size_t)left], state.phrases[(size_t)left + 1]);
        record (before, {}, left);
        return true;
    }

    bool movePhrase() { return movePhraseRight (random.nextInt (numPhrases - 1)); }

    /** A name typed into a phrase button's rename field; before Return the phrases are reordered
        (an undo of the last phrase move, or another move). The name lands on the phrase it was
        typed for. */
    bool typePhraseNameAcrossAReorder()
    {
        std::vector<int> unique;
        for (int p = 0; p < numPhrases; ++p)
            if (std::count (state.phrases.begin(), state.phrases.end(), state.phrases[(size_t)p]) == 1)
                unique.push_back (p);
        if (unique.empty())
            return false;

        const auto p = unique[(size_t)random.nextInt ((int)unique.size())];
        editor->handlePhraseMenuResult (p, EditorCommands::renameItem);
        auto& label = editor->phraseButtons.getButton (p)->getRenameLabel();
        auto* field = label.getCurrentTextEditor();
        if (field == nullptr)
            return false;

        const char* names[] = {"Chorus", "Verse", "Bridge"};
        const juce::String name = names[random.nextInt (3)];
        field->setText (name, false);

        auto where = p;
        if (!history.empty() && history.back().phraseMove >= 0)
        {
            where = movedTo (p, history.back().phraseMove);
            undo();
        }
        else
        {
            const auto left = random.nextInt (numPhrases - 1);
            where = movedTo (p, left);
            movePhraseRight (left);
        }

        // The reload may leave the field open with its text: Return commits it.
        settle();
        const auto before = state;
        if (auto* open = label.getCurrentTextEditor())
            open->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages();

        state.phrases[(size_t)where].name = name;
        record (before);
        ++counts["phrase name typed across a reorder"];
        return true;
    }

    bool switchPhrase()
    {
        editor->phraseButtons.getButton (random.nextInt (numPhrases))->triggerClick();
        pumpMessages();
        return true;
    }

    bool undo()
    {
        if (history.empty())
            return false;

        press (editor->undoButton);
        stores.count = 0;

        auto entry = history.back();
        history.pop_back();

        // The rows come back as they are now: a move is moved back, a deleted row returns to its place.
        auto rowIds = state.rowIds;
        if (entry.rowOp.kind == RowOp::create)
            rowIds.pop_back();
        else if (entry.rowOp.kind == RowOp::remove)
            rowIds.insert (rowIds.begin() + entry.rowOp.a, entry.before.rowIds[(size_t)entry.rowOp.a]);
        else if (entry.rowOp.kind == RowOp::move)
        {
            const auto id = rowIds[(size_t)entry.rowOp.b];
            rowIds.erase (rowIds.begin() + entry.rowOp.b);
            rowIds.insert (rowIds.begin() + entry.rowOp.a, id);
        }

        state = entry.before;
        state.rowIds = rowIds;
        entry.before.rowIds = rowIds;
        future.push_back (entry);
        return true;
    }

    /** Redo; with nothing to redo, an undo first (the steps between would have cleared it). */
    bool redo()
    {
        if (future.empty())
        {
            if (!undo())
                return false;
            settle(); // the tick enables Redo
        }

        press (editor->redoButton);
        stores.count = 0;

        auto entry = future.back();
        future.pop_back();

        auto rowIds = state.rowIds;
        state = entry.after;
        state.rowIds = rowIds;

        if (entry.rowOp.kind == RowOp::create)
            createRowInModel();
        else if (entry.rowOp.kind == RowOp::remove)
            state.rowIds.erase (state.rowIds.begin() + entry.rowOp.a);
        else if (entry.rowOp.kind == RowOp::move)
        {
            const auto id = state.rowIds[(size_t)entry.rowOp.a];
            state.rowIds.erase (state.rowIds.begin() + entry.rowOp.a);
            state.rowIds.insert (state.rowIds.begin() + entry.rowOp.b, id);
        }

        entry.after.rowIds = state.rowIds;
        history.push_back (entry);
        return true;
    }

    //==============================================================================
    // The window's own changes, and what comes right behind them

    /** Models one Brush press and release on a cell, given straight to the grid. */
    void brushCell (int row, int cell)
    {
        const auto before = state;
        Gesture (noteEditor(), noteEditor(), cellCentre (row, cell * grid)).release();
        current().notes.push_back ({row, cell * grid, grid, (int)noteEditor().getNewNoteVelocity()});
        record (before);
    }

    /** A name typed into a phrase's or a lane's rename field, ended by a Brush click into the grid
        through the window's pointer, so focus moves as the framework moves it: the name and the
        brushed note are both stored. */
    bool endANameByAClick()
    {
        if (numRows() == 0)
            return false;

        selectTool (editor->brushButton);
        while (editor->toasts->getNumToasts() > 0) // the temporary folders hold no factory presets
            editor->toasts->removeToast (0);
        HeadlessWindow window (*editor);
        const auto row = random.nextInt (numRows());
        const auto cell = random.nextInt (current().shownLength() / grid);
        const auto at = cellCentre (row, cell * grid).roundToInt();
        if (window.getComponentAt (window.getLocalPoint (&noteEditor(), at)) != &noteEditor())
            return false; // out of view, or on a note

        const auto forLane = !state.types.empty() && random.nextBool();
        const auto target = random.nextInt (forLane ? (int)state.types.size() : numPhrases);
        auto* button = forLane ? editor->pianoRoll.getControllerButton (target)
                               : editor->phraseButtons.getButton (target);
        const char* names[] = {"Kick", "Hat", "Ride", "Wah"};
        const juce::String name = names[random.nextInt (4)];
        const auto& oldName = forLane ? state.types[(size_t)target].name : state.phrases[(size_t)target].name;
        if (button == nullptr || name == juce::String (oldName) || name == button->getButtonText())
            return false;

        if (forLane)
            button->showEditor();
        else
            editor->handlePhraseMenuResult (target, EditorCommands::renameItem);

        auto* field = button->getRenameLabel().getCurrentTextEditor();
        if (field == nullptr)
            return false;
        field->grabKeyboardFocus();
        field->setText (name, false);

        const auto before = state;
        window.pointAt (noteEditor(), at, {});
        window.pointAt (noteEditor(), at, leftButton);
        pumpMessages();
        window.pointAt (noteEditor(), at, {});
        pumpMessages();

        if (forLane)
        {
            state.types[(size_t)target].name = name;
            for (auto& phrase : state.phrases)
                phrase.lanes[(size_t)target].name = name;
        }
        else
        {
            state.phrases[(size_t)target].name = name;
        }
        record (before);

        const auto beforeTheClick = state;
        current().notes.push_back ({row, cell * grid, grid, (int)noteEditor().getNewNoteVelocity()});
        record (beforeTheClick);

        selectTool (editor->cursorButton);
        ++counts[forLane ? "lane name ended by a click" : "phrase name ended by a click"];
        return true;
    }

    /** One of the window's own commands, then a Brush click before any message is delivered:
        the click works on what the command left, and is stored. */
    bool gestureRightAfterACommand()
    {
        if (numRows() == 0)
            return false;

        selectTool (editor->brushButton);
        // In turn, so each comes up about as often.
        const auto command = commandNames()[(size_t)(commandsTried++ % (int)commandNames().size())];
        const juce::ScopedValueSetter<bool> queued (commandQueuesAGesture, true);

        auto acted = false;
        if (command == "undo")
            acted = undo();
        else if (command == "redo")
            acted = redo();
        else if (command == "generate")
            acted = generate();
        else if (command == "move row")
            acted = moveRow();
        else if (command == "add lane")
            acted = addLane();
        else if (command == "import")
            acted = importPattern();
        else
            acted = renameLane();

        if (acted && numRows() > 0)
        {
            brushCell (random.nextInt (numRows()), random.nextInt (current().shownLength() / grid));
            ++counts["gesture right after " + command];
        }

        selectTool (editor->cursorButton);
        return acted;
    }

    /** A click on one of the window's buttons, delivered; with a gesture queued behind it, its
        callback runs at once and no message is delivered. */
    void press (juce::Button& button)
    {
        if (commandQueuesAGesture)
        {
            button.onClick();
            return;
        }

        button.triggerClick();
        pumpMessages();
    }

    /** A MIDI file of a few notes, on at most as many pitches as there are rows, made the shown
        phrase by the window's import; the model takes what it read. */
    bool importPattern()
    {
        if (numRows() == 0)
            return false;

        juce::MidiMessageSequence notes;
        const auto pitches = 1 + random.nextInt (std::min (numRows(), 4));
        for (int i = 0; i < pitches; ++i)
        {
            const auto start = random.nextInt (16) * 120; // sixteenths at 480 ticks a quarter
            notes.addEvent (
                juce::MidiMessage::noteOn (1, 60 + 2 * i, (juce::uint8) (20 + random.nextInt (100))), start);
            notes.addEvent (juce::MidiMessage::noteOff (1, 60 + 2 * i), start + 120);
        }

        EXPECT_TRUE (writeMidiFile (notes, 480, patternFile));
        const auto before = state;
        editor->createRowsFromMidiFile (patternFile.getFullPathName());
        current() = readPhrase (phrases().getSequence (shownPhrase));
        record (before);
        return true;
    }

    /** The Generate button; the model takes what it made. */
    bool generate()
    {
        const auto before = state;
        press (editor->generateButton);
        current() = readPhrase (phrases().getSequence (shownPhrase));
        record (before);
        return true;
    }

    struct GestureKind
    {
        const char* name;
        bool (Session::*act)();
        int weight;
    };

    // The gestures that rewrite all twelve phrases (lanes, row moves and deletions) fill the undo
    // manager twelve times as fast as a note edit, so a long session outgrows what it keeps.
    static constexpr GestureKind gestureKinds[] = {
        {"draw", &Session::drawNote, 6},
        {"key move", &Session::moveByKey, 6},
        {"drag", &Session::dragNote, 4},
        {"resize", &Session::resizeNote, 3},
        {"delete", &Session::deleteNote, 3},
        {"duplicate", &Session::duplicateNote, 3},
        {"brush", &Session::brush, 2},
        {"velocity", &Session::setVelocity, 3},
        {"curve", &Session::curveEdit, 3},
        {"loop", &Session::loopEdit, 2},
        {"add lane", &Session::addLane, 2},
        {"delete lane", &Session::deleteLane, 2},
        {"rename lane", &Session::renameLane, 2},
        {"set controller", &Session::setController, 2},
        {"share controller", &Session::shareController, 2},
        {"add row", &Session::addRow, 2},
        {"move row", &Session::moveRow, 2},
        {"delete row", &Session::deleteRow, 2},
        {"row pop-up", &Session::editRow, 4},
        {"phrase", &Session::switchPhrase, 2},
        {"group key move", &Session::moveGroupByKey, 3},
        {"group drag", &Session::dragGroup, 3},
        {"left edge", &Session::resizeLeftEdge, 4},
        {"short resize", &Session::resizeShort, 4},
        {"keyswitch", &Session::keyswitch, 3},
        {"row name across a reorder", &Session::typeRowNameAcrossAReorder, 2},
        {"phrase name across a reorder", &Session::typePhraseNameAcrossAReorder, 2},
        {"move phrase", &Session::movePhrase, 2},
        {"name across a keyswitch", &Session::typeNameAcrossAKeyswitch, 4},
        {"select all and delete", &Session::deleteEverything, 2},
        {"length", &Session::setLength, 2},
        {"length drag across a keyswitch", &Session::dragLengthAcrossAKeyswitch, 2},
        {"undo", &Session::undo, 6},
        {"redo", &Session::redo, 3},
        {"name ended by a click", &Session::endANameByAClick, 3},
        {"gesture right after a command", &Session::gestureRightAfterACommand, 8},
        {"menu across a keyswitch", &Session::menuAcrossAKeyswitch, 4},
        {"drag across keyswitches away and back", &Session::dragAcrossKeyswitchesAwayAndBack, 3},
    };

    //==============================================================================
    /** Counts the phrases stored (on any thread), so that a stored phrase that changes nothing
        the model sees still counts as a step of the history. */
    struct StoreCounter : public mirel::AdvancedSequenceManager::Listener
    {
        void sequenceManagerChanged (int, void*) override { ++count; }
        int count = 0;
    };

    FocusedWindow focus; // keeps the menus open
    ProcessorHarness harness;
    ProcessorHarness project; // where the host's restored projects are made
    juce::File patternFile = makeTemporaryFolder ("session-midi").getChildFile ("pattern.mid");
    StoreCounter stores;
    std::unique_ptr<Riffloom2AudioProcessorEditor> editor;
    juce::Random random;
    static constexpr GestureKind restoreKind{"host restore", &Session::hostRestore, 0};
    static constexpr int restoreInterval = 8;
    const int restoresUntil;
    int gesturesMade = 0;
    int restores = 0;
    int rowsAtStripeCheck = -1;
    std::string midGestureFailure;      // found inside a gesture, reported by the next check
    bool commandQueuesAGesture = false; // a gesture follows the command before any message
    int commandsTried = 0;
    int menusTried = 0;

    ModelState state;
    ModelState startOfHistory; // what undo of everything kept comes back to
    int shownPhrase = 0;       // the phrase the window was loaded from at its last tick
    std::map<int, RowSettings> rowSettings;
    int nextRowId = 0;
    std::vector<HistoryEntry> history, future;
};

void runSession (juce::int64 seed, int gestures)
{
    Session session (seed, gestures);
    ASSERT_EQ (session.check(), "") << "seed " << seed << " before the first gesture";

    for (int i = 0; i < gestures; ++i)
    {
        session.step();
        const auto difference = session.check();
        ASSERT_EQ (difference, "") << "seed " << seed << ", gesture " << i << " (" << session.lastGesture
                                   << ")\n"
                                   << session.recent;
    }

    EXPECT_EQ (session.undoToTheStart(), "") << "seed " << seed;

    // In the XML report (--gtest_output=xml): how often each situation came about and each
    // gesture kind acted, among them whether the history outgrew the undo manager.
    for (const auto& [situation, count] : session.counts)
        ::testing::Test::RecordProperty (situation, count);
    for (const auto& [kind, count] : session.acts)
        ::testing::Test::RecordProperty ("acted: " + kind, count);

    // A session of the length CI runs reaches each of these situations, and checks what followed.
    if (gestures < 1000)
        return;

    EXPECT_GE (session.counts["lengths"], gestures + 1) << "seed " << seed << ": the lengths went unchecked";
    for (const auto* situation : {"group moved by a key",
                                  "group dragged",
                                  "left edge of a note shorter than the grid",
                                  "edit between a keyswitch and the tick",
                                  "row name typed across a reorder",
                                  "phrase name typed across a reorder",
                                  "two lanes of one controller",
                                  "select all",
                                  "row name typed across a keyswitch",
                                  "phrase name typed across a keyswitch",
                                  "edit between a restore and its reload",
                                  "grid stripes after the rows changed",
                                  "length dragged across a keyswitch",
                                  "menu choice across a keyswitch: grid",
                                  "menu choice across a keyswitch: note",
                                  "menu choice across a keyswitch: velocity lane",
                                  "menu choice across a keyswitch: curve lane",
                                  "menu choice across a keyswitch: lane button",
                                  "drag across keyswitches away and back, a tick between",
                                  "drag across keyswitches away and back between two ticks"})
        EXPECT_GT (session.counts[situation], 0) << "seed " << seed << ": " << situation;

    for (const auto& kind : Session::gestureNames())
        EXPECT_GT (session.acts[kind], 0) << "seed " << seed << ": no " << kind << " gesture acted";

    for (const auto& command : Session::commandNames())
        EXPECT_GT (session.counts["gesture right after " + command], 0) << "seed " << seed << ": " << command;
    for (const auto* situation : {"lane name ended by a click", "phrase name ended by a click"})
        EXPECT_GT (session.counts[situation], 0) << "seed " << seed << ": " << situation;
}

int environmentCount (const char* name, int fallback)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (name, {}).getIntValue();
    return value > 0 ? value : fallback;
}
} // namespace

// CI runs 10 seeds of 1000 gestures each, each on an X server of its own (the session opens real
// menus); RIFFLOOM_SESSION_SEEDS and RIFFLOOM_SESSION_GESTURES run more, or longer, sessions by hand.
class EditingSession : public ::testing::TestWithParam<int>
{
};

TEST_P (EditingSession, EveryGestureKeepsWhatTheUserMadeAndUndoReturnsToTheStart)
{
    if (!hasDisplayOfItsOwn())
        GTEST_SKIP() << "opens real menus: needs an X server of its own (RIFFLOOM_OWN_DISPLAY)";

    runSession (GetParam(), environmentCount ("RIFFLOOM_SESSION_GESTURES", 1000));
}

INSTANTIATE_TEST_SUITE_P (Seeds, EditingSession,
                          ::testing::Range (1, 1 + environmentCount ("RIFFLOOM_SESSION_SEEDS", 10)));
