/*
 * Compares a freshly built processor with the table from expectedParameters(): first the order of
 * the parameter IDs, then each parameter's name, range, default, flags and texts. Two further
 * tests cover the way back from typed text to a value, and the choice names the processor holds as
 * string lists. The fixture builds a new processor for each test, so values are still at their
 * defaults when read.
 */
#include "ExpectedParameters.h"
#include "JucePrinters.h"
#include "TestEnvironment.h"
#include "processor/Riffloom2AudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
using riffloom::test::expectedParameters;

juce::StringArray parameterIds (const juce::AudioProcessor& processor)
{
    juce::StringArray ids;

    // A parameter without an ID is skipped, so it would not show up in the order check.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            ids.add (withId->getParameterID());

    return ids;
}

/** A processor whose frame folders lie in the temporary HOME. */
class Riffloom2Parameters : public ::testing::Test
{
protected:
    // Must stay above the processor: members are initialised in declaration order, and its
    // constructor arguments read this folder.
    juce::File root = riffloom::test::makeTemporaryFolder ("parameters");
    Riffloom2AudioProcessor processor{
        tarnwick::FrameLocations{root.getChildFile ("user"), root.getChildFile ("common")}};
};
} // namespace

TEST_F (Riffloom2Parameters, AreCreatedInOrder)
{
    juce::StringArray expected;
    for (const auto& parameter : expectedParameters())
        expected.add (parameter.id);

    EXPECT_EQ (parameterIds (processor), expected);
}

TEST_F (Riffloom2Parameters, HaveNamesRangesDefaultsFlagsAndTexts)
{

    for (const auto& expected : expectedParameters())
    {
        SCOPED_TRACE (expected.id);
        auto* parameter = processor.getValueTreeState().getParameter (expected.id);
        // Stops the test here, as the lines below dereference the pointer.
        ASSERT_NE (parameter, nullptr);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (range.start, expected.minimum);
        EXPECT_EQ (range.end, expected.maximum);
        EXPECT_EQ (range.interval, 0.0f);
        // getDefaultValue() is normalised to 0..1, while the table holds plain values.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), expected.defaultValue);
        EXPECT_EQ (parameter->isAutomatable(), expected.automatable);
        EXPECT_EQ (parameter->isMetaParameter(), expected.meta);
        EXPECT_FALSE (parameter->isDiscrete());
        EXPECT_FALSE (parameter->isBoolean());
        EXPECT_TRUE (parameter->getLabel().isEmpty());

        for (const auto& [value, text] : expected.texts)
            EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (value), 100),
                       juce::String::fromUTF8 (text))
                << "at " << value;
    }
}

TEST_F (Riffloom2Parameters, TypedTextIsReadAsItsLeadingNumber)
{
    auto& parameters = processor.getValueTreeState();

    EXPECT_FLOAT_EQ (parameters.getParameter ("swing_amount")->getValueForText ("13%"), 0.13f);
    EXPECT_FLOAT_EQ (parameters.getParameter ("g_transpose_min")->getValueForText ("-24"), 0.0f);
    // No leading number, so it reads as 0, although this text is entry 2 of keyswitchRangeNames.
    EXPECT_FLOAT_EQ (parameters.getParameter ("keyswitch_range")->getValueForText ("C0 : B0"), 0.0f);
}

TEST_F (Riffloom2Parameters, ChoiceListsNameEveryKeyswitchOctave)
{

    // Entry n starts at note 12 * n; the last starts at 120 and ends at G8, MIDI's highest note,
    // 127.
    EXPECT_EQ (processor.keyswitchRangeNames,
               juce::StringArray ({"C-2 : B-2", "C-1 : B-1", "C0 : B0", "C1 : B1", "C2 : B2", "C3 : B3",
                                   "C4 : B4", "C5 : B5", "C6 : B6", "C7 : B7", "C8 : G8"}));
    EXPECT_EQ (processor.inputRetriggerNames,
               juce::StringArray ({"Off", "Note On & Off", "Note On", "Note Off", "All Notes Off"}));
}
