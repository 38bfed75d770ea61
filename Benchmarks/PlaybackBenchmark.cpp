#include <mirel_lib/mirel_lib.h>

#include <benchmark/benchmark.h>

namespace
{
/** Four lanes of S-curves and single bends between alternating extremes, one point per
    step: two controllers, pitch bend on two channels. */
void addCurvedLanes (mirel::MidiSequence& phrase, int step)
{
    const mirel::ControllerLane::LaneType types[] = {{mirel::ControllerLane::ControllerChange, 1, 1},
                                                     {mirel::ControllerLane::ControllerChange, 74, 1},
                                                     {mirel::ControllerLane::PitchBend, -1, 1},
                                                     {mirel::ControllerLane::PitchBend, -1, 2}};
    int laneIndex = 0;

    for (const auto& type : types)
    {
        mirel::ControllerLane lane (type);
        const auto low = type.kind == mirel::ControllerLane::ControllerChange ? 0 : -8192;
        const auto high = type.kind == mirel::ControllerLane::ControllerChange ? 127 : 8191;
        int k = 0;

        for (juce::int64 tick = 0; tick <= phrase.getLength(); tick += step, ++k)
            lane.getPoints().add ({(int)tick, (k % 2 == 0) ? low : high, 0.25f + 0.1f * (float)laneIndex,
                                   1 + (k + laneIndex) % 2});

        phrase.getLanes().add (lane);
        ++laneIndex;
    }

    phrase.sortAndUpdate();
}

/** Rows 0..126 full of 1/128 notes over one 4/4 bar, each split into 16 equal repeats,
    with velocity, transpose and octave ranges, and four curved lanes. */
mirel::MidiSequence makeDensestPhrase()
{
    mirel::MidiSequence phrase;
    phrase.setTaggedOutput (true);

    for (int row = 0; row < 127; ++row)
    {
        for (int tick = 0; tick < 3840; tick += 30)
        {
            mirel::SequenceNote note (row, {1, 127}, tick, 30, 1 + row % 16);
            note.transposeMin = -24;
            note.transposeMax = 24;
            note.octaveMin = -4;
            note.octaveMax = 4;
            note.repeat = mirel::NoteRepeat (mirel::NoteRepeat::Equal, 16);
            phrase.getNotes().add (note);
        }
    }

    addCurvedLanes (phrase, 240);
    return phrase;
}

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
BENCHMARK (playOneBlock)->Unit (benchmark::kMicrosecond);
