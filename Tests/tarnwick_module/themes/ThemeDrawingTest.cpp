/*
 * Checks the drawing and layout code of the look-and-feel by painting into small in-memory images
 * and reading single pixels back. Each test gets a new fixture whose slider is attached to a
 * look-and-feel set to the Default theme. Images start fully transparent, so alpha 0 at a probe
 * means that nothing was painted there. The probes sit at hand-worked coordinates, so a change in
 * geometry or in a Default colour shows up as a failed pixel. The last tests read slider layouts
 * and popup menu options directly.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <tarnwick_module/tarnwick_module.h>

namespace
{
juce::Colour rgb (const char* hex)
{
    // Six digits carry no alpha, so ff is put in front: 2F3337 becomes 0xff2f3337, fully opaque.
    return juce::Colour ((juce::uint32) (juce::String ("ff") + hex).getHexValue32());
}

struct ThemedFixture : public ::testing::Test
{
    ThemedFixture()
    {
        lf.setTheme ("Default");
        slider.setLookAndFeel (&lf);
    }
    // Detaches the slider first, because JUCE asserts when a look-and-feel is destroyed while a
    // component still uses it.
    ~ThemedFixture() override { slider.setLookAndFeel (nullptr); }

    juce::Image draw (int w, int h, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    juce::Image rotary (float position)
    {
        // The image is 60 by 70 while the call passes 200 by 200. The probes still expect a knob
        // centred near (30, 33), so the drawing must not scale with the passed size. The angles
        // run clockwise from the top, from 216 to 504 degrees, which leaves 72 degrees open at the
        // bottom.
        return draw (60, 70,
                     [&] (juce::Graphics& g)
                     {
                         lf.drawRotarySlider (g, 0, 0, 200, 200, position,
                                              juce::MathConstants<float>::pi * 1.2f,
                                              juce::MathConstants<float>::pi * 2.8f, slider);
                     });
    }

    juce::Image linear (juce::Slider::SliderStyle style, float pos, float minPos = 0, float maxPos = 0)
    {
        slider.setSliderStyle (style);
        // The area spans x 10 to 190, and the positions are pixels in the image, not slider
        // values: 10 is the left end, 100 the middle.
        return draw (200, 20,
                     [&] (juce::Graphics& g)
                     { lf.drawLinearSlider (g, 10, 0, 180, 20, pos, minPos, maxPos, style, slider); });
    }

    tarnwick::TarnwickLookAndFeel lf;
    juce::Slider slider;

    const juce::Colour knob = rgb ("2F3337"), dot = rgb ("B5B5B5"), trackBackground = rgb ("23272B"),
                       primary = rgb ("3470B7"), disabledElement = rgb ("282C30");
};

/** Within a step of antialiasing of the expected colour. */
::testing::AssertionResult near (juce::Colour actual, juce::Colour expected)
{
    const auto diff = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int)a - (int)b); };
    if (diff (actual.getRed(), expected.getRed()) <= 2 && diff (actual.getGreen(), expected.getGreen()) <= 2
        && diff (actual.getBlue(), expected.getBlue()) <= 2
        && diff (actual.getAlpha(), expected.getAlpha()) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}

bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}
} // namespace

TEST_F (ThemedFixture, RotaryDotFollowsThePositionAndTheArcIsOpenBelow)
{
    for (auto [position, x, y] : {std::tuple{0.0f, 24, 40}, {1.0f, 35, 40}})
    {
        const auto image = rotary (position);
        EXPECT_EQ (image.getPixelAt (x, y), dot) << "position " << position;
        EXPECT_EQ (image.getPixelAt (30, 60).getAlpha(), 0) << "open at the bottom";
    }

    // The value arc covers the track from the start angle up to the position.
    const auto full = rotary (1.0f);
    // The top of the arc is 2 pi, halfway from 1.2 pi to 2.8 pi. Position 1 has passed it, while
    // 0.25 only reaches 1.6 pi and leaves the plain track there.
    EXPECT_EQ (full.getPixelAt (30, 6), primary) << "top of the arc";
    EXPECT_EQ (rotary (0.25f).getPixelAt (30, 6), trackBackground);
}

TEST_F (ThemedFixture, DisabledRotaryShowsNoDotAndNoValueArc)
{
    slider.setEnabled (false);
    const auto image = rotary (1.0f);

    EXPECT_TRUE (near (image.getPixelAt (10, 33), disabledElement)) << "ring";
    // Seen from (30, 33), this pixel lies 15.5 left and 21.5 down, about 216 degrees clockwise
    // from the top and at the same radius of 26.5 as (30, 6).
    EXPECT_EQ (image.getPixelAt (14, 54), trackBackground) << "track starts at 1.2 pi";
    EXPECT_EQ (image.getPixelAt (30, 33), disabledElement) << "flat knob";
    EXPECT_EQ (image.getPixelAt (35, 40), disabledElement) << "no dot";
    EXPECT_EQ (image.getPixelAt (30, 6), trackBackground) << "no value arc";
}

TEST_F (ThemedFixture, LinearSliderAtItsMinimumHasAnEmptyBarAndAThumbOnTheLeft)
{
    auto image = linear (juce::Slider::LinearHorizontal, 10.0f);
    EXPECT_EQ (image.getPixelAt (100, 10), trackBackground);
    EXPECT_EQ (image.getPixelAt (10, 10), knob);
    EXPECT_EQ (image.getPixelAt (12, 10), dot) << "arrow marks";

    image = linear (juce::Slider::LinearHorizontal, 100.0f);
    EXPECT_EQ (image.getPixelAt (50, 9), primary);
    EXPECT_EQ (image.getPixelAt (150, 9), trackBackground);

    // The thumbs sit at 40 and 160 with the value bar between them, and the single position is
    // passed as 0. Each thumb shows only its outward arrow, so 44 and 155 find bare knob colour.
    image = linear (juce::Slider::TwoValueHorizontal, 0.0f, 40.0f, 160.0f);
    EXPECT_EQ (image.getPixelAt (100, 9), primary);
    EXPECT_EQ (image.getPixelAt (39, 10), dot) << "minimum thumb: left arrow, moved right by 2";
    EXPECT_EQ (image.getPixelAt (44, 10), knob) << "no right arrow on the minimum thumb";
    EXPECT_EQ (image.getPixelAt (160, 10), dot);
    EXPECT_EQ (image.getPixelAt (155, 10), knob);

    EXPECT_TRUE (isBlank (linear (juce::Slider::LinearBar, 100.0f))) << "bar styles draw nothing";
}

TEST_F (ThemedFixture, ThumbsOfTheIceThemeHaveNoArrows)
{
    lf.setTheme ("Ice");
    const auto image = linear (juce::Slider::LinearHorizontal, 10.0f);
    EXPECT_EQ (image.getPixelAt (12, 10), rgb ("DADADA"));
    EXPECT_EQ (image.getPixelAt (10, 10), rgb ("DADADA"));
}

TEST_F (ThemedFixture, NoteSlidersAreBarsFromTheRangeStartOrTheZeroLine)
{
    slider.getProperties().set ("mirel_velocity_slider", true);
    slider.getProperties().set ("mirel_velocity_slider_colour", "ff00ff00");
    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    slider.setSize (20, 96);
    const juce::Colour green (0xff00ff00);

    const auto bar = [&]
    { return draw (20, 96, [&] (juce::Graphics& g) { lf.drawNoteSlider (g, slider); }); };

    // At the lowest value the bar would have no height, yet it still fills rows 89 to 95. Being 8
    // of 20 pixels wide, it covers x 6 to 13.
    slider.setRange (1.0, 127.0, 1.0);
    slider.setValue (1.0);
    auto image = bar();
    EXPECT_EQ (image.getPixelAt (10, 95), green) << "7 pixels tall, resting on the bottom edge";
    EXPECT_EQ (image.getPixelAt (10, 88).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (6, 92), green) << "8 wide, centred";
    EXPECT_EQ (image.getPixelAt (13, 92), green);
    EXPECT_EQ (image.getPixelAt (5, 92).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (14, 92).getAlpha(), 0);

    // The range crosses zero: 48 steps over 96 pixels give 2 pixels a step, so zero is at y 48 and
    // -5 at 48 + 10 = 58. The bar hangs down from zero and does not start at the bottom edge.
    slider.setRange (-24.0, 24.0, 1.0);
    slider.setValue (-5.0);
    image = bar();
    EXPECT_EQ (image.getPixelAt (10, 50), green);
    EXPECT_EQ (image.getPixelAt (10, 45).getAlpha(), 0) << "nothing above the zero line at 48";
    EXPECT_EQ (image.getPixelAt (10, 60).getAlpha(), 0) << "ends at -5 (y 58)";

    slider.getProperties().remove ("mirel_velocity_slider_colour");
    EXPECT_EQ (bar().getPixelAt (12, 50), juce::Colours::red) << "no colour property draws red";
    EXPECT_EQ (lf.getSliderThumbRadius (slider), 0);

    slider.getProperties().set ("mirel_velocity_slider_colour", "ff00ff00");
    slider.setSliderStyle (juce::Slider::TwoValueVertical);
    // One pixel a step: 80 maps to y 16 and 16 maps to y 80, so the box fills rows 16 to 79. Its
    // inside has alpha 76, about 30 percent of 255, while the probed edges stay opaque.
    slider.setRange (0.0, 96.0, 1.0);
    slider.setMinAndMaxValues (16.0, 80.0, juce::dontSendNotification);
    image = bar();
    EXPECT_EQ (image.getPixelAt (6, 50), green) << "solid left edge";
    EXPECT_EQ (image.getPixelAt (10, 16), green) << "solid top edge";
    EXPECT_EQ (image.getPixelAt (10, 79), green) << "solid bottom edge";
    EXPECT_EQ (image.getPixelAt (10, 50).getAlpha(), 76) << "translucent span";

    slider.setRange (5.0, 5.0, 0.0);
    bar(); // an empty range must not divide by zero
}

TEST_F (ThemedFixture, TreeMarksPointDownWhenOpenAndRightWhenClosed)
{
    const auto mark = [&] (bool open)
    {
        return draw (
            20, 20,
            [&] (juce::Graphics& g) {
                lf.drawTreeviewPlusMinusBox (g, {0.0f, 0.0f, 20.0f, 20.0f}, juce::Colours::red, open, true);
            });
    };
    const auto highlighted = rgb ("EEEEEE");

    auto image = mark (true);
    // (13, 6) is covered only by a triangle that points down and (6, 13) only by one that points
    // right, so the pair of probes tells the two states apart.
    EXPECT_EQ (image.getPixelAt (13, 6), highlighted);
    EXPECT_EQ (image.getPixelAt (6, 13).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 2).getAlpha(), 0) << "inset by a quarter of the height";

    image = mark (false);
    EXPECT_EQ (image.getPixelAt (6, 13), highlighted);
    EXPECT_EQ (image.getPixelAt (13, 6).getAlpha(), 0);

    juce::TreeView tree;
    EXPECT_EQ (lf.getTreeViewIndentSize (tree), 12);
    EXPECT_TRUE (isBlank (
        draw (20, 20,
              [&] (juce::Graphics& g) {
                  lf.drawTreeviewPlusMinusBox (g, {0.0f, 0.0f, 3.0f, 0.0f}, juce::Colours::red, true, false);
              })));
}

TEST_F (ThemedFixture, SliderLayoutsPlaceTheTextBoxAndTheThumbSpace)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        juce::Slider::TextEntryBoxPosition position;
        int boxWidth, width, height;
        juce::Rectangle<int> textBox, sliderArea;
    };

    // In the linear rows the thumb keeps half the slider's thickness free at both ends, up to 12.
    // At height 20 that is 10, so beside a 47 wide box the area is 200 - 47 - 20 = 133. At height
    // 30 it is 12, not 15. A requested box width of 500 is cut to 170, which leaves 30 pixels for
    // the slider and 30 - 24 = 6 for the travel.
    const Case cases[] = {
        {juce::Slider::RotaryVerticalDrag,
         juce::Slider::TextBoxBelow,
         500,
         60,
         100,
         {0, 80, 60, 15},
         {0, 0, 60, 85}},
        {juce::Slider::LinearHorizontal,
         juce::Slider::TextBoxRight,
         47,
         200,
         20,
         {153, 2, 47, 15},
         {10, 0, 133, 20}},
        {juce::Slider::LinearHorizontal,
         juce::Slider::TextBoxLeft,
         500,
         200,
         30,
         {0, 7, 170, 15},
         {182, 0, 6, 30}},
        {juce::Slider::LinearVertical,
         juce::Slider::TextBoxAbove,
         40,
         30,
         100,
         {0, 0, 30, 15},
         {0, 27, 30, 61}},
        {juce::Slider::LinearBar, juce::Slider::TextBoxLeft, 40, 80, 20, {0, 0, 80, 20}, {1, 1, 78, 18}},
        {juce::Slider::LinearHorizontal, juce::Slider::NoTextBox, 40, 100, 40, {}, {12, 0, 76, 40}},
    };

    for (const auto& k : cases)
    {
        slider.setSliderStyle (k.style);
        // The requested box height of 50 has no effect: boxes next to a slider come out 15 high,
        // and the bar style's box fills the whole slider.
        slider.setTextBoxStyle (k.position, false, k.boxWidth, 50);
        slider.setSize (k.width, k.height);
        const auto layout = lf.getSliderLayout (slider);
        EXPECT_EQ (layout.textBoxBounds, k.textBox) << k.style << " " << k.position;
        EXPECT_EQ (layout.sliderBounds, k.sliderArea) << k.style << " " << k.position;
    }
}

TEST_F (ThemedFixture, ComboMenusOpenInsideThePluginWindow)
{
    struct Processor : public mirel::BaseEffectProcessor
    {
        using juce::AudioProcessor::processBlock;
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
    } processor;

    struct Editor : public juce::AudioProcessorEditor
    {
        explicit Editor (juce::AudioProcessor& p)
            : AudioProcessorEditor (p)
        {
        }
    } editor (processor);

    // The box sits two levels below the editor, so finding the editor means climbing past the
    // direct parent.
    juce::Component middle;
    juce::ComboBox box;
    juce::Label label;
    label.setSize (10, 23);
    box.setSize (140, 20);
    middle.addChildComponent (box);
    editor.addChildComponent (middle);

    auto options = lf.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getParentComponent(), &editor);
    EXPECT_EQ (options.getTargetComponent(), &box);
    // The menu takes its width from the box but its row height from the label, 23, and not from
    // the box's own 20. The box has no items, so the selected id is 0.
    EXPECT_EQ (options.getMinimumWidth(), 140);
    EXPECT_EQ (options.getMaximumNumColumns(), 4);
    EXPECT_EQ (options.getStandardItemHeight(), 23);
    EXPECT_EQ (options.getItemThatMustBeVisible(), 0);
    EXPECT_EQ (options.getInitiallySelectedItemId(), 0);

    editor.removeChildComponent (&middle);
    EXPECT_EQ (lf.getOptionsForComboBoxPopupMenu (box, label).getParentComponent(), &middle)
        << "top-level otherwise";
}
