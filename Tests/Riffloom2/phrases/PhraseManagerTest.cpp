/*
 * Drives a PhraseManager through its public calls and checks that phrases, rows, controller types,
 * undo history and notifications stay in step. Tests start from a new manager, edit it, read the
 * state back and, where history matters, walk through undo and redo. Row and controller edits are
 * checked across the phrases, because a note refers to its row by index and a lane to its
 * controller type by position. Small helpers build phrases with notes on chosen rows and read
 * those rows back.
 */
#include "phrases/PhraseManager.h"

#include <gtest/gtest.h>

#include <functional>

using mirel::ControllerLane;
using mirel::MidiSequence;
using mirel::SequenceNote;
using LaneType = ControllerLane::LaneType;

namespace
{
// Keeps the source pointer beside the index, so a test can tell a change reported with the
// caller's own pointer from one reported with null.
struct RecordingListener : mirel::AdvancedSequenceManager::Listener
{
    void sequenceManagerChanged (int index, void* source) override { calls.push_back ({index, source}); }
    std::vector<std::pair<int, void*>> calls;
};

/** A default phrase of the manager with one note on each of the given rows. */
MidiSequence phraseWithRows (const PhraseManager& manager, std::initializer_list<int> rows, int salt = 0)
{
    auto phrase = manager.createDefaultPhrase();

    // The row also sets the start time, and salt shifts it: row 5 with salt 11 starts at 611.
    // Different salts make phrases on the same rows unequal.
    for (auto row : rows)
        phrase.getNotes().add (SequenceNote (row, {100, 100}, row * 120 + salt, 60, 1));

    phrase.sortAndUpdate();
    return phrase;
}

MidiSequence named (MidiSequence phrase, const juce::String& name)
{
    phrase.setName (name);
    return phrase;
}

std::vector<int> noteRows (const MidiSequence& phrase)
{
    std::vector<int> rows;

    for (const auto& note : phrase.getNotes())
        rows.push_back (note.number);

    // Sorting makes the result independent of the phrase's own note order. After row 0 moves to 3,
    // a phrase on rows 0 and 2 holds 3 and 1, which compares as {1, 3}.
    std::sort (rows.begin(), rows.end());
    return rows;
}

void addPoint (MidiSequence& phrase, int lane, int timestamp, int value)
{
    // The lane must already exist; lane indexes follow the manager's list of controller types.
    phrase.getLanes().getReference (lane).getPoints().add ({timestamp, value, 0.5f, 0});
    phrase.sortAndUpdate();
}
} // namespace

TEST (PhraseManager, StartsWithDefaultRowsControllerTypesAndPhrases)
{
    PhraseManager manager (1);

    const auto rows = manager.getRows();
    ASSERT_EQ (rows.size(), 9);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (rows[i].type, (int)RowTriggerType::Pitch);
        EXPECT_EQ (rows[i].value, i);
        EXPECT_EQ (rows[i].channel, 1);
    }

    EXPECT_EQ (rows[8].type, (int)RowTriggerType::All);
    EXPECT_EQ (rows[8].value, 0);

    // The order counts, since lane i of a phrase is expected to have type i.
    const juce::Array<LaneType> expectedTypes{LaneType (ControllerLane::PitchBend, -1, 1),
                                              LaneType (ControllerLane::ControllerChange, 1, 1)};
    EXPECT_EQ (manager.getControllerTypes(), expectedTypes);

    for (int i = 0; i < manager.getNumSequences(); ++i)
    {
        const auto phrase = manager.getSequence (i);
        EXPECT_EQ (phrase.getLength(), 3840);
        ASSERT_EQ (phrase.getLanes().size(), 2);
        EXPECT_EQ (phrase.getLanes()[0].getType(), expectedTypes[0]);
        EXPECT_EQ (phrase.getLanes()[1].getType(), expectedTypes[1]);
    }

    // The defaults are not a step in the history, so undo cannot take them away.
    EXPECT_FALSE (manager.canUndo());
}

TEST (PhraseManager, NamesEveryTransaction)
{
    using Step = std::function<void (PhraseManager&)>;
    const Step nothing = [] (PhraseManager&) {};
    // Serves as operation and as setup. As setup it makes one phrase differ from its neighbours
    // and from the default, without which clearing or moving it would change nothing and record no
    // step.
    const auto withNote = [] (int index)
    { return [index] (PhraseManager& m) { m.editPhrase (index, phraseWithRows (m, {1}), nullptr); }; };

    struct Case
    {
        const char* expected;
        Step setup;
        Step operation;
    };

    // Descriptions count phrases from one and show the name held before the edit: renaming index 2
    // from "Intro" to "Verse" gives "Rename phrase 3 (Intro)", while index 6, not named before,
    // gives just "Rename phrase 7".
    const Case cases[] = {
        {"Edit phrase 1", nothing, withNote (0)},
        {"Edit phrase 5 (Bass)", [] (PhraseManager& m) { m.renamePhrase (4, "Bass"); },
         [] (PhraseManager& m) { m.editPhrase (4, named (phraseWithRows (m, {2}), "Bass"), nullptr); }},
        {"Rename phrase 3 (Intro)", [] (PhraseManager& m) { m.renamePhrase (2, "Intro"); },
         [] (PhraseManager& m) { m.renamePhrase (2, "Verse"); }},
        {"Rename phrase 7", nothing, [] (PhraseManager& m) { m.renamePhrase (6, "Chorus"); }},
        {"Edit phrase 2", withNote (1), [] (PhraseManager& m) { m.clearPhrase (1); }},
        {"Edit phrase 1", withNote (0),
         [] (PhraseManager& m) { m.editCurrentPhrase (m.createDefaultPhrase(), nullptr); }},
        {"Change phrase order", withNote (0), [] (PhraseManager& m) { m.movePhraseRight (0); }},
        {"Change phrase order", withNote (11), [] (PhraseManager& m) { m.movePhraseLeft (11); }},
        {"Create new row", nothing, [] (PhraseManager& m) { m.createRow(); }},
        {"Create multiple rows", nothing, [] (PhraseManager& m) { m.createRows (12); }},
        {"Delete row", nothing, [] (PhraseManager& m) { m.deleteRow (3); }},
        {"Change row order", nothing, [] (PhraseManager& m) { m.moveRow (0, 3); }},
        {"Create new controller", nothing,
         [] (PhraseManager& m) {
             // Must be a type the defaults lack, as an existing one is refused and would leave no
             // description.
             m.createController ({ControllerLane::ControllerChange, 7, 1});
         }},
        {"Rename controller", nothing, [] (PhraseManager& m) { m.renameController (1, "Mod"); }},
        {"Delete controller", nothing, [] (PhraseManager& m) { m.deleteController (0); }},
        {"Change controller type", nothing,
         [] (PhraseManager& m) {
             m.changeControllerType (1, {ControllerLane::ControllerChange, 11, 1});
         }},
    };

    for (const auto& c : cases)
    {
        PhraseManager manager (2);
        c.setup (manager);
        // Removes the setup's own steps. The comparison with a one-entry list then also proves
        // that the operation records exactly one step, even when it touches several phrases.
        manager.clearUndoHistory();
        c.operation (manager);

        EXPECT_EQ (manager.getUndoManager().getUndoDescriptions(), juce::StringArray (c.expected))
            << c.expected;
    }
}

TEST (PhraseManager, EditsThatChangeNothingLeaveNoTrace)
{
    using Step = std::function<void (PhraseManager&)>;

    // The limits follow from the default state: with 12 phrases index 11 is the last, and with 9
    // rows index 9 is one past the end.
    const std::pair<const char*, Step> cases[] = {
        {"equal phrase", [] (PhraseManager& m) { m.editPhrase (0, m.getSequence (0), nullptr); }},
        {"same name", [] (PhraseManager& m) { m.renamePhrase (0, {}); }},
        {"equal neighbours", [] (PhraseManager& m) { m.movePhraseRight (0); }},
        {"right of the last", [] (PhraseManager& m) { m.movePhraseRight (11); }},
        {"left of the first", [] (PhraseManager& m) { m.movePhraseLeft (0); }},
        {"enough rows", [] (PhraseManager& m) { m.createRows (9); }},
        {"fewer rows wanted", [] (PhraseManager& m) { m.createRows (5); }},
        {"row onto itself", [] (PhraseManager& m) { m.moveRow (2, 2); }},
        {"row outside the list", [] (PhraseManager& m) { m.moveRow (0, 9); }},
        {"deleting a missing row", [] (PhraseManager& m) { m.deleteRow (9); }},
        {"existing pitch bend",
         [] (PhraseManager& m) {
             m.createController ({ControllerLane::PitchBend, -1, 1});
         }},
        {"existing controller under another name",
         [] (PhraseManager& m) {
             // The name plays no part in deciding whether a controller exists: kind and both
             // numbers match the default lane, so asking for it as "Wheel" adds nothing and
             // renames nothing.
             m.createController ({ControllerLane::ControllerChange, 1, 1, "Wheel"});
         }},
        {"controller's own name", [] (PhraseManager& m) { m.renameController (1, {}); }},
        {"controller's own type",
         [] (PhraseManager& m) {
             m.changeControllerType (0, {ControllerLane::PitchBend, -1, 1});
         }},
        {"missing controller", [] (PhraseManager& m) { EXPECT_FALSE (m.deleteController (5)); }},
    };

    for (const auto& [what, operation] : cases)
    {
        PhraseManager manager (3);
        RecordingListener listener;
        manager.addListener (&listener);
        int typeChanges = 0;
        manager.onControllerTypesChanged = [&typeChanges] { ++typeChanges; };

        operation (manager);

        EXPECT_FALSE (manager.canUndo()) << what;
        EXPECT_TRUE (listener.calls.empty()) << what;
        EXPECT_EQ (typeChanges, 0) << what;
        EXPECT_EQ (manager.getNumRows(), 9) << what;
        EXPECT_EQ (manager.getControllerTypes().size(), 2) << what;
        // The listener is destroyed before the manager at the end of each pass, so it is taken off
        // first and no dangling pointer stays behind.
        manager.removeListener (&listener);
    }
}

TEST (PhraseManager, RowsStopAtTheLastRowAPhraseRenders)
{
    PhraseManager manager (3);
    // A request above the limit is cut down to it instead of being refused.
    manager.createRows (1000);
    EXPECT_EQ (manager.getNumRows(), PhraseManager::maxRows);
    EXPECT_EQ (PhraseManager::maxRows, 127);

    // Drops the step of the first createRows, so that canUndo below speaks only for the two calls
    // made at the limit.
    manager.clearUndoHistory();
    EXPECT_FALSE (manager.createRow());
    manager.createRows (PhraseManager::maxRows + 1);
    EXPECT_EQ (manager.getNumRows(), PhraseManager::maxRows);
    EXPECT_FALSE (manager.canUndo());

    // The limit applies to the rows present now, so deleting one makes room for exactly one more.
    manager.deleteRow (0);
    EXPECT_TRUE (manager.createRow());
    EXPECT_EQ (manager.getNumRows(), PhraseManager::maxRows);
}

TEST (PhraseManager, DeleteRowUndoAndRedoRestoreRowsAndNotesInEveryPhrase)
{
    PhraseManager manager (4);

    // Using the index as salt gives each phrase its own note times; an undo that put a phrase back
    // in the wrong slot would fail the comparison further down.
    for (int i = 0; i < manager.getNumSequences(); ++i)
        manager.editPhrase (i, phraseWithRows (manager, {1, 3, 5}, i), nullptr);

    // A custom name and channel show that undo restores the deleted row's settings and not just a
    // default row in its place.
    auto snare = manager.getRow (3);
    snare.name = "Snare";
    snare.channel = 10;
    manager.setRow (3, snare);
    const auto rowsBefore = manager.getRows();

    RecordingListener listener;
    manager.addListener (&listener);
    // The notes on row 3 go with it and higher rows move down by one, so rows {1, 3, 5} become {1,
    // 4} and index 3 now holds the row with value 4.
    manager.deleteRow (3);

    EXPECT_EQ (manager.getNumRows(), 8);
    EXPECT_EQ (manager.getRow (3).value, 4);

    for (int i = 0; i < manager.getNumSequences(); ++i)
        EXPECT_EQ (noteRows (manager.getSequence (i)), (std::vector<int>{1, 4})) << i;

    // Forgets the calls made by the deletion, so that those checked next come from the undo.
    listener.calls.clear();
    manager.undo();

    EXPECT_TRUE (RowSettings::listToValueTree (manager.getRows())
                     .isEquivalentTo (RowSettings::listToValueTree (rowsBefore)));
    EXPECT_EQ (manager.getRow (3).getDisplayName (true), "Snare (Ch 10)");

    for (int i = 0; i < manager.getNumSequences(); ++i)
        EXPECT_TRUE (manager.getSequence (i).isEqualTo (phraseWithRows (manager, {1, 3, 5}, i))) << i;

    // Checked first because back() on an empty vector is undefined.
    ASSERT_FALSE (listener.calls.empty());
    EXPECT_EQ (listener.calls.back(), std::make_pair (0, (void*)nullptr));

    for (const auto& call : listener.calls)
        EXPECT_EQ (call.second, nullptr);

    manager.redo();
    EXPECT_EQ (manager.getNumRows(), 8);
    EXPECT_EQ (noteRows (manager.getSequence (11)), (std::vector<int>{1, 4}));
    EXPECT_EQ (listener.calls.back(), std::make_pair (0, (void*)nullptr));
    manager.removeListener (&listener);
}

TEST (PhraseManager, MoveRowRenumbersEveryPhraseAndUndoes)
{
    PhraseManager manager (5);

    for (int i = 0; i < manager.getNumSequences(); ++i)
        manager.editPhrase (i, phraseWithRows (manager, {0, 2}), nullptr);

    auto named0 = manager.getRow (0);
    named0.name = "Kick";
    manager.setRow (0, named0);

    // Rows 1 to 3 each move down by one to fill the gap, so notes on 0 and 2 end up on 3 and 1.
    manager.moveRow (0, 3);

    EXPECT_EQ (manager.getRow (3).name, "Kick");
    EXPECT_EQ (manager.getRow (0).value, 1);

    for (int i = 0; i < manager.getNumSequences(); ++i)
        EXPECT_EQ (noteRows (manager.getSequence (i)), (std::vector<int>{1, 3})) << i;

    // Setting the row's name recorded no step, so this single undo takes back the move and "Kick"
    // stays on row 0.
    manager.undo();
    EXPECT_EQ (manager.getRow (0).name, "Kick");
    EXPECT_EQ (noteRows (manager.getSequence (7)), (std::vector<int>{0, 2}));
}

TEST (PhraseManager, NewRowsTakeTheNextPitchRankUpTo15)
{
    PhraseManager manager (6);
    // The next rank follows the highest one among the pitch rows, 7, and not the last row, which
    // is of type All with value 0.
    ASSERT_TRUE (manager.createRow());
    EXPECT_EQ (manager.getRow (9).type, (int)RowTriggerType::Pitch);
    EXPECT_EQ (manager.getRow (9).value, 8);

    PhraseManager::RowList three;
    three.add (RowSettings(), RowSettings(), RowSettings());
    // The highest rank sits in the middle row, so a rank taken from the last row would show up as
    // something other than 15.
    three.getReference (1).value = 15;
    manager.setRows (three);

    // The argument is the wanted total, so three rows gain two. Both take 15, because ranks stop
    // there and may repeat.
    manager.createRows (5);
    EXPECT_EQ (manager.getNumRows(), 5);
    EXPECT_EQ (manager.getRow (3).value, 15);
    EXPECT_EQ (manager.getRow (4).value, 15);
    EXPECT_EQ (manager.getUndoManager().getUndoDescription(), "Create multiple rows");

    // Both rows were added in one step and leave together.
    manager.undo();
    EXPECT_EQ (manager.getNumRows(), 3);
}

TEST (PhraseManager, MovingAPhraseSwapsBothPhrases)
{
    PhraseManager manager (7);
    // Names and note counts both differ, so a swap that carried over only part of a phrase would
    // be noticed.
    const auto a = named (phraseWithRows (manager, {1}), "A");
    const auto b = named (phraseWithRows (manager, {2, 4}), "B");
    manager.editPhrase (5, a, nullptr);
    manager.editPhrase (6, b, nullptr);

    manager.movePhraseRight (5);
    EXPECT_TRUE (manager.getSequence (5).isEqualTo (b));
    EXPECT_TRUE (manager.getSequence (6).isEqualTo (a));

    manager.movePhraseLeft (6);
    EXPECT_TRUE (manager.getSequence (5).isEqualTo (a));
    EXPECT_TRUE (manager.getSequence (6).isEqualTo (b));

    // Takes back only the move to the left, which brings back the swapped order left by the first
    // move.
    manager.undo();
    EXPECT_TRUE (manager.getSequence (5).isEqualTo (b));
    EXPECT_TRUE (manager.getSequence (6).isEqualTo (a));
}

TEST (PhraseManager, UndoAndRedoPutBackTheVeryPhrasesStoredAfterLaterEdits)
{
    PhraseManager manager (8);
    // Held from before the first edit, so that the oldest state can later be recognised by its
    // address and not merely by equal content.
    const auto initial = manager.getSharedSequence (0);
    std::vector<mirel::AdvancedSequenceManager::SharedPhrase> stored;

    for (auto rows : {std::initializer_list<int>{1}, {1, 2}, {3}})
    {
        manager.editPhrase (0, phraseWithRows (manager, rows), nullptr);
        stored.push_back (manager.getSharedSequence (0));
    }

    // Shared, not copied: each step puts back the object that was stored, untouched by later edits.
    manager.undo();
    // The second undo goes from {1, 2} back to {1}, the first phrase stored.
    manager.undo();
    EXPECT_EQ (manager.getSharedSequence (0).get(), stored[0].get());
    EXPECT_EQ (noteRows (*stored[0]), std::vector<int> ({1}));
    manager.undo();
    EXPECT_EQ (manager.getSharedSequence (0).get(), initial.get());
    manager.redo();
    // From the initial phrase, two redos pass {1} and stop at {1, 2}; the step to {3} is still
    // ahead.
    manager.redo();
    EXPECT_EQ (manager.getSharedSequence (0).get(), stored[1].get());
    EXPECT_EQ (noteRows (manager.getSequence (0)), std::vector<int> ({1, 2}));

    // A phrase kept from before tagging was switched on is stored tagged.
    manager.setTaggedOutput (true);
    // The kept phrase for {1} was stored untagged, so here the content is compared and not the
    // address.
    manager.undo();
    EXPECT_EQ (noteRows (manager.getSequence (0)), std::vector<int> ({1}));
    EXPECT_TRUE (manager.getSequence (0).isTaggedOutput());

    // A redo that finds its phrase stored already (here stored past the history) keeps the history.
    manager.setSequence (0, *stored[1], nullptr);
    // The step from {1} to {1, 2} finds nothing to change but must still count as done. The step
    // to {3} stays ahead, which is why both undo and redo remain possible.
    manager.redo();
    EXPECT_TRUE (manager.canUndo());
    EXPECT_TRUE (manager.canRedo());
    EXPECT_EQ (noteRows (manager.getSequence (0)), std::vector<int> ({1, 2}));
}

TEST (PhraseManager, ControllerEditsReachEveryPhraseAndUndo)
{
    PhraseManager manager (8);
    int typeChanges = 0;
    manager.onControllerTypesChanged = [&typeChanges] { ++typeChanges; };

    auto phrase = manager.getSequence (0);
    // 127 is the top of the controller range, which makes the scaling by the later type change
    // easy to check.
    addPoint (phrase, 1, 0, 127);
    manager.editPhrase (0, phrase, nullptr);

    // A type that is already there is refused and keeps the lane's points.
    EXPECT_FALSE (manager.createController ({ControllerLane::ControllerChange, 1, 1}));
    EXPECT_EQ (manager.getSequence (0).getLanes()[1].getPoints().size(), 1);

    const LaneType expression{ControllerLane::ControllerChange, 11, 2};
    EXPECT_TRUE (manager.createController (expression));
    EXPECT_EQ (manager.getControllerTypes().getLast(), expression);

    for (int i = 0; i < manager.getNumSequences(); ++i)
    {
        ASSERT_EQ (manager.getSequence (i).getLanes().size(), 3) << i;
        EXPECT_EQ (manager.getSequence (i).getLanes()[2].getType(), expression);
    }

    // Phrases created from now on get the new lane too, so they match the stored ones.
    EXPECT_EQ (manager.createDefaultPhrase().getLanes().size(), 3);

    // Changing the type rescales the points to the new range: the controller maximum 127 becomes
    // 8191, the pitch bend maximum.
    manager.changeControllerType (1, {ControllerLane::PitchBend, -1, 3});
    EXPECT_EQ (manager.getSequence (0).getLanes()[1].getPoints()[0].value, 8191);
    EXPECT_EQ (manager.getControllerTypes()[1].kind, ControllerLane::PitchBend);

    manager.renameController (2, "Expression");
    EXPECT_EQ (manager.getControllerTypes()[2].name, "Expression");
    EXPECT_EQ (manager.getSequence (9).getLanes()[2].getType().name, "Expression");

    EXPECT_TRUE (manager.deleteController (1));
    EXPECT_EQ (manager.getControllerTypes().size(), 2);
    EXPECT_EQ (manager.getSequence (0).getLanes().size(), 2);
    // Create, retype, rename and delete report once each; the refused creation does not count.
    EXPECT_EQ (typeChanges, 4);

    // Back through the history: delete, rename, retype, create.
    manager.undo();
    ASSERT_EQ (manager.getSequence (0).getLanes().size(), 3);
    EXPECT_EQ (manager.getSequence (0).getLanes()[1].getPoints()[0].value, 8191);
    manager.undo();
    manager.undo();
    // The undo gives back the exact old value, and the four undos together report four more
    // changes.
    EXPECT_EQ (manager.getSequence (0).getLanes()[1].getPoints()[0].value, 127);
    EXPECT_EQ (manager.getControllerTypes()[1], (LaneType{ControllerLane::ControllerChange, 1, 1}));
    manager.undo();
    EXPECT_EQ (manager.getControllerTypes().size(), 2);
    EXPECT_EQ (manager.getSequence (3).getLanes().size(), 2);
    EXPECT_EQ (typeChanges, 8);

    manager.redo();
    EXPECT_EQ (manager.getControllerTypes().getLast(), expression);
    EXPECT_EQ (manager.getSequence (3).getLanes().size(), 3);
}

TEST (PhraseManager, ControllerTypesTree)
{
    PhraseManager manager (9);
    const LaneType volume (ControllerLane::ControllerChange, 7, 2, "Volume");
    // This call takes the list as given, duplicates included, unlike createController, so the tree
    // must carry all three entries.
    manager.setControllerTypes ({volume, volume, LaneType (ControllerLane::PitchBend, -1, 16)});

    const auto tree = manager.writeControllerTypes();
    EXPECT_TRUE (tree.hasType ("controller_types"));
    EXPECT_EQ (tree.getNumProperties(), 0);
    ASSERT_EQ (tree.getNumChildren(), 3);
    EXPECT_TRUE (tree.getChild (0).hasType ("controller_type"));

    int typeChanges = 0;
    manager.onControllerTypesChanged = [&typeChanges] { ++typeChanges; };

    PhraseManager other (10);
    other.onControllerTypesChanged = [&typeChanges] { ++typeChanges; };
    // Replaces the other manager's two default types, and its new default phrases follow with
    // three lanes.
    other.readControllerTypes (tree);
    EXPECT_EQ (other.getControllerTypes(), manager.getControllerTypes());
    EXPECT_EQ (other.createDefaultPhrase().getLanes().size(), 3);

    // A tree of another type empties the list instead of leaving the earlier types in place.
    other.readControllerTypes (juce::ValueTree ("sequences"));
    EXPECT_TRUE (other.getControllerTypes().isEmpty());
    // Reading types is silent; the callback is for edits.
    EXPECT_EQ (typeChanges, 0);
}

TEST (PhraseManager, RestorePhrasesClearsHistoryAndFillsMissingPhrases)
{
    PhraseManager manager (11);
    manager.editPhrase (0, phraseWithRows (manager, {1}), nullptr);
    ASSERT_TRUE (manager.canUndo());

    RecordingListener listener;
    manager.addListener (&listener);
    // Only the address matters, as a source pointer that nothing else uses.
    int source = 0;

    juce::Array<MidiSequence> restored{named (phraseWithRows (manager, {2}), "One"), MidiSequence()};
    manager.restorePhrases (restored, &source);

    // The call takes the phrases out of the caller's array, which must not be relied on
    // afterwards.
    EXPECT_TRUE (restored.isEmpty());
    EXPECT_FALSE (manager.canUndo());
    EXPECT_EQ (manager.getSequence (0).getName(), "One");

    // Slots beyond the given list become a bare MidiSequence, not a default phrase of the manager.
    for (int i = 1; i < manager.getNumSequences(); ++i)
        EXPECT_TRUE (manager.getSequence (i).isEqualTo (MidiSequence())) << i;

    // One call for each of the 12 slots, the filled-up ones included.
    ASSERT_EQ (listener.calls.size(), 12u);
    EXPECT_EQ (listener.calls[0], std::make_pair (0, (void*)&source));
    manager.removeListener (&listener);
}

TEST (PhraseManager, RowSettingsAreWrittenWithoutUndoAndReachTheAudioSnapshot)
{
    PhraseManager manager (12);
    // Holding this keeps the old row list alive while setRow publishes new ones.
    const auto pinned = manager.readRows();

    auto fixed = manager.getRow (8);
    fixed.type = (int)RowTriggerType::Fixed;
    fixed.value = 72;
    manager.setRow (8, fixed);
    // Row 9 is one past the end: the write is ignored and does not lengthen the list.
    manager.setRow (9, fixed);

    EXPECT_FALSE (manager.canUndo());
    EXPECT_EQ (manager.getNumRows(), 9);
    EXPECT_EQ (manager.readRows()->getReference (8).getDisplayName (true), "C4");
    // Reading past the end is allowed and answers with a pitch row.
    EXPECT_EQ (manager.getRow (20).type, (int)RowTriggerType::Pitch);

    // A pinned snapshot stays as it was while edits are published.
    EXPECT_EQ (pinned->getReference (8).type, (int)RowTriggerType::All);
}
