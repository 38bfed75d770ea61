#include "ProcessorTestSupport.h"
#include "RiffloomIds.h"

#include <gtest/gtest.h>

using namespace riffloom::test;
namespace ids = RiffloomIds::Parameters;

namespace
{
constexpr int blockSize = ProcessorHarness::blockSize;
constexpr int phrase0Key = 24;
constexpr int phrase3Key = 27;
constexpr int fixedChannel = 4;

/** Events as {offset, message}, in order. */
using Events = std::vector<std::pair<int, juce::MidiMessage>>;

juce::MidiBuffer bufferOf (const Events& events)
{
    juce::MidiBuffer buffer;

    for (const auto& [at, message] : events)
        buffer.addEvent (message, at);

    return buffer;
}

/** A Pitch row on every beat and, on channel 4, a Fixed 72 note as long as the phrase. Every block's
    output goes through a ledger and is written down as "block/sample: event"; an event outside its
    block, or any event of a block of no samples, is a fault. */
struct EdgeHarness : ProcessorHarness
{
    EdgeHarness()
    {
        setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Fixed, 72, fixedChannel)});
        setPhrase (0, makePhrase ({{0, 0, 480}, {0, 960, 480}, {0, 1920, 480}, {0, 2880, 480}, {1, 0, 3839}}));
        playHead.play();
    }

    void step (const Events& events = {}, int numSamples = blockSize)
    {
        const auto output = process (bufferOf (events), numSamples);
        ledger.take (output);

        for (const auto metadata : output)
        {
            const auto line = describe (metadata.samplePosition, metadata.data, metadata.numBytes);
            lines.push_back (std::to_string (blocks) + "/" + line);

            if (metadata.samplePosition < 0 || metadata.samplePosition >= numSamples)
                faults.push_back ("block " + std::to_string (blocks) + " of " + std::to_string (numSamples)
                                  + " samples: " + line);
        }

        // A block of no samples takes no place on the timeline of the lines.
        blocks += numSamples > 0 ? 1 : 0;
    }

    void play (int count)
    {
        for (int i = 0; i < count; ++i)
            step();
    }

    NoteLedger ledger;
    Lines lines, faults;
    int blocks = 0;
};

/** What sounds, the Fixed row's channel left out unless asked for. */
Lines sounding (const NoteLedger& ledger, bool withFixedRow)
{
    Lines result;

    for (const auto& line : ledger.stillSounding())
        if (withFixedRow || line.rfind (std::to_string (fixedChannel) + "/", 0) != 0)
            result.push_back (line);

    return result;
}
} // namespace

// A key or keyswitch that comes up at or past the block's end counts at the block's last sample;
// one in a block of no samples counts at the next block's first sample, before that block's own
// events. The held notes, the latch, the keyswitches and the passthrough all see it there, and
// nothing goes out outside its block. Each case is played twice, the second time with the release
// where it counts, and both must give the same output.
TEST (BlockEdge, ALateOrTimelessReleaseCountsAtTheBlocksEdge)
{
    enum class Delivery
    {
        atLength,      ///< at the offset of the block's length
        pastLength,    ///< 100 samples past it
        noSamples,     ///< in a block of no samples
        twoEmptyBlocks ///< in a block of no samples, and a tap in another one after it
    };

    for (const auto delivery : {Delivery::atLength, Delivery::pastLength, Delivery::noSamples, Delivery::twoEmptyBlocks})
        for (const auto latch : {false, true})
            for (const auto passthrough : {false, true})
                for (const auto hold : {false, true})
                {
                    SCOPED_TRACE ("delivery " + std::to_string ((int)delivery) + (latch ? ", latch" : "")
                                  + (passthrough ? ", passthrough" : "") + (hold ? ", hold" : ""));

                    // The release, and in the second block of no samples a tap of another key.
                    Events release{{0, off (1, 60)}};
                    Events tap{{0, on (1, 62, 100)}, {0, off (1, 62)}};

                    if (hold)
                    {
                        release.push_back ({0, off (1, phrase0Key)});
                        tap = {{0, on (1, phrase3Key, 100)}, {0, off (1, phrase3Key)}};
                    }

                    const auto run = [&] (bool asItCounts)
                    {
                        EdgeHarness h;
                        h.set (ids::inputLatch, latch ? 1.0f : 0.0f);
                        h.set (ids::notePassthrough, passthrough ? 1.0f : 0.0f);
                        h.set (ids::keyswitchEnable, hold ? 1.0f : 0.0f);
                        h.set (ids::keyswitchHold, hold ? 1.0f : 0.0f);
                        h.step (hold ? Events{{0, on (1, 60, 100)}, {0, on (1, phrase0Key, 100)}}
                                     : Events{{0, on (1, 60, 100)}});
                        h.play (20);

                        const auto late = delivery == Delivery::atLength || delivery == Delivery::pastLength;
                        auto moved = release;

                        for (auto& event : moved)
                            event.first = asItCounts ? (late ? blockSize - 1 : 0)
                                                     : (delivery == Delivery::atLength ? blockSize : blockSize + 100);

                        if (late)
                        {
                            h.step (moved);
                        }
                        else if (asItCounts)
                        {
                            if (delivery == Delivery::twoEmptyBlocks)
                                moved.insert (moved.end(), tap.begin(), tap.end());

                            h.step (moved);
                        }
                        else
                        {
                            h.step (moved, 0);

                            if (delivery == Delivery::twoEmptyBlocks)
                                h.step (tap, 0);

                            h.step();
                        }

                        h.play (2 * 172); // two bars

                        // The keys are up: with the latch let go nothing of theirs sounds, and with
                        // "keyswitch_hold" the phrase, its Fixed row too, is silent.
                        h.set (ids::inputLatch, 0.0f);
                        h.play (172);
                        EXPECT_EQ (sounding (h.ledger, hold), Lines{});
                        EXPECT_EQ (h.ledger.faults, Lines{});
                        EXPECT_EQ (h.faults, Lines{});
                        return h.lines;
                    };

                    EXPECT_EQ (run (false), run (true));
                }
}

// A key that went out through the host's bypass or with "enable" off is released before the phrase
// takes it over: at the first sample of the first block on the road, ahead of everything the phrase
// plays. No note-on goes out for a channel and pitch that sounds, and the key's own release later
// releases nothing twice.
TEST (BlockEdge, APassedThroughKeyEndsBeforeThePhrasePlaysOverIt)
{
    for (const auto byTheHost : {true, false})
        for (const auto passthrough : {false, true})
        {
            SCOPED_TRACE (juce::String (byTheHost ? "the host's bypass" : "\"enable\" off")
                          + (passthrough ? ", passthrough" : ""));
            ProcessorHarness h;
            // The Pitch row plays the key where the road follows it; the Fixed row plays its pitch
            // whether the road follows it or not.
            h.setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Fixed, 60)});
            h.setPhrase (0, makePhrase ({{0, 0, 480}, {0, 960, 480}, {1, 1920, 480}, {0, 2880, 480}}));
            h.set (ids::notePassthrough, passthrough ? 1.0f : 0.0f);
            h.playHead.play();

            const auto offRoad = [&] (bool on)
            {
                if (byTheHost)
                    h.hostBypassed = on;
                else
                    h.set (ids::enable, on ? 0.0f : 1.0f);
            };

            NoteLedger ledger;
            offRoad (true);
            h.process();
            const auto pressed = h.process (makeBuffer ({{7, on (1, 60, 100)}}));
            EXPECT_EQ (describe (pressed), (Lines{"7: on 1 60 100"}));
            ledger.take (pressed);

            for (int block = 0; block < 10; ++block)
                ledger.take (h.process());

            offRoad (false);
            ledger.guardSounding();
            const auto first = h.process();
            const auto firstLines = describe (first);
            EXPECT_EQ (firstLines.empty() ? "" : firstLines.front(), "0: off 1 60 0");
            ledger.take (first);

            // One bar with the key down, then its release: no note-on finds its pitch sounding.
            for (int block = 0; block < 172; ++block)
                ledger.take (h.process());

            ledger.take (h.process (makeBuffer ({{3, off (1, 60)}})));
            h.playHead.stop();
            ledger.take (h.process());
            EXPECT_EQ (ledger.faults, Lines{});
            EXPECT_EQ (ledger.stillSounding(), Lines{});
        }
}

// A block of no samples writes nothing, on any road: the editor's panic and message wait for the
// next block, and what came in goes out with it, at its first sample, before that block's own.
TEST (BlockEdge, ABlockOfNoSamplesWritesNothingAndTheNextTakesItsPart)
{
    for (const auto* road : {"on", "\"enable\" off", "the host's bypass"})
    {
        SCOPED_TRACE (road);
        ProcessorHarness h;
        h.playHead.play();
        h.set (ids::inputCcPassthrough, 1.0f);
        h.set (ids::enable, road == std::string ("\"enable\" off") ? 0.0f : 1.0f);
        h.hostBypassed = road == std::string ("the host's bypass");
        h.processor.panicRequested = true;
        h.processor.setPendingMessage (on (3, 50, 20));

        EXPECT_EQ (h.processLines (makeBuffer ({{0, cc (1, 7, 3)}}), 0), Lines{});
        EXPECT_TRUE (h.processor.panicRequested);

        const auto next = h.processLines (makeBuffer ({{0, cc (1, 7, 4)}}));
        ASSERT_EQ (next.size(), 16u * 129u + 3u);
        EXPECT_EQ (Lines (next.end() - 3, next.end()), (Lines{"0: on 3 50 20", "0: cc 1 7 3", "0: cc 1 7 4"}));
    }
}
