#include "PlaybackTestSupport.h"

#include <atomic>
#include <thread>

using namespace playback_test;

namespace
{
/** Two bars of notes on three rows, one of them looped, with a curved pitch-bend lane: with a
    small window cap a pass comes in four windows. */
std::shared_ptr<const mirel::PhraseLayout> makeLayout()
{
    mirel::MidiSequence phrase;
    phrase.setLength (2 * 3840);

    for (int i = 0; i < 48; ++i)
        phrase.getNotes().add (mirel::SequenceNote (i % 3, {1, 127}, i * 160, 100 + i % 5 * 60, 1));

    phrase.setRowLoop (2, {0, 500});
    mirel::ControllerLane bend;
    bend.getPoints().add ({0, -8192, 0.3f, 1});
    bend.getPoints().add ({7000, 8191, 0.3f, 1});
    phrase.getLanes().add (bend);
    phrase.sortAndUpdate();
    return std::make_shared<const mirel::PhraseLayout> (phrase);
}

/** Plays the way the phrase manager feeds a player: one pass after the other, window by window,
    the queue topped up before every block. */
struct WindowFeed
{
    explicit WindowFeed (mirel::MidiMessageSequencePlayer& p, juce::int64 maxEvents)
        : player (p)
        , cap (maxEvents)
    {
        player.setSequenceNow (nextWindow());
    }

    std::unique_ptr<mirel::PreparedRendering> nextWindow()
    {
        if (pass == nullptr || pass->isFinished())
            pass = std::make_unique<mirel::PassRenderer> (layout, seed++);

        return pass->renderNextWindow (cap);
    }

    void topUp()
    {
        double tick = 0.0;
        int chain = 0;

        if (player.takeSeekRequest (tick, chain))
        {
            ++seeks;
            pass = std::make_unique<mirel::PassRenderer> (layout, seed++, (int)tick);
            player.startChainAt (pass->renderNextWindow (cap));
        }

        while (player.wantsWindow())
            player.appendWindow (nextWindow());
    }

    auto render()
    {
        return [this] (juce::MidiBuffer& b, int n, const juce::AudioPlayHead::PositionInfo& p)
        {
            // From the second block on: a pass waiting at the first block would replace the first.
            if (started)
                topUp();

            player.renderNextBlock (b, n, p, -1, -1, false);
            started = true;
        };
    }

    mirel::MidiMessageSequencePlayer& player;
    const juce::int64 cap;
    std::shared_ptr<const mirel::PhraseLayout> layout = makeLayout();
    std::unique_ptr<mirel::PassRenderer> pass;
    juce::int64 seed = 1;
    int seeks = 0;
    bool started = false;
};

/** Plays the player's window to tick 400, then jumps outside it and plays on, silent, until lateTicks
    past the tick the player asks a window for, which it returns: the renderer took the request at
    once and serves it late. The jump lies off the tick grid, so that no event of the block's own
    lies on the playhead. */
double jumpAndWaitForWindow (mirel::MidiMessageSequencePlayer& player, BlockDriver& driver, int blockSize,
                             double lateTicks)
{
    driver.runUntil (400.0, blockSize, renderWith (player));
    driver.tick = 3000.5;
    driver.next (blockSize, renderWith (player));
    double seekTick = 0.0;
    int chain = 0;
    EXPECT_TRUE (player.takeSeekRequest (seekTick, chain));
    driver.runUntil (seekTick + lateTicks, blockSize, renderWith (player));
    return seekTick;
}
} // namespace

TEST (WindowChain, PassesCutIntoWindowsPlayExactlyWhatWholePassesPlay)
{
    for (const auto blockSize : {7, 441, 4096})
    {
        mirel::MidiMessageSequencePlayer windowed, whole;
        WindowFeed windows (windowed, 8);
        WindowFeed passes (whole, std::numeric_limits<juce::int64>::max());

        BlockDriver a, b;
        a.runUntil (3 * 7680 + 100, blockSize, windows.render());
        b.runUntil (3 * 7680 + 100, blockSize, passes.render());

        ASSERT_EQ (a.all.size(), b.all.size()) << blockSize;

        for (size_t i = 0; i < a.all.size(); ++i)
        {
            ASSERT_EQ (a.all[i].bytes, b.all[i].bytes) << blockSize << ": " << i;
            ASSERT_EQ (a.all[i].block * blockSize + a.all[i].offset,
                       b.all[i].block * blockSize + b.all[i].offset)
                << blockSize << ": " << i;
        }

        EXPECT_EQ (windowed.getLoopsPlayed(), 3);
        EXPECT_EQ (windows.seeks, 0) << "the queue never ran dry";
    }
}

TEST (WindowChain, AJumpOutsideTheHeldWindowsPlaysAPassRenderedFromThere)
{
    mirel::MidiMessageSequencePlayer player;
    WindowFeed feed (player, 8);
    BlockDriver driver;
    driver.runUntil (5000, 441, feed.render());
    ASSERT_GT (count (driver.all, &OutEvent::isNoteOn), 0);

    // Back near the start, as a host loop would: the windows held are all later. The jump block
    // finds nothing to play; the note at 160 falls into it and comes, late, with the next one.
    driver.tick = 150.0;
    const auto atJump = driver.all.size();
    EXPECT_EQ (count (driver.next (441, feed.render()), &OutEvent::isNoteOn), 0);
    const auto late = driver.next (441, feed.render());
    EXPECT_TRUE (std::any_of (late.begin(), late.end(),
                              [] (const OutEvent& e) { return e.isNoteOn() && e.offset == 0; }));
    driver.runUntil (2000, 441, feed.render());

    EXPECT_EQ (feed.seeks, 1);
    const std::vector<OutEvent> afterJump (driver.all.begin() + (long)atJump, driver.all.end());
    EXPECT_GT (count (afterJump, &OutEvent::isNoteOn), 5);
    EXPECT_TRUE (soundingAfter (afterJump).size() <= 3u) << "what sounded before the jump was released";
}

TEST (WindowChain, AWindowNotThereInTimeLeavesTheNotesReleasedAndSilence)
{
    mirel::MidiMessageSequencePlayer player;
    WindowFeed feed (player, 8);
    BlockDriver driver;

    // Only the first window: nothing is queued behind it.
    const auto firstEnds = player.getCurrentSequence().getEndTime();
    auto starved = [&player] (juce::MidiBuffer& b, int n, const juce::AudioPlayHead::PositionInfo& p)
    { player.renderNextBlock (b, n, p, -1, -1, false); };
    driver.runUntil (firstEnds + 1500, 441, starved);

    EXPECT_TRUE (player.hasSeekRequest());
    EXPECT_TRUE (soundingAfter (driver.all).empty());

    // Served, it plays again from where the playhead is.
    const auto atServe = driver.all.size();
    driver.runUntil (driver.tick + 1500, 441, feed.render());
    EXPECT_GT (count ({driver.all.begin() + (long)atServe, driver.all.end()}, &OutEvent::isNoteOn), 0);
}

// The audio thread retires the windows it passes, and the queueing thread frees them, while the
// message thread copies the window playing. Every event of a window carries the window's stamp
// as its velocity, and the queueing thread's next windows take the storage of the ones it
// frees, so a copy read from a freed window comes out with mixed stamps (and the sanitizers
// report the read).
TEST (WindowChain, AWindowIsNeverFreedWhileAnotherThreadReadsIt)
{
    constexpr int windowTicks = 96;
    constexpr int windowsPerPass = 8;
    constexpr double loopLength = windowTicks * windowsPerPass;
    constexpr int eventsPerWindow = 1024;
    const auto until = juce::Time::getMillisecondCounter() + 1500;

    mirel::MidiMessageSequencePlayer player;
    int stamp = 0;
    int nextFrom = 0;

    const auto makeWindow = [&] (int from)
    {
        const auto velocity = (juce::uint8) (1 + stamp++ % 127);
        const auto to = from + windowTicks;
        std::vector<juce::MidiMessage> events;
        events.reserve (eventsPerWindow + 1);

        for (int i = 0; i < eventsPerWindow; ++i)
            events.push_back (juce::MidiMessage::noteOn (1, i % 128, velocity)
                                  .withTimeStamp (from + (double)(i * windowTicks) / eventsPerWindow));

        const auto endsPass = to >= (int)loopLength;

        if (endsPass)
            events.push_back (juce::MidiMessage::endOfTrack().withTimeStamp (loopLength));

        nextFrom = endsPass ? 0 : to;
        return std::make_unique<mirel::PreparedRendering> (std::move (events), loopLength, -1, (double)from,
                                                           endsPass ? loopLength + 1.0 : (double)to);
    };

    player.setSequenceNow (makeWindow (0));
    std::atomic<bool> playing{true};
    std::atomic<int> played{0};

    std::thread audio (
        [&]
        {
            BlockDriver driver;

            while (juce::Time::getMillisecondCounter() < until)
            {
                played += count (driver.next (64, renderWith (player)), &OutEvent::isNoteOn);
                driver.all.clear();
            }

            playing = false;
        });

    std::thread queueing (
        [&]
        {
            for (int i = 0; playing; ++i)
            {
                double tick = 0.0;
                int chain = 0;

                if (player.takeSeekRequest (tick, chain))
                    player.startChainAt (makeWindow ((int)tick / windowTicks * windowTicks));
                else if (i % 200 == 199)
                    player.setSequenceNow (makeWindow (0));

                while (player.wantsWindow())
                    player.appendWindow (makeWindow (nextFrom));

                player.freeRetired();
                std::this_thread::sleep_for (std::chrono::microseconds (20));
            }
        });

    int copies = 0, mixed = 0;

    while (playing)
    {
        const auto copy = player.getCurrentSequence();
        ++copies;

        const auto* first = copy.getNumEvents() > 0 ? copy.getEventPointer (0) : nullptr;

        for (const auto* holder : copy)
            if (holder->message.isNoteOn() && holder->message.getVelocity() != first->message.getVelocity())
            {
                ++mixed;
                break;
            }
    }

    audio.join();
    queueing.join();

    EXPECT_GT (copies, 10);
    EXPECT_GT (played.load(), 10 * eventsPerWindow);
    EXPECT_EQ (mixed, 0) << "of " << copies << " copies";
}

// A window rendered for a jump may come late. What it holds before the playhead is played at the
// block start only as far as it is at most 50 ms late, and never more of it than a block can
// carry: then the newest go, so each note sent late still finds its note-off later.
TEST (WindowChain, ALateWindowPlaysOnlyTheRecentPastAndAtMostABlockFullOfIt)
{
    constexpr double lateBound = 96.0; // ticks: 50 ms at 120 bpm
    constexpr int blockSize = 441;

    struct Case
    {
        double lateMs;
        int step, perTick; // note-ons every step ticks, perTick of them at each
        int expectedLate;  // how many are played at the block start, -1: all those not too old
    };

    const Case cases[] = {
        {200.0, 4, 1, -1}, // bunching 200 ms at sample 0 would be 96 notes
        {30.0, 4, 1, -1},
        {40.0, 1, 32, mirel::MidiMessageSequencePlayer::maxLateEvents},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lateMs);
        constexpr double length = 7680.0 * 8;

        // A window from tick from on; every note-on tells its step by its note number.
        const auto windowFrom = [&] (double from)
        {
            std::vector<juce::MidiMessage> events;
            const auto first = (int)std::ceil (from / c.step) * c.step;

            for (int t = first; t < (int)from + 960; t += c.step)
                for (int i = 0; i < c.perTick; ++i)
                    events.push_back (
                        juce::MidiMessage::noteOn (1 + i % 16, t / c.step % 128, (juce::uint8) (1 + i))
                            .withTimeStamp (t));

            return std::make_unique<mirel::PreparedRendering> (std::move (events), length, -1, from,
                                                               from + 960.0);
        };

        mirel::MidiMessageSequencePlayer player;
        player.setSequenceNow (windowFrom (0.0));
        BlockDriver driver;
        const auto seekTick = jumpAndWaitForWindow (player, driver, blockSize, c.lateMs * 1.92);
        player.startChainAt (windowFrom (seekTick));

        const auto playhead = driver.tick;
        std::vector<int> lateTicks;

        for (const auto& e : driver.next (blockSize, renderWith (player)))
        {
            if (!e.isNoteOn() || e.offset != 0)
                continue;

            // The last step before the playhead with this note number.
            const auto below = (int)std::ceil (playhead / c.step) - 1;
            lateTicks.push_back ((below - ((below - e.note()) % 128 + 128) % 128) * c.step);
        }

        auto missed = 0;

        for (int t = (int)std::ceil (seekTick); t < playhead; ++t)
            if (t % c.step == 0 && t >= playhead - lateBound)
                missed += c.perTick;

        const auto tooOld = std::count_if (lateTicks.begin(), lateTicks.end(),
                                           [&] (int t) { return t < playhead - lateBound; });
        EXPECT_EQ (tooOld, 0);

        if (c.lateMs * 1.92 > lateBound)
            EXPECT_LE ((int)lateTicks.size(), missed);
        else if (c.expectedLate < 0)
            EXPECT_EQ ((int)lateTicks.size(), missed);
        else
            EXPECT_EQ ((int)lateTicks.size(), c.expectedLate);

        // The newest are kept.
        if (c.expectedLate > 0)
        {
            EXPECT_GE (*std::min_element (lateTicks.begin(), lateTicks.end()),
                       (int)playhead - c.expectedLate / c.perTick - 1);
        }
    }
}

// Late events all go out at the block start, so a note that started and ended before the playhead
// would sound for no time: it is left out. What still sounds on, the releases and the lanes'
// values go, in their order.
TEST (WindowChain, ALateWindowLeavesOutTheNotesThatAlsoEndedBeforeThePlayhead)
{
    constexpr int blockSize = 441;
    constexpr double length = 7680.0 * 8;
    const auto tagged = [] (juce::MidiMessage m, int tag) { return mirel::TaggedNote::encode (m, tag); };

    mirel::MidiMessageSequencePlayer player;
    player.setSequenceNow (std::make_unique<mirel::PreparedRendering> (
        std::vector<juce::MidiMessage>{on (40, 10.0)}, length, -1, 0.0, 960.0));
    BlockDriver driver;
    const auto seekTick = jumpAndWaitForWindow (player, driver, blockSize, 40.0);

    const auto f = std::ceil (seekTick);
    const std::vector<juce::MidiMessage> window{
        off (65, f + 1, 5),                                              // releases nothing
        on (60, f + 2),                                                  // ended: left out
        on (61, f + 3),                                                  // still sounding
        tagged (on (62, f + 4, 2), 3),                                   // ended by another tag
        off (60, f + 5),                                                 // ended: left out
        tagged (off (62, f + 6, 2), 5),                                  //
        juce::MidiMessage::controllerEvent (1, 1, 64).withTimeStamp (f + 7), // a lane's value
        tagged (on (64, f + 8, 4), 2),                                   // ended: left out
        tagged (off (64, f + 9, 4), 2),                                  //
        off (61, f + 2000),
    };
    player.startChainAt (std::make_unique<mirel::PreparedRendering> (window, length, -1, seekTick,
                                                                      seekTick + 2400.0));

    std::vector<std::vector<juce::uint8>> late;

    for (const auto& e : driver.next (blockSize, renderWith (player)))
        if (e.offset == 0)
            late.push_back (e.bytes);

    const auto bytesOf = [] (const juce::MidiMessage& m)
    { return std::vector<juce::uint8> (m.getRawData(), m.getRawData() + m.getRawDataSize()); };
    EXPECT_EQ (late, (std::vector<std::vector<juce::uint8>>{bytesOf (window[0]), bytesOf (window[2]),
                                                            bytesOf (window[3]), bytesOf (window[5]),
                                                            bytesOf (window[6])}));
}
