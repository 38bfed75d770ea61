#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <tarnwick_module/tarnwick_module.h>

// A slider with a text box hands the look-and-feel an area that does not start at 0;
// the track must sit in that area, under the thumb.
TEST (SliderTrackPlacement, TrackFollowsTheSlidersOwnArea)
{
    tarnwick::TarnwickLookAndFeel lf;
    lf.setTheme ("Default");
    juce::Slider slider;
    slider.setLookAndFeel (&lf);
    const auto track = lf.findColour (ThemeColourIds::sliderTrackBackgroundColourId);

    const auto draw = [&] (juce::Slider::SliderStyle style, int x, int y, int w, int h, float pos)
    {
        slider.setSliderStyle (style);
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        juce::Graphics g (image);
        lf.drawLinearSlider (g, x, y, w, h, pos, 0, 0, style, slider);
        return image;
    };

    // Horizontal, 20 high from y 60: track centred on y 70, thumb at the same height.
    auto image = draw (juce::Slider::LinearHorizontal, 10, 60, 180, 20, 10.0f);
    EXPECT_EQ (image.getPixelAt (150, 70), track);
    EXPECT_EQ (image.getPixelAt (150, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 70), lf.findColour (ThemeColourIds::sliderKnobColourId));

    // Vertical, 20 wide from x 120: track centred on x 130.
    image = draw (juce::Slider::LinearVertical, 120, 10, 20, 80, 85.0f);
    EXPECT_EQ (image.getPixelAt (130, 30), track);
    EXPECT_EQ (image.getPixelAt (10, 30).getAlpha(), 0);

    slider.setLookAndFeel (nullptr);
}
