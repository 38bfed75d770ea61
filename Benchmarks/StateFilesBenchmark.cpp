#include "BenchmarkFolders.h"
#include "processor/Riffloom2AudioProcessor.h"

#include <benchmark/benchmark.h>

// The host chunk and the preset file of a processor whose first phrase holds the given number of
// notes: each must take time in proportion to the notes, so a saved project or preset of a long
// phrase never freezes the host.
namespace
{
using riffloom::benchmarks::TemporaryFolders;

constexpr int numRows = 16;
constexpr int stepTicks = 240;

/** Sixteen rows of sixteenth notes, as many steps as the count needs, the rows named with
    markup and non-ASCII text. */
void fillFirstPhrase (Riffloom2AudioProcessor& processor, int numNotes)
{
    auto& phrases = processor.getPhraseManager();
    auto rows = phrases.getRows();

    while (rows.size() < numRows)
        rows.add (RowSettings{});

    for (int row = 0; row < numRows; ++row)
        rows.getReference (row).name = juce::String::fromUTF8 ("<b>R\xc3\xa9") + juce::String (row) + "&\"";

    phrases.setRows (rows);

    auto phrase = phrases.createDefaultPhrase();
    const auto steps = (numNotes + numRows - 1) / numRows;
    phrase.setLength (juce::jmax (3840, steps * stepTicks));

    for (int i = 0; i < numNotes; ++i)
        phrase.getNotes().add ({i % numRows, {40, 100}, (i / numRows) * stepTicks, stepTicks / 2, 1});

    phrase.sortAndUpdate();
    phrases.editCurrentPhrase (std::move (phrase), nullptr);
    phrases.clearUndoHistory();
}

/** A processor with its folders in a temporary place and a phrase of state.range (0) notes. */
struct StateFixture
{
    explicit StateFixture (benchmark::State& state)
    {
        fillFirstPhrase (processor, static_cast<int> (state.range (0)));
        state.counters["notes"] = static_cast<double> (state.range (0));
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryFolders folders;
    Riffloom2AudioProcessor processor{folders.locations()};
};

void reportBytes (benchmark::State& state, size_t bytes)
{
    state.counters["bytes"] = static_cast<double> (bytes);
}

void writeHostChunk (benchmark::State& state)
{
    StateFixture fixture (state);
    juce::MemoryBlock chunk;

    for (auto _ : state)
    {
        chunk.reset();
        fixture.processor.getStateInformation (chunk);
        benchmark::DoNotOptimize (chunk.getData());
    }

    reportBytes (state, chunk.getSize());
}

void readHostChunk (benchmark::State& state)
{
    StateFixture fixture (state);
    juce::MemoryBlock chunk;
    fixture.processor.getStateInformation (chunk);

    for (auto _ : state)
        fixture.processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));

    if (fixture.processor.getPhraseManager().getSequence (0).getNumNotes() != state.range (0))
        state.SkipWithError ("the chunk did not restore the phrase");

    reportBytes (state, chunk.getSize());
}

/** The preset text as the save makes it, written through the manager's file path. */
void writePresetFile (benchmark::State& state)
{
    StateFixture fixture (state);
    auto& presets = fixture.processor.getPresetManager();
    const auto file = presets.getFolders().user.getChildFile ("written.tpre");
    file.getParentDirectory().createDirectory();

    for (auto _ : state)
    {
        const auto text = presets.createPresetXml ("written", "<description>", "a, b", "me")->toString();

        if (presets.writePresetText (file, text).failed())
            state.SkipWithError ("the preset could not be written");
    }

    reportBytes (state, static_cast<size_t> (file.getSize()));
}

/** A preset of the user folder loaded by its index: the file read and its state applied. */
void readPresetFile (benchmark::State& state)
{
    StateFixture fixture (state);
    auto& presets = fixture.processor.getPresetManager();
    const auto file = presets.getFolders().user.getChildFile ("read.tpre");
    file.getParentDirectory().createDirectory();
    const auto text = presets.createPresetXml ("read", "", "", "")->toString();

    if (presets.writePresetText (file, text).failed())
        state.SkipWithError ("the preset could not be written");

    presets.rescanPresets();
    const auto index = presets.getNumPresets() - 1;

    for (auto _ : state)
        if (!presets.loadPreset (index))
            state.SkipWithError ("the preset did not load");

    reportBytes (state, static_cast<size_t> (file.getSize()));
}

/** "Save preset" as the save window starts it, the dialog answered at once with a file of the
    user folder: the text made, written, the folders rescanned and the listeners told. */
void savePresetThroughTheSaveWindow (benchmark::State& state)
{
    StateFixture fixture (state);
    auto& presets = fixture.processor.getPresetManager();
    auto& toasts = fixture.processor.getToastManager();
    const auto file = presets.getFolders().user.getChildFile ("saved.tpre");
    file.getParentDirectory().createDirectory();
    presets.setSaveFileChooser ([file] (const juce::File&, std::function<void (const juce::File&)> completion)
                                { completion (file); });

    for (auto _ : state)
    {
        presets.savePreset ("saved", "<description>", "a, b", "me");

        state.PauseTiming();
        while (toasts.getNumToasts() > 0)
            toasts.removeToast (0);
        state.ResumeTiming();
    }

    if (presets.getCurrentPreset().path != file.getFullPathName())
        state.SkipWithError ("the saved preset did not become current");

    reportBytes (state, static_cast<size_t> (file.getSize()));
}
} // namespace

BENCHMARK (writeHostChunk)->Arg (1024)->Arg (32768)->Unit (benchmark::kMillisecond);
BENCHMARK (readHostChunk)->Arg (1024)->Arg (32768)->Unit (benchmark::kMillisecond);
BENCHMARK (writePresetFile)->Arg (1024)->Arg (32768)->Unit (benchmark::kMillisecond);
BENCHMARK (readPresetFile)->Arg (1024)->Arg (32768)->Unit (benchmark::kMillisecond);
BENCHMARK (savePresetThroughTheSaveWindow)->Arg (1024)->Arg (32768)->Unit (benchmark::kMillisecond);
