#include "HeadlessArdour.h"
#include "JucePrinters.h"

#include <gtest/gtest.h>

#include <vector>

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

/** The commands that set the parameters, by name, to normalised values. */
juce::StringArray setting (std::initializer_list<std::pair<const char*, const char*>> values)
{
    juce::StringArray commands;
    for (const auto& [name, value] : values)
        commands.addArray ({"set", name, value});
    return commands;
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

/** Every dump the lines hold, in order: each parameter and the last program, by name. */
std::vector<juce::StringPairArray> dumpsIn (const juce::StringArray& lines)
{
    std::vector<juce::StringPairArray> dumps (1);

    for (const auto& line : lines)
    {
        if (line.startsWith ("param "))
        {
            const auto parameter = line.fromFirstOccurrenceOf ("param ", false, false);
            dumps.back().set (parameter.upToLastOccurrenceOf ("=", false, false),
                              parameter.fromLastOccurrenceOf ("=", false, false));
        }
        else if (line.startsWith ("program="))
        {
            dumps.back().set ("program", line.fromFirstOccurrenceOf ("=", false, false));
            dumps.emplace_back();
        }
    }

    dumps.pop_back();
    return dumps;
}

/** The last dump the lines hold; empty when they hold none. */
juce::StringPairArray lastDumpIn (const juce::StringArray& lines)
{
    const auto dumps = dumpsIn (lines);
    return dumps.empty() ? juce::StringPairArray() : dumps.back();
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
    const auto lines = ardour.create ({"program", "Steps", "play", GetParam(), "192000"});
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
    auto commands = setting ({{"Random Velocity", "0.3"}, {"Swing", "0.2"}, {"Key Lock", "1"}});
    commands.addArray ({"program", GetParam()});
    commands.addArray (setting ({{"Random Velocity", "0.5"},
                                 {"Swing", "0.5"},
                                 {"Generation Density", "0.6"},
                                 {"Velocity High", "0.9"}}));
    commands.addArray ({"dump", "save"});

    const auto saved = lastDumpIn (ardour.create (commands));
    ASSERT_EQ (saved["Random Velocity"], "0.5000");
    ASSERT_EQ (saved["Swing"], "0.5000");
    ASSERT_EQ (saved["program"], GetParam());
    const auto savedPhrases = phrasesOf (ardour.savedProductState());
    ASSERT_TRUE (savedPhrases.isNotEmpty()) << "the saved session holds no phrases of the plug-in";

    for (const auto* reopen : {"the first reopen", "a second save and reopen"})
    {
        const auto reopened = lastDumpIn (ardour.reopen ({"dump", "save"}));
        const auto changed = differences (saved, reopened);
        EXPECT_TRUE (changed.isEmpty()) << "Values other than saved after " << reopen << ":\n" << changed;
        EXPECT_EQ (phrasesOf (ardour.savedProductState()), savedPhrases)
            << "Phrases other than saved after " << reopen;
    }
}

INSTANTIATE_TEST_SUITE_P (LastProgram, ArdourReopen, testing::Values ("Sparkle", "Steps", "Initial Patch"),
                          [] (const auto& test)
                          { return juce::String (test.param).removeCharacters (" ").toStdString(); });

// A program chosen on Ardour's process thread, by the program parameter inside the cycle, as Ardour
// does with a MIDI program change on the track (Ardour 7.3 turns every MIDI program change into
// program 0, "Initial Patch", which holds what a fresh instance holds, so the test chooses a factory
// program through the plug-in's program list instead). The program is in place a few cycles later,
// and Ardour, which times each process call of the plug-in, finds none that took a cycle.
TEST (ArdourProgramChange, LoadsAFactoryProgramChosenOnTheProcessThreadWithinAFewCycles)
{
    HeadlessArdour ardour;
    const auto lines =
        ardour.create ({"dump", "play", "before", "48000", "dump", "programchange", "Sparkle", "dump"});

    const auto dumps = dumpsIn (lines);
    ASSERT_EQ (dumps.size(), 3u);
    EXPECT_EQ (dumps[1]["Random Velocity"], "0.0000");
    EXPECT_EQ (dumps[2]["Random Velocity"], "0.0945") << "Sparkle's Random Velocity is 12 of 127";
    EXPECT_EQ (dumps[2]["program"], "Sparkle");

    auto sparkle = dumps[0];
    sparkle.set ("Random Velocity", "0.0945");
    sparkle.set ("program", "Sparkle");
    const auto changed = differences (sparkle, dumps[2]);
    EXPECT_TRUE (changed.isEmpty()) << "Values other than Sparkle's after the program change:\n" << changed;

    const auto timing = linesAfter (lines, "process ");
    ASSERT_EQ (timing.size(), 1);
    const auto longest = timing[0].fromFirstOccurrenceOf ("max=", false, false).getIntValue();
    const auto cycle = timing[0].fromFirstOccurrenceOf ("cycle=", false, false).getIntValue();
    EXPECT_GT (cycle, 0);
    EXPECT_LT (longest, cycle) << "The process call that carried the program change took " << longest
                               << " us of a " << cycle << " us cycle";
}
