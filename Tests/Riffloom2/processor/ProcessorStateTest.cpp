/*
 * Checks how the processor's state is built, saved as a host chunk or preset, restored, and kept
 * consistent while threads overlap. Most tests change one ProcessorHarness, pass its state through
 * saveState and restoreState into a second harness, and compare the two through the phrase
 * manager, the parameters and the settings trees. Requests raised off the message thread wait
 * until handleDeferredRequests runs, so tests call it before they read the parameters it pushes.
 * The threaded tests let a host or audio thread run against edits, join it, and then judge what
 * was collected.
 */
#include "ProcessorTestSupport.h"
#include "RiffloomIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace riffloom::test;
namespace ids = RiffloomIds::Parameters;

namespace
{
// Runs on whichever thread calls it, which lets the threaded tests below use it as the host's
// save.
juce::MemoryBlock saveState (Riffloom2AudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

// Parts that a chunk lacks can keep what the processor held before, so tests of a full restore
// pass in a new harness.
void restoreState (Riffloom2AudioProcessor& processor, const juce::MemoryBlock& chunk)
{
    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
}

/** The chunk's state tree, edited by `change`, back as a chunk. */
juce::MemoryBlock editChunk (const juce::MemoryBlock& chunk,
                             const std::function<void (juce::ValueTree&)>& change)
{
    // The result is dereferenced unchecked, so the chunk has to be one the processor wrote:
    // getXmlFromBinary returns null for data it does not recognise.
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
    auto tree = juce::ValueTree::fromXml (*xml);
    change (tree);

    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), edited);
    return edited;
}

// Saves into the tree before handing it out, so that the tree reflects the current model. The
// returned ValueTree shares its node with the processor, so a caller that wants to change it takes
// a copy first.
juce::ValueTree stateOf (Riffloom2AudioProcessor& processor)
{
    processor.saveStateToTree (false, false);
    return processor.getValueTreeState().state;
}

// Builds a scale's twelve switches, counted in semitones from the root. Entries must lie in 0 to
// 11, because Array::set appends when the index is past the end and the array would grow beyond
// twelve.
juce::Array<bool> flags (std::initializer_list<int> semitones)
{
    // resize fills the new places with false, so semitones that are not listed stay off.
    juce::Array<bool> result;
    result.resize (12);

    for (auto s : semitones)
        result.set (s, true);

    return result;
}
} // namespace

TEST (ProcessorState, ConstructionStartsFromTheParameterDefaults)
{
    ProcessorHarness h;
    auto& p = h.processor;

    // The table holds one keyswitch for each of the twelve phrases, on consecutive notes from 12
    // times the range parameter: the first note 24 matches a range of 2, and the last is 24 + 11 =
    // 35.
    const auto table = p.getKeyswitchTable();
    ASSERT_EQ (table.size(), 12);
    EXPECT_EQ (table.getFirst().note, 24);
    EXPECT_EQ (table.getLast().note, 35);
    EXPECT_EQ (table.getLast().index, 11);
    EXPECT_EQ (p.getSwingRate(), 2);
    EXPECT_EQ (p.getKeySignature().getName(), "C Major");
    // Phrase indices count from 0 but unnamed phrases are displayed from 1, so index 11 shows as
    // "12".
    EXPECT_EQ (p.getPhraseDisplayName (0), "1");
    EXPECT_EQ (p.getPhraseDisplayName (11), "12");
    // The generation settings hold one child per controller lane, so their number is compared with
    // the lanes of a default phrase instead of a fixed count.
    EXPECT_EQ (p.getGenerationSettings().getNumChildren(),
               p.getPhraseManager().createDefaultPhrase().getLanes().size());

    // 12 * 10 = 120. The table still spans twelve notes here, although its last four entries, 128
    // to 131, lie above the highest MIDI note.
    h.set (ids::keyswitchRange, 10.0f);
    EXPECT_EQ (p.getKeyswitchTable().getFirst().note, 120);
    EXPECT_EQ (p.getKeyswitchTable().getLast().note, 131);
}

TEST (ProcessorState, OutputRangeEndsDragEachOtherAlong)
{
    ProcessorHarness h;
    auto& p = h.processor;
    h.set (ids::noteOutputRangeHigh, 90.0f);
    // The low end passes the high end at 90, so the end moved last wins and the range collapses to
    // 100..100.
    h.set (ids::noteOutputRangeLow, 100.0f);

    // The clipper has both ends at once; the pushed parameter follows from the message thread.
    EXPECT_EQ (p.getOutputRange(), std::make_pair (100, 100));
    // The pushed parameter still shows its old value here, which proves that the callback did not
    // set it itself.
    EXPECT_EQ (h.get (ids::noteOutputRangeHigh), 90.0f);
    p.handleDeferredRequests();
    EXPECT_EQ (h.get (ids::noteOutputRangeLow), 100.0f);
    EXPECT_EQ (h.get (ids::noteOutputRangeHigh), 100.0f);

    // The same in the other direction: 30 lies below the low end at 100, so the low end is pulled
    // down to 30.
    h.set (ids::noteOutputRangeHigh, 30.0f);
    EXPECT_EQ (p.getOutputRange(), std::make_pair (30, 30));
    p.handleDeferredRequests();
    EXPECT_EQ (h.get (ids::noteOutputRangeLow), 30.0f);
    EXPECT_EQ (h.get (ids::noteOutputRangeHigh), 30.0f);
    // Read again after the push, because the pushed parameter runs its own callback and that must
    // not move the range any further.
    EXPECT_EQ (p.getOutputRange(), std::make_pair (30, 30));
}

TEST (ProcessorState, OutputRangeMovedFromTwoThreadsEndsUncrossed)
{
    ProcessorHarness h;
    auto& p = h.processor;
    // Enough moves for the two threads to meet inside the callbacks many times. A deadlock would
    // show as a test that does not finish.
    constexpr int moves = 100000;

    // Host automation of the high end on another thread while the message thread moves the low
    // end and handles what the callbacks leave for it; before, the two callbacks set each other
    // and the two threads deadlocked on the parameters' listener locks.
    std::thread automation (
        [&h]
        {
            juce::Random random (7);

            for (int i = 0; i < moves; ++i)
                h.set (ids::noteOutputRangeHigh, (float)random.nextInt (128));
        });

    // Each thread has its own generator, as juce::Random must not be shared between threads. The
    // fixed seeds repeat the values, though not the interleaving.
    juce::Random random (8);

    for (int i = 0; i < moves; ++i)
    {
        // Both ends draw from 0 to 127, so crossings in either direction are frequent.
        h.set (ids::noteOutputRangeLow, (float)random.nextInt (128));

        // Handling requests on every 16th pass leaves several moves pending in between, so pushes
        // mix with new moves from both threads.
        if (i % 16 == 0)
            p.handleDeferredRequests();
    }

    automation.join();
    // The last moves can leave a push behind. It is handled after the join, when no further move
    // can arrive, or the parameters could still differ from the range.
    p.handleDeferredRequests();

    // Which values win depends on scheduling, so the test checks the order of the ends and that
    // the parameters agree with the range, not particular numbers.
    const auto [low, high] = p.getOutputRange();
    EXPECT_LE (low, high);
    EXPECT_EQ (h.get (ids::noteOutputRangeLow), (float)low);
    EXPECT_EQ (h.get (ids::noteOutputRangeHigh), (float)high);
}

TEST (ProcessorState, KeyswitchSwitchPingsTheHostFromTheMessageThread)
{
    ProcessorHarness h;
    auto* internal = h.processor.getValueTreeState().getParameter (ids::internal);
    // Later values are compared with this one, so the test does not depend on where the parameter
    // starts.
    const auto before = internal->getValue();
    h.playHead.play();

    // A separate thread plays the audio callback, since the point is that processing must not
    // notify the host from there.
    std::thread audio (
        [&h]
        {
            juce::MidiBuffer press;
            // The table starts at note 24 by default, so 24 + 3 = 27 is the keyswitch of phrase
            // index 3.
            press.addEvent (juce::MidiMessage::noteOn (1, 24 + 3, (juce::uint8)100), 0);
            h.process (press);
        });
    // Joining first makes the audio thread's work complete and visible before the main thread
    // reads the results.
    audio.join();

    // The phrase switch itself takes effect during processing; what is put off is the notification
    // to the host.
    EXPECT_EQ (h.processor.getPhraseManager().getCurrentIndex(), 3);
    EXPECT_EQ (internal->getValue(), before) << "no ping from the audio thread";

    h.processor.handleDeferredRequests();
    EXPECT_NEAR (internal->getValue(), before + 0.001f, 1e-6f);
}

TEST (ProcessorState, PingHostRaisesInternalAndWrapsBeforeOne)
{
    ProcessorHarness h;
    auto* internal = h.processor.getValueTreeState().getParameter (ids::internal);

    h.processor.pingHost();
    EXPECT_NEAR (internal->getValue(), 0.001f, 1e-6f);

    // One step of 0.001 from here would give 1.0005. The parameter ends at 1, where a clamped
    // value would stop changing, so the ping goes back to 0 instead.
    internal->setValueNotifyingHost (0.9995f);
    h.processor.pingHost();
    EXPECT_EQ (internal->getValue(), 0.0f);

    // Requests that change the project ping the host too.
    h.processor.setSwingRate (3);
    EXPECT_NEAR (internal->getValue(), 0.001f, 1e-6f);
    // No ping is called here: writing a property to the settings tree is enough to raise the
    // parameter from 0.001 to 0.002.
    h.processor.getPianoRollSettings().setProperty ("zoom", 2, nullptr);
    EXPECT_NEAR (internal->getValue(), 0.002f, 1e-6f);
}

TEST (ProcessorState, DefaultPhrasesAreSavedAsEmptyNodesAndEmptyLanesAreLeftOut)
{
    ProcessorHarness h;
    auto phrase = h.processor.getPhraseManager().createDefaultPhrase();
    // One added note on row 2 makes phrase 4 differ from a default phrase, while its controller
    // lanes stay without points.
    phrase.getNotes().add (mirel::SequenceNote (2, {40, 100}, 0, 240, 1));
    phrase.sortAndUpdate();
    h.setPhrase (4, phrase);

    const auto sequences = stateOf (h.processor).getChildWithName (RiffloomIds::State::sequences);
    ASSERT_EQ (sequences.getNumChildren(), 12);
    // Phrase 0 is untouched, so its node keeps the place in the list of twelve but carries no
    // properties.
    EXPECT_EQ (sequences.getChild (0).getNumProperties(), 0);
    // The length property marks a node that holds a real phrase, as opposed to an empty node that
    // stands for the default one.
    EXPECT_TRUE (sequences.getChild (4).hasProperty (mirel::ids::length));
    EXPECT_FALSE (sequences.getChild (4).getChildWithName (mirel::ids::controllers).isValid());

    ProcessorHarness restored;
    restoreState (restored.processor, saveState (h.processor));
    EXPECT_TRUE (restored.processor.getPhraseManager().getSequence (4).isEqualTo (phrase));
    // The empty node has to become a full default phrase again, lanes included, not an empty
    // sequence.
    EXPECT_TRUE (restored.processor.getPhraseManager().getSequence (0).isEqualTo (
        restored.processor.getPhraseManager().createDefaultPhrase()));
    // Neither property was set before the save, so these are the values a restored settings tree
    // has by default.
    EXPECT_TRUE ((bool)restored.processor.getPianoRollSettings()[RiffloomIds::State::velocityRange]);
    EXPECT_FALSE ((bool)restored.processor.getPianoRollSettings()[RiffloomIds::State::octaveRange]);
}

TEST (ProcessorState, HostStateSurvivesIntoAFreshInstance)
{
    ProcessorHarness h;
    auto& p = h.processor;
    // Root 2 is D, counted in semitones from C, which gives the name "D Dorian" expected after the
    // restore.
    const KeySignature dorian (Scale ("Dorian", flags ({0, 2, 3, 5, 7, 9, 10})), 2);

    // The state is changed in each area a host chunk covers: rows, phrases, controllers,
    // selection, playback, parameters and the three settings trees.
    h.setRows ({makeRow (RowTriggerType::Fixed, 50, 3, 1, 1), makeRow (RowTriggerType::All, 0, 2)});
    h.setPhrase (2, makePhrase ({{1, 480, 240, 77}}, 1920));
    p.getPhraseManager().createController ({mirel::ControllerLane::ControllerChange, 74, 2, "Cutoff"});
    p.selectPhrase (2);
    p.setKeySignature (dorian);
    p.setSwingRate (1);
    h.set (ids::swingAmount, 40.0f);
    h.set (ids::lockToKey, 1.0f);
    p.getPianoRollSettings().setProperty ("zoom", 3, nullptr);
    p.getEditorSettings().setProperty ("show_keyboard_view", true, nullptr);
    p.getGenerationSettings().getChild (0).setProperty (RiffloomIds::Generation::density, 55, nullptr);

    ProcessorHarness fresh;
    auto& q = fresh.processor;
    restoreState (q, saveState (p));

    EXPECT_EQ (q.getPhraseManager().getNumRows(), 2);
    EXPECT_EQ (q.getPhraseManager().getRow (0).value, 50);
    EXPECT_EQ (q.getPhraseManager().getRow (1).channel, 2);
    // Compared with the phrase in p rather than the one built above, because creating a controller
    // can add a lane to the stored phrases.
    EXPECT_TRUE (q.getPhraseManager().getSequence (2).isEqualTo (p.getPhraseManager().getSequence (2)));
    EXPECT_EQ (q.getPhraseManager().getControllerTypes(), p.getPhraseManager().getControllerTypes());
    EXPECT_EQ (q.getPhraseManager().getCurrentIndex(), 2);
    EXPECT_EQ (q.getKeySignature().getName(), "D Dorian");
    // The name alone would not show a loss in the twelve scale flags, so the scale is compared
    // too.
    EXPECT_EQ (q.getKeySignature().scale, dorian.scale);
    EXPECT_EQ (q.getSwingRate(), 1);
    EXPECT_EQ (fresh.get (ids::swingAmount), 40.0f);
    EXPECT_EQ (fresh.get (ids::lockToKey), 1.0f);
    EXPECT_EQ ((int)q.getPianoRollSettings()["zoom"], 3);
    EXPECT_TRUE ((bool)q.getEditorSettings()["show_keyboard_view"]);
    EXPECT_EQ ((int)q.getGenerationSettings().getChild (0)[RiffloomIds::Generation::density], 55);
    EXPECT_EQ (q.getGenerationSettings().getNumChildren(), p.getGenerationSettings().getNumChildren());

    // The settings trees now hold the restored properties; saving again keeps them.
    ProcessorHarness again;
    restoreState (again.processor, saveState (q));
    EXPECT_EQ ((int)again.processor.getPianoRollSettings()["zoom"], 3);
    EXPECT_TRUE ((bool)again.processor.getEditorSettings()["show_keyboard_view"]);
}

TEST (ProcessorState, AStoredCurrentPhraseOutsideTheTwelveIsClamped)
{
    ProcessorHarness h;
    const auto chunk = saveState (h.processor);

    // The last phrase index is 11, so 15 becomes 11 and -3 becomes 0, while 7 lies inside the
    // range and must pass unchanged.
    for (const auto& [stored, expected] : {std::pair{15, 11}, {-3, 0}, {7, 7}})
    {
        ProcessorHarness restored;
        // The capture copies the structured binding into a variable of its own, as C++17 does not
        // let a lambda capture a binding directly.
        restoreState (restored.processor, editChunk (chunk,
                                                     [stored = stored] (juce::ValueTree& tree)
                                                     {
                                                         tree.getChildWithName (RiffloomIds::State::sequences)
                                                             .setProperty (RiffloomIds::State::current,
                                                                           stored, nullptr);
                                                     }));
        EXPECT_EQ (restored.processor.getPhraseManager().getCurrentIndex(), expected) << stored;
    }
}

TEST (ProcessorState, MissingPartsReadAsDefaults)
{
    ProcessorHarness h;
    // The target starts with values other than the defaults, so the test can tell a value that is
    // reset from one that is left alone.
    h.processor.setSwingRate (3);
    h.processor.setKeySignature (KeySignature (Scale ("Dorian", flags ({0, 2, 3, 5, 7, 9, 10})), 2));

    ProcessorHarness source;
    // The chunk comes from an untouched instance and loses its whole playback node, not just
    // single properties.
    const auto chunk =
        editChunk (saveState (source.processor), [] (juce::ValueTree& tree)
                   { tree.removeChild (tree.getChildWithName (RiffloomIds::State::playback), nullptr); });
    restoreState (h.processor, chunk);

    // Without "playback": swing rate 2, the root C, and the scale as it was.
    EXPECT_EQ (h.processor.getSwingRate(), 2);
    // The root goes from 2 back to 0, but the Dorian scale remains, so "D Dorian" becomes "C
    // Dorian".
    EXPECT_EQ (h.processor.getKeySignature().getName(), "C Dorian");
    // The restore has to put the missing node back into the live tree, so that later saves have a
    // place for the playback settings.
    EXPECT_TRUE (
        h.processor.getValueTreeState().state.getChildWithName (RiffloomIds::State::playback).isValid());
}

TEST (ProcessorState, PresetLoadKeepsTheFourGlobalParametersAndThePlaybackSettings)
{
    ProcessorHarness h;
    h.set (ids::swingAmount, 33.0f);
    h.set (ids::lockToKey, 1.0f);
    h.set (ids::keyswitchEnable, 0.0f);
    h.set (ids::keyswitchRange, 5.0f);
    // Unlike the four parameters above, this one belongs to the preset. Its return to 0 below
    // shows that the load reached the parameters at all.
    h.set (ids::inputLatch, 1.0f);
    h.processor.setSwingRate (3);
    h.setPhrase (0, makePhrase ({{0, 0, 100}}));

    ASSERT_TRUE (h.processor.getPresetManager().loadPreset (0));

    EXPECT_EQ (h.get (ids::swingAmount), 33.0f);
    EXPECT_EQ (h.get (ids::lockToKey), 1.0f);
    EXPECT_EQ (h.get (ids::keyswitchEnable), 0.0f);
    EXPECT_EQ (h.get (ids::keyswitchRange), 5.0f);
    // The kept range must also still drive the table: 12 * 5 = 60.
    EXPECT_EQ (h.processor.getKeyswitchTable().getFirst().note, 60);
    EXPECT_EQ (h.get (ids::inputLatch), 0.0f);
    EXPECT_EQ (h.processor.getSwingRate(), 3);
    // The phrase held one note before, so zero notes prove that the preset replaced the phrases.
    EXPECT_EQ (h.processor.getPhraseManager().getSequence (0).getNumNotes(), 0);
}

TEST (ProcessorState, GenerationSettingsFollowTheControllerTypesByPosition)
{
    ProcessorHarness h;
    const auto chunk = editChunk (
        saveState (h.processor),
        [] (juce::ValueTree& tree)
        {
            namespace G = RiffloomIds::Generation;
            // The chunk's controller types are replaced by two new ones, so the generation entries
            // below cannot match them by count.
            juce::ValueTree types (RiffloomIds::Controllers::controllerTypes);
            types.appendChild (mirel::ControllerLane::LaneType (0, 1, 1).toValueTree(), nullptr);
            types.appendChild (mirel::ControllerLane::LaneType (1, -1, 1).toValueTree(), nullptr);
            tree.removeChild (tree.getChildWithName (types.getType()), nullptr);
            tree.appendChild (types, nullptr);

            auto generation =
                tree.getChildWithName (RiffloomIds::State::generation).getChildWithName (G::generation);
            generation.removeAllChildren (nullptr);

            // Three entries for two types. They carry a density and nothing that identifies a
            // lane, so position is all the restore can go by.
            for (int density : {11, 22, 33})
            {
                juce::ValueTree child (G::ccGenerator);
                child.setProperty (G::density, density, nullptr);
                generation.appendChild (child, nullptr);
            }
        });
    restoreState (h.processor, chunk);

    const auto generation = h.processor.getGenerationSettings();
    // Entries are paired from the front: 11 goes to the first type, 22 to the second, and 33 has
    // no type left and is dropped.
    ASSERT_EQ (generation.getNumChildren(), 2);
    EXPECT_EQ ((int)generation.getChild (0)[RiffloomIds::Generation::density], 11);
    EXPECT_EQ ((int)generation.getChild (1)[RiffloomIds::Generation::density], 22);
    // The kind was not in the edited entry; the restore fills it in from the second controller
    // type.
    EXPECT_EQ ((int)generation.getChild (1)[RiffloomIds::State::laneKind], 1);
    EXPECT_EQ (generation.getChild (0)[RiffloomIds::State::laneName].toString(),
               h.processor.getPhraseManager().createDefaultPhrase().getLanes()[0].getDisplayName());
}

TEST (ProcessorState, Version1PresetImport)
{
    ProcessorHarness h;
    auto& p = h.processor;
    // Set to the opposite of the record's value, so the import has something to change.
    h.set (ids::inputFill, 1.0f);

    Version1Preset preset;
    // A default-constructed record counts as invalid and is refused, as the last part of this test
    // shows.
    preset.valid = true;
    preset.rows.add (makeRow (RowTriggerType::Timing, 3));
    preset.fill = false;
    p.importVersion1Preset (preset);

    // A record without phrases also clears the default controller types, so every phrase ends up
    // equal to a bare MidiSequence with no lanes.
    EXPECT_TRUE (p.getPhraseManager().getControllerTypes().isEmpty());
    EXPECT_EQ (p.getPhraseManager().getNumRows(), 1);
    EXPECT_EQ (h.get (ids::inputFill), 0.0f);

    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE (p.getPhraseManager().getSequence (i).isEqualTo (mirel::MidiSequence())) << i;

    // A record with phrases brings their lanes' types along, two lanes of one controller included.
    auto phrase = makePhrase ({{0, 0, 100}});
    // The two lanes have identical types. Merging them would leave one type for two lanes, so both
    // must be kept.
    phrase.getLanes().add (mirel::ControllerLane ({0, 7, 1}));
    phrase.getLanes().add (mirel::ControllerLane ({0, 7, 1}));
    preset.phrases.add (phrase);
    preset.fill = true;
    p.importVersion1Preset (preset);

    EXPECT_EQ (p.getPhraseManager().getControllerTypes().size(), 2);
    EXPECT_EQ (p.getPhraseManager().getSequence (0).getNumNotes(), 1);
    EXPECT_EQ (h.get (ids::inputFill), 1.0f);
    // The import replaces the model without leaving an undo step, so undo cannot bring back a mix
    // of old and imported parts.
    EXPECT_FALSE (p.getPhraseManager().canUndo());

    // The number of earlier messages is taken first; it is also the index of the one the refused
    // import appends.
    const auto toastsBefore = p.getToastManager().getNumToasts();
    p.importVersion1Preset (Version1Preset{});
    ASSERT_EQ (p.getToastManager().getNumToasts(), toastsBefore + 1);
    EXPECT_TRUE (
        p.getToastManager().getToast (toastsBefore)->getText().contains ("Not a valid Riffloom v1 preset"));
    // The refused record has no rows, so a count of 1 shows that the import stopped before it
    // changed the model.
    EXPECT_EQ (p.getPhraseManager().getNumRows(), 1);
}

TEST (ProcessorState, PresetsAndTheDefaultStateHoldNeitherPlaybackNorSettings)
{
    ProcessorHarness h;
    // The copy keeps the strip below from removing nodes of the processor's live state.
    auto state = stateOf (h.processor).createCopy();
    ASSERT_TRUE (state.getChildWithName (RiffloomIds::State::playback).isValid());

    h.processor.stripNonPresetState (state, false);
    EXPECT_FALSE (state.getChildWithName (RiffloomIds::State::playback).isValid());
    EXPECT_FALSE (state.getChildWithName (RiffloomIds::State::settings).isValid());
    EXPECT_TRUE (state.getChildWithName (RiffloomIds::State::sequences).isValid());
}

TEST (ProcessorState, HostSavesNeverTouchTheSettingsTreesTheEditorWrites)
{
    ProcessorHarness h;
    auto& p = h.processor;
    p.getPianoRollSettings().setProperty ("zoom", 3, nullptr);
    // A restore has run first, because that is a moment at which the settings could become
    // attached to the live tree.
    restoreState (p, saveState (p));

    const auto liveState = p.getValueTreeState().state;
    EXPECT_FALSE (p.getPianoRollSettings().isAChildOf (liveState));
    EXPECT_FALSE (p.getEditorSettings().isAChildOf (liveState));
    EXPECT_EQ ((int)p.getPianoRollSettings()["zoom"], 3);

    // The editor keeps writing while a host saves from its own thread; the last edits reach
    // the next save.
    std::atomic<bool> done{false};
    std::thread host (
        [&]
        {
            // These chunks are thrown away: the loop is there to make saves overlap with the
            // property writes below.
            while (!done)
                saveState (p);
        });

    for (int i = 1; i <= 200; ++i)
    {
        p.getPianoRollSettings().setProperty ("zoom", i, nullptr);
        p.getEditorSettings().setProperty ("edits", i, nullptr);
    }

    done = true;
    host.join();

    // The save below starts after the join, so it must hold the final value 200 of both
    // properties.
    ProcessorHarness fresh;
    restoreState (fresh.processor, saveState (p));
    EXPECT_EQ ((int)fresh.processor.getPianoRollSettings()["zoom"], 200);
    EXPECT_EQ ((int)fresh.processor.getEditorSettings()["edits"], 200);
}

TEST (ProcessorState, HostSavesWhileTheMessageThreadLoadsPresetsRescansAndEdits)
{
    ProcessorHarness h;
    auto& p = h.processor;
    auto& presets = p.getPresetManager();

    // Two presets with different phrases and rows, so that loads really replace them.
    for (int i = 0; i < 2; ++i)
    {
        h.setPhrase (0, makePhrase ({{i, 0, 100}, {i + 1, 960, 90}}));
        h.setRows ({makeRow (RowTriggerType::Pitch, i), makeRow (RowTriggerType::Pitch, i + 2)});
        // The XML is taken from the current model, so phrase 0 and the rows have to be set before
        // it. P0 and P1 then differ in their notes and row values.
        const auto xml = presets.createPresetXml ("P" + juce::String (i), {}, {}, {});
        ASSERT_TRUE (
            xml->writeTo (presets.getFolders().factory.getChildFile ("P" + juce::String (i) + ".tpre")));
    }

    presets.rescanPresets();
    // Preset 0, which was there already, plus the two files just written.
    ASSERT_EQ (presets.getNumPresets(), 3);

    std::vector<juce::MemoryBlock> chunks;
    std::atomic<bool> saving{true};
    std::thread host (
        [&]
        {
            for (int i = 0; i < 1000; ++i)
            {
                // Only the host thread touches the vector until the join, so it needs no lock.
                chunks.push_back (saveState (p));
                p.getNumPrograms();
                // i % 3 walks through the three presets, so names are read while rescans rebuild
                // the list.
                p.getProgramName (i % 3);
                p.getCurrentProgram();
            }

            saving = false;
        });

    // Editing goes on until the host has made its 1000 saves, so none of them runs without a
    // competing thread.
    for (int i = 0; saving; ++i)
    {
        // 1 + i % 2 alternates between presets 1 and 2, so each load replaces the rows and phrases
        // of the other.
        presets.loadPreset (1 + i % 2);

        if (i % 5 == 0)
            presets.rescanPresets();

        auto& manager = p.getPhraseManager();
        manager.editPhrase (i % 12, makePhrase ({{i % 8, 0, 100}}), nullptr);
        // A new row is added and the first one deleted, which changes the rows twice per pass
        // without letting them pile up.
        manager.createRow();
        manager.deleteRow (0);
        manager.createController ({mirel::ControllerLane::ControllerChange, 1, 2 + i % 100});
    }

    host.join();
    ASSERT_EQ (chunks.size(), 1000u);

    ProcessorHarness fresh;

    for (const auto& chunk : chunks)
    {
        // One instance takes all the chunks in turn, so each restore must also replace whatever
        // the previous chunk left.
        restoreState (fresh.processor, chunk);
        const auto restored = juce::ValueTree::fromXml (
            *juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize()));
        ASSERT_TRUE (restored.isValid());
        // The number of rows depends on where the save fell between the edits, so the chunk's own
        // XML is the reference.
        EXPECT_EQ (fresh.processor.getPhraseManager().getNumRows(),
                   restored.getChildWithName ("riffloom_rows").getNumChildren());
    }
}

TEST (ProcessorState, HostSavesDuringRowMovesAndControllerEditsHoldOneConsistentModel)
{
    // Row i is named after its identity, and every note on it carries 10 + i as its velocity, so a
    // chunk whose rows and notes come from different sides of a row move shows it.
    constexpr int numRows = 6;
    ProcessorHarness h;
    auto& p = h.processor;
    auto& manager = p.getPhraseManager();
    juce::Array<RowSettings> rows;

    for (int i = 0; i < numRows; ++i)
    {
        auto row = makeRow (RowTriggerType::Pitch, i);
        row.name = juce::String (i);
        rows.add (row);
    }

    h.setRows (rows);
    auto phrase = manager.createDefaultPhrase();

    // For example, the note on row 3 has velocity 13 and row 3 is named "3". After a move the
    // note's row number changes, but velocity minus 10 must still give the name of the row it
    // points to.
    for (int i = 0; i < numRows; ++i)
        phrase.getNotes().add (mirel::SequenceNote (i, {10 + i, 10 + i}, 240 * i, 100, 1));

    phrase.sortAndUpdate();

    // Every phrase holds the notes, so a row move has to renumber all twelve and a save has a wide
    // window to fall into.
    for (int i = 0; i < Riffloom2AudioProcessor::numPhrases; ++i)
        h.setPhrase (i, phrase);

    std::vector<juce::MemoryBlock> chunks;
    std::atomic<bool> editing{true};
    std::atomic<int> saves{0};
    std::thread host (
        [&]
        {
            while (editing)
            {
                // The count goes up after the chunk is stored, so it does not run ahead of
                // finished saves. At i = 39 the editor waits for (39 + 1) / 4 = 10 of them.
                chunks.push_back (saveState (p));
                ++saves;
            }
        });

    juce::Random random (5);

    for (int i = 0; i < 40; ++i)
    {
        manager.moveRow (random.nextInt (numRows), random.nextInt (numRows));
        manager.createController ({mirel::ControllerLane::ControllerChange, 20 + i % 8, 1});

        // Every second pass deletes the last type, so the number of types moves both ways and the
        // phrases' lanes have to follow it.
        if (i % 2 == 1)
            manager.deleteController (manager.getControllerTypes().size() - 1);

        // The edits wait for the host to make a save for every four of them, so that the ten
        // saves counted below fall among the edits however the threads are scheduled.
        if (i % 4 == 3)
            for (const auto due = (i + 1) / 4; saves.load() < due;)
                std::this_thread::yield();
    }

    editing = false;
    host.join();
    ASSERT_GE (chunks.size(), 10u);

    // Picks the three nodes that must agree and puts them in a fixed order, so that a comparison
    // ignores the other parts of the chunk. They are copied because a ValueTree node can have only
    // one parent.
    const auto modelOf = [] (const juce::MemoryBlock& chunk)
    {
        auto tree = juce::ValueTree::fromXml (
            *juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize()));
        juce::ValueTree model ("model");

        for (const auto* type : {"sequences", "riffloom_rows", "controller_types"})
            model.appendChild (tree.getChildWithName (type).createCopy(), nullptr);

        return model;
    };

    // Chunks are counted rather than checked one by one, so a failure reports two totals instead
    // of a message for each chunk.
    int torn = 0, unfaithful = 0;
    ProcessorHarness fresh;

    for (const auto& chunk : chunks)
    {
        const auto model = modelOf (chunk);
        const auto rowTrees = model.getChildWithName ("riffloom_rows");
        const auto types = model.getChildWithName ("controller_types");
        auto agrees = rowTrees.getNumChildren() == numRows;

        for (const auto& sequence : model.getChildWithName ("sequences"))
        {
            // An empty node stands for a default phrase and has no notes or lanes to compare.
            if (!sequence.hasProperty (mirel::ids::length))
                continue;

            const auto saved = mirel::MidiSequence::fromValueTree (sequence);

            // A note with velocity 13 must point to the row named "3". A wrong name means that
            // rows and notes were saved from different moments.
            for (const auto& note : saved.getNotes())
                agrees = agrees
                         && RowSettings::fromValueTree (rowTrees.getChild (note.number)).name
                                == juce::String (note.velocityMin - 10);

            // Phrases whose lanes are empty leave the controllers node out, so the lanes are
            // counted against the types just where it exists.
            if (sequence.getChildWithName (mirel::ids::controllers).isValid())
                agrees = agrees && saved.getLanes().size() == types.getNumChildren();
        }

        torn += agrees ? 0 : 1;

        // What the chunk holds comes back whole from a fresh instance's save.
        restoreState (fresh.processor, chunk);
        unfaithful += modelOf (saveState (fresh.processor)).isEquivalentTo (model) ? 0 : 1;
    }

    EXPECT_EQ (torn, 0) << "of " << chunks.size() << " chunks";
    EXPECT_EQ (unfaithful, 0) << "of " << chunks.size() << " chunks";
}

//==============================================================================
namespace
{
// The two names differ by U+0001 alone. Tab, carriage return and line feed are control characters
// too, but XML allows them, so they must survive, as must the markup characters.
const auto pastedRowName = juce::String::fromUTF8 ("Kick\x01 \t\xc3\xa9\r\n<&>");
const auto keptRowName = juce::String::fromUTF8 ("Kick \t\xc3\xa9\r\n<&>");

/** The row name the previous version's files hold, its U+0001 left out. */
const auto previousRowName = juce::String::fromUTF8 ("Kick \t\xc3\xa9");

/** A row, a phrase and a lane named with characters XML cannot hold, and notes in the phrase. */
void nameWithControlCharacters (ProcessorHarness& h)
{
    h.setRows ({makeRow (RowTriggerType::Pitch, 0, 1), makeRow (RowTriggerType::Pitch, 1, 1)});
    auto rows = h.processor.getPhraseManager().getRows();
    // The name is changed in a local array and takes effect through the second setRows call.
    rows.getReference (0).name = pastedRowName;
    h.setRows (rows);
    h.processor.getPhraseManager().createController ({mirel::ControllerLane::ControllerChange, 74, 1,
                                                      juce::String::fromUTF8 ("Cut\x1f"
                                                                              "off")});
    auto phrase = makePhrase ({{0, 0, 240, 100}, {1, 480, 240, 90}}, 3840);
    // U+FFFE is not a control character, but XML excludes it as well. The literal is split because
    // a hex escape takes in all the hex digits that follow, and the A would be one of them.
    phrase.setName (juce::String::fromUTF8 ("Verse\xef\xbf\xbe"
                                            "A"));
    h.setPhrase (0, phrase);
}

/** The names as read back: only the characters XML cannot hold left out. */
void expectNamesWithoutControlCharacters (Riffloom2AudioProcessor& p, const juce::String& rowName,
                                          int numRows)
{
    auto& phrases = p.getPhraseManager();
    EXPECT_EQ (phrases.getNumRows(), numRows);
    EXPECT_EQ (phrases.getRow (0).name, rowName);
    EXPECT_EQ (phrases.getSequence (0).getName(), "VerseA");
    EXPECT_EQ (phrases.getSequence (0).getNumNotes(), 2);
    // The new controller comes after the existing ones, hence getLast. A failed ASSERT leaves just
    // this helper, and the calling test goes on.
    ASSERT_FALSE (phrases.getControllerTypes().isEmpty());
    EXPECT_EQ (phrases.getControllerTypes().getLast().name, "Cutoff");
}

juce::File previousVersionFile (const char* name)
{
    return juce::File (RIFFLOOM_TEST_DATA_DIR).getChildFile ("control-characters").getChildFile (name);
}
} // namespace

// Pasted into a name, such a character once made the host restore keep the default state.
TEST (ProcessorState, NamesHoldingCharactersXmlCannotHoldRestoreWithoutThem)
{
    ProcessorHarness h;
    nameWithControlCharacters (h);

    ProcessorHarness fresh;
    restoreState (fresh.processor, saveState (h.processor));
    expectNamesWithoutControlCharacters (fresh.processor, keptRowName, 2);

    ProcessorHarness previous;
    juce::MemoryBlock chunk;
    // A stored file stands in for a chunk that the current writer no longer produces; it has nine
    // rows, and its row name ends after the accented letter.
    ASSERT_TRUE (previousVersionFile ("names-as-character-references.chunk").loadFileAsData (chunk));
    restoreState (previous.processor, chunk);
    expectNamesWithoutControlCharacters (previous.processor, previousRowName, 9);
}

// Such a preset was reported saved and then never listed.
TEST (ProcessorState, APresetHoldingCharactersXmlCannotHoldIsListedAndLoads)
{
    ProcessorHarness h;
    nameWithControlCharacters (h);
    auto& presets = h.processor.getPresetManager();
    const auto user = presets.getFolders().user;
    user.createDirectory();
    // The chooser answers at once with a fixed file, so no dialog opens and the preset is written
    // before the rescan looks for it.
    presets.setSaveFileChooser ([user] (const juce::File&, std::function<void (const juce::File&)> completion)
                                { completion (user.getChildFile ("Pasted.tpre")); });
    // Split for the same reason as the phrase name: the b and a of "bass" are hex digits and would
    // be read as part of the escape.
    presets.savePreset ("Pasted",
                        juce::String::fromUTF8 ("Bright\x0b"
                                                "bass"),
                        "a, b", "me");
    ASSERT_TRUE (previousVersionFile ("names-and-description-as-character-references.tpre")
                     .copyFileTo (user.getChildFile ("Previous.tpre")));
    presets.rescanPresets();

    const std::tuple<const char*, juce::String, int> cases[] = {{"Pasted", keptRowName, 2},
                                                                {"Previous", previousRowName, 9}};

    for (const auto& [name, rowName, numRows] : cases)
    {
        auto index = -1;

        // Presets are looked up by name, because their index depends on what else is listed.
        for (int i = 0; i < presets.getNumPresets(); ++i)
            if (presets.getPresetByIndex (i).name == name)
                index = i;

        ASSERT_GE (index, 0) << name << " is not listed";
        EXPECT_EQ (presets.getPresetByIndex (index).description, "Brightbass") << name;

        // One row is neither the 2 nor the 9 that the cases expect, so a load that changes nothing
        // fails, and the second case cannot pass on the first one's model.
        h.setRows ({makeRow (RowTriggerType::Pitch, 5, 1)});
        ASSERT_TRUE (presets.loadPreset (index)) << name;
        expectNamesWithoutControlCharacters (h.processor, rowName, numRows);
    }
}

// The state is written without the framework's XML element, but its text must stay what the
// framework's writer makes of the same state, byte for byte: hosts compare chunks to mark a
// project changed, and users compare preset files.
TEST (ProcessorState, ChunksAndPresetsAreTheFrameworksTextOfTheState)
{
    ProcessorHarness h;
    auto& p = h.processor;
    h.setRows ({makeRow (RowTriggerType::Fixed, 50, 3, 1, 1), makeRow (RowTriggerType::All, 0, 2)});
    auto rows = p.getPhraseManager().getRows();
    // The name mixes markup characters, both kinds of quote, whitespace and letters of two and
    // three UTF-8 bytes, so that the writer's escaping is compared for each.
    rows.getReference (0).name = juce::String::fromUTF8 ("<b>R\xc3\xa9\xe2\x82\xac&\"'`^ \t\r\n");
    h.setRows (rows);
    p.getPhraseManager().createController ({mirel::ControllerLane::ControllerChange, 74, 2, "Cutoff"});

    for (int i = 0; i < 3; ++i)
    {
        auto phrase = p.getPhraseManager().createDefaultPhrase();
        phrase.setLength (3840 * (i + 1));
        phrase.getNotes().add ({0, {100, 100}, 0, 240, 1});
        // 480 + i starts this note at 480, 481 and 482, so the three phrases cannot stand in for
        // one another.
        phrase.getNotes().add ({1, {90, 90}, 480 + i, 240, 2});
        auto& note = phrase.getNotes().getReference (0);
        note.velocityMin = 40;
        note.transposeMin = -3;
        note.octaveMax = 2;
        note.chance = 55;
        note.repeat = mirel::NoteRepeat (mirel::NoteRepeat::Equal, 4);
        phrase.setRowLoop (1, {240, 960});
        phrase.setName (juce::String::fromUTF8 ("Phrase \xc3\xa9 ") + juce::String (i));
        phrase.setLoopCount (i);
        phrase.getLanes().getReference (0).getPoints().add ({120, 64, 0.3f, mirel::ControllerPoint::SCurve});
        // The phrases go to 0, 4 and 8. Those in between stay default, so the text mixes full and
        // empty nodes.
        h.setPhrase (i * 4, phrase);
    }

    p.selectPhrase (4);
    p.setSwingRate (3);
    h.set (ids::swingAmount, 33.0f);
    // A fractional value brings the text form of a double into the comparison, next to the whole
    // numbers elsewhere.
    p.getPianoRollSettings().setProperty ("zoom", 2.5, nullptr);
    p.getGenerationSettings().getChild (0).setProperty (RiffloomIds::Generation::density, 55, nullptr);

    // Parses the chunk and lets the framework write it again. Equal bytes mean that the order of
    // attributes, the escaping and the number formats all match.
    const auto expectTheFrameworksText = [] (const juce::MemoryBlock& chunk)
    {
        juce::MemoryBlock framework;
        juce::AudioProcessor::copyXmlToBinary (
            *juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize()), framework);
        EXPECT_EQ (chunk, framework);
    };

    const auto chunk = saveState (p);
    expectTheFrameworksText (chunk);
    // Saving must not alter what the next save writes, or an unchanged project would look changed
    // to the host.
    EXPECT_EQ (saveState (p), chunk);

    // An instance that restored it writes the restored nodes the same way.
    ProcessorHarness restored;
    restoreState (restored.processor, chunk);
    expectTheFrameworksText (saveState (restored.processor));

    auto& presets = p.getPresetManager();
    const auto file = presets.getFolders().user.getChildFile ("Rich.tpre");
    file.getParentDirectory().createDirectory();
    presets.setSaveFileChooser ([file] (const juce::File&, std::function<void (const juce::File&)> completion)
                                { completion (file); });
    const auto description = juce::String::fromUTF8 ("A <rich> \"d\xc3\xa9sc\"\r\n");
    // Taken as text, because a second ValueTree handle would share the live node and follow any
    // change to it.
    const auto liveBefore = p.getValueTreeState().state.toXmlString();
    presets.savePreset ("Rich", description, "a, b", "me");
    ASSERT_TRUE (file.existsAsFile());
    const auto preset = file.loadFileAsString();
    // The framework's line ends are brought to CR LF. The first replacement turns an existing CR
    // LF into CR CR LF, and the second turns that back, so both kinds of input end up the same.
    EXPECT_EQ (preset, juce::parseXML (preset)->toString().replace ("\n", "\r\n").replace ("\r\r\n", "\r\n"));

    // Like a chunk, a preset is written from a copy of the state that makes its notes as it writes
    // them: the live state is left as it was, and the text is what the whole tree's element makes.
    EXPECT_EQ (p.getValueTreeState().state.toXmlString(), liveBefore);
    EXPECT_EQ (preset, tarnwick::XmlTextWriter::toString (
                           *presets.createPresetXml ("Rich", description, "a, b", "me")));

    // A chunk makes its notes as it writes them: they are the preset's, whose tree holds them.
    const auto chunkPhrases = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
    // The false makes the order of attributes count as well, so the two ways of producing the
    // notes must write them identically.
    EXPECT_TRUE (chunkPhrases->getChildByName ("sequences")
                     ->isEquivalentTo (juce::parseXML (preset)->getChildByName ("sequences"), false));
}
