#include "PlaybackTestSupport.h"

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

            player.renderNextBlock (b, n, p, -1, -1);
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
    { player.renderNextBlock (b, n, p, -1, -1); };
    driver.runUntil (firstEnds + 1500, 441, starved);

    EXPECT_TRUE (player.hasSeekRequest());
    EXPECT_TRUE (soundingAfter (driver.all).empty());

    // Served, it plays again from where the playhead is.
    const auto atServe = driver.all.size();
    driver.runUntil (driver.tick + 1500, 441, feed.render());
    EXPECT_GT (count ({driver.all.begin() + (long)atServe, driver.all.end()}, &OutEvent::isNoteOn), 0);
}
