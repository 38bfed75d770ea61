#include "BenchmarkFolders.h"
#include "PeakResidentMemory.h"
#include "processor/Riffloom2AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <string>

// The host chunk and the preset file of a processor whose first phrase holds the given number of
// notes, and the host chunk of the largest state the editors allow: each must take time in
// proportion to the notes, so a saved project or preset of a long phrase never freezes the host.
// Host saves and restores report the peak resident memory; run one case a process to read it
// ("peakMB"), since the peak of earlier cases stays in the process.
namespace
{
using riffloom::benchmarks::TemporaryFolders;

constexpr int numRows = 16;
constexpr int stepTicks = 240;

/** Rows of sixteenth notes, as many steps as the count needs, the notes on the first rowCount rows. */
mirel::MidiSequence makeNotesPhrase (const mirel::MidiSequence& defaultPhrase, int numNotes, int rowCount)
{
    auto phrase = defaultPhrase;
    const auto steps = (numNotes + rowCount - 1) / rowCount;
    phrase.setLength (juce::jmax (3840, steps * stepTicks));

    for (int i = 0; i < numNotes; ++i)
        phrase.getNotes().add ({i % rowCount, {40, 100}, (i / rowCount) * stepTicks, stepTicks / 2, 1});

    // A point a bar on every lane, so no phrase saves its lanes as the default ones.
    for (auto& lane : phrase.getLanes())
        for (int tick = 0; tick < phrase.getLength(); tick += 3840)
            lane.getPoints().add ({tick, (tick / 3840) % 100, 0.25f, mirel::ControllerPoint::Line});

    phrase.sortAndUpdate();
    return phrase;
}

/** The rows named with markup and non-ASCII text. */
void setNamedRows (PhraseManager& phrases, int rowCount)
{
    auto rows = phrases.getRows();

    while (rows.size() < rowCount)
        rows.add (RowSettings{});

    for (int row = 0; row < rowCount; ++row)
        rows.getReference (row).name = juce::String::fromUTF8 ("<b>R\xc3\xa9") + juce::String (row) + "&\"";

    phrases.setRows (rows);
}

/** Sixteen named rows, the first phrase holding the notes. */
void fillFirstPhrase (Riffloom2AudioProcessor& processor, int numNotes)
{
    auto& phrases = processor.getPhraseManager();
    setNamedRows (phrases, numRows);
    phrases.editCurrentPhrase (makeNotesPhrase (phrases.createDefaultPhrase(), numNotes, numRows), nullptr);
    phrases.clearUndoHistory();
}

constexpr int maximumRows = 127;

/** The most rows the editors allow, named, and 32 controller lanes (controllers 1 to 16 and pitch
    bend on channels 1 to 16). */
void setLargestRowsAndLanes (PhraseManager& phrases)
{
    setNamedRows (phrases, maximumRows);
    juce::Array<mirel::ControllerLane::LaneType> types;

    for (int channel = 1; channel <= 16; ++channel)
    {
        types.add ({mirel::ControllerLane::ControllerChange, channel, 1});
        types.add ({mirel::ControllerLane::PitchBend, -1, channel});
    }

    phrases.setControllerTypes (types);
}

/** The largest state the editors allow: the largest rows and lanes, and all twelve phrases holding
    the notes over the rows. */
void fillLargestState (Riffloom2AudioProcessor& processor, int numNotes)
{
    auto& phrases = processor.getPhraseManager();
    setLargestRowsAndLanes (phrases);

    juce::Array<mirel::MidiSequence> filled;

    for (int i = 0; i < Riffloom2AudioProcessor::numPhrases; ++i)
        filled.add (makeNotesPhrase (phrases.createDefaultPhrase(), numNotes, maximumRows));

    phrases.restorePhrases (filled, nullptr);
}

/** range (0) notes a phrase; range (1) is 1 for the first phrase alone, 0 for the largest state. */
struct StateFixture
{
    explicit StateFixture (benchmark::State& state)
    {
        const auto numNotes = static_cast<int> (state.range (0));

        if (state.range (1) == 0)
            fillLargestState (processor, numNotes);
        else
            fillFirstPhrase (processor, numNotes);

        state.counters["notes"] = static_cast<double> (numNotes);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryFolders folders;
    Riffloom2AudioProcessor processor{folders.locations()};
};

void reportBytes (benchmark::State& state, size_t bytes)
{
    state.counters["bytes"] = static_cast<double> (bytes);
}

/** The peak resident memory while the timed loop ran, past what the fixture already held. */
struct PeakMemory
{
    explicit PeakMemory (benchmark::State& s)
        : state (s)
    {
        riffloom::test::resetPeakResident();
        before = riffloom::test::peakResidentKb();
    }

    ~PeakMemory()
    {
        state.counters["peakMB"] = static_cast<double> (riffloom::test::peakResidentKb()) / 1024.0;
        state.counters["addedMB"] = static_cast<double> (riffloom::test::peakResidentKb() - before) / 1024.0;
    }

    benchmark::State& state;
    long before = 0;
};

void writeHostChunk (benchmark::State& state)
{
    StateFixture fixture (state);
    juce::MemoryBlock chunk;
    const PeakMemory peak (state);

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
    const PeakMemory peak (state);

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
        const auto text = tarnwick::XmlTextWriter::toString (
            *presets.createPresetXml ("written", "<description>", "a, b", "me"));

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
    const auto text = tarnwick::XmlTextWriter::toString (*presets.createPresetXml ("read", "", "", ""));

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

/** A rescan of the user folder holding one preset of the state, as every processor construction
    scans: the file must be read whole (the scan skips files that are not well-formed), but only
    its root's attributes are listed. */
void scanPresetFiles (benchmark::State& state)
{
    StateFixture fixture (state);
    auto& presets = fixture.processor.getPresetManager();
    const auto text = tarnwick::XmlTextWriter::toString (*presets.createPresetXml ("scanned", "", "", ""));
    presets.getFolders().user.createDirectory();

    if (presets.writePresetText (presets.getFolders().user.getChildFile ("scanned.tpre"), text).failed())
        state.SkipWithError ("the preset could not be written");

    for (auto _ : state)
        presets.rescanPresets();

    if (presets.getNumPresets() != 2)
        state.SkipWithError ("the scan did not list the preset");

    reportBytes (state, static_cast<size_t> (text.getNumBytesAsUTF8()));
}

/** One phrase of 1,024 and of 32,768 notes. */
void phraseShapes (benchmark::internal::Benchmark* benchmark)
{
    benchmark->Args ({1024, 1})->Args ({32768, 1})->Unit (benchmark::kMillisecond);
}

/** Those and the largest state. */
void stateShapes (benchmark::internal::Benchmark* benchmark)
{
    phraseShapes (benchmark);
    benchmark->Args ({32768, 0});
}

/** A host save after a host restore of the same state, which must cost what writeHostChunk's save
    after an edit costs: nothing the restore read may stay behind for every save to copy. */
void writeHostChunkAfterRestore (benchmark::State& state)
{
    StateFixture fixture (state);
    juce::MemoryBlock chunk;
    fixture.processor.getStateInformation (chunk);
    fixture.processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    const PeakMemory peak (state);

    for (auto _ : state)
    {
        chunk.reset();
        fixture.processor.getStateInformation (chunk);
        benchmark::DoNotOptimize (chunk.getData());
    }

    reportBytes (state, chunk.getSize());
}

/** An outside chunk of the 1,024-note phrase with range (0) copies of an empty element inside the
    phrase: notes when range (1) is 0, points of its first lane when 1. Every copy reads as the same
    note or point, and the restore keeps them all (the editors make exact repeats too), in time in
    proportion to the copies; "savedBytes" is the size of the next save. */
void readRepeatedElements (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryFolders folders;
    Riffloom2AudioProcessor processor{folders.locations()};
    fillFirstPhrase (processor, 1024);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const std::string text (static_cast<const char*> (saved.getData()) + 8, saved.getSize() - 9);

    const auto points = state.range (1) == 1;
    const std::string opening (points ? "<points>" : "<notes>"), element (points ? "<point/>" : "<note/>");
    const auto at = text.find (opening) + opening.size();
    std::string repeated = text.substr (0, at);

    for (int64_t i = 0; i < state.range (0); ++i)
        repeated += element;

    repeated += text.substr (at);

    juce::MemoryOutputStream chunk;
    chunk.writeInt (0x21324356);
    chunk.writeInt (static_cast<int> (repeated.size()));
    chunk.write (repeated.data(), repeated.size());
    chunk.writeByte (0);

    for (auto _ : state)
        processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getDataSize()));

    processor.getStateInformation (saved);
    reportBytes (state, chunk.getDataSize());
    state.counters["savedBytes"] = static_cast<double> (saved.getSize());
}
} // namespace

BENCHMARK (writeHostChunk)->Apply (stateShapes);
BENCHMARK (readHostChunk)->Apply (stateShapes);
BENCHMARK (writePresetFile)->Apply (phraseShapes);
BENCHMARK (readPresetFile)->Apply (phraseShapes);
BENCHMARK (savePresetThroughTheSaveWindow)->Apply (phraseShapes);
BENCHMARK (scanPresetFiles)->Apply (stateShapes);
BENCHMARK (writeHostChunkAfterRestore)->Apply (stateShapes);
BENCHMARK (readRepeatedElements)
    ->Args ({600000, 0})
    ->Args ({1200000, 0})
    ->Args ({2400000, 0})
    ->Args ({500000, 1})
    ->Args ({1000000, 1})
    ->Args ({2000000, 1})
    ->Unit (benchmark::kMillisecond)
    ->Iterations (3);

// The scan of a user folder holding 20 presets of a 32,768-note phrase, as the first processor of a
// process meets them (every file read) and as every later one does (the files unchanged since); and
// the largest preset the editors can make, saved through the save window and loaded by its index.
namespace
{
using riffloom::benchmarks::TemporaryFolders;

constexpr int numScannedPresets = 20;
constexpr int scannedPresetNotes = 32768;

/** The preset of one 32,768-note phrase (the first phrase shape above), written numScannedPresets
    times into the user folder. */
juce::Array<juce::File> writeScannedPresets (Riffloom2AudioProcessor& processor, benchmark::State& state)
{
    auto& phrases = processor.getPhraseManager();
    phrases.editCurrentPhrase (makeNotesPhrase (phrases.createDefaultPhrase(), scannedPresetNotes, numRows),
                               nullptr);
    auto& presets = processor.getPresetManager();
    const auto text = tarnwick::XmlTextWriter::toString (*presets.createPresetXml ("scanned", "", "a", "me"));
    presets.getFolders().user.createDirectory();
    juce::Array<juce::File> files;

    for (int i = 0; i < numScannedPresets; ++i)
    {
        files.add (presets.getFolders().user.getChildFile ("scanned " + juce::String (i) + ".tpre"));

        if (presets.writePresetText (files.getLast(), text).failed())
            state.SkipWithError ("a preset could not be written");
    }

    reportBytes (state, static_cast<size_t> (text.getNumBytesAsUTF8()) * numScannedPresets);
    return files;
}

/** Rewrites each file in place with the bytes it holds, as a save over it would. */
void rewriteInPlace (const juce::Array<juce::File>& files)
{
    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        juce::FileOutputStream out (file);
        out.setPosition (0);
        out.write (bytes.getData(), bytes.getSize());
    }
}

/** A rescan that must read every file: each was rewritten in place just before it. */
void scanNewPresetsFirstInstance (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryFolders folders;
    Riffloom2AudioProcessor processor{folders.locations()};
    const auto files = writeScannedPresets (processor, state);
    auto& presets = processor.getPresetManager();

    for (auto _ : state)
    {
        state.PauseTiming();
        rewriteInPlace (files);
        state.ResumeTiming();
        presets.rescanPresets();
    }

    if (presets.getNumPresets() != numScannedPresets + 1)
        state.SkipWithError ("the scan did not list the presets");
}

/** A later processor of the process constructed (its scan included) over the same unchanged files. */
void scanKnownPresetsLaterInstance (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryFolders folders;
    std::unique_ptr<Riffloom2AudioProcessor> first;
    first = std::make_unique<Riffloom2AudioProcessor> (folders.locations());
    writeScannedPresets (*first, state);

    // A file changed within the file system's timestamp resolution of its reading is read again.
    juce::Thread::sleep (2100);
    first->getPresetManager().rescanPresets();

    for (auto _ : state)
    {
        Riffloom2AudioProcessor later{folders.locations()};
        benchmark::DoNotOptimize (later.getNumPrograms());

        if (later.getNumPrograms() != numScannedPresets + 1)
            state.SkipWithError ("the scan did not list the presets");
    }
}

/** The same processor without presets: what a construction costs without any scan of files. */
void constructWithoutPresets (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryFolders folders;

    for (auto _ : state)
    {
        Riffloom2AudioProcessor processor{folders.locations()};
        benchmark::DoNotOptimize (processor.getNumPrograms());
    }
}

/** The largest preset the editors can make: 127 named rows, 32 lanes, and twelve phrases of 32,768
    notes with every setting of every note set (chance, velocity, transpose and octave ranges,
    repeat), their lanes a curved point every sixteenth. */
void fillLargestPresetState (Riffloom2AudioProcessor& processor)
{
    auto& phrases = processor.getPhraseManager();
    setLargestRowsAndLanes (phrases);

    juce::Random random (59);
    juce::Array<mirel::MidiSequence> filled;

    for (int p = 0; p < Riffloom2AudioProcessor::numPhrases; ++p)
    {
        auto phrase = phrases.createDefaultPhrase();
        const auto steps = (scannedPresetNotes + maximumRows - 1) / maximumRows;
        phrase.setLength (steps * stepTicks);

        for (int i = 0; i < scannedPresetNotes; ++i)
        {
            mirel::SequenceNote note (i % maximumRows, {1, 127}, (i / maximumRows) * stepTicks, stepTicks - 1,
                                      1 + i % 16);
            note.chance = 1 + i % 99;
            note.transposeMin = -24;
            note.transposeMax = 24;
            note.octaveMin = -4;
            note.octaveMax = 4;
            note.repeat = i % 2 == 0 ? mirel::NoteRepeat (mirel::NoteRepeat::Equal, 16)
                                     : mirel::NoteRepeat (mirel::NoteRepeat::Sync, 103);
            phrase.getNotes().add (note);
        }

        for (auto& lane : phrase.getLanes())
        {
            const auto& type = lane.getType();

            for (int tick = 0, k = 0; tick < phrase.getLength(); tick += stepTicks, ++k)
                lane.getPoints().add ({tick, k % 2 == 0 ? type.getMinimumValue() : type.getMaximumValue(),
                                       juce::jmin (random.nextFloat(), 0.9999999f), k % 3});
        }

        phrase.sortAndUpdate();
        filled.add (phrase);
    }

    phrases.restorePhrases (filled, nullptr);
}

struct LargestPresetFixture
{
    LargestPresetFixture()
    {
        fillLargestPresetState (processor);
        file.getParentDirectory().createDirectory();
        presets.setSaveFileChooser (
            [this] (const juce::File&, std::function<void (const juce::File&)> completion)
            { completion (file); });
    }

    /** True when the last save wrote the file and made it current. */
    bool save()
    {
        presets.savePreset ("largest", "<description>", "a, b", "me");

        while (processor.getToastManager().getNumToasts() > 0)
            processor.getToastManager().removeToast (0);

        return presets.getCurrentPreset().path == file.getFullPathName();
    }

    /** Saves the preset for a load benchmark and gives its index in the list. */
    int saveForLoading (benchmark::State& state)
    {
        if (!save())
            state.SkipWithError ("the largest preset was not saved");

        return presets.getCurrentPresetIndex();
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryFolders folders;
    Riffloom2AudioProcessor processor{folders.locations()};
    tarnwick::PresetManager& presets = processor.getPresetManager();
    const juce::File file = presets.getFolders().user.getChildFile ("largest.tpre");
};

void saveLargestPreset (benchmark::State& state)
{
    LargestPresetFixture fixture;
    const PeakMemory peak (state);

    for (auto _ : state)
        if (!fixture.save())
            state.SkipWithError ("the largest preset was not saved");

    reportBytes (state, static_cast<size_t> (fixture.file.getSize()));
}

void loadLargestPreset (benchmark::State& state)
{
    LargestPresetFixture fixture;
    const auto index = fixture.saveForLoading (state);
    const PeakMemory peak (state);

    // Chosen while another preset plays, as a user picks it: "Initial Patch" is loaded first.
    for (auto _ : state)
    {
        state.PauseTiming();
        fixture.presets.loadPreset (0);
        state.ResumeTiming();

        if (!fixture.presets.loadPreset (index))
            state.SkipWithError ("the largest preset did not load");
    }

    if (fixture.processor.getPhraseManager().getSequence (11).getNumNotes() != scannedPresetNotes)
        state.SkipWithError ("the preset did not restore the phrases");

    reportBytes (state, static_cast<size_t> (fixture.file.getSize()));
}

void loadLargestPresetOverItself (benchmark::State& state)
{
    LargestPresetFixture fixture;
    const auto index = fixture.saveForLoading (state);
    const PeakMemory peak (state);

    // Picked again while it plays: every phrase the preset holds is the one already there.
    for (auto _ : state)
        if (!fixture.presets.loadPreset (index))
            state.SkipWithError ("the largest preset did not load");

    reportBytes (state, static_cast<size_t> (fixture.file.getSize()));
}
} // namespace

BENCHMARK (scanNewPresetsFirstInstance)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (scanKnownPresetsLaterInstance)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (constructWithoutPresets)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (saveLargestPreset)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (loadLargestPreset)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (loadLargestPresetOverItself)->Unit (benchmark::kMillisecond)->Iterations (2);
