#include "BenchmarkFolders.h"
#include "import/Version1BulkConverter.h"

#include <benchmark/benchmark.h>

// The version-1 bulk conversion of a folder of 200 and of 2,000 files into the "v1" user preset
// folder, which fills up as the run goes: the time per file ("perFileMs") must not grow with the
// files already converted, so a large library converts in time proportional to its size.
namespace
{
using riffloom::benchmarks::TemporaryFolders;

/** A version-1 preset with notes and controller points in two phrases. */
const char* const version1Text = R"(<?xml version="1.0" encoding="UTF-8"?>
<riffloom>
  <PARAM id="speed" value="5"/>
  <PARAM id="steps" value="16"/>
  <PARAM id="fill" value="1" fill="0"/>
  <CONTROLLER numbers="1,-1,74"/>
  <SEQUENCE:0 sequence="17|96|100|95|0|0|100 16|0|80|23|2|-1|50 15|192|90|47|0|1|100"
              cc0="0|10 960|127" cc1="0|8192 480|0" cc2="0|64"/>
  <SEQUENCE:3 sequence="17|0|90|23 12|96|70|47"/>
</riffloom>
)";

void convertFolder (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryFolders folders;
    const auto numFiles = static_cast<int> (state.range (0));
    const auto source = folders.root.getChildFile ("version 1");
    source.createDirectory();

    for (int i = 0; i < numFiles; ++i)
        source.getChildFile ("Preset " + juce::String (i) + ".tpre").replaceWithText (version1Text);

    const auto locations = folders.locations();
    const auto target = tarnwick::PresetManager::getPresetFolders ("Riffloom 2", locations).user.getChildFile ("v1");
    const auto files = Version1BulkConverter::findPresetFiles (source);

    double convertingMs = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        target.deleteRecursively();
        state.ResumeTiming();
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (const auto& file : files)
            if (Version1BulkConverter::convertFile (file, target.getChildFile (file.getFileName()), {}, locations)
                != Version1BulkConverter::Result::converted)
                state.SkipWithError ("a file was not converted");

        convertingMs += juce::Time::getMillisecondCounterHiRes() - start;
    }

    state.counters["files"] = static_cast<double> (numFiles);
    state.counters["perFileMs"] = convertingMs / static_cast<double> (numFiles * state.iterations());
}
} // namespace

BENCHMARK (convertFolder)->Arg (200)->Arg (2000)->Iterations (1)->Unit (benchmark::kMillisecond);
