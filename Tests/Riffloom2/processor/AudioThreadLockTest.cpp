#include "CountedMutexLocks.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace riffloom::test;

// A keyswitch that switches phrases makes the processor ask for a host ping; asking which thread
// it is on takes the message manager's lock, which the message thread takes whenever it pings.
TEST (AudioThreadLocks, KeyswitchSwitchesLockNoMutexTheMessageThreadLocks)
{
#if !RIFFLOOM_COUNTS_MUTEX_LOCKS
    GTEST_SKIP() << "mutex locks are not recorded under a sanitizer";
#else
    ProcessorHarness h;

    for (int i = 0; i < Riffloom2AudioProcessor::numPhrases; ++i)
        h.setPhrase (i, makePhrase ({{0, 0, 100}, {1, 240, 120}, {2, 480, 60}}, 960));

    h.playHead.play();
    CountedMutexLocks::Scope messageThread;
    std::unique_ptr<CountedMutexLocks::Scope> audioThread;
    std::atomic<bool> playing{true};
    int switches = 0;

    std::thread audio (
        [&]
        {
            audioThread = std::make_unique<CountedMutexLocks::Scope>();
            juce::AudioBuffer<float> buffer (2, ProcessorHarness::blockSize);

            for (int b = 0; b < 60; ++b)
            {
                juce::MidiBuffer midi;

                if (b == 0)
                    midi.addEvent (on (1, 60, 100), 0);

                // Phrase i's keyswitch is note 24 + i in the default range.
                if (b % 5 == 1)
                    midi.addEvent (on (1, 24 + (b / 5 + 1) % 12, 100), 9);
                else if (b % 5 == 2)
                    midi.addEvent (off (1, 24 + (b / 5 + 1) % 12), 3);

                const auto before = h.processor.getPhraseManager().getCurrentIndex();
                h.processor.getPhraseManager().waitForRenderings();
                h.processor.processBlock (buffer, midi);
                switches += h.processor.getPhraseManager().getCurrentIndex() != before ? 1 : 0;
                h.playHead.advance (ProcessorHarness::blockSize, ProcessorHarness::sampleRate);
            }

            playing = false;
        });

    // The message thread's timer work meanwhile: the host pings the switches asked for.
    while (playing)
    {
        h.processor.handleDeferredRequests();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    audio.join();
    h.processor.handleDeferredRequests();

    EXPECT_EQ (switches, 12);
    EXPECT_GT (messageThread.locks, 0);
    EXPECT_EQ (audioThread->sharedWith (messageThread), 0);
#endif
}

// A program the host selects on its audio thread waits for nothing there: the state lock, which a
// host save on another thread holds for its whole run, and every other lock stay untouched; the
// program load thread loads the preset afterwards.
TEST (AudioThreadLocks, AProgramChangeOnTheAudioThreadLocksNoMutex)
{
#if !RIFFLOOM_COUNTS_MUTEX_LOCKS
    GTEST_SKIP() << "mutex locks are not recorded under a sanitizer";
#else
    ProcessorHarness h;
    addSparklePreset (h.processor);
    long long locks = -1;

    std::thread audio (
        [&]
        {
            h.process();
            const CountedMutexLocks::Scope counting;
            h.processor.setCurrentProgram (1);
            locks = counting.locks;
        });
    audio.join();

    EXPECT_EQ (locks, 0);

    for (int i = 0; i < 10000 && h.processor.getCurrentProgram() != 1; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    EXPECT_EQ (h.processor.getCurrentProgram(), 1);
#endif
}
