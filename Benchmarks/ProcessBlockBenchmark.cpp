#include "BenchmarkFolders.h"
#include "BenchmarkPhrases.h"
#include "BenchmarkPlayHead.h"
#include "CountedAllocations.h"
#include "RiffloomIds.h"
#include "processor/Riffloom2AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

namespace
{
using riffloom::benchmarks::BenchmarkPlayHead;
using riffloom::benchmarks::bpm;
using riffloom::benchmarks::sampleRate;
using riffloom::benchmarks::TemporaryFolders;

constexpr int numHeldNotes = 16;
constexpr int barTicks = 3840;
constexpr double barQuarters = 4.0;

/** Counts what the player does inside a block: loop wraps, swapped-in renderings, phrase
    switches. Called on the benchmark's thread inside processBlock. */
struct PlaybackEvents final : mirel::SwitchableSequencePlayer::Listener
{
    void sequenceLooped (mirel::MidiMessageSequencePlayer*) override { ++loops; }
    void currentSequenceSwitched (mirel::SwitchableSequencePlayer*) override { ++switches; }
    void sequenceSwapped (int) override { ++swaps; }

    std::atomic<int> loops{0}, switches{0}, swaps{0};
};

/** One timed processBlock: its duration, the heap allocations made in it and the number of
    events it sent. */
struct BlockMeasure
{
    double seconds = 0.0;
    long long allocations = 0;
    int events = 0, noteOns = 0;
};

/** Mean, median, 99th-percentile and worst time, allocations and output events of one kind of
    block. */
struct BlockStatistics
{
    void add (const BlockMeasure& block)
    {
        times.push_back (block.seconds);
        ++blocks;
        totalSeconds += block.seconds;
        worstSeconds = std::max (worstSeconds, block.seconds);
        allocations += block.allocations;
        noteOns += block.noteOns;
        events += block.events;
    }

    double meanMicroseconds() const { return blocks > 0 ? totalSeconds / (double)blocks * 1.0e6 : 0.0; }
    double worstMicroseconds() const { return worstSeconds * 1.0e6; }
    double allocationsPerBlock() const { return blocks > 0 ? (double)allocations / (double)blocks : 0.0; }
    double eventsPerBlock() const { return blocks > 0 ? (double)events / (double)blocks : 0.0; }

    /** The time that the given fraction of the blocks take at most (nearest rank). */
    double percentileMicroseconds (double fraction) const
    {
        if (times.empty())
            return 0.0;

        auto sorted = times;
        std::sort (sorted.begin(), sorted.end());
        const auto rank = (size_t)std::ceil (fraction * (double)sorted.size());
        return sorted[juce::jlimit ((size_t)0, sorted.size() - 1, rank > 0 ? rank - 1 : 0)] * 1.0e6;
    }

    long long blocks = 0, allocations = 0, events = 0, noteOns = 0;
    double totalSeconds = 0.0, worstSeconds = 0.0;
    std::vector<double> times;
};

/** Pitch rows cycling through the ranks of the held notes (16 is the highest), on changing
    channels and transpositions, optionally followed by an All row. */
juce::Array<RowSettings> makeRows (int numPitchRows, bool withAllRow)
{
    juce::Array<RowSettings> rows;

    for (int row = 0; row < numPitchRows; ++row)
    {
        RowSettings settings;
        settings.value = row % 17;
        settings.channel = 1 + row % 3;
        settings.transpose = row % 5 - 2;
        rows.add (settings);
    }

    if (withAllRow)
    {
        RowSettings all;
        all.type = (int)RowTriggerType::All;
        all.octave = 1;
        rows.add (all);
    }

    return rows;
}

/**
    The processor as the block benchmarks play it: 16 held notes, swing, key lock and velocity
    effects on, at 120 bpm and 44.1 kHz, with the given rows. The benchmark stores its phrases,
    warms up, then times blocks one by one with processBlock.
*/
struct PlayingProcessor
{
    PlayingProcessor (int numSamplesPerBlock, juce::Array<RowSettings> rows)
        : blockSize (numSamplesPerBlock)
        , audio (2, numSamplesPerBlock)
    {
        playHead.start (true);

        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        namespace ids = RiffloomIds::Parameters;
        setParameter (ids::swingAmount, 60.0f);
        setParameter (ids::lockToKey, 1.0f);
        setParameter (ids::randomVelocity, 12.0f);
        setParameter (ids::velocityScaleLow, 20.0f);
        setParameter (ids::velocityScaleHigh, 110.0f);

        manager().setRows (std::move (rows));
        manager().addSwitchListener (&events);

        audio.clear();
        midi.ensureSize (64 * 1024);
    }

    ~PlayingProcessor()
    {
        manager().removeSwitchListener (&events);
        processor.setPlayHead (nullptr);
    }

    PhraseManager& manager() { return processor.getPhraseManager(); }

    void setParameter (const char* id, float value)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    int blocksPerLoop (int loopTicks) const
    {
        return (int)std::ceil (loopTicks / 960.0 / BenchmarkPlayHead::quartersIn (blockSize));
    }

    /** Holds the notes in the first block, then plays numBlocks blocks, so every buffer has
        grown to its working size before anything is timed. */
    void warmUp (int numBlocks)
    {
        for (int i = 0; i < numHeldNotes; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 3 * i, (juce::uint8) (60 + 4 * i)), 0);

        for (int block = 0; block < numBlocks; ++block)
            processBlock();
    }

    /** Whether the next block crosses (or ends on) a multiple of the length, such as the
        boundary of a loop of that length. */
    bool nextBlockCrosses (double quarters) const
    {
        const auto start = playHead.ppq;
        const auto end = start + BenchmarkPlayHead::quartersIn (blockSize);
        return std::floor (end / quarters) > std::floor (start / quarters);
    }

    /** One block with whatever input midi holds; the output is dropped, and the play head
        moves on by the block. */
    BlockMeasure processBlock (bool waitForRenderer = true)
    {
        // Blocks run faster than real time here; in real time the windows ahead of the playhead
        // are rendered long before they are due, so every block waits for them, untimed.
        if (waitForRenderer)
            processor.getPhraseManager().waitForRenderings (60000);

        const riffloom::test::CountedAllocations::Scope counting;
        const auto start = std::chrono::steady_clock::now();

        processor.processBlock (audio, midi);

        const auto end = std::chrono::steady_clock::now();
        BlockMeasure measure{std::chrono::duration<double> (end - start).count(), counting.made(),
                             midi.getNumEvents()};

        for (const auto metadata : midi)
            measure.noteOns += metadata.getMessage().isNoteOn() ? 1 : 0;

        midi.clear();
        playHead.advance (blockSize);
        return measure;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryFolders folders;
    const int blockSize;
    Riffloom2AudioProcessor processor{folders.locations()};
    BenchmarkPlayHead playHead;
    PlaybackEvents events;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
};

/** Every row busy: a sixteenth note on every eighth, with repeats, velocity, transpose and
    octave ranges (so many notes travel tagged), and two curved controller lanes. */
mirel::MidiSequence makeDensePhrase (int numRows, int phraseTicks)
{
    mirel::MidiSequence phrase;
    phrase.setLength (phraseTicks);

    for (int row = 0; row < numRows; ++row)
    {
        for (int tick = (row % 2) * 240; tick < phraseTicks; tick += 480)
        {
            mirel::SequenceNote note (row, {70, 110}, tick, 240, 1 + row % 4);
            note.transposeMin = -2;
            note.transposeMax = 2;
            note.octaveMin = 0;
            note.octaveMax = 1;
            note.chance = 90;
            note.repeat = (tick / 480) % 2 == 0 ? mirel::NoteRepeat (mirel::NoteRepeat::Sync, 105)
                                                : mirel::NoteRepeat (mirel::NoteRepeat::Equal, 3);
            phrase.getNotes().add (note);
        }
    }

    for (const auto kind : {mirel::ControllerLane::ControllerChange, mirel::ControllerLane::PitchBend})
    {
        mirel::ControllerLane lane ({kind, kind == mirel::ControllerLane::ControllerChange ? 74 : -1, 1});
        const auto top = lane.getType().getMaximumValue();
        const auto bottom = lane.getType().getMinimumValue();

        for (int tick = 0; tick <= phraseTicks; tick += barTicks / 2)
            lane.getPoints().add ({tick, (tick / (barTicks / 2)) % 2 == 0 ? bottom : top, 0.8f,
                                   mirel::ControllerPoint::SCurve});

        phrase.getLanes().add (lane);
    }

    phrase.sortAndUpdate();
    return phrase;
}

/** One 4/4 bar with every row 0..126 busy: a 1/32 note on every 1/32 step, each split into
    four equal repeats, and one S-curved controller lane. */
mirel::MidiSequence makeFullBarPhrase()
{
    mirel::MidiSequence phrase;
    phrase.setLength (barTicks);

    for (int row = 0; row < PhraseManager::maxRows; ++row)
    {
        for (int tick = 0; tick < barTicks; tick += 120)
        {
            mirel::SequenceNote note (row, {60, 120}, tick, 120, 1 + row % 16);
            note.repeat = mirel::NoteRepeat (mirel::NoteRepeat::Equal, 4);
            phrase.getNotes().add (note);
        }
    }

    mirel::ControllerLane lane ({mirel::ControllerLane::ControllerChange, 74, 1});
    const auto top = lane.getType().getMaximumValue();
    const auto bottom = lane.getType().getMinimumValue();

    for (int tick = 0; tick <= barTicks; tick += 960)
        lane.getPoints().add (
            {tick, (tick / 960) % 2 == 0 ? bottom : top, 0.8f, mirel::ControllerPoint::SCurve});

    phrase.getLanes().add (lane);
    phrase.sortAndUpdate();
    return phrase;
}

/** The one-bar phrases of the wrap and keyswitch benchmarks: 0 the full bar, 1 the densest. */
mirel::MidiSequence makeOneBarPhrase (int64_t which)
{
    return which == 0 ? makeFullBarPhrase() : riffloom::benchmarks::makeDensestPhrase();
}

const char* oneBarPhraseName (int64_t which) { return which == 0 ? "full bar" : "densest"; }

/** 64-sample blocks, every row of the phrase mapped, the phrase stored in the first count slots. */
std::unique_ptr<PlayingProcessor> makeOneBarPlayer (int64_t which, int count)
{
    auto player = std::make_unique<PlayingProcessor> (64, makeRows (PhraseManager::maxRows, false));
    const auto phrase = makeOneBarPhrase (which);

    for (int i = 0; i < count; ++i)
        player->manager().setSequence (i, phrase, nullptr);

    player->manager().waitForRenderings (60000);
    return player;
}

/** The counters of one kind of block: mean and worst time, allocations and output events per
    block. */
void reportBlocks (benchmark::State& state, const std::string& kind, const BlockStatistics& blocks)
{
    state.counters[kind + "_mean_us"] = blocks.meanMicroseconds();
    state.counters[kind + "_worst_us"] = blocks.worstMicroseconds();
    state.counters["allocs_" + kind] = blocks.allocationsPerBlock();
    state.counters["events_" + kind] = blocks.eventsPerBlock();
}

/** A one-bar phrase's steady blocks, and among them those on a 1/32 step, where every row of
    the full bar ends a note and starts the next as it does at the wrap: what a wrap costs
    beyond such a block is the swap. */
struct SteadyBlocks
{
    void add (const BlockMeasure& block, bool onStep)
    {
        all.add (block);

        if (onStep)
            steps.add (block);
    }

    void report (benchmark::State& state) const
    {
        reportBlocks (state, "steady", all);
        state.counters["step_mean_us"] = steps.meanMicroseconds();
        state.counters["events_step"] = steps.eventsPerBlock();
    }

    BlockStatistics all, steps;
};

constexpr double stepQuarters = 0.125;

//==============================================================================
/**
    processBlock for the heavy case: 16 held notes, a dense 4-bar phrase on 16 Pitch rows and
    an All row, swing, key lock and velocity effects on, at 120 bpm and 44.1 kHz. The argument
    is the block length.

    Counters: rt_fraction is the mean time of a block over its real-time budget (block length
    over sample rate), rt_fraction_max the slowest block's; allocs_steady are the heap
    allocations per block of the blocks without a loop wrap, allocs_wrap those per block in
    which the phrase wrapped (where the prepared next pass is swapped in); wrap_us and steady_us
    are the mean times of those two kinds of block. The blocks run back to back, faster than
    real time, so a wrap may come before the renderer has the next pass ready (the pass is then
    played again); processWrapBlock measures the wrap with the pass ready.
*/
void processHeavyBlock (benchmark::State& state)
{
    constexpr int phraseTicks = 4 * barTicks;
    PlayingProcessor player ((int)state.range (0), makeRows (16, true));
    player.manager().setSequence (0, makeDensePhrase (player.manager().getNumRows(), phraseTicks), nullptr);
    player.warmUp (2 * player.blocksPerLoop (phraseTicks));

    BlockStatistics all, steady, wraps;

    for (auto _ : state)
    {
        const auto loopsBefore = player.events.loops.load();
        const auto block = player.processBlock();
        (player.events.loops.load() != loopsBefore ? wraps : steady).add (block);
        all.add (block);
    }

    const auto budget = player.blockSize / sampleRate;
    state.counters["rt_fraction"] = all.meanMicroseconds() * 1.0e-6 / budget;
    state.counters["rt_fraction_max"] = all.worstSeconds / budget;
    state.counters["allocs_wrap"] = wraps.allocationsPerBlock();
    state.counters["allocs_steady"] = steady.allocationsPerBlock();
    state.counters["wrap_blocks"] = (double)wraps.blocks;
    state.counters["wrap_us"] = wraps.meanMicroseconds();
    state.counters["steady_us"] = steady.meanMicroseconds();
}

/**
    The 64-sample block in which a one-bar phrase wraps and the player swaps in the next pass
    the renderer prepared; the argument picks the phrase (0 the full bar, 1 the densest). Each
    iteration plays up to the next wrap and times that block alone (the reported time), so the
    time per iteration is the wrap block's mean.

    The blocks between run back to back, not at the pace of real time: a 64-sample block is
    1.45 ms, so in real time the renderer has the whole bar (2 s) to prepare the next pass. The
    benchmark gives it that time by waiting for the renderings outside the timed block, just
    before each wrap, instead of sleeping through the bar.

    Counters: wrap_mean_us, wrap_worst_us, allocs_wrap (heap allocations per block) and
    events_wrap (output events per block) for the wrap blocks, wraps_unswapped those that found
    no prepared pass (should be 0); the same steady_... counters for the blocks between, and
    step_mean_us and events_step for those of them on a 1/32 step.
*/
void processWrapBlock (benchmark::State& state)
{
    state.SetLabel (oneBarPhraseName (state.range (0)));
    auto player = makeOneBarPlayer (state.range (0), 1);
    player->warmUp (2 * player->blocksPerLoop (barTicks));

    SteadyBlocks steady;
    BlockStatistics wraps;
    int unswapped = 0;

    for (auto _ : state)
    {
        while (!player->nextBlockCrosses (barQuarters))
        {
            const auto onStep = player->nextBlockCrosses (stepQuarters);
            steady.add (player->processBlock(), onStep);
        }

        player->manager().waitForRenderings();
        const auto swapsBefore = player->events.swaps.load();
        const auto block = player->processBlock();
        state.SetIterationTime (block.seconds);
        wraps.add (block);

        if (player->events.swaps.load() == swapsBefore)
            ++unswapped;
    }

    reportBlocks (state, "wrap", wraps);
    state.counters["wraps_unswapped"] = unswapped;
    steady.report (state);
}

/**
    The 64-sample block in which a keyswitch press switches to the next of twelve phrases, all
    holding the same one-bar phrase (0 the full bar, 1 the densest); the press is at sample 7,
    its release comes in the block after. A switch every 50 blocks; no switch block is a wrap
    block. Each iteration times the switch block alone (the reported time).

    The blocks between run back to back, not at the pace of real time; the renderer gets the
    time it would have in real time by waiting for the renderings outside the timed block, just
    before each switch, so every switch lands on prepared renderings.

    Counters: switch_mean_us, switch_worst_us, allocs_switch and events_switch for the switch
    blocks, switches_missed those that did not switch (should be 0); the same steady_... and
    step_... counters as processWrapBlock for the blocks between that neither wrap nor release
    the key.
*/
void processKeyswitchBlock (benchmark::State& state)
{
    constexpr int blocksPerSwitch = 50;
    state.SetLabel (oneBarPhraseName (state.range (0)));
    auto player = makeOneBarPlayer (state.range (0), Riffloom2AudioProcessor::numKeyswitches);
    const auto table = player->processor.getKeyswitchTable();
    int current = 0;

    const auto addKeyswitch = [&] (int phrase, bool press)
    {
        const auto note = table[phrase].note;
        player->midi.addEvent (press ? juce::MidiMessage::noteOn (1, note, (juce::uint8)100)
                                     : juce::MidiMessage::noteOff (1, note),
                               7);
    };

    // Every phrase once, so that each player has started and grown its buffers.
    player->warmUp (2 * player->blocksPerLoop (barTicks));

    for (int phrase = 1; phrase <= Riffloom2AudioProcessor::numKeyswitches; ++phrase)
    {
        current = phrase % Riffloom2AudioProcessor::numKeyswitches;
        addKeyswitch (current, true);
        player->processBlock();
        addKeyswitch (current, false);
        player->warmUp (blocksPerSwitch);
    }

    SteadyBlocks steady;
    BlockStatistics switches;
    int missed = 0;

    for (auto _ : state)
    {
        for (int block = 0; block < blocksPerSwitch || player->nextBlockCrosses (barQuarters); ++block)
        {
            const auto wraps = player->nextBlockCrosses (barQuarters);
            const auto onStep = player->nextBlockCrosses (stepQuarters);
            const auto measure = player->processBlock();

            if (!wraps)
                steady.add (measure, onStep);
        }

        player->manager().waitForRenderings();
        current = (current + 1) % Riffloom2AudioProcessor::numKeyswitches;
        addKeyswitch (current, true);
        const auto block = player->processBlock();
        state.SetIterationTime (block.seconds);
        switches.add (block);

        if (player->manager().getCurrentIndex() != current)
            ++missed;

        addKeyswitch (current, false);
        player->processBlock();
    }

    reportBlocks (state, "switch", switches);
    state.counters["switches_missed"] = missed;
    steady.report (state);
}

/** The median and 99th-percentile time, allocations and output events of one kind of block, and
    the two times as fractions of the block's real-time budget. */
void reportPercentiles (benchmark::State& state, const std::string& kind, const BlockStatistics& blocks,
                        double budgetSeconds)
{
    const auto median = blocks.percentileMicroseconds (0.5);
    const auto p99 = blocks.percentileMicroseconds (0.99);
    state.counters[kind + "_median_us"] = median;
    state.counters[kind + "_p99_us"] = p99;
    state.counters[kind + "_median_budget"] = median * 1.0e-6 / budgetSeconds;
    state.counters[kind + "_p99_budget"] = p99 * 1.0e-6 / budgetSeconds;
    state.counters["allocs_" + kind] = blocks.allocationsPerBlock();
    state.counters["events_" + kind] = blocks.eventsPerBlock();
    state.counters["note_ons_" + kind] =
        blocks.blocks > 0 ? (double)blocks.noteOns / (double)blocks.blocks : 0.0;
}

/**
    The densest long phrase (see makeDensestLongPhrase) in 64-sample blocks on 127 Pitch rows,
    in phrases 1 and 2: each iteration times three blocks.

    - jump: the host jumps to another bar, outside the windows the player holds; the player
      releases what sounds and asks for a window rendered from there.
    - catchup: the block that takes that window 45 ms after the jump (the renderer took the
      request, and the playhead moved on while it rendered): what the window holds before the
      playhead is late, and the block sends at most what it can carry of it.
    - switch: a keyswitch press at sample 7 switches to the other phrase, whose player finds
      itself elsewhere (a jump of its own).

    The steady blocks before each jump are reported too, for comparison.

    Between them the blocks run back to back, with the renderer given its real-time share by
    waiting for the windows ahead of the playhead, untimed. Counters per kind: median and p99 in
    microseconds and as fractions of the 64-sample budget (1451 us), allocations, output events
    and note-ons per block; late_ms is how late the caught-up window came, served_early the windows that came
    before the playhead was that far (their catch-up is not among the timed ones).
*/
void processDensestLongPhraseBlocks (benchmark::State& state)
{
    constexpr int lateBlocks = 31; // 45 ms of 64-sample blocks
    PlayingProcessor player (64, makeRows (PhraseManager::maxRows, false));
    const auto phrase = riffloom::benchmarks::makeDensestLongPhrase();

    for (int i = 0; i < 2; ++i)
        player.manager().setSequence (i, phrase, nullptr);

    player.warmUp (64);
    const auto table = player.processor.getKeyswitchTable();
    juce::Random random (3);
    BlockStatistics steady, jumps, catchUps, switches;
    double lateSeconds = 0.0;
    int current = 0, early = 0;

    const auto waitFor = [] (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 60000 && !condition(); ++i)
            juce::Thread::sleep (1);
    };

    for (auto _ : state)
    {
        auto& target = *player.manager().getPlayer().getPlayer (current);

        for (int i = 0; i < 16; ++i)
            steady.add (player.processBlock());

        // Bars 4 to 94, inside the stretch where every lane changes every tick, and far enough
        // from the playhead to lie outside the windows held ahead of it.
        auto bar = 0.0;

        do
            bar = 4 + random.nextInt (90) + random.nextDouble();
        while (std::abs (bar * barQuarters - player.playHead.ppq) < 4 * barQuarters);

        player.playHead.ppq = bar * barQuarters;
        player.playHead.advance (0);
        const auto chain = target.getChain();
        const auto jump = player.processBlock();
        jumps.add (jump);

        const auto jumpPpq = player.playHead.ppq;
        waitFor ([&] { return !target.hasSeekRequest(); });

        for (int i = 0; i < lateBlocks; ++i)
            player.processBlock (false);

        // A window served before the playhead got this far was caught up in one of those blocks.
        const auto servedEarly = target.getChain() != chain;
        waitFor ([&] { return target.getChain() != chain; });
        lateSeconds += (player.playHead.ppq - jumpPpq) * 60.0 / bpm;
        const auto catchUp = player.processBlock (false);

        if (servedEarly)
            ++early;
        else
            catchUps.add (catchUp);

        for (int i = 0; i < 16; ++i)
            player.processBlock();

        current = 1 - current;
        player.midi.addEvent (juce::MidiMessage::noteOn (1, table[current].note, (juce::uint8)100), 7);
        const auto press = player.processBlock();
        switches.add (press);
        player.midi.addEvent (juce::MidiMessage::noteOff (1, table[current].note), 7);
        player.processBlock();

        state.SetIterationTime (jump.seconds + catchUp.seconds + press.seconds);
    }

    const auto budget = 64 / sampleRate;
    reportPercentiles (state, "steady", steady, budget);
    reportPercentiles (state, "jump", jumps, budget);
    reportPercentiles (state, "catchup", catchUps, budget);
    reportPercentiles (state, "switch", switches, budget);
    state.counters["late_ms"] = jumps.blocks > 0 ? lateSeconds / (double)jumps.blocks * 1000.0 : 0.0;
    state.counters["served_early"] = early;
}
} // namespace

BENCHMARK (processHeavyBlock)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
// The densest phrase's blocks take milliseconds, so it gets fewer iterations.
BENCHMARK (processWrapBlock)
    ->ArgName ("phrase")
    ->Arg (0)
    ->Iterations (40)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (processWrapBlock)
    ->ArgName ("phrase")
    ->Arg (1)
    ->Iterations (8)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (processKeyswitchBlock)
    ->ArgName ("phrase")
    ->Arg (0)
    ->Iterations (240)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (processKeyswitchBlock)
    ->ArgName ("phrase")
    ->Arg (1)
    ->Iterations (50)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (processDensestLongPhraseBlocks)->Iterations (40)->UseManualTime()->Unit (benchmark::kMicrosecond);
