#include "BenchmarkPhrases.h"

#include <benchmark/benchmark.h>

namespace
{
using riffloom::benchmarks::addCurvedLanes;
using riffloom::benchmarks::makeDensestPhrase;

mirel::MidiSequence makeLongPhrase (mirel::TimeSignature signature)
{
    mirel::MidiSequence phrase;
    phrase.setTimeSignature (signature);
    const auto barTicks = (juce::int64)signature.numerator * 3840 / signature.denominator;
    phrase.setLength ((int)(9999 * barTicks));
    phrase.getNotes().add (mirel::SequenceNote (0, {100, 100}, 0, 960, 1));
    addCurvedLanes (phrase, phrase.getLength() / 64);
    return phrase;
}

/** Renders the phrase once per iteration and reports how many events a rendering holds. */
void measureRendering (benchmark::State& state, const mirel::MidiSequence& phrase)
{
    juce::Random random (1);
    size_t events = 0;

    for (auto _ : state)
    {
        auto rendering = phrase.toMidiMessageSequence (random);
        events = (size_t)rendering.getNumEvents();
        benchmark::DoNotOptimize (rendering);
    }

    state.counters["events"] = (double)events;
}

void renderDensestPhrase (benchmark::State& state) { measureRendering (state, makeDensestPhrase()); }

void renderLongPhrase (benchmark::State& state)
{
    const auto phrase =
        makeLongPhrase (state.range (0) == 0 ? mirel::TimeSignature{4, 4} : mirel::TimeSignature{32, 1});
    measureRendering (state, phrase);
    state.counters["ticks"] = phrase.getLength();
}

/** One window of a pass, as the renderer makes it per step while a phrase plays; arg 1 starts every
    pass in the middle of the phrase, as after a host jump there. */
void measureWindows (benchmark::State& state, const mirel::MidiSequence& phrase)
{
    const auto layout = std::make_shared<const mirel::PhraseLayout> (phrase);
    const auto start = state.range (0) == 0 ? 0 : phrase.getLength() / 2;
    std::unique_ptr<mirel::PassRenderer> pass;
    juce::int64 seed = 1;
    size_t events = 0;

    for (auto _ : state)
    {
        if (pass == nullptr || pass->isFinished() || state.range (0) != 0)
            pass = std::make_unique<mirel::PassRenderer> (layout, seed++, start);

        auto window = pass->renderNextWindow (mirel::AdvancedSequenceManager::maxWindowEvents);
        events = window->events.size();
        benchmark::DoNotOptimize (window);
    }

    state.counters["events"] = (double)events;
}

void renderDensestWindow (benchmark::State& state) { measureWindows (state, makeDensestPhrase()); }

/** The densest long phrase (one-tick row loops on every row, 32 lanes changing every tick): what a
    player waits for after a jump onto it. */
void renderDensestLongWindow (benchmark::State& state)
{
    measureWindows (state, riffloom::benchmarks::makeDensestLongPhrase());
}

/** One note in a one-tick row loop over 9999 bars: a whole pass would hold 77 million events. */
void renderHugeLoopWindow (benchmark::State& state)
{
    mirel::MidiSequence phrase;
    phrase.setLength (9999 * 3840);
    phrase.getNotes().add (mirel::SequenceNote (0, {100, 100}, 0, 1, 1));
    phrase.setRowLoop (0, {0, 1});
    measureWindows (state, phrase);
}

/** One 512-sample block of the switchable player in the middle of the densest phrase. */
void playOneBlock (benchmark::State& state)
{
    mirel::SwitchableSequencePlayer player;
    juce::Random random (1);
    const auto phrase = makeDensestPhrase();
    player.setSequenceNow (0, phrase.toMidiMessageSequence (random));

    constexpr int blockSize = 512;
    const auto ticksPerBlock = blockSize / 22.96875;
    juce::AudioPlayHead::PositionInfo position;
    position.setIsPlaying (true);
    position.setBpm (120.0);
    double tick = 0.0;
    juce::MidiBuffer buffer;
    buffer.ensureSize (1 << 20);

    for (auto _ : state)
    {
        // Stay inside the loop, away from its end, so every block is a steady one.
        if (tick + ticksPerBlock >= 3800.0)
            tick = 0.0;

        position.setPpqPosition (tick / 960.0);
        buffer.clear();
        player.processBlock (buffer, blockSize, position);
        benchmark::DoNotOptimize (buffer);
        tick += ticksPerBlock;
    }
}
} // namespace

BENCHMARK (renderDensestPhrase)->Unit (benchmark::kMillisecond);
BENCHMARK (renderLongPhrase)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (renderDensestWindow)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (renderDensestLongWindow)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (renderHugeLoopWindow)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (playOneBlock)->Unit (benchmark::kMicrosecond);
