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

namespace
{
mirel::ControllerLane laneOf (mirel::ControllerLane::LaneType type,
                              std::initializer_list<mirel::ControllerPoint> points)
{
    mirel::ControllerLane lane (type);

    for (const auto& point : points)
        lane.getPoints().add (point);

    return lane;
}

/** Four bars of a two-bar phrase with notes on exact samples and between them, a pitch-bend lane of
    single bends and a controller lane of S-curves, from a host that gives each block's position
    from its sample count, as hosts do. Every event as "sample: event", in output order. */
Lines fourBarsInBlocksOf (int blockSize)
{
    using Point = mirel::ControllerPoint;
    using Lane = mirel::ControllerLane;

    ProcessorHarness h;
    h.setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Pitch, 1),
                makeRow (RowTriggerType::Pitch, 2)});

    auto phrase = makePhrase (
        {{0, 0, 480}, {1, 960, 240}, {2, 1001, 999}, {0, 3840, 1920}, {1, 5760, 1}, {2, 7199, 481}}, 7680);
    phrase.getLanes().add (laneOf (
        {Lane::PitchBend, -1, 1},
        {{0, 0}, {1920, 8191, 0.3f, Point::SingleBend}, {5760, -8192, 0.8f, Point::SingleBend}, {7679, 0}}));
    phrase.getLanes().add (
        laneOf ({Lane::ControllerChange, 1, 1},
                {{0, 0}, {3840, 127, 0.5f, Point::SCurve}, {7000, 3, 0.2f, Point::SCurve}}));
    phrase.sortAndUpdate();
    h.setPhrase (0, phrase);
    h.playHead.play();

    Lines lines;
    constexpr int fourBars = 4 * 88200;

    for (int start = 0; start < fourBars; start += blockSize)
    {
        juce::MidiBuffer input;

        if (start == 0)
            for (auto note : {60, 64, 67})
                input.addEvent (on (1, note, 100), 0);

        h.playHead.setPpq (start / 22050.0);

        for (const auto metadata : h.process (input, blockSize))
            if (start + metadata.samplePosition < fourBars)
                lines.push_back (
                    describe (start + metadata.samplePosition, metadata.data, metadata.numBytes));
    }

    return lines;
}
} // namespace

TEST (BlockTiming, NotesAndLanesLandOnTheSameSamplesOverBarsOfTinyBlocks)
{
    const auto reference = fourBarsInBlocksOf (4096);
    ASSERT_GT (reference.size(), 3000u);

    for (const auto blockSize : {1, 7, 64})
    {
        const auto lines = fourBarsInBlocksOf (blockSize);
        const auto [got, expected] =
            std::mismatch (lines.begin(), lines.end(), reference.begin(), reference.end());
        auto differing = 0;

        for (size_t i = 0; i < std::min (lines.size(), reference.size()); ++i)
            differing += lines[i] != reference[i] ? 1 : 0;

        EXPECT_TRUE (got == lines.end() && expected == reference.end())
            << "blocks of " << blockSize << ": " << lines.size() << " events against " << reference.size()
            << ", " << differing << " differ, the first " << (got != lines.end() ? *got : "none")
            << " against " << (expected != reference.end() ? *expected : "none");
    }
}
