#include "BenchmarkFolders.h"
#include "BenchmarkPlayHead.h"
#include "processor/Riffloom2AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using riffloom::benchmarks::BenchmarkPlayHead;
using riffloom::benchmarks::bpm;
using riffloom::benchmarks::sampleRate;
using riffloom::benchmarks::TemporaryFolders;
using Clock = std::chrono::steady_clock;

constexpr int blockSize = 512;
constexpr auto measuredTime = std::chrono::seconds (3);
const auto blockDuration =
    std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));

/** What the whole process (every thread, user and system time) used so far. A thread that sleeps
    and is woken again counts one context switch. */
struct ProcessUsage
{
    static ProcessUsage now()
    {
        rusage usage{};
        getrusage (RUSAGE_SELF, &usage);
        const auto seconds = [] (const timeval& t) { return (double)t.tv_sec + (double)t.tv_usec * 1.0e-6; };
        return {seconds (usage.ru_utime) + seconds (usage.ru_stime),
                (long long)(usage.ru_nvcsw + usage.ru_nivcsw), Clock::now()};
    }

    double cpuSeconds = 0.0;
    long long switches = 0;
    Clock::time_point time;
};

/** The process's CPU use since from, in percent of one core, and its context switches per second. */
void reportUsageSince (benchmark::State& state, const ProcessUsage& from)
{
    const auto to = ProcessUsage::now();
    const auto wallSeconds = std::chrono::duration<double> (to.time - from.time).count();
    state.SetIterationTime (wallSeconds);
    state.counters["cpu_percent_of_core"] = (to.cpuSeconds - from.cpuSeconds) / wallSeconds * 100.0;
    state.counters["switches_per_s"] = (double)(to.switches - from.switches) / wallSeconds;
}

/** One bar of sixteenths on eight rows: every pass is a window of its own, rendered afresh. */
mirel::MidiSequence makeBarOfSixteenths()
{
    mirel::MidiSequence phrase;
    phrase.setLength (3840);

    for (int row = 0; row < 8; ++row)
        for (int tick = 0; tick < 3840; tick += 240)
            phrase.getNotes().add (mirel::SequenceNote (row, {60, 120}, tick, 120, 1));

    phrase.sortAndUpdate();
    return phrase;
}

/** An instance as a host keeps it: prepared at 44.1 kHz with 512-sample blocks, its transport
    stopped or playing at 120 bpm. */
struct HostedInstance
{
    HostedInstance (const TemporaryFolders& folders, bool playing)
        : processor (folders.locations())
    {
        playHead.start (playing);

        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        midi.ensureSize (64 * 1024);
    }

    ~HostedInstance() { processor.setPlayHead (nullptr); }

    void processBlock()
    {
        processor.processBlock (audio, midi);
        midi.clear();

        if (playHead.position.getIsPlaying())
            playHead.advance (blockSize);
    }

    Riffloom2AudioProcessor processor;
    BenchmarkPlayHead playHead;
    juce::AudioBuffer<float> audio{2, blockSize};
    juce::MidiBuffer midi;
};

/** count instances with the transport stopped, each having processed a few blocks, once their
    renderers are done with the phrases they started with. */
std::vector<std::unique_ptr<HostedInstance>> makeIdleInstances (const TemporaryFolders& folders, int count)
{
    std::vector<std::unique_ptr<HostedInstance>> instances;

    for (int i = 0; i < count; ++i)
    {
        instances.push_back (std::make_unique<HostedInstance> (folders, false));

        for (int block = 0; block < 8; ++block)
            instances.back()->processBlock();
    }

    for (auto& instance : instances)
        instance->processor.getPhraseManager().waitForRenderings (60000);

    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    return instances;
}

//==============================================================================
/**
    What instances that do nothing cost: the argument's number of them, prepared, their transport
    stopped, after a few blocks each, while the process sleeps for three seconds and no block runs.

    Counters: cpu_percent_of_core is the CPU time of the whole process (every thread) over the
    wall time, in percent of one core; switches_per_s its context switches per second, about the
    number of times its threads were woken.
*/
void idleInstances (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryFolders folders;
    const auto instances = makeIdleInstances (folders, (int)state.range (0));

    for (auto _ : state)
    {
        const auto from = ProcessUsage::now();
        std::this_thread::sleep_for (measuredTime);
        reportUsageSince (state, from);
    }
}

/**
    One instance playing a one-bar phrase in real time (a 512-sample block every 11.6 ms for three
    seconds) beside the argument's number of idle instances: the playing one must cost the same
    whatever the number of idle ones.

    Counters: cpu_percent_of_core and switches_per_s of the whole process as in idleInstances,
    block_mean_us and block_worst_us the time of the playing instance's blocks.
*/
void playingBesideIdleInstances (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryFolders folders;
    const auto idle = makeIdleInstances (folders, (int)state.range (0));

    HostedInstance playing (folders, true);
    playing.processor.getPhraseManager().setSequence (0, makeBarOfSixteenths(), nullptr);
    playing.processor.getPhraseManager().waitForRenderings (60000);

    for (auto _ : state)
    {
        const auto from = ProcessUsage::now();
        auto due = from.time;
        double totalSeconds = 0.0, worstSeconds = 0.0;
        int blocks = 0;

        while (Clock::now() - from.time < measuredTime)
        {
            const auto start = Clock::now();
            playing.processBlock();
            const auto seconds = std::chrono::duration<double> (Clock::now() - start).count();
            totalSeconds += seconds;
            worstSeconds = std::max (worstSeconds, seconds);
            ++blocks;

            due += blockDuration;
            std::this_thread::sleep_until (due);
        }

        reportUsageSince (state, from);
        state.counters["block_mean_us"] = totalSeconds / blocks * 1.0e6;
        state.counters["block_worst_us"] = worstSeconds * 1.0e6;
    }
}

/**
    How soon the renderer answers the audio thread: a one-bar phrase plays, and after each block
    in which it wrapped and took the pass waiting for it, the benchmark watches the player until
    the renderer has queued the next one. The renderer sleeps in between, as it does beside a
    playhead in real time, and nothing else runs.

    Counters: refill_mean_us and refill_worst_us are the time from the end of a wrap block until
    the next pass is queued (waking the renderer and rendering the pass).
*/
void rendererAnswersAWrap (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryFolders folders;
    HostedInstance playing (folders, true);
    auto& manager = playing.processor.getPhraseManager();
    manager.setSequence (0, makeBarOfSixteenths(), nullptr);
    manager.waitForRenderings (60000);
    auto* player = manager.getPlayer().getPlayer (0);

    const auto blocksPerBar = (int)std::ceil (4.0 / BenchmarkPlayHead::quartersIn (blockSize));
    double totalSeconds = 0.0, worstSeconds = 0.0;
    int refills = 0;

    for (auto _ : state)
    {
        for (int block = 0; block < blocksPerBar; ++block)
        {
            playing.processBlock();

            if (!player->wantsWindow())
                continue;

            const auto start = Clock::now();

            while (player->wantsWindow())
                std::this_thread::yield();

            const auto seconds = std::chrono::duration<double> (Clock::now() - start).count();
            totalSeconds += seconds;
            worstSeconds = std::max (worstSeconds, seconds);
            ++refills;

            // Long enough for the renderer to fall asleep again.
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    state.counters["refill_mean_us"] = refills > 0 ? totalSeconds / refills * 1.0e6 : 0.0;
    state.counters["refill_worst_us"] = worstSeconds * 1.0e6;
    state.counters["refills"] = refills;
}
} // namespace

BENCHMARK (idleInstances)->Arg (0)->Arg (50)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK (playingBesideIdleInstances)
    ->Arg (0)
    ->Arg (50)
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kSecond);
BENCHMARK (rendererAnswersAWrap)->Iterations (20)->Unit (benchmark::kMillisecond);
