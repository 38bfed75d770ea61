/*
 * Times PhraseGenerator::generate on a phrase that starts without notes. Each run builds a
 * processor just to supply the parameter tree, then prepares the phrase, the lane settings and a
 * seeded generator once. Only the generate call and the note count sit in the timed loop.
 */
#include "BenchmarkFolders.h"
#include "generator/GenerationModes.h"
#include "generator/PhraseGenerator.h"
#include "processor/Riffloom2AudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// The longest phrase the editors allow: 9999 bars of 32/1.
constexpr int largestPhraseTicks = 9999 * 32 * 3840;

void setParameter (juce::AudioProcessorValueTreeState& parameters, const char* id, float value)
{
    // The id must exist in the tree: getParameter returns null for an unknown one.
    auto* parameter = parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

using riffloom::benchmarks::TemporaryFolders;

mirel::MidiSequence makePhrase (int length)
{
    mirel::MidiSequence phrase;
    phrase.setTimeSignature ({32, 1});
    phrase.setLength (length);
    phrase.getLanes().add (mirel::ControllerLane ({mirel::ControllerLane::ControllerChange, 1, 1}));
    phrase.getLanes().add (mirel::ControllerLane ({mirel::ControllerLane::PitchBend, -1, 1}));
    return phrase;
}

juce::ValueTree makeGenerationTree()
{
    juce::ValueTree generation ("generation");

    for (auto i = 0; i < 2; ++i)
        generation.appendChild (juce::ValueTree ("cc_generator", {{"enable", 1}, {"density", 50}}), nullptr);

    return generation;
}

/** One "Generate" with the default generation parameters (Poly, density 10 %, 1/16), eight rows and
    both controller lanes generated at density 50 %. The argument is the phrase length in ticks. */
void generatePhrase (benchmark::State& state)
{
    // Declared before the processor, so JUCE and the folders outlive it on destruction.
    juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryFolders folders;
    Riffloom2AudioProcessor processor (folders.locations());
    auto& parameters = processor.getValueTreeState();
    setParameter (parameters, "g_note_polyphony", static_cast<float> (PolyphonyMode::Poly));

    const auto phrase = makePhrase (static_cast<int> (state.range (0)));
    const auto generation = makeGenerationTree();
    PhraseGenerator generator;
    // Seeded once per run, not per iteration; the "notes" counter reports the last iteration's
    // result.
    generator.setSeed (42);
    size_t notes = 0;

    for (auto _ : state)
    {
        auto result = generator.generate (phrase, parameters, {0, 1, 2, 3, 4, 5, 6, 7},
                                          consts::RegenerationMode::Phrase, generation);
        notes = static_cast<size_t> (result.getNumNotes());
        benchmark::DoNotOptimize (result);
    }

    state.counters["notes"] = static_cast<double> (notes);
}
} // namespace

// 15360 ticks is an eighth of one 32/1 bar (122880 ticks), as makePhrase sets that signature for
// every length.
BENCHMARK (generatePhrase)->Arg (4 * 3840)->Unit (benchmark::kMicrosecond);
// 1,228,677,120 ticks still fits a 32-bit int; the iteration count is fixed instead of chosen by
// the library.
BENCHMARK (generatePhrase)->Arg (largestPhraseTicks)->Unit (benchmark::kMillisecond)->Iterations (3);
