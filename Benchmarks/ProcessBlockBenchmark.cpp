#include "RiffloomIds.h"
#include "processor/Riffloom2AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

// Every heap allocation of the process goes through these, so a block's allocations can be
// counted: JUCE's containers use malloc and realloc, and operator new ends in malloc.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_calloc (size_t, size_t);
}

namespace
{
std::atomic<long long> heapAllocations{0};
}

extern "C"
{
    void* malloc (size_t size)
    {
        heapAllocations.fetch_add (1, std::memory_order_relaxed);
        return __libc_malloc (size);
    }

    void* realloc (void* pointer, size_t size)
    {
        heapAllocations.fetch_add (1, std::memory_order_relaxed);
        return __libc_realloc (pointer, size);
    }

    void* calloc (size_t count, size_t size)
    {
        heapAllocations.fetch_add (1, std::memory_order_relaxed);
        return __libc_calloc (count, size);
    }
}

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int numHeldNotes = 16;
constexpr int numPitchRows = 16;
constexpr int barTicks = 3840;
constexpr int phraseTicks = 4 * barTicks;

struct BenchmarkPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void advance (int numSamples)
    {
        ppq += numSamples / sampleRate * 2.0; // 120 bpm
        position.setPpqPosition (ppq);
        position.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
    }

    PositionInfo position;
    double ppq = 0.0;
};

/** Keeps the processor's log, settings and preset folders out of the real user folders. */
struct TemporaryFolders
{
    ~TemporaryFolders() { root.deleteRecursively(); }

    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("riffloom-benchmark", {}, false);
};

void setParameter (Riffloom2AudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Every row busy: a sixteenth note on every eighth, with repeats, velocity, transpose and
    octave ranges (so many notes travel tagged), and two curved controller lanes. */
mirel::MidiSequence makeDensePhrase (int numRows)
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

/**
    processBlock for the heavy case: 16 held notes, a dense 4-bar phrase on 16 Pitch rows and
    an All row, swing, key lock and velocity effects on, at 120 bpm and 44.1 kHz. The argument
    is the block length.

    Counters: rt_fraction is the mean time of a block over its real-time budget (block length
    over sample rate), rt_fraction_max the slowest block's; allocs_steady are the heap
    allocations per block of the blocks without a loop wrap, allocs_wrap those per block in
    which the phrase wrapped (where the prepared next pass is swapped in); wrap_us and steady_us
    are the mean times of those two kinds of block.
*/
void processHeavyBlock (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryFolders folders;
    const auto blockSize = (int)state.range (0);

    Riffloom2AudioProcessor processor (
        {folders.root.getChildFile ("user"), folders.root.getChildFile ("common")});
    BenchmarkPlayHead playHead;
    playHead.position.setIsPlaying (true);
    playHead.position.setBpm (120.0);
    playHead.position.setTimeSignature (juce::AudioPlayHead::TimeSignature{4, 4});
    playHead.advance (0);

    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    namespace ids = RiffloomIds::Parameters;
    setParameter (processor, ids::swingAmount, 60.0f);
    setParameter (processor, ids::lockToKey, 1.0f);
    setParameter (processor, ids::randomVelocity, 12.0f);
    setParameter (processor, ids::velocityScaleLow, 20.0f);
    setParameter (processor, ids::velocityScaleHigh, 110.0f);

    juce::Array<RowSettings> rows;

    for (int row = 0; row < numPitchRows; ++row)
    {
        RowSettings settings;
        settings.value = row;
        settings.channel = 1 + row % 3;
        settings.transpose = row % 5 - 2;
        rows.add (settings);
    }

    RowSettings all;
    all.type = (int)RowTriggerType::All;
    all.octave = 1;
    rows.add (all);

    processor.getPhraseManager().setRows (rows);
    processor.getPhraseManager().setSequence (0, makeDensePhrase (rows.size()), nullptr);

    juce::AudioBuffer<float> audio (2, blockSize);
    audio.clear();
    juce::MidiBuffer midi;
    midi.ensureSize (64 * 1024);

    for (int i = 0; i < numHeldNotes; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 3 * i, (juce::uint8) (60 + 4 * i)), 0);

    // Two passes of the loop first, so every buffer has grown to its working size.
    const auto blocksPerLoop = (int)std::ceil (phraseTicks / 1920.0 * sampleRate / blockSize);

    for (int block = 0; block < 2 * blocksPerLoop; ++block)
    {
        processor.processBlock (audio, midi);
        midi.clear();
        playHead.advance (blockSize);
    }

    long long steadyAllocations = 0, wrapAllocations = 0, steadyBlocks = 0, wrapBlocks = 0;
    long long previousAllocations = -1;
    double totalSeconds = 0.0, slowestSeconds = 0.0, previousSeconds = 0.0;
    double wrapSeconds = 0.0, steadySeconds = 0.0;
    auto lastLoopPosition = processor.getPhraseManager().getCurrentLoopPosition();

    for (auto _ : state)
    {
        midi.clear();
        const auto allocationsBefore = heapAllocations.load();
        const auto start = std::chrono::steady_clock::now();

        processor.processBlock (audio, midi);

        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        const auto allocations = heapAllocations.load() - allocationsBefore;
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());

        // The player reports the loop position at the start of its last block, so a wrap shows
        // in the block after the one that wrapped.
        const auto loopPosition = processor.getPhraseManager().getCurrentLoopPosition();

        if (previousAllocations >= 0)
        {
            const auto wrapped = loopPosition < lastLoopPosition;
            (wrapped ? wrapAllocations : steadyAllocations) += previousAllocations;
            (wrapped ? wrapSeconds : steadySeconds) += previousSeconds;
            ++(wrapped ? wrapBlocks : steadyBlocks);
        }

        previousAllocations = allocations;
        previousSeconds = seconds;
        lastLoopPosition = loopPosition;
        totalSeconds += seconds;
        slowestSeconds = std::max (slowestSeconds, seconds);
        playHead.advance (blockSize);
    }

    const auto budget = blockSize / sampleRate;
    const auto blocks = (double)state.iterations();
    state.counters["rt_fraction"] = blocks > 0 ? totalSeconds / blocks / budget : 0.0;
    state.counters["rt_fraction_max"] = slowestSeconds / budget;
    state.counters["allocs_steady"] =
        steadyBlocks > 0 ? (double)steadyAllocations / (double)steadyBlocks : 0.0;
    state.counters["allocs_wrap"] = wrapBlocks > 0 ? (double)wrapAllocations / (double)wrapBlocks : 0.0;
    state.counters["wrap_blocks"] = (double)wrapBlocks;
    state.counters["wrap_us"] = wrapBlocks > 0 ? wrapSeconds / (double)wrapBlocks * 1.0e6 : 0.0;
    state.counters["steady_us"] = steadyBlocks > 0 ? steadySeconds / (double)steadyBlocks * 1.0e6 : 0.0;

    processor.setPlayHead (nullptr);
}
} // namespace

BENCHMARK (processHeavyBlock)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
