#include "ProcessorTestSupport.h"
#include "RiffloomIds.h"

#include <gtest/gtest.h>

using namespace riffloom::test;
namespace ids = RiffloomIds::Parameters;

namespace
{
mirel::SequenceNote phraseNote (int row, int tick, int length)
{
    return mirel::SequenceNote (row, juce::Range<int> (100, 100), tick, length, 1);
}

/** Two passes of a half-bar phrase on a held chord, every event as "sample: event" counted from
    the transport start. Row 0 ends a note at the loop end, row 1 loops every 300 ticks. */
Lines twoPassesInBlocksOf (int blockSize)
{
    ProcessorHarness h;
    h.setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Pitch, 1),
                makeRow (RowTriggerType::Pitch, 2)});

    mirel::MidiSequence phrase;
    phrase.setLength (1920);

    for (const auto& note : {phraseNote (0, 0, 480), phraseNote (0, 1440, 480), phraseNote (1, 100, 100),
                             phraseNote (2, 961, 958), phraseNote (2, 1919, 1)})
        phrase.getNotes().add (note);

    phrase.setRowLoop (1, {0, 300});
    phrase.sortAndUpdate();
    h.setPhrase (0, phrase);
    h.playHead.play();

    Lines lines;
    constexpr int twoPasses = 2 * 44100;

    for (int start = 0; start < twoPasses + 4096; start += blockSize)
    {
        juce::MidiBuffer input;

        if (start == 0)
            for (auto note : {60, 64, 67})
                input.addEvent (on (1, note, 100), 0);

        for (const auto metadata : h.process (input, blockSize))
            if (start + metadata.samplePosition < twoPasses)
                lines.push_back (
                    describe (start + metadata.samplePosition, metadata.data, metadata.numBytes));
    }

    // The events of one sample position in any order: only where they land is compared.
    std::sort (lines.begin(), lines.end(),
               [] (const std::string& a, const std::string& b)
               { return std::make_pair (std::stoi (a), a) < std::make_pair (std::stoi (b), b); });
    return lines;
}
} // namespace

TEST (BlockTiming, EveryBlockSizePlaysTheSameEventsAtTheSameSamples)
{
    const auto reference = twoPassesInBlocksOf (4096);
    ASSERT_FALSE (reference.empty());

    for (const auto blockSize : {1, 7, 64, 441})
        EXPECT_EQ (twoPassesInBlocksOf (blockSize), reference) << blockSize;
}
