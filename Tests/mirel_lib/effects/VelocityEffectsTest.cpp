/*
 * Runs small hand-made MIDI buffers through four effects (a velocity randomiser, a velocity
 * scaler, a note range clipper and a note latcher) and checks what each leaves in the same buffer.
 * Settings are made before processBlock is called, either by parameter index or by setter. The
 * randomiser draws from a juce::Random that the test seeds and owns, so its results repeat from
 * run to run. The tests share one audio buffer, because their expectations look only at the MIDI.
 */
#include "MidiTestHelpers.h"

#include <gtest/gtest.h>
#include <mirel_lib/mirel_lib.h>

using namespace riffloom::test;

namespace
{
juce::AudioBuffer<float> audio (2, 64);

// Puts the same message through the randomiser 2000 times and returns the extremes. Callers
// compare them for equality, so both ends must really turn up: with 21 equally likely velocities,
// missing one in 2000 draws is practically impossible.
std::pair<int, int> velocityBoundsOverManyDraws (mirel::VelocityRandomiser& randomiser,
                                                 juce::MidiMessage note)
{
    // Both start outside the MIDI range of 0 to 127, so the first draw replaces both.
    int lowest = 128, highest = -1;

    for (int i = 0; i < 2000; ++i)
    {
        // The buffer is rebuilt for each draw, because processBlock changes the velocity in place
        // and a reused buffer would let the offsets add up.
        auto midi = makeBuffer ({{0, note}});
        randomiser.processBlock (audio, midi);
        const auto velocity = (int)(*midi.begin()).data[2];
        lowest = std::min (lowest, velocity);
        highest = std::max (highest, velocity);
    }

    return {lowest, highest};
}
} // namespace

TEST (VelocityRandomiser, StaysWithinTheAmountAndTheMidiRange)
{
    juce::Random random (42);
    mirel::VelocityRandomiser randomiser (random);
    randomiser.setParameter (0, 10.4f);
    randomiser.setParameter (1, 99.0f); // not a parameter of the randomiser
    EXPECT_EQ (randomiser.getAmount(), 10);

    // 125 plus or minus 10 reaches from 115 to 135, and the top is cut at 127.
    EXPECT_EQ (velocityBoundsOverManyDraws (randomiser, on (1, 60, 125)), std::make_pair (115, 127));
    EXPECT_EQ (velocityBoundsOverManyDraws (randomiser, on (1, 60, 64)), std::make_pair (54, 74));
    // A release velocity is varied too, and unlike a note-on it may reach 0: 3 - 10 is held at 0,
    // 3 + 10 gives 13.
    EXPECT_EQ (velocityBoundsOverManyDraws (randomiser, off (1, 60, 3)), std::make_pair (0, 13));
}

TEST (VelocityRandomiser, NeverTurnsANoteOnIntoANoteOffOrBack)
{
    juce::Random random (7);
    mirel::VelocityRandomiser randomiser (random);
    randomiser.setParameter (0, 127.0f);

    // The amount of 127 can push 1 far below 0, but a note-on stops at 1, since MIDI reads a
    // note-on of velocity 0 as a note-off.
    EXPECT_EQ (velocityBoundsOverManyDraws (randomiser, on (1, 60, 1)).first, 1);
    EXPECT_EQ (velocityBoundsOverManyDraws (randomiser, on (1, 60, 0)), std::make_pair (0, 0));
}

TEST (VelocityRandomiser, DrawsOncePerNoteMessageAndNotForAnEmptyBlock)
{
    // Both generators start from the same seed. The reference repeats the draws the randomiser
    // should have made, so equal next values prove that the count was right.
    juce::Random random (3), reference (3);
    mirel::VelocityRandomiser randomiser (random);

    juce::MidiBuffer empty;
    randomiser.processBlock (audio, empty);
    auto midi = makeBuffer ({{0, on (1, 60, 100)}, {1, cc (1, 7, 1)}, {2, off (1, 60)}});
    randomiser.processBlock (audio, midi);

    EXPECT_EQ (describe (midi), (Lines{"0: on 1 60 100", "1: cc 1 7 1", "2: off 1 60 0"}));
    // One draw each for the note-on and the note-off, none for the controller or the empty block.
    // nextInt (1) can only return 0 but still moves the generator on by a step.
    reference.nextInt (1);
    reference.nextInt (1);
    EXPECT_EQ (random.nextInt(), reference.nextInt());
}

TEST (VelocityScaler, MapsVelocitiesOntoItsRange)
{
    struct Case
    {
        // Low may lie above high, which turns the mapping over: with 100 and 20, velocity 0 gives
        // 100 and velocity 127 gives 20.
        float low, high;
        juce::MidiMessage input;
        int expected;
    };

    // The rows fit a straight line from low at velocity 0 to high at velocity 127. For example, 64
    // in the range 0 to 100 gives 64 * 100 / 127 = 50.4, stored as 50.
    const Case cases[] = {
        {0, 127, on (1, 60, 1), 1},
        {0, 127, on (1, 60, 127), 127},
        {0, 127, on (1, 60, 77), 77},
        {64, 64, on (1, 60, 1), 64},
        {64, 64, off (1, 60, 0), 64},
        {100, 20, on (1, 60, 127), 20},
        {100, 20, off (1, 60, 0), 100},
        {0, 100, on (1, 60, 64), 50},
        {20, 100, on (1, 60, 127), 100},
        // A note-on is never scaled down to a note-off...
        {0, 0, on (1, 60, 100), 1},
        {127, 0, on (1, 60, 127), 1},
        {0, 1, on (1, 60, 50), 1},
        // ...and a note-on of velocity 0 stays a note-off.
        {100, 20, on (1, 60, 0), 0},
    };

    for (const auto& c : cases)
    {
        mirel::VelocityScaler scaler;
        scaler.setParameter (0, c.low);
        scaler.setParameter (1, c.high);
        auto midi = makeBuffer ({{5, c.input}});
        scaler.processBlock (audio, midi);
        EXPECT_EQ ((int)(*midi.begin()).data[2], c.expected)
            << c.low << "/" << c.high << " on " << describe (5, c.input.getRawData(), 3);
    }
}

TEST (NoteRangeClipper, PassesOnlyNotesInsideTheRange)
{
    mirel::NoteRangeClipper clipper;
    auto all = makeBuffer ({{0, on (1, 0, 100)},
                            {1, on (1, 59, 100)},
                            {2, on (1, 60, 100)},
                            {3, off (1, 60)},
                            {4, on (1, 61, 100)},
                            {5, on (1, 127, 100)},
                            {6, cc (1, 7, 10)}});

    auto midi = all;
    clipper.processBlock (audio, midi);
    EXPECT_EQ (describe (midi), describe (all));

    // Both ends belong to the range, so 60 to 60 still passes note 60, while its neighbours 59 and
    // 61 go.
    clipper.setHigh (60);
    clipper.setLow (60);
    midi = all;
    clipper.processBlock (audio, midi);
    EXPECT_EQ (describe (midi), (Lines{"2: on 1 60 100", "3: off 1 60 0", "6: cc 1 7 10"}));
}

// The end set last wins. Low 80 pulls high up from 70, then high 10 pulls low down from 80. The
// pull is not undone later: raising high to 90 leaves low at 10.
TEST (NoteRangeClipper, EndsDragEachOtherAlong)
{
    mirel::NoteRangeClipper clipper;
    clipper.setHigh (70);
    clipper.setLow (80);
    EXPECT_EQ (std::make_pair (clipper.getLow(), clipper.getHigh()), std::make_pair (80, 80));
    clipper.setHigh (10);
    EXPECT_EQ (std::make_pair (clipper.getLow(), clipper.getHigh()), std::make_pair (10, 10));
    clipper.setHigh (90);
    EXPECT_EQ (std::make_pair (clipper.getLow(), clipper.getHigh()), std::make_pair (10, 90));
}

TEST (MidiEffects, LeaveControllersPitchBendAndSysExAlone)
{
    const juce::uint8 sysex[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    const auto others = makeBuffer ({{0, cc (2, 1, 64)},
                                     {1, juce::MidiMessage::pitchWheel (3, 0)},
                                     {2, juce::MidiMessage::createSysExMessage (sysex, sizeof (sysex))},
                                     {3, juce::MidiMessage::channelPressureChange (1, 50)}});

    juce::Random random (1);
    mirel::NoteLatcher latcher;
    mirel::VelocityRandomiser randomiser (random);
    mirel::VelocityScaler scaler;
    mirel::NoteRangeClipper clipper;
    // These settings would change or remove notes, so an untouched buffer is not just the result
    // of neutral defaults. Controller number 1, for instance, would fall below the clipper's low
    // end of 100 if it were taken for a note number.
    randomiser.setParameter (0, 50.0f);
    scaler.setParameter (0, 100.0f);
    clipper.setLow (100);

    for (auto* effect :
         std::initializer_list<juce::AudioProcessor*>{&latcher, &randomiser, &scaler, &clipper})
    {
        auto midi = others;
        effect->processBlock (audio, midi);
        EXPECT_EQ (describe (midi), describe (others));
    }
}
