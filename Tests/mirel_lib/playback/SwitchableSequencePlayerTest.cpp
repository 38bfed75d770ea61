/*
 * Drives a player that holds several looping phrases, of which one is current, and checks what it
 * outputs and reports when keyswitches, setCurrentIndex() or the host's transport change its
 * state. The fixture feeds it consecutive blocks through a BlockDriver, which keeps the whole
 * output in driver.all, while a listener counts switches and swaps. The remaining tests cover
 * keyswitch extraction on its own, the listener list, and calls made from one thread while another
 * one renders.
 */
#include "PlaybackTestSupport.h"

using namespace playback_test;

namespace
{
std::vector<juce::uint8> bytes (std::initializer_list<int> b) { return {b.begin(), b.end()}; }

struct SwitchListener : mirel::SwitchableSequencePlayer::Listener
{
    int switches = 0;
    std::vector<int> swapped;

    void currentSequenceSwitched (mirel::SwitchableSequencePlayer*) override { ++switches; }
    void sequenceSwapped (int index) override { swapped.push_back (index); }
};

struct SwitchableTest : ::testing::Test
{
    mirel::SwitchableSequencePlayer player;
    BlockDriver driver;
    SwitchListener listener;

    // The listener is added after the loop, so a callback made while the phrases are being set is
    // not counted by a test.
    SwitchableTest()
    {
        // Phrase n plays note 60 + n from tick 0 to 3000 of a 3840-tick loop.
        for (int n = 0; n < player.getNumPlayers(); ++n)
            player.setSequenceNow (n, makeStream (3840, {on (60 + n, 0), off (60 + n, 3000)}));

        player.addListener (&listener);
    }

    // Members are destroyed in reverse order, so the listener goes before the player. It has to be
    // removed here, while both still exist.
    ~SwitchableTest() override { player.removeListener (&listener); }

    // Leaves out the events argument of processBlock(), which makes the player look for
    // keyswitches in the buffer with its own table. block() differs: even without keys it passes a
    // pointer to an empty array.
    auto withoutKeys()
    {
        return [this] (juce::MidiBuffer& b, int n, const juce::AudioPlayHead::PositionInfo& p)
        { player.processBlock (b, n, p); };
    }

    // Renders the next n samples with the given presses and releases and returns only that block's
    // output. Consecutive calls continue the same timeline, so a note begun in one block can be
    // released in a later one.
    std::vector<OutEvent> block (int n, std::vector<mirel::KeyswitchEvent> keys = {})
    {
        return driver.next (n,
                            [&] (juce::MidiBuffer& b, int samples, const juce::AudioPlayHead::PositionInfo& p)
                            {
                                const juce::Array<mirel::KeyswitchEvent> events (keys.data(),
                                                                                 (int)keys.size());
                                player.processBlock (b, samples, p, &events);
                            });
    }
};
} // namespace

TEST (Keyswitches, ExtractionTakesKeyswitchNotesOutOnEveryChannel)
{
    // Entries 0 and 1 report their releases. The extra false in entry 2 makes the release of note
    // 26 vanish from the buffer without giving an event.
    const juce::Array<mirel::KeyswitchEntry> table{mirel::KeyswitchEntry{0, 24}, mirel::KeyswitchEntry{1, 25},
                                                   mirel::KeyswitchEntry{2, 26, false}};
    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    buffer.addEvent (juce::MidiMessage::noteOn (5, 25, (juce::uint8)100), 10);
    buffer.addEvent (juce::MidiMessage::noteOff (16, 25), 20);
    buffer.addEvent (juce::MidiMessage (0x90, 24, 0), 30); // velocity 0 counts as a release
    buffer.addEvent (juce::MidiMessage::noteOff (1, 26), 40);
    // Carries the number of a keyswitch note, but as a controller: only notes may be taken out.
    buffer.addEvent (juce::MidiMessage::controllerEvent (1, 24, 5), 50);

    // Works on the buffer in place: what it returns as events is gone from the buffer afterwards,
    // so both results are checked.
    const auto events = mirel::SwitchableSequencePlayer::extractKeyswitchEvents (table, buffer);

    ASSERT_EQ (events.size(), 3);
    EXPECT_EQ (events[0].index, 1);
    EXPECT_TRUE (events[0].isNoteOn);
    EXPECT_EQ (events[0].sampleOffset, 10);
    EXPECT_EQ (events[1].index, 1);
    EXPECT_FALSE (events[1].isNoteOn);
    EXPECT_EQ (events[1].sampleOffset, 20);
    EXPECT_EQ (events[2].index, 0);
    EXPECT_FALSE (events[2].isNoteOn);

    const auto kept = eventsOf (buffer, 0);
    ASSERT_EQ (kept.size(), 2u) << "the release of note 26 is removed without an event";
    EXPECT_EQ (kept[0].offset, 0);
    EXPECT_EQ (kept[1].bytes, bytes ({0xB0, 24, 5}));
    EXPECT_EQ (kept[1].offset, 50);

    mirel::KeyswitchEntry entry;
    EXPECT_TRUE (mirel::SwitchableSequencePlayer::getKeyswitchForNote (table, 26, entry));
    EXPECT_EQ (entry.index, 2);
    EXPECT_FALSE (mirel::SwitchableSequencePlayer::isKeyswitchNote (table, 27));
}

TEST_F (SwitchableTest, APressSwitchesForTheWholeBlockAndReleasesTheOldPhraseAtThePress)
{
    // Starts phrase 0, whose note 60 is then held until tick 3000. The next block therefore has
    // something to release.
    block (512);
    const auto events = block (512, {{3, true, 100}, {5, true, 200}});

    ASSERT_EQ (player.getCurrentIndex(), 3) << "only the first press counts";
    EXPECT_EQ (listener.switches, 1);

    // Phrase 3's note-on at tick 0 lies before this block: only the release of phrase 0.
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].bytes, bytes ({0x80, 60, 0}));
    EXPECT_EQ (events[0].offset, 100);
    EXPECT_TRUE (soundingAfter (driver.all).empty());
}

TEST_F (SwitchableTest, TheNewPhrasePlaysItsEventsOfTheWholeBlock)
{
    for (int n = 0; n < 2; ++n)
        player.setSequenceNow (n, makeStream (3840, {on (60 + n, 10), off (60 + n, 3000)}));

    // At 22.96875 samples per tick, tick 10 is sample 229.7, rounded to 230. Phrase 0 has a note
    // on the same tick, also before the press, yet only phrase 1 is heard: the switch holds from
    // the start of the block.
    const auto events = block (512, {{1, true, 300}});

    // Phrase 1's note at tick 10 lands at sample 230, before the press at 300.
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].bytes, bytes ({0x90, 61, 100}));
    EXPECT_EQ (events[0].offset, 230);
}

TEST_F (SwitchableTest, AReleaseCountsOnlyForTheCurrentPhrase)
{
    player.setPlaybackOptions ({true, true, false});

    for (int n = 0; n < 2; ++n)
        player.setSequenceNow (n, makeStream (3840, {on (60 + n, 40), off (60 + n, 3000)}));

    // The notes start at tick 40, about sample 919, so this block is silent and the note-on of
    // phrase 1 falls in the second block.
    block (512, {{0, true, 0}});

    // Key 0 is released after the switch to phrase 1: that is not the current phrase's
    // release, so phrase 1 still sounds while its key is held.
    const auto switched = block (512, {{1, true, 10}, {0, false, 20}});
    EXPECT_EQ (player.getCurrentIndex(), 1);
    ASSERT_EQ (switched.size(), 1u);
    EXPECT_EQ (switched[0].bytes, bytes ({0x90, 61, 100}));

    // The written note-off at tick 3000 is still far away, so a note-off at offset 30 can only
    // come from the key's release.
    const auto released = block (512, {{1, false, 30}});
    ASSERT_EQ (released.size(), 1u);
    EXPECT_EQ (released[0].bytes, bytes ({0x80, 61, 0}));
    EXPECT_EQ (released[0].offset, 30);
}

TEST_F (SwitchableTest, StoppingReleasesEverythingThatWasOutput)
{
    block (512);
    driver.host.playing = false;
    const auto events = block (512);

    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].bytes, bytes ({0x80, 60, 0}));
    EXPECT_EQ (events[0].offset, 0);
    // The first stopped block has already released the note, and it must not be released twice.
    EXPECT_TRUE (block (512).empty());
}

TEST_F (SwitchableTest, AHostPlayingWithoutTempoCountsAsStopped)
{
    block (512);

    juce::MidiBuffer buffer;
    // Built by hand to leave the tempo unset. The player has to treat this block like a stop and
    // release the note begun in the block before.
    juce::AudioPlayHead::PositionInfo noTempo;
    noTempo.setIsPlaying (true);
    noTempo.setPpqPosition (1.0);
    player.processBlock (buffer, 512, noTempo);

    const auto events = eventsOf (buffer, 0);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].bytes, bytes ({0x80, 60, 0}));
}

TEST_F (SwitchableTest, SetCurrentIndexReleasesAndNotifiesEvenForTheSameIndex)
{
    block (512);
    // Index 0 is already current. The listener is told during the call itself, before another
    // block runs, while the release waits for the start of the next block.
    player.setCurrentIndex (0);
    EXPECT_EQ (listener.switches, 1);

    const auto events = block (512);
    ASSERT_FALSE (events.empty());
    EXPECT_EQ (events[0].bytes, bytes ({0x80, 60, 0}));
    EXPECT_EQ (events[0].offset, 0);
}

TEST_F (SwitchableTest, SwitchingBackRestartsTheLoopCount)
{
    player.setSequenceNow (0, makeStream (960, {on (60, 500), off (60, 600)}, 1));
    driver.runUntil (1100.0, 441, withoutKeys());
    EXPECT_EQ (count (driver.all, &OutEvent::isNoteOn), 1);

    block (441, {{1, true, 0}});
    // A block of 441 samples is 19.2 ticks, so 125 blocks end on tick 2400. That is position 480
    // of phrase 0's 960-tick loop, 20 ticks before its note. If the count still ran from tick 0,
    // the single pass would be long over and the note would stay silent.
    driver.runUntil (2400.0, 441, withoutKeys());
    block (441, {{0, true, 0}});
    driver.runUntil (2880.0, 441, withoutKeys());

    // Back on phrase 0 (at loop position 480) its single pass plays again.
    const auto noteOnsOf60 = std::count_if (driver.all.begin(), driver.all.end(),
                                            [] (auto& e) { return e.isNoteOn() && e.note() == 60; });
    EXPECT_EQ (noteOnsOf60, 2);
    EXPECT_TRUE (soundingAfter (driver.all).empty());
}

TEST_F (SwitchableTest, ForwardsSwapsWithThePlayerIndexAndAllowsQueueingFromTheCallback)
{
    struct Requeue : mirel::SwitchableSequencePlayer::Listener
    {
        mirel::SwitchableSequencePlayer* owner = nullptr;
        int queued = 0;

        // Calls back into the player from its own callback. Each swap queues the sequence for the
        // next one, so swaps go on for as long as the player runs.
        void sequenceSwapped (int index) override
        {
            ++queued;
            owner->setPendingSequence (index, makeStream (960, {on (70, 0), off (70, 10)}));
        }
    } requeue;

    requeue.owner = &player;
    player.addListener (&requeue);
    player.setCurrentIndex (4);
    player.setSequenceNow (4, makeStream (960, {on (70, 0), off (70, 10)}));
    player.setPendingSequence (4, makeStream (960, {on (70, 0), off (70, 10)}));

    // Runs past the loop ends at ticks 960, 1920 and 2880.
    driver.runUntil (3 * 960 + 100, 441, withoutKeys());

    // The parentheses matter: this is four elements of value 4, one per swap, whereas braces would
    // give two elements.
    EXPECT_EQ (listener.swapped, std::vector<int> (4, 4));
    EXPECT_EQ (requeue.queued, 4);
    // The player belongs to the fixture and outlives this local listener, so it must let go of it
    // here.
    player.removeListener (&requeue);
}

TEST_F (SwitchableTest, TheOwnTableIsUsedWhenNoEventsAreGiven)
{
    player.setKeyswitches ({mirel::KeyswitchEntry{2, 36}});
    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8)100), 50);
    // Called without events, so the table set above applies. Phrase 2 plays its note 62 from tick
    // 0 although the press comes at sample 50.
    player.processBlock (buffer, 512, driver.host.atTick (0.0));

    EXPECT_EQ (player.getCurrentIndex(), 2);
    const auto events = eventsOf (buffer, 0);
    ASSERT_EQ (events.size(), 1u) << "the keyswitch note is gone";
    EXPECT_EQ (events[0].note(), 62);
}

TEST (RealtimeListenerList, ListenersRemovedDuringACallAreNotCalledAfterwards)
{
    struct L
    {
        int calls = 0;
    };

    mirel::RealtimeListenerList<L> list;
    L a, b;
    list.add (&a);
    list.add (&b);
    // Adding a listener again has no effect: a is called once.
    list.add (&a);

    list.call (
        [&] (L& l)
        {
            ++l.calls;
            // Runs during the call to a, while b is still waiting for its turn.
            list.remove (&b);
        });

    EXPECT_EQ (a.calls, 1);
    EXPECT_EQ (b.calls, 0);
    EXPECT_FALSE (list.contains (&b));
}

TEST (RealtimeListenerList, AddAndRemoveWhileAnotherThreadCalls)
{
    struct L
    {
        std::atomic<int> calls{0};
    };

    mirel::RealtimeListenerList<L> list;
    std::atomic<bool> stop{false};
    L permanent;
    list.add (&permanent);

    std::thread caller (
        [&]
        {
            while (!stop)
                list.call ([] (L& l) { ++l.calls; });
        });

    // Waits until the other thread is really calling, so that the adds and removes below overlap
    // with calls.
    while (permanent.calls.load() == 0)
        std::this_thread::yield();

    for (int i = 0; i < 2000; ++i)
    {
        // Destroyed at the end of each pass, so a call that reached it after remove() would touch
        // freed memory.
        auto transient = std::make_unique<L>();
        list.add (transient.get());
        list.remove (transient.get()); // returns only when no call can still reach it
    }

    stop = true;
    caller.join();
    EXPECT_TRUE (list.contains (&permanent));
}

TEST (SwitchableConcurrency, MessageThreadCallsWhileAnotherThreadRenders)
{
    struct Counting : mirel::SwitchableSequencePlayer::Listener
    {
        // Atomic because callbacks come from both threads: setCurrentIndex() notifies on the
        // thread that calls it, processBlock() on the rendering one.
        std::atomic<int> calls{0};
        void currentSequenceSwitched (mirel::SwitchableSequencePlayer*) override { ++calls; }
        void sequenceSwapped (int) override { ++calls; }
    };

    mirel::SwitchableSequencePlayer player;
    Counting permanent;
    player.addListener (&permanent);
    std::atomic<bool> stop{false};

    std::thread audio (
        [&]
        {
            ScriptedHost host;
            juce::Random random (1);
            double tick = 0.0;
            juce::MidiBuffer buffer;

            while (!stop)
            {
                buffer.clear();
                const juce::Array<mirel::KeyswitchEvent> keys{
                    mirel::KeyswitchEvent{random.nextInt (12), true, 10}};
                // Passes the random press only when the whole part of the tick is a multiple of 7.
                // Otherwise the null pointer sends the player to its own table.
                player.processBlock (buffer, 256, host.atTick (tick), (int)tick % 7 == 0 ? &keys : nullptr);
                tick += 256 / host.samplesPerTick();
            }
        });

    for (int i = 0; i < 300; ++i)
    {
        // The note-off lies in ticks 1 to 960 and may come before its note-on: for i = 130 the
        // note starts at 910 and ends at 1, so it sounds across the loop end.
        const auto stream = makeStream (960, {on (60, (i * 7) % 960), off (60, (i * 7 + 50) % 960 + 1)});
        player.setSequenceNow (i % 12, stream);
        player.setPendingSequence (i % 12, stream);
        // 5 and 12 share no factor, so twelve passes visit every index once, in the order 0, 5,
        // 10, 3 and so on.
        player.setCurrentIndex ((i * 5) % 12);
        // Any 30 passes in a row go through all eight combinations of the three flags.
        player.setPlaybackOptions ({i % 2 == 0, i % 3 == 0, i % 5 == 0});
        player.setSampleRate (i % 2 == 0 ? 44100.0 : 48000.0);
        (void)player.getSequence (i % 12);
        (void)player.getCurrentLoopPosition();

        // Lives for one pass only, so removeListener() must not return while the rendering thread
        // can still call it.
        Counting transient;
        player.addListener (&transient);
        player.removeListener (&transient);
    }

    stop = true;
    audio.join();
    player.removeListener (&permanent);
    EXPECT_GT (permanent.calls.load(), 0);
}
