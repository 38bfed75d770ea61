#include "HeadlessArdour.h"
#include "JucePrinters.h"

#include <gtest/gtest.h>

using riffloom::test::HeadlessArdour;
using riffloom::test::linesAfter;

namespace
{
/** The "Steps" user preset over the test input's chord (60, 64, 67) at Ardour's 120 bpm and
    48 kHz, one four-beat loop of 96,000 samples from `start`: "sample status data1 data2". */
juce::StringArray stepsLoop (int start)
{
    const std::initializer_list<std::tuple<int, int, int, int>> events = {
        {0, 0x90, 60, 100},    {24000, 0x80, 60, 0}, {24000, 0x90, 64, 80}, {36000, 0x80, 64, 0},
        {48000, 0x90, 67, 90}, {72000, 0x80, 67, 0}, {72000, 0x90, 60, 70}, {78000, 0x80, 60, 0},
    };

    juce::StringArray lines;
    for (const auto& [sample, status, data1, data2] : events)
        lines.add (juce::String (start + sample) + " " + juce::String (status) + " " + juce::String (data1)
                   + " " + juce::String (data2));
    return lines;
}

/** The logged events that start in [from, to). */
juce::StringArray eventsBetween (const juce::StringArray& lines, int from, int to)
{
    juce::StringArray result;
    for (const auto& event : linesAfter (lines, "event "))
        if (const auto sample = event.upToFirstOccurrenceOf (" ", false, false).getIntValue();
            sample >= from && sample < to)
            result.add (event);
    return result;
}

/** Every parameter and the last program a dump printed, by name. */
juce::StringPairArray dumped (const juce::StringArray& lines)
{
    juce::StringPairArray values;
    for (const auto& line : linesAfter (lines, "param "))
        values.set (line.upToLastOccurrenceOf ("=", false, false),
                    line.fromLastOccurrenceOf ("=", false, false));
    values.set ("program", linesAfter (lines, "program=").joinIntoString ("|"));
    return values;
}

/** One line for each value that came back other than saved. */
juce::String differences (const juce::StringPairArray& saved, const juce::StringPairArray& reopened)
{
    juce::StringArray lines;
    for (const auto& name : saved.getAllKeys())
        if (saved[name] != reopened[name])
            lines.add ("  " + name + ": saved " + saved[name] + ", reopened " + reopened[name]);
    return lines.joinIntoString ("\n");
}

juce::String phrasesOf (const std::unique_ptr<juce::XmlElement>& state)
{
    auto* sequences = state != nullptr ? state->getChildByName ("sequences") : nullptr;
    return sequences != nullptr ? sequences->toString (juce::XmlElement::TextFormat().withoutHeader())
                                : juce::String();
}
} // namespace

// A chord held from before the transport starts plays the phrase from its first beat on; one
// held after the start plays it in full from the next loop on.
class ArdourPlayback : public testing::TestWithParam<const char*>
{
};

TEST_P (ArdourPlayback, PlaysThePhraseOverTheHeldChord)
{
    HeadlessArdour ardour;
    const auto lines = ardour.create ({"program", "Steps", "play", GetParam(), "4.3"});
    const auto heldBefore = juce::String (GetParam()) == "before";

    auto expected = heldBefore ? stepsLoop (0) : juce::StringArray();
    expected.addArray (stepsLoop (96000));

    EXPECT_EQ (eventsBetween (lines, heldBefore ? 0 : 96000, 192000), expected);
}

INSTANTIATE_TEST_SUITE_P (ChordHeld, ArdourPlayback, testing::Values ("before", "after"),
                          [] (const auto& test)
                          { return juce::String (test.param).toStdString() + "TheStart"; });

// Values set, a program chosen (Ardour records it as the session's last program and sets it
// first when it reopens the session), values set again: the user's values and phrases are what
// every reopen brings back, also after a save of a reopened session.
class ArdourReopen : public testing::TestWithParam<const char*>
{
};

TEST_P (ArdourReopen, KeepsEveryValueAndPhraseAsSaved)
{
    HeadlessArdour ardour;
    const auto saved = dumped (ardour.create ({"set",
                                               "Random Velocity",
                                               "0.3",
                                               "set",
                                               "Swing",
                                               "0.2",
                                               "set",
                                               "Key Lock",
                                               "1",
                                               "program",
                                               GetParam(),
                                               "set",
                                               "Random Velocity",
                                               "0.5",
                                               "set",
                                               "Swing",
                                               "0.5",
                                               "set",
                                               "Generation Density",
                                               "0.6",
                                               "set",
                                               "Velocity High",
                                               "0.9",
                                               "dump",
                                               "save"}));
    ASSERT_EQ (saved["Random Velocity"], "0.5000");
    ASSERT_EQ (saved["Swing"], "0.5000");
    ASSERT_EQ (saved["program"], GetParam());
    const auto savedPhrases = phrasesOf (ardour.savedProductState());
    ASSERT_TRUE (savedPhrases.isNotEmpty()) << "the saved session holds no phrases of the plug-in";

    for (const auto* reopen : {"the first reopen", "a second save and reopen"})
    {
        const auto reopened = dumped (ardour.reopen ({"dump", "save"}));
        const auto changed = differences (saved, reopened);
        EXPECT_TRUE (changed.isEmpty()) << "Values other than saved after " << reopen << ":\n" << changed;
        EXPECT_EQ (phrasesOf (ardour.savedProductState()), savedPhrases)
            << "Phrases other than saved after " << reopen;
    }
}

INSTANTIATE_TEST_SUITE_P (LastProgram, ArdourReopen, testing::Values ("Sparkle", "Steps", "Initial Patch"),
                          [] (const auto& test)
                          { return juce::String (test.param).removeCharacters (" ").toStdString(); });

// Ardour turns a MIDI program change on the track into the program parameter, set inside the
// plug-in's process call; Ardour 7.3 always selects program 0, "Initial Patch". Ardour times
// each process call of the plug-in: the one that carried the change stays within the cycle.
TEST (ArdourProgramChange, LoadsTheProgramWithinTheCycleThatCarriesIt)
{
    HeadlessArdour ardour;
    const auto lines =
        ardour.create ({"program", "Sparkle", "play", "before", "1", "dump", "programchange", "dump"});

    const auto randomVelocity = linesAfter (lines, "param Random Velocity=");
    ASSERT_EQ (randomVelocity.size(), 2);
    EXPECT_EQ (randomVelocity[0], "0.0945") << "Sparkle's Random Velocity is 12 of 127";
    EXPECT_EQ (randomVelocity[1], "0.0000") << "the program change did not load Initial Patch";

    const auto timing = linesAfter (lines, "process ");
    ASSERT_EQ (timing.size(), 1);
    const auto longest = timing[0].fromFirstOccurrenceOf ("max=", false, false).getIntValue();
    const auto cycle = timing[0].fromFirstOccurrenceOf ("cycle=", false, false).getIntValue();
    EXPECT_GT (cycle, 0);
    EXPECT_LT (longest, cycle) << "The process call that carried the program change took " << longest
                               << " us of a " << cycle << " us cycle";
}
