#include "CountedMutexLocks.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace riffloom::test;

// A keyswitch that switches phrases makes the processor ask for a host ping; asking which thread
// it is on takes the message manager's lock, which the message thread takes too.
TEST (AudioThreadLocks, KeyswitchSwitchesAndPlainBlocksLockNoMutexOnTheAudioThread)
{
#if !RIFFLOOM_COUNTS_MUTEX_LOCKS
    GTEST_SKIP() << "mutex locks are not counted under a sanitizer";
#else
    ProcessorHarness h;

    for (int i = 0; i < Riffloom2AudioProcessor::numPhrases; ++i)
        h.setPhrase (i, makePhrase ({{0, 0, 100}, {1, 240, 120}, {2, 480, 60}}, 960));

    h.playHead.play();
    long long locked = 0;
    int switches = 0;

    std::thread audio (
        [&]
        {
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
                juce::AudioBuffer<float> buffer (2, ProcessorHarness::blockSize);

                {
                    const CountedMutexLocks::Scope counting;
                    h.processor.processBlock (buffer, midi);
                    locked += counting.made();
                }

                switches += h.processor.getPhraseManager().getCurrentIndex() != before ? 1 : 0;
                h.playHead.advance (ProcessorHarness::blockSize, ProcessorHarness::sampleRate);
            }
        });
    audio.join();

    EXPECT_EQ (switches, 12);
    EXPECT_EQ (locked, 0);
#endif
}
