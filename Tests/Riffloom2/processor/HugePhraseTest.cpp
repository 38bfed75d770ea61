#include "PeakResidentMemory.h"
#include "ProcessorTestSupport.h"
#include "RiffloomIds.h"
#include "editor/EditorCommands.h"
#include "generator/GenerationModes.h"
#include "generator/PhraseGenerator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

using namespace riffloom::test;
namespace ids = RiffloomIds::Parameters;

namespace
{
constexpr int barTicks = 3840;
constexpr int samplesPerBar = 88200; // 4/4 at 120 bpm and 44.1 kHz

/** The bound on what loading and playing a phrase may add to the peak.

    What the renderer and the player hold at once (see AdvancedSequenceManager::maxWindowEvents):
    the window playing, queueCapacity queued, one arriving and the one the renderer makes, each of
    at most maxWindowEvents plus one quarter note of events. No phrase here sends more than four
    events a tick (a note off and on each tick, a change each tick on each of two lanes), and a
    window's vector may have twice the room it fills: 16 MB. A margin of 112 MB (128 MB in all)
    covers the processor's own allocations, reading the chunk and what grows with the phrase's notes
    and points (state tree, stored phrase, layout), which the generator settings keep to tens of
    thousands. Before windowed rendering each of these phrases took hundreds of MB or aborted. */
constexpr long maxPeakGrowthKb = []
{
    constexpr long windows = mirel::MidiMessageSequencePlayer::queueCapacity + 3;
    constexpr long eventsPerWindow =
        mirel::AdvancedSequenceManager::maxWindowEvents + 4 * mirel::PassRenderer::windowGrain;
    constexpr long renderingBytes = 2 * windows * eventsPerWindow * (long)sizeof (juce::MidiMessage);
    constexpr long marginBytes = 112L << 20;
    return (renderingBytes + marginBytes) >> 10;
}();

/** The note repeat rate with the fewest ticks. */
mirel::NoteLength finestRate()
{
    auto finest = mirel::NoteLength::getAll().getFirst();

    for (const auto& length : mirel::NoteLength::getAll())
        if (length.getTicks() < finest.getTicks())
            finest = length;

    return finest;
}

void setParameter (Riffloom2AudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** What the Generate button makes of an empty phrase of the given metre and length: every row
    unlocked, every controller lane enabled at laneDensity over its whole range. */
mirel::MidiSequence generated (Riffloom2AudioProcessor& processor, mirel::TimeSignature metre, int length,
                               std::initializer_list<std::pair<const char*, float>> settings, int laneDensity)
{
    for (const auto& [id, value] : settings)
        setParameter (processor, id, value);

    for (auto lane : processor.getGenerationSettings())
    {
        lane.setProperty (RiffloomIds::Generation::enable, 1, nullptr);
        lane.setProperty (RiffloomIds::Generation::density, laneDensity, nullptr);
    }

    auto& phrases = processor.getPhraseManager();
    auto phrase = phrases.createDefaultPhrase();
    phrase.setTimeSignature (metre);
    phrase.setLength (length);

    PhraseGenerator generator;
    generator.setSeed (7);
    return generator.generate (phrase, processor.getValueTreeState(),
                               EditorCommands::getUnlockedRows (phrases.getRows()),
                               consts::RegenerationMode::Phrase, processor.getGenerationSettings());
}

struct HugePhrase
{
    const char* name;
    std::function<mirel::MidiSequence (Riffloom2AudioProcessor&)> make;
};

const HugePhrase hugePhrases[] = {
    {"a row loop of one tick over 9999 bars",
     [] (Riffloom2AudioProcessor& p)
     {
         auto phrase = p.getPhraseManager().createDefaultPhrase();
         phrase.setLength (9999 * barTicks);
         phrase.getNotes().add (mirel::SequenceNote (0, {100, 100}, 0, 1, 1));
         phrase.sortAndUpdate();
         phrase.setRowLoop (0, {0, 1});
         return phrase;
     }},
    {"a whole-length note repeated at the finest Sync rate over 9999 bars",
     [] (Riffloom2AudioProcessor& p)
     {
         auto phrase = p.getPhraseManager().createDefaultPhrase();
         phrase.setLength (9999 * barTicks);
         mirel::SequenceNote note (0, {100, 100}, 0, phrase.getLength(), 1);
         note.repeat = mirel::NoteRepeat (mirel::NoteRepeat::Sync, finestRate().getId());
         phrase.getNotes().add (note);
         phrase.sortAndUpdate();
         return phrase;
     }},
    {"a generated 999-bar phrase with pitch-bend and controller lanes",
     [] (Riffloom2AudioProcessor& p)
     {
         // Lanes at full density: a point every sixteenth, a change nearly every tick between.
         return generated (p, {4, 4}, 999 * barTicks, {}, 100);
     }},
    {"the longest phrase Generate allows",
     [] (Riffloom2AudioProcessor& p)
     {
         // 9999 bars of 32/1, the length control's limit. One whole note in five and a lane point
         // in 100 sixteenths (the lowest lane density) keep the phrase itself to some 64 000 notes
         // and 100 000 points.
         return generated (p, {32, 1}, 9999 * 32 * barTicks,
                           {{ids::generationPolyphony, (float)PolyphonyMode::Mono},
                            {ids::generationNoteLength, 5.0f},
                            {ids::generationNoteDensity, 20.0f}},
                           1);
     }},
};

juce::MidiBuffer chord (bool down)
{
    juce::MidiBuffer buffer;

    for (auto note : {60, 64, 67})
        buffer.addEvent (down ? on (1, note, 100) : off (1, note), 0);

    return buffer;
}

/** The first note start at or after tick (in the phrase's loop), or nothing. */
std::optional<int> firstStartFrom (const mirel::MidiSequence& phrase, int tick)
{
    for (const auto& note : phrase.getNotes())
        if (note.timestamp >= tick)
            return note.timestamp;

    return {};
}

void playAcrossJumps (const HugePhrase& huge)
{
    SCOPED_TRACE (huge.name);
    juce::MemoryBlock chunk;
    mirel::MidiSequence stored;

    {
        ProcessorHarness source;
        source.setPhrase (0, huge.make (source.processor));
        source.processor.getStateInformation (chunk);
        stored = source.processor.getPhraseManager().getSequence (0);
    }

    ProcessorHarness h;
    // Where the kernel refuses the reset, the peak of building the phrase hides part of the growth.
    resetPeakResident();
    const auto peakBefore = peakResidentKb();
    h.processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    chunk.reset();

    NoteLedger ledger;
    h.process (chord (true));

    // From the start, far forward into the middle, then back to bar 1 as a host loop would.
    const auto lengthInBars = stored.getLength() / barTicks;
    const std::pair<const char*, int> stretches[] = {{"from the start", 0},
                                                     {"after the jump forward", lengthInBars / 2},
                                                     {"after the jump back to bar 1", 0}};

    for (const auto& [where, bar] : stretches)
    {
        SCOPED_TRACE (where);
        h.playHead.play (bar * 4.0);

        // At least two bars, and on until a note-on comes out: a generated phrase can rest for a
        // few bars.
        constexpr int minBars = 2, maxBars = 16;
        auto noteOns = 0;

        for (auto block = 0; block * ProcessorHarness::blockSize < maxBars * samplesPerBar; ++block)
        {
            const auto output = h.process();
            ledger.take (output);

            for (const auto metadata : output)
                noteOns += mirel::isSoundingNoteOn (metadata.data, metadata.numBytes) ? 1 : 0;

            if (noteOns > 0 && block * ProcessorHarness::blockSize >= minBars * samplesPerBar)
                break;
        }

        EXPECT_GT (noteOns, 0) << "silence; the phrase's next note start is at tick "
                               << firstStartFrom (stored, bar * barTicks).value_or (-1);
    }

    ledger.take (h.process (chord (false)));
    h.playHead.stop();

    for (auto block = 0; block < 4; ++block)
        ledger.take (h.process());

    EXPECT_EQ (ledger.faults, Lines{});
    EXPECT_EQ (ledger.stillSounding(), Lines{});

    const auto growthKb = peakResidentKb() - peakBefore;
    ::testing::Test::RecordProperty ("peak_growth_kb", std::to_string (growthKb));

    // The whole phrase came through the chunk (the reader cuts lengths beyond the limit).
    const auto loaded = h.processor.getPhraseManager().getSequence (0);
    EXPECT_EQ (loaded.getLength(), stored.getLength());
    EXPECT_EQ (loaded.getNumNotes(), stored.getNumNotes());

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Sanitizer shadow memory swells what is resident.
#else
    ASSERT_GE (peakBefore, 0) << "no VmHWM in /proc/self/status";
    EXPECT_LT (growthKb, maxPeakGrowthKb) << "kB of peak resident memory";
#endif
}
} // namespace

// One test per phrase: each runs in its own process under CTest, so each measures its own peak.
TEST (HugePhrase, ARowLoopOfOneTickPlaysAcrossJumpsInBoundedMemory) { playAcrossJumps (hugePhrases[0]); }

TEST (HugePhrase, TheFinestSyncRepeatPlaysAcrossJumpsInBoundedMemory) { playAcrossJumps (hugePhrases[1]); }

TEST (HugePhrase, AGeneratedPhraseWithDenseLanesPlaysAcrossJumpsInBoundedMemory)
{
    playAcrossJumps (hugePhrases[2]);
}

TEST (HugePhrase, TheLongestGeneratedPhrasePlaysAcrossJumpsInBoundedMemory)
{
    playAcrossJumps (hugePhrases[3]);
}
