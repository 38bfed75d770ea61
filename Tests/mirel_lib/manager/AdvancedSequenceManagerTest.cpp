#include "BlockDriver.h"

#include <mirel_lib/mirel_lib.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

using mirel::AdvancedSequenceManager;
using mirel::MidiSequence;
using mirel::SequenceNote;
using riffloom::test::BlockDriver;

namespace
{
struct RecordingListener : AdvancedSequenceManager::Listener
{
    void sequenceManagerChanged (int index, void* source) override { calls.push_back ({index, source}); }
    std::vector<std::pair<int, void*>> calls;
};

MidiSequence phraseWithNotes (int count, int spacing, int chance, int length = 3840)
{
    MidiSequence phrase;
    phrase.setLength (length);

    for (int i = 0; i < count; ++i)
    {
        SequenceNote note (i, {100, 100}, i * spacing, spacing / 2, 1);
        note.chance = chance;
        phrase.getNotes().add (note);
    }

    phrase.sortAndUpdate();
    return phrase;
}

juce::String describe (const juce::MidiMessageSequence& rendering)
{
    juce::String text;

    for (const auto* event : rendering)
        text << event->message.getTimeStamp() << ":"
             << juce::String::toHexString (event->message.getRawData(), event->message.getRawDataSize())
             << ";";

    return text;
}
} // namespace

TEST (AdvancedSequenceManager, StoresAnnouncesWithSourceAndIgnoresEqualPhrases)
{
    AdvancedSequenceManager manager (7);
    RecordingListener listener;
    manager.addListener (&listener);

    const auto phrase = phraseWithNotes (8, 240, 50);
    manager.setSequence (3, phrase, &listener);
    manager.waitForRenderings();

    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0], std::make_pair (3, (void*)&listener));
    EXPECT_TRUE (manager.getSequence (3).isEqualTo (phrase));

    // Renderings of 50% notes differ, so an unchanged description shows nothing was rendered again.
    const auto renderingBefore = describe (manager.getPlayer().getSequence (3));
    manager.setSequence (3, phrase, nullptr);
    auto sameButTagged = phrase;
    sameButTagged.setTaggedOutput (true);
    manager.setSequence (3, sameButTagged, nullptr);
    manager.setSequence (12, phrase, nullptr);
    manager.waitForRenderings();

    EXPECT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (describe (manager.getPlayer().getSequence (3)), renderingBefore);

    manager.sendCurrentSequenceChanged();
    ASSERT_EQ (listener.calls.size(), 2u);
    EXPECT_EQ (listener.calls[1], std::make_pair (0, (void*)nullptr));
    manager.removeListener (&listener);
}

TEST (AdvancedSequenceManager, StoredPhrasePlaysFromTheNextBlock)
{
    AdvancedSequenceManager manager (1);
    BlockDriver driver;

    for (const auto& event : driver.play (manager, 20))
        EXPECT_FALSE (event.message.isNoteOn());

    // A note every 20 ticks: every 512-sample block (22.3 ticks) holds at least one note-on.
    manager.setCurrentSequence (phraseWithNotes (120, 32, 100), nullptr);
    const auto events = driver.play (manager, 1);

    EXPECT_TRUE (std::any_of (events.begin(), events.end(), [] (auto& e) { return e.message.isNoteOn(); }));
}

TEST (AdvancedSequenceManager, EveryWrapQueuesAFreshRendering)
{
    AdvancedSequenceManager manager (42);
    BlockDriver driver;

    // One beat long, 16 notes of 50% chance on rows 0 to 15.
    constexpr int length = 960;
    manager.setSequence (0, phraseWithNotes (16, 60, 50, length), nullptr);

    constexpr int passes = 6;
    std::map<int, std::set<int>> notesPerPass;

    for (const auto& event : driver.play (manager, driver.blocksFor (passes * length)))
        if (event.message.isNoteOn())
            notesPerPass[(int)(event.tick / length)].insert (event.message.getNoteNumber());

    for (int pass = 1; pass < passes; ++pass)
        EXPECT_NE (notesPerPass[pass - 1], notesPerPass[pass]) << "passes " << pass - 1 << " and " << pass;

    for (const auto& [pass, notes] : notesPerPass)
        for (auto note : notes)
            EXPECT_TRUE (juce::isPositiveAndBelow (note, 16)) << "pass " << pass;
}

TEST (AdvancedSequenceManager, NewLengthPlaysAtOnceAndKeepsItsQueue)
{
    AdvancedSequenceManager manager (3);
    BlockDriver driver;
    driver.play (manager, 5);

    // A single note at tick 0 of a one-beat phrase sounds once per beat from now on.
    manager.setSequence (0, phraseWithNotes (1, 480, 100, 960), nullptr);
    const auto start = driver.currentTick();
    std::vector<double> noteOnTicks;

    for (const auto& event : driver.play (manager, driver.blocksFor (4 * 960)))
        if (event.message.isNoteOn())
            noteOnTicks.push_back (event.tick);

    ASSERT_GE (noteOnTicks.size(), 3u);
    EXPECT_GT (noteOnTicks.front(), start);

    for (size_t i = 1; i < noteOnTicks.size(); ++i)
        EXPECT_NEAR (noteOnTicks[i] - noteOnTicks[i - 1], 960.0, 1.0);
}

TEST (AdvancedSequenceManager, TaggedOutputAppliesToStoredPhrases)
{
    AdvancedSequenceManager manager (5);

    auto phrase = phraseWithNotes (1, 480, 100);
    phrase.getNotes().getReference (0).transposeMin = 2;
    phrase.getNotes().getReference (0).transposeMax = 2;
    manager.setSequence (4, phrase, nullptr);

    const auto hasTaggedNote = [&manager]
    {
        for (const auto* event : manager.getPlayer().getSequence (4))
            if (event->message.isSysEx() && event->message.getSysExDataSize() == 5)
                return true;

        return false;
    };

    manager.waitForRenderings();
    EXPECT_FALSE (hasTaggedNote());

    manager.setTaggedOutput (true);
    manager.waitForRenderings();

    EXPECT_TRUE (manager.getSequence (4).isTaggedOutput());
    EXPECT_TRUE (manager.getSequence (0).isTaggedOutput());
    EXPECT_TRUE (hasTaggedNote());

    // A phrase stored later takes the flag as well.
    manager.setSequence (5, phrase, nullptr);
    EXPECT_TRUE (manager.getSequence (5).isTaggedOutput());
}

TEST (AdvancedSequenceManager, AHugePhraseReachesItsPlayerInBoundedWindows)
{
    AdvancedSequenceManager manager (5);

    // One note in a one-tick loop over 9999 bars: a whole pass would hold 77 million events.
    constexpr int length = 9999 * 3840;
    auto phrase = phraseWithNotes (1, 2, 100, length);
    phrase.setRowLoop (0, {0, 1});
    manager.setSequence (0, phrase, nullptr);
    ASSERT_TRUE (manager.waitForRenderings());

    auto* player = manager.getPlayer().getPlayer (0);
    EXPECT_EQ (player->getLoopLength(), (double)length);
    EXPECT_FALSE (player->wantsWindow()) << "the windows behind the first one are queued";

    // Two events a tick: the window closes at the first quarter note past the cap.
    const auto window = manager.getPlayer().getSequence (0);
    EXPECT_GE (window.getNumEvents(), AdvancedSequenceManager::maxWindowEvents);
    EXPECT_LE (window.getNumEvents(), AdvancedSequenceManager::maxWindowEvents + 2 * mirel::PassRenderer::windowGrain);
    EXPECT_TRUE (window.getEventPointer (0)->message.isNoteOn());
}

// The renderer sleeps while it has nothing to do: every wrap that takes the pass queued for it,
// and a jump outside the windows held, must wake it from the audio thread. One it misses leaves
// the player without its next window (waitForRenderings gives up).
TEST (AdvancedSequenceManager, TheSleepingRendererServesEveryRequestOfAPlayingPlayer)
{
    AdvancedSequenceManager manager (9);
    BlockDriver driver;
    const auto playServed = [&] (int numBlocks)
    {
        std::vector<BlockDriver::Event> events;

        for (int block = 0; block < numBlocks; ++block)
        {
            if (!manager.waitForRenderings())
            {
                ADD_FAILURE() << "a request before the block at tick " << driver.currentTick()
                              << " is not served";
                break;
            }

            const auto played = driver.play (manager, 1);
            events.insert (events.end(), played.begin(), played.end());
        }

        return events;
    };

    manager.setSequence (0, phraseWithNotes (4, 240, 100, 960), nullptr);
    auto* player = manager.getPlayer().getPlayer (0);
    playServed (driver.blocksFor (6 * 960));
    EXPECT_GE (player->getLoopsPlayed(), 5);

    // One note in a one-tick loop: each window holds about 34 quarter notes of its 9999 bars.
    auto huge = phraseWithNotes (1, 2, 100, 9999 * 3840);
    huge.setRowLoop (0, {0, 1});
    manager.setSequence (0, huge, nullptr);
    playServed (2);

    // Ahead, past the windows queued (which the player takes as it looks for the playhead), then
    // back before the window it plays: there only the player's request is left for the renderer.
    const auto samplesPerBar = (juce::int64) (4 * driver.sampleRate * 60.0 / driver.bpm);

    for (const auto bar : {5000, 100})
    {
        driver.samplePosition = bar * samplesPerBar;
        const auto afterJump = playServed (3);
        EXPECT_TRUE (
            std::any_of (afterJump.begin(), afterJump.end(), [] (auto& e) { return e.message.isNoteOn(); }))
            << "the pass rendered from bar " << bar << " plays";
    }
}
