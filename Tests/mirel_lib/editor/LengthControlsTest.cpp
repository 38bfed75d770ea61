/*
 * Drives the two metre controls through their public fields and checks the stored values behind
 * them. Each test builds a component, changes it either by its setters or by a field's setValue
 * with sendNotificationSync, which stands for a user edit, and reads the result back through
 * shown() or the getters. Setters are expected to stay silent while user edits broadcast a change.
 * Lengths are in ticks, 960 to a quarter note, so a 4/4 bar is 3840.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Change messages are posted asynchronously, so count only means something after
// dispatchPendingMessages() on the broadcaster.
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Reads the sliders themselves and not the stored length, so a field that was not refreshed after
// a change shows up as a mismatch.
std::array<int, 3> shown (const mirel::SequenceLengthComponent& c)
{
    return {(int)c.barsField.getValue(), (int)c.beatsField.getValue(), (int)c.sixteenthsField.getValue()};
}

mirel::TimeSignature metre (int numerator, int denominator)
{
    mirel::TimeSignature ts;
    ts.numerator = numerator;
    ts.denominator = denominator;
    return ts;
}
} // namespace

TEST (SequenceLengthComponent, StartsAtFourBars)
{
    mirel::SequenceLengthComponent length;
    EXPECT_EQ (shown (length), (std::array{4, 0, 0}));
    EXPECT_EQ (length.getLength(), 15360);

    mirel::TimeSignatureComponent signature;
    EXPECT_EQ (signature.numeratorField.getIntValue(), 4);
    EXPECT_EQ (signature.denominatorField.getValue(), 2.0);
    EXPECT_EQ (signature.denominatorField.getIntValue(), 4);
}

TEST (SequenceLengthComponent, LengthsSplitIntoBarsBeatsAndSixteenths)
{
    struct Case
    {
        int ticks, numerator, denominator;
        std::array<int, 3> fields;
        int length;
    };
    // A beat is one unit of the denominator and a sixteenth is a quarter of that beat. In 4/4,
    // 5040 = 3840 + 960 + 240 gives one of each. In 6/8 a beat is 480, so 1440 is three beats. In
    // 9/4 a bar is 8640 and the remaining 120 is less than one 240-tick sixteenth, so it is
    // dropped.
    const Case cases[] = {
        {3840 + 960 + 240, 4, 4, {1, 1, 1}, 5040},
        {3360, 7, 8, {1, 0, 0}, 3360},
        {100, 4, 4, {0, 0, 0}, 0},           // the one-sixteenth minimum is for user changes only
        {3840 + 300, 4, 4, {1, 0, 1}, 4080}, // truncated to the sixteenth below
        {1440, 6, 8, {0, 3, 0}, 1440},
        {960 * 9 + 120, 9, 4, {1, 0, 0}, 8640},
        {-50, 4, 4, {0, 0, 0}, 0},
    };

    for (const auto& k : cases)
    {
        mirel::SequenceLengthComponent length;
        ChangeCounter changes;
        length.addChangeListener (&changes);
        length.setLength (k.ticks, metre (k.numerator, k.denominator));
        // Delivers anything pending first; without this the zero count below would pass even if
        // setLength had broadcast.
        length.dispatchPendingMessages();

        EXPECT_EQ (shown (length), k.fields) << k.ticks << " in " << k.numerator << "/" << k.denominator;
        EXPECT_EQ (length.getLength(), k.length) << k.ticks;
        EXPECT_EQ (changes.count, 0);
        // The counter is declared after the component and so dies first; it has to be unregistered
        // before that.
        length.removeChangeListener (&changes);
    }
}

TEST (SequenceLengthComponent, UserChangesNeverGoBelowOneSixteenth)
{
    mirel::SequenceLengthComponent length;
    ChangeCounter changes;
    length.addChangeListener (&changes);

    // Zeroing the bars of 4/0/0 would leave an empty length, so the sixteenths field is raised to
    // 1, which is 240 ticks in 4/4.
    length.barsField.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (shown (length), (std::array{0, 0, 1}));
    EXPECT_EQ (length.getLength(), 240);

    length.setLength (480, metre (6, 8));
    length.beatsField.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (length.getLength(), 120) << "in 6/8 a sixteenth is a quarter of an eighth";

    // Stepping up from the minimum lands on a whole bar or beat.
    length.setLength (240, metre (4, 4));
    // The length was 0/0/1, the minimum. The sixteenth that only held that minimum is dropped,
    // giving 3840 and not 4080.
    length.barsField.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (shown (length), (std::array{1, 0, 0}));
    EXPECT_EQ (length.getLength(), 3840);

    length.setLength (240, metre (4, 4));
    length.beatsField.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (shown (length), (std::array{0, 1, 0}));

    // The edits so far have all been queued without delivery, so the listener hears of them once.
    length.dispatchPendingMessages();
    EXPECT_EQ (changes.count, 1) << "change messages coalesce until delivered";
    length.sixteenthsField.setValue (2.0, juce::sendNotificationSync);
    length.dispatchPendingMessages();
    EXPECT_EQ (changes.count, 2);
    EXPECT_EQ (length.getLength(), 960 + 480);
    length.removeChangeListener (&changes);
}

TEST (SequenceLengthComponent, BeatsFieldFollowsTheNumerator)
{
    mirel::SequenceLengthComponent length;

    length.setLength (3840, metre (3, 4));
    EXPECT_TRUE (length.beatsField.isEnabled());
    EXPECT_EQ (length.beatsField.getRange(), juce::Range<double> (0.0, 2.0));

    // One beat per bar leaves the beats field nothing to choose, so it is disabled. A bar is now
    // 960 ticks, and 3840 splits into four bars.
    length.setLength (3840, metre (1, 4));
    EXPECT_FALSE (length.beatsField.isEnabled());
    EXPECT_EQ (length.beatsField.getRange(), juce::Range<double> (0.0, 2.0)) << "range stays as it was";
    EXPECT_EQ (length.getBeats(), 0);
    EXPECT_EQ (shown (length), (std::array{4, 0, 0}));

    length.setLength (960, metre (0, 4)); // a metre without beats is ignored
    EXPECT_EQ (length.getLength(), 3840);
    EXPECT_EQ (length.getTimeSignature(), metre (1, 4));
}

TEST (SequenceLengthComponent, BarsMoveOneBarPerThreePixelsOfDrag)
{
    mirel::SequenceLengthComponent length;
    length.setSize (98, 20);
    length.setVisible (true);
    EXPECT_EQ (length.barsField.getBounds(), juce::Rectangle<int> (8, 0, 30, 20));
    EXPECT_EQ (length.beatsField.getBounds(), juce::Rectangle<int> (38, 0, 30, 20));
    EXPECT_EQ (length.sixteenthsField.getBounds(), juce::Rectangle<int> (68, 0, 30, 20));

    // Six pixels upwards at three per bar adds two bars to the initial four.
    riffloom::test::drag (length.barsField, {10, 10}, {10, 4});
    EXPECT_EQ (length.getBars(), 6);
    EXPECT_EQ (length.getLength(), 6 * 3840);
}

TEST (SequenceLengthComponent, DragEndPushesStoredValuesBackIntoTheFields)
{
    mirel::SequenceLengthComponent length;
    length.setBarsBeatsSixteenths (2, 3, 1);
    EXPECT_EQ (length.getLength(), 2 * 3840 + 3 * 960 + 240);

    // Without a notification the component does not learn of the 7, so field and stored value now
    // disagree until the drag ends.
    length.barsField.setValue (7.0, juce::dontSendNotification);
    length.sliderDragEnded (&length.barsField);
    EXPECT_EQ (shown (length), (std::array{2, 3, 1}));

    length.setTooltip ("Length: bars, beats and sixteenths of the phrase.");
    EXPECT_EQ (length.sixteenthsField.getTooltip(), "Length: bars, beats and sixteenths of the phrase.");
}

TEST (TimeSignatureComponent, FieldsHoldTheNumeratorAndTheDenominatorsLogarithm)
{
    mirel::TimeSignatureComponent signature;
    ChangeCounter changes;
    signature.addChangeListener (&changes);

    signature.setTimeSignature (metre (3, 8));
    EXPECT_EQ (signature.numeratorField.getValue(), 3.0);
    EXPECT_EQ (signature.denominatorField.getValue(), 3.0);
    signature.dispatchPendingMessages();
    EXPECT_EQ (changes.count, 0);

    std::vector<int> denominators;
    for (int step = 0; step <= 5; ++step)
    {
        // The field holds the exponent: step 3 stands for 2 to the power of 3, a denominator of 8.
        signature.denominatorField.setValue (step, juce::sendNotificationSync);
        denominators.push_back (signature.getTimeSignature().denominator);
    }
    EXPECT_EQ (denominators, (std::vector<int>{1, 2, 4, 8, 16, 32}));

    signature.numeratorField.setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (signature.getTimeSignature(), metre (7, 32));
    signature.dispatchPendingMessages();
    // The loop's edits and the numerator's were all still pending, so they arrive as one message.
    EXPECT_EQ (changes.count, 1);

    signature.setSize (60, 20);
    EXPECT_EQ (signature.numeratorField.getBounds(), juce::Rectangle<int> (0, 0, 25, 20));
    EXPECT_EQ (signature.denominatorField.getBounds(), juce::Rectangle<int> (35, 0, 25, 20));

    // A zero denominator puts the field at exponent 0, which reads as 1.
    signature.setTimeSignature (metre (4, 0));
    EXPECT_EQ (signature.denominatorField.getIntValue(), 1) << "no logarithm of 0";
    signature.removeChangeListener (&changes);
}
