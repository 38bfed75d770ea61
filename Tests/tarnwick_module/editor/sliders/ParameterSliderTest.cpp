/*
 * Drives parameter-bound sliders from both ends, against a processor that offers four float
 * parameters and processes no audio. In one direction a test sets a parameter as the host would,
 * pumps the message queue and reads back thumb positions, label text and bounds. In the other it
 * plays mouse events on the slider and counts the gestures and value changes that reach parameter
 * listeners. The fixture owns the processor and the look and feel, while the controls are locals
 * of each test, so they are destroyed before the parameters they are attached to.
 */
#include "GuiTestSupport.h"

#include <tarnwick_module/tarnwick_module.h>

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
/** A host parameter that counts the gestures and value changes the host would see. */
struct CountingListener : public juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++values; }
    // The conditional yields one of the two counters itself, not a copy, so the single increment
    // lands on the right one.
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
    int values = 0, begins = 0, ends = 0;
};

struct SliderProcessor : public mirel::BaseEffectProcessor
{
    SliderProcessor()
        : parameters (*this, nullptr, "state", createLayout())
    {
    }

    // Static because it runs in the constructor's initialiser list, before the object is complete.
    // The ranges differ on purpose of use: "gain" keeps the default text, "low" and "high" print
    // one decimal and a percent sign, so 20 reads "20.0%".
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        const auto percent = juce::AudioParameterFloatAttributes().withStringFromValueFunction (
            [] (float v, int) { return juce::String (v, 1) + "%"; });
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID ("gain", 1), "Gain", juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID ("low", 1), "Low", juce::NormalisableRange<float> (0.0f, 100.0f), 20.0f,
            percent));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID ("high", 1), "High", juce::NormalisableRange<float> (0.0f, 100.0f), 80.0f,
            percent));
        // Its range ends at 200 and its default is 150, so it lies beyond the end of a slider that
        // runs over the 0 to 100 of "low".
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID ("wide", 1), "Wide", juce::NormalisableRange<float> (0.0f, 200.0f), 150.0f));
        return layout;
    }

    using juce::AudioProcessor::processBlock;
    // Declaring this overload hides the other processBlock of the base class; the using
    // declaration above keeps it visible.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorValueTreeState parameters;
};

// Member order matters. The reference needs the processor built first, and the scoped default
// needs the look and feel built first; destruction runs in reverse, so the default is given up
// before the object it points to goes away.
struct SliderFixture : public ::testing::Test
{
    SliderProcessor processor;
    juce::AudioProcessorValueTreeState& parameters = processor.parameters;
    tarnwick::TarnwickLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel defaultLookAndFeel{lookAndFeel};

    // Runs before the test body, so each control is built with the theme already set.
    SliderFixture() { lookAndFeel.setTheme ("Default"); }
};
} // namespace

// One control passes through five layouts in a row, so a style, text box or position left behind
// by the layout before would show up as a mismatch.
TEST_F (SliderFixture, LayoutsPlaceNameValueAndBar)
{
    tarnwick::ParameterLabelSlider control ("Gain", "gain", parameters);

    using L = tarnwick::ParameterLabelSliderLayout;
    // All rectangles are for a control of 150 by 40. In the first row the name takes 100 and
    // leaves 50 for the value, with the bar below at y 20; in the fixed layout 85 and 65 add up to
    // 150. The rotary name starts at y 68, so its place is not clipped to the height of 40.
    const struct
    {
        L layout;
        juce::Rectangle<int> name, slider;
        juce::Slider::SliderStyle style;
        juce::Slider::TextEntryBoxPosition textBox;
    } cases[] = {
        {L::nameLeftValueRight,
         {0, 0, 100, 20},
         {0, 20, 150, 20},
         juce::Slider::LinearHorizontal,
         juce::Slider::NoTextBox},
        {L::valueLeftNameRight,
         {50, 0, 100, 20},
         {0, 20, 150, 20},
         juce::Slider::LinearHorizontal,
         juce::Slider::NoTextBox},
        {L::nameAbove,
         {0, 0, 150, 20},
         {0, 20, 150, 20},
         juce::Slider::LinearHorizontal,
         juce::Slider::NoTextBox},
        {L::fixedNameLeft,
         {0, 0, 85, 40},
         {85, 0, 65, 40},
         juce::Slider::LinearHorizontal,
         juce::Slider::TextBoxRight},
        {L::rotary,
         {0, 68, 150, 15},
         {0, 0, 150, 40},
         juce::Slider::RotaryVerticalDrag,
         juce::Slider::TextBoxBelow},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int)c.layout);
        control.setLayout (c.layout);
        control.setBounds (0, 0, 150, 40);
        // From the second pass on the bounds are unchanged, and setBounds does not call resized
        // for an unchanged size, so the new layout is applied by hand.
        control.resized();

        EXPECT_EQ (control.getNameLabel().getBounds(), c.name);
        EXPECT_EQ (control.getSlider().getBounds(), c.slider);
        EXPECT_EQ (control.getSlider().getSliderStyle(), c.style);
        EXPECT_EQ (control.getSlider().getTextBoxPosition(), c.textBox);
        EXPECT_FALSE (control.getSlider().isTextBoxEditable());
    }

    // The value label keeps the place a layout with a value label gave it last.
    EXPECT_EQ (control.getValueLabel().getBounds(), juce::Rectangle<int> (0, 0, 50, 20));

    // Returning to the first layout has to move the value label from x 0 to x 100 and restore both
    // justifications, which shows that nothing from the layouts in between sticks.
    control.setLayout (L::nameLeftValueRight);
    control.resized();
    EXPECT_EQ (control.getValueLabel().getBounds(), juce::Rectangle<int> (100, 0, 50, 20));
    EXPECT_EQ (control.getValueLabel().getJustificationType(), juce::Justification::centredRight);
    EXPECT_EQ (control.getNameLabel().getJustificationType(), juce::Justification::centredLeft);
}

TEST_F (SliderFixture, BoundSliderFollowsTheParameterAndReadsDecimalCommas)
{
    tarnwick::ParameterLabelSlider control ("Low", "low", parameters);
    auto& slider = control.getSlider();
    ASSERT_TRUE (control.isBound());
    EXPECT_TRUE (slider.isEnabled());
    // Read without pumping messages: the label must already show the default of 20 when
    // construction ends.
    EXPECT_EQ (control.getValueLabel().getText(), "20.0%");

    // Automation reaches the slider through the attachment, and the label follows.
    parameters.getParameter ("low")->setValueNotifyingHost (0.5f);
    // The host value is normalised, so 0.5 on a range of 0 to 100 becomes 50. Pumping delivers any
    // update still waiting in the message queue.
    pumpMessages();
    EXPECT_DOUBLE_EQ (slider.getValue(), 50.0);
    EXPECT_EQ (control.getValueLabel().getText(), "50.0%");

    tarnwick::ParameterLabelSlider gain ("Gain", "gain", parameters);
    // Comparing the two spellings alone would pass if both were misread alike, so the next check
    // pins the value to 0.5.
    EXPECT_DOUBLE_EQ (gain.getSlider().getValueFromText ("0,5"), gain.getSlider().getValueFromText ("0.5"));
    EXPECT_DOUBLE_EQ (gain.getSlider().getValueFromText ("0,5"), 0.5);
}

TEST_F (SliderFixture, VelocityModeAndMouseWheel)
{
    tarnwick::ParameterLabelSlider control ("Gain", "gain", parameters);
    auto& slider = control.getSlider();

    EXPECT_FALSE (slider.getVelocityBasedMode());
    EXPECT_TRUE (slider.getVelocityModeIsSwappable());
    EXPECT_DOUBLE_EQ (slider.getVelocitySensitivity(), 2.0);
    EXPECT_EQ (slider.getVelocityThreshold(), 1);
    EXPECT_DOUBLE_EQ (slider.getVelocityOffset(), 0.001);
    EXPECT_TRUE (slider.isScrollWheelEnabled());

    // The wheel setting belongs to the layout: it is on for a fresh control and goes off with this
    // one.
    control.setLayout (tarnwick::ParameterLabelSliderLayout::nameAbove);
    EXPECT_FALSE (slider.isScrollWheelEnabled());
}

TEST_F (SliderFixture, UnknownIdGivesAnInertSlider)
{
#if JUCE_DEBUG
    GTEST_SKIP() << "asserts in debug builds";
#endif
    tarnwick::ParameterLabelSlider control ("Missing", "nothing", parameters);
    // An id without a parameter leaves the slider unattached and disabled. Nothing sets a range
    // then, so the maximum is the 10 a plain slider starts with.
    EXPECT_FALSE (control.isBound());
    EXPECT_FALSE (control.getSlider().isEnabled());
    EXPECT_EQ (control.getValueLabel().getText(), "0.000");
    EXPECT_DOUBLE_EQ (control.getSlider().getMaximum(), 10.0);
}

TEST_F (SliderFixture, TooltipReachesEveryPart)
{
    tarnwick::ParameterLabelSlider control ("Gain", "gain", parameters);
    control.setTooltip ("Gain: How loud.");
    EXPECT_EQ (control.getSlider().getTooltip(), "Gain: How loud.");
    EXPECT_EQ (control.getNameLabel().getTooltip(), "Gain: How loud.");
    EXPECT_EQ (control.getValueLabel().getTooltip(), "Gain: How loud.");
    // The text is handed to the parts and the outer component keeps none of its own.
    EXPECT_TRUE (control.getTooltip().isEmpty());

    tarnwick::ParameterLabelRangeSlider range ("Range", "low", "high", parameters);
    range.setTooltip ("Range: Both ends.");
    EXPECT_EQ (range.getSlider().getTooltip(), "Range: Both ends.");
    EXPECT_EQ (range.getValueLabel().getTooltip(), "Range: Both ends.");
}

// Both thumbs share the range of the first parameter, although the second one reaches 200.
TEST_F (SliderFixture, RangeSliderShowsBothParametersOnTheLowRange)
{
    tarnwick::ParameterLabelRangeSlider range ("Range", "low", "wide", parameters);
    range.setBounds (0, 0, 200, 40);
    pumpMessages();

    auto& slider = range.getSlider();
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (0, 20, 200, 20));
    EXPECT_EQ (range.getNameLabel().getBounds(), juce::Rectangle<int> (0, 0, 100, 20));
    EXPECT_EQ (range.getValueLabel().getBounds(), juce::Rectangle<int> (100, 0, 100, 20));
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 100.0);
    EXPECT_DOUBLE_EQ (slider.getMinValue(), 20.0);
    EXPECT_DOUBLE_EQ (slider.getMaxValue(), 100.0); // 150 stops at the range's end
    // The label takes its text from the parameters and not from the thumbs, so it still tells of
    // 150 while the thumb stands at 100.
    EXPECT_EQ (range.getValueLabel().getText(),
               "20.0% | " + parameters.getParameter ("wide")->getCurrentValueAsText());
}

TEST_F (SliderFixture, HostMovingLowAboveHighStopsTheThumbButShowsBothValues)
{
    tarnwick::ParameterLabelRangeSlider range ("Range", "low", "high", parameters);
    pumpMessages();

    // 0.9 becomes 90, past the 80 of "high". The lower thumb stops at 80 on top of the other, and
    // the label alone shows the crossed values.
    parameters.getParameter ("low")->setValueNotifyingHost (0.9f);
    pumpMessages();

    EXPECT_DOUBLE_EQ (range.getSlider().getMinValue(), 80.0);
    EXPECT_DOUBLE_EQ (range.getSlider().getMaxValue(), 80.0);
    EXPECT_EQ (range.getValueLabel().getText(), "90.0% | 80.0%");
}

TEST_F (SliderFixture, DraggingAThumbSendsOneGestureForItsOwnParameter)
{
    tarnwick::ParameterLabelRangeSlider range ("Range", "low", "high", parameters);
    range.setBounds (0, 0, 200, 40);
    pumpMessages();

    // These are locals, while the parameters live on in the fixture, so both are removed again at
    // the end; a parameter left with one would hold a dangling pointer.
    CountingListener low, high;
    parameters.getParameter ("low")->addListener (&low);
    parameters.getParameter ("high")->addListener (&high);

    auto& slider = range.getSlider();
    // The grab point is computed from the value, so the press lands on the lower thumb whatever
    // the slider's margins are.
    const auto minX = (int)slider.getPositionOfValue (slider.getMinValue());
    const auto y = slider.getHeight() / 2;
    drag (slider, {minX, y}, {minX + 30, y});
    pumpMessages();

    // With the button released, no thumb counts as dragged.
    EXPECT_EQ (range.getDraggedThumb(), -1);
    EXPECT_EQ (low.begins, 1);
    EXPECT_EQ (low.ends, 1);
    EXPECT_GT (low.values, 0);
    EXPECT_GT (parameters.getRawParameterValue ("low")->load(), 20.0f);
    EXPECT_EQ (high.begins, 0);
    EXPECT_EQ (high.values, 0);
    EXPECT_EQ (range.getValueLabel().getText(),
               parameters.getParameter ("low")->getCurrentValueAsText() + " | 80.0%");

    // A shift-drag moves both thumbs: the other parameter's moves are gestures of their own.
    const auto maxX = (int)slider.getPositionOfValue (slider.getMaxValue());
    {
        ScopedModifiers shift (juce::ModifierKeys::shiftModifier);
        const auto mods =
            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
        slider.mouseDown (makeMouseEvent (slider, maxX, y, mods));
        slider.mouseDrag (makeMouseEvent (slider, maxX - 20, y, mods));
        // Pumped before the release, so updates are delivered while the gesture is still open; one
        // that opened a second gesture would raise the counts below.
        pumpMessages();
        slider.mouseUp (makeMouseEvent (slider, maxX - 20, y, mods));
    }
    pumpMessages();

    EXPECT_EQ (high.begins, 1);
    EXPECT_EQ (high.ends, 1);
    // The counters run on from the first drag, so 2 means one further gesture.
    EXPECT_EQ (low.begins, 2);
    EXPECT_EQ (low.ends, 2);
    EXPECT_LT (parameters.getRawParameterValue ("high")->load(), 80.0f);
    // The first drag took "low" from 20 to about 36.7. Moving both thumbs together must keep that
    // gap of 43.3, and the tolerance of 1 allows for whole pixels.
    EXPECT_NEAR (parameters.getRawParameterValue ("high")->load()
                     - parameters.getRawParameterValue ("low")->load(),
                 80.0f - 36.7f, 1.0f);

    parameters.getParameter ("low")->removeListener (&low);
    parameters.getParameter ("high")->removeListener (&high);
}
