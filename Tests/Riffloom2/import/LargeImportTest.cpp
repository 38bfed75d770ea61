#include "PeakResidentMemory.h"
#include "ProcessorTestSupport.h"
#include "import/MidiPhraseImport.h"
#include "import/Version1PresetReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

using namespace riffloom::test;

namespace
{
/** What one import may add to the process's peak resident memory. Before, a 1.3 MB MIDI file
    of 200,000 notes added 131 MB and a 3.5 MB version-1 file of 230,000 notes 151 MB. */
constexpr long maxPeakGrowthKb = 100 * 1024;

void expectBoundedPeakGrowth (long peakBeforeKb)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    juce::ignoreUnused (peakBeforeKb); // sanitizer shadow memory swells what is resident
#else
    ASSERT_GE (peakBeforeKb, 0) << "no VmHWM in /proc/self/status";
    const auto growthKb = peakResidentKb() - peakBeforeKb;
    ::testing::Test::RecordProperty ("peak_growth_kb", std::to_string (growthKb));
    EXPECT_LT (growthKb, maxPeakGrowthKb) << "kB of peak resident memory";
#endif
}

using Note = std::tuple<int, int, int>; // start, row, length

std::vector<Note> notesOf (const mirel::MidiSequence& phrase)
{
    std::vector<Note> notes;
    for (const auto& note : phrase.getNotes())
        notes.emplace_back (note.timestamp, note.number, note.length);
    std::sort (notes.begin(), notes.end());
    return notes;
}

constexpr int chordSteps = 50000;
constexpr int chordSize = 4;

int chordPitch (int step, int voice) { return 36 + (step * 7 + voice * 5) % 60; }

/** 200,000 notes, four at a time on every sixteenth (96 ticks per quarter), 60 pitches. */
juce::File writeLargeMidiFile()
{
    juce::MidiMessageSequence track;

    for (int step = 0; step < chordSteps; ++step)
        for (int voice = 0; voice < chordSize; ++voice)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, chordPitch (step, voice), (juce::uint8)100),
                            step * 24);
            track.addEvent (juce::MidiMessage::noteOff (1, chordPitch (step, voice)), step * 24 + 20);
        }

    auto file = makeTemporaryFolder ("midi").getChildFile ("large.mid");
    EXPECT_TRUE (writeMidiFile (track, 96, file));
    return file;
}
} // namespace

// One test per file: each runs in its own process under CTest, so each measures its own peak.
TEST (LargeImport, AMidiFileOfTwoHundredThousandNotesImportsWholeInBoundedMemory)
{
    const auto file = writeLargeMidiFile();
    ProcessorHarness h;
    auto& phrases = h.processor.getPhraseManager();

    resetPeakResident();
    const auto peakBefore = peakResidentKb();
    ASSERT_TRUE (importMidiFileAsCurrentPhrase (file, phrases).read);
    expectBoundedPeakGrowth (peakBefore);

    std::vector<Note> expected;
    for (int step = 0; step < chordSteps; ++step)
        for (int voice = 0; voice < chordSize; ++voice)
            expected.emplace_back (step * 240, chordPitch (step, voice) - 36, 200);
    std::sort (expected.begin(), expected.end());

    const auto phrase = phrases.getSequence (0);
    EXPECT_EQ (phrase.getLength(), chordSteps * 240);
    EXPECT_TRUE (notesOf (phrase) == expected) << phrase.getNumNotes() << " notes";
    EXPECT_EQ (phrases.getNumRows(), 60);
}

TEST (LargeImport, AVersion1FileOfTwoHundredThirtyThousandNotesImportsWholeInBoundedMemory)
{
    // Sixteenth steps (speed 5), 4800 steps: every note lies inside the phrase.
    constexpr int numItems = 230000;
    juce::MemoryOutputStream items;
    std::vector<Note> expected;

    for (int i = 0; i < numItems; ++i)
    {
        items << juce::String (1 + i % 17) << "|" << juce::String (i * 2) << "|100|1 ";
        expected.emplace_back (i * 5, 16 - i % 17, 5);
    }

    std::sort (expected.begin(), expected.end());
    const auto text = "<riffloom><PARAM id=\"speed\" value=\"5\"/><PARAM id=\"steps\" value=\"4800\"/>"
                      "<SEQUENCE:0 sequence=\""
                      + items.toString() + "\"/></riffloom>";
    ProcessorHarness h;

    resetPeakResident();
    const auto peakBefore = peakResidentKb();
    Version1PresetReader reader;
    h.processor.importVersion1Preset (reader.read (text));
    expectBoundedPeakGrowth (peakBefore);

    const auto phrase = h.processor.getPhraseManager().getSequence (0);
    EXPECT_EQ (phrase.getLength(), 4800 * 240);
    EXPECT_TRUE (notesOf (phrase) == expected) << phrase.getNumNotes() << " notes";
}
