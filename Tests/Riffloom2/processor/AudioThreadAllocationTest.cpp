#include "CountedAllocations.h"
#include "ProcessorTestSupport.h"
#include "RiffloomIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace riffloom::test;

namespace
{
/** Half a beat of busy rows with chances, velocity and transpose ranges and repeats, so every
    pass draws afresh. */
mirel::MidiSequence busyPhrase (int seed)
{
    juce::Random random (seed);
    auto phrase = makePhrase ({}, 480);

    for (int i = 0; i < 24; ++i)
    {
        mirel::SequenceNote note (random.nextInt (8), {60, 120}, random.nextInt (480),
                                  30 + random.nextInt (60), 1);
        note.chance = 50;
        note.transposeMax = 2;
        note.repeat = mirel::NoteRepeat (mirel::NoteRepeat::Equal, 1 + random.nextInt (4));
        phrase.getNotes().add (note);
    }

    phrase.sortAndUpdate();
    return phrase;
}
} // namespace

// The chord key comes up at times past its block's end and goes down again at times in a block of
// no samples, as a host may hand them over.
TEST (AudioThreadAllocation,
      WrapsKeyswitchesKeyReleasesHostBypassesEditsAndRestoresAllocateNothingOnTheAudioThread)
{
#if !RIFFLOOM_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    ProcessorHarness h;
    auto& p = h.processor;
    auto& manager = p.getPhraseManager();

    for (int i = 0; i < 12; ++i)
        h.setPhrase (i, busyPhrase (i));

    h.setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Pitch, 1),
                makeRow (RowTriggerType::Pitch, 2), makeRow (RowTriggerType::All, 0),
                makeRow (RowTriggerType::Pitch, 0, 2, 12), makeRow (RowTriggerType::Pitch, 1, 3),
                makeRow (RowTriggerType::Pitch, 2, 4), makeRow (RowTriggerType::Pitch, 3, 5)});

    juce::MemoryBlock restoredChunk;
    p.getStateInformation (restoredChunk);
    manager.waitForRenderings();

    constexpr int blockSize = 512;
    constexpr int passSamples = 11025; // half a beat at 120 bpm
    constexpr int wraps = 200;
    constexpr int numBlocks = wraps * passSamples / blockSize + 2 + 50; // and some of no samples
    constexpr int keyswitchEvery = numBlocks / 50;
    constexpr int numEdits = 50, numRestores = 10;
    std::atomic<int> blocksDone{0}, edits{0}, restores{0};
    std::atomic<long long> perBlockWorst{0}, totalMade{0};

    // How many edits and restores the message thread is due to have made before block b; the
    // audio thread waits for them, so a slow message thread cannot let the play run past them.
    const auto editsDueBefore = [&] (int b)
    { return std::min (numEdits, (b * numEdits + numBlocks - 1) / numBlocks); };
    const auto restoresDueBefore = [&] (int b)
    {
        int due = 0;

        while (due < numRestores && due * numBlocks / numRestores + numBlocks / 20 < b)
            ++due;

        return due;
    };

    std::thread audio (
        [&]
        {
            h.playHead.play();
            juce::AudioBuffer<float> buffer (2, blockSize), noSamples (2, 0);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);

            for (int b = 0; b < numBlocks; ++b)
            {
                while (edits.load() < editsDueBefore (b) || restores.load() < restoresDueBefore (b))
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));

                midi.clear();

                if (b == 0)
                    for (int note : {60, 64, 67, 71})
                        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 0);

                // A keyswitch press (and the release of the one before) about 50 times, and a
                // chord key let go and pressed again in between.
                if (b > 0 && b % keyswitchEvery == 0)
                {
                    const auto phrase = (b / keyswitchEvery) % 12;
                    midi.addEvent (juce::MidiMessage::noteOff (1, 24 + (phrase + 11) % 12), 3);
                    midi.addEvent (juce::MidiMessage::noteOn (1, 24 + phrase, (juce::uint8)100), 7);
                }
                else if (b % keyswitchEvery == keyswitchEvery / 2)
                {
                    midi.addEvent (juce::MidiMessage::noteOff (1, 64), (b / keyswitchEvery) % 2 == 0 ? 0 : blockSize + 100);
                }
                else if (b % keyswitchEvery == keyswitchEvery / 2 + 1)
                {
                    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8)100), 0);
                }

                // Every other time the chord key moves, the host bypasses the plug-in around it.
                const auto bypassed =
                    (b / keyswitchEvery) % 2 == 1 && std::abs (b % keyswitchEvery - keyswitchEvery / 2) < 4;
                const auto timeless = b % keyswitchEvery == keyswitchEvery / 2 + 1 && (b / keyswitchEvery) % 3 != 0;
                auto& block = timeless ? noSamples : buffer;
                buffer.clear();
                long long made = 0;

                {
                    const CountedAllocations::Scope counting;

                    if (bypassed)
                        p.processBlockBypassed (block, midi);
                    else
                        p.processBlock (block, midi);

                    made = counting.made();
                }

                totalMade += made;

                if (made > perBlockWorst.load())
                    perBlockWorst = made;

                h.playHead.advance (block.getNumSamples(), ProcessorHarness::sampleRate);
                blocksDone = b + 1;

                // Roughly real time for the renderer, which prepares each next pass meanwhile.
                if (b % 8 == 0)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    // The message thread edits and restores while the audio thread plays.
    while (blocksDone.load() < numBlocks)
    {
        const auto done = blocksDone.load();

        if (edits < numEdits && done >= edits * numBlocks / numEdits)
        {
            manager.editPhrase (edits % 12, busyPhrase (100 + edits), nullptr);
            ++edits;
        }

        if (restores < numRestores && done >= restores * numBlocks / numRestores + numBlocks / 20)
        {
            p.setStateInformation (restoredChunk.getData(), (int)restoredChunk.getSize());
            ++restores;
        }

        p.handleDeferredRequests();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    audio.join();

    EXPECT_EQ (edits.load(), numEdits);
    EXPECT_EQ (restores.load(), numRestores);
    EXPECT_EQ (totalMade.load(), 0) << "worst block: " << perBlockWorst.load();
    EXPECT_GE (numBlocks * blockSize / passSamples, wraps);
#endif
}

namespace
{
/** The densest phrase the editors allow, a one-tick row loop on each of the 127 rows over 9999
    bars, stored and rendered, with 64-sample blocks that count what they allocate and a ledger
    of every note they send. */
struct DensestPhrasePlay
{
    static constexpr int blockSize = 64;

    DensestPhrasePlay()
    {
        juce::Array<RowSettings> rows;
        auto phrase = manager.createDefaultPhrase();
        phrase.setLength (9999 * 3840);

        for (int row = 0; row < PhraseManager::maxRows; ++row)
        {
            rows.add (makeRow (RowTriggerType::Pitch, row % 8, 1 + row % 16));
            mirel::SequenceNote note (row, {1, 127}, 0, 1, 1 + row % 16);
            note.transposeMin = -12;
            note.transposeMax = 12;
            phrase.getNotes().add (note);
        }

        phrase.sortAndUpdate();

        for (int row = 0; row < PhraseManager::maxRows; ++row)
            phrase.setRowLoop (row, {0, 1});

        h.setRows (rows);
        h.setPhrase (0, phrase);

        // The host's buffer, with room for what a block sends.
        midi.ensureSize (mirel::reservedMidiBufferBytes);
    }

    /** One block; answers how many allocations it made. */
    long long block (const juce::MidiBuffer& input = {})
    {
        midi.clear();
        midi.addEvents (input, 0, -1, 0);
        long long made = 0;

        {
            const CountedAllocations::Scope counting;
            h.processor.processBlock (audio, midi);
            made = counting.made();
        }

        ledger.take (midi);
        h.playHead.advance (blockSize, ProcessorHarness::sampleRate);
        return made;
    }

    /** Starts the transport and holds a chord in the first block. */
    void playChord()
    {
        h.playHead.play();
        juce::MidiBuffer chord;

        for (int note : {60, 62, 64, 65, 67, 69, 71, 72})
            chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 0);

        block (chord);
    }

    static bool waitFor (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 60000 && !condition(); ++i)
            juce::Thread::sleep (1);

        return condition();
    }

    ProcessorHarness h;
    PhraseManager& manager = h.processor.getPhraseManager();
    mirel::MidiMessageSequencePlayer& target = *manager.getPlayer().getPlayer (0);
    NoteLedger ledger;
    juce::AudioBuffer<float> audio{2, blockSize};
    juce::MidiBuffer midi;
};
} // namespace

// After a jump the window rendered from there comes while the playhead moves on; the block that
// takes it 45 ms later sends what lies before the playhead only as far as a block can carry it:
// it allocates nothing, and every note it sends is released.
TEST (AudioThreadAllocation, TheBlockCatchingUpALateWindowOfTheDensestPhraseAllocatesNothing)
{
#if !RIFFLOOM_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    DensestPhrasePlay play;
    auto& target = play.target;
    ASSERT_TRUE (play.manager.waitForRenderings (60000));
    play.playChord();

    for (int b = 0; b < 20; ++b)
        play.block();

    // A jump to bar 40: the renderer takes the request, and 31 blocks (45 ms) later serves it.
    const auto chain = target.getChain();
    play.h.playHead.setPpq (160.25);
    play.block();
    ASSERT_TRUE (play.waitFor ([&] { return !target.hasSeekRequest(); }));

    for (int b = 0; b < 31; ++b)
        play.block();

    ASSERT_TRUE (play.waitFor ([&] { return target.getChain() != chain; }));
    const auto outBefore = play.ledger.blocks;
    EXPECT_EQ (play.block(), 0) << "the catch-up block";
    ASSERT_EQ (play.ledger.blocks, outBefore + 1);

    for (int b = 0; b < 20; ++b)
    {
        play.manager.waitForRenderings (60000);
        EXPECT_EQ (play.block(), 0) << "block " << b << " after the catch-up";
    }

    play.h.playHead.stop();
    play.block();
    EXPECT_TRUE (play.ledger.faults.empty()) << play.ledger.faults.front();
    EXPECT_TRUE (play.ledger.stillSounding().empty()) << play.ledger.stillSounding().front();
#endif
}

// With swing on, the densest phrase keeps thousands of events waiting in the swing queue; a jump
// sends its waiting note-offs at once, and that block allocates nothing however many wait.
TEST (AudioThreadAllocation, AJumpReleasingTheDensestPhrasesSwungNoteOffsAllocatesNothing)
{
#if !RIFFLOOM_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    DensestPhrasePlay play;
    play.h.set (RiffloomIds::Parameters::swingAmount, 100.0f);
    ASSERT_TRUE (play.manager.waitForRenderings (60000));
    play.playChord();

    for (const auto bar : {40.0, 12.5, 71.25, 25.0, 88.75, 5.5})
    {
        // The queue fills at the new place before the next jump leaves it.
        for (int b = 0; b < 40; ++b)
        {
            play.manager.waitForRenderings (60000);
            play.block();
        }

        play.h.playHead.setPpq (bar * 4.0);
        EXPECT_EQ (play.block(), 0) << "the jump to bar " << bar;
    }

    play.h.playHead.stop();
    play.block();
    EXPECT_TRUE (play.ledger.faults.empty()) << play.ledger.faults.front();
    EXPECT_TRUE (play.ledger.stillSounding().empty()) << play.ledger.stillSounding().front();
#endif
}

// A block that moves keyswitches thousands of times allocates nothing, and what lies past the
// block's bound of keyswitch events still counts: phrase 1's key, pressed first and released
// among thousands of taps of the other keys, leaves phrase 1 silent with "keyswitch_hold".
TEST (AudioThreadAllocation, ABlockOfThousandsOfKeyswitchMovementsAllocatesNothing)
{
#if !RIFFLOOM_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    namespace ids = RiffloomIds::Parameters;
    constexpr int blockSize = 512, taps = 3000, phrase1Key = 25;
    ProcessorHarness h;
    h.set (ids::keyswitchEnable, 1.0f);
    h.set (ids::keyswitchHold, 1.0f);
    h.setRows ({makeRow (RowTriggerType::Pitch, 0)});

    for (int phrase = 0; phrase < 12; ++phrase)
        h.setPhrase (phrase, makePhrase ({{0, 0, 480}, {0, 960, 480}, {0, 1920, 480}, {0, 2880, 480}}));

    // One buffer for every block, as a host keeps it, large enough for the input of any block.
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (mirel::reservedMidiBufferBytes);
    NoteLedger ledger;
    auto started = false;

    const auto block = [&] (const juce::MidiBuffer& input)
    {
        midi.clear();
        midi.addEvents (input, 0, -1, 0);
        audio.clear();
        h.processor.getPhraseManager().waitForRenderings();
        long long made = 0;

        {
            const CountedAllocations::Scope counting;
            h.processor.processBlock (audio, midi);
            made = counting.made();
        }

        h.playHead.advance (blockSize, ProcessorHarness::sampleRate);
        ledger.take (midi);

        for (const auto metadata : midi)
            started = started || mirel::isSoundingNoteOn (metadata.data, metadata.numBytes);

        return made;
    };

    h.playHead.play();
    block (makeBuffer ({{0, on (1, 60, 100)}}));

    for (const auto releasedAmongTheTaps : {false, true})
    {
        SCOPED_TRACE (releasedAmongTheTaps ? "released among the taps" : "held");

        // Phrase 1's key goes down first, then every other keyswitch is tapped over and over.
        juce::MidiBuffer input;
        input.addEvent (on (1, phrase1Key, 100), 0);

        for (int i = 0; i < taps; ++i)
        {
            const auto note = i % 11 == 0 ? 24 : 25 + i % 11;
            const auto at = i * blockSize / taps;
            input.addEvent (on (1, note, 100), at);
            input.addEvent (off (1, note), at);

            if (releasedAmongTheTaps && i == taps / 2)
                input.addEvent (off (1, phrase1Key), at);
        }

        EXPECT_EQ (block (input), 0);
        EXPECT_EQ (h.processor.getPhraseManager().getCurrentIndex(), 1);

        // Two passes and more.
        started = false;

        for (int b = 0; b < 2 * 173; ++b)
            block ({});

        EXPECT_EQ (started, !releasedAmongTheTaps);
    }

    h.playHead.stop();
    block ({});
    EXPECT_EQ (ledger.faults, Lines{});
    EXPECT_EQ (ledger.stillSounding(), Lines{});
#endif
}

// A program the host selects on its audio thread (inside its process call) is left for another
// thread: the call allocates nothing, reads no file, and the preset takes effect at a later block,
// with the same values as a program change on the host's own thread. The blocks that take the
// values in, as host automation would, allocate nothing either.
TEST (AudioThreadAllocation, AProgramChangeOnTheAudioThreadAllocatesNothingAndLoadsAtALaterBlock)
{
#if !RIFFLOOM_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    ProcessorHarness h;
    addSparklePreset (h.processor);
    std::atomic<long long> made{-1}, madeByBlocks{0};
    std::atomic<int> loadedAtBlock{-1};

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, ProcessorHarness::blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);
            h.playHead.play();
            h.process();

            {
                const CountedAllocations::Scope counting;
                h.processor.setCurrentProgram (1);
                made = counting.made();
            }

            for (int b = 1; b <= 2000 && loadedAtBlock < 0; ++b)
            {
                if (h.get (RiffloomIds::Parameters::randomVelocity) == 12.0f)
                    loadedAtBlock = b;

                h.processor.getPhraseManager().waitForRenderings();
                buffer.clear();
                midi.clear();

                {
                    const CountedAllocations::Scope counting;
                    h.processor.processBlock (buffer, midi);
                    madeByBlocks = madeByBlocks + counting.made();
                }

                h.playHead.advance (ProcessorHarness::blockSize, ProcessorHarness::sampleRate);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    // The program load thread loads it meanwhile, holding the state lock until it is done.
    audio.join();

    {
        const juce::ScopedLock loaded (h.processor.getStateLock());
    }

    EXPECT_EQ (made.load(), 0);
    EXPECT_EQ (madeByBlocks.load(), 0);
    EXPECT_GT (loadedAtBlock.load(), 0);
    EXPECT_EQ (h.processor.getCurrentProgram(), 1);

    ProcessorHarness reference;
    addSparklePreset (reference.processor);
    reference.processor.setCurrentProgram (1);
    EXPECT_EQ (valuesBesidesPings (h.processor), valuesBesidesPings (reference.processor));
#endif
}
