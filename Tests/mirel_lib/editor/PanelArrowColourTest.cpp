#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using riffloom::test::TestLookAndFeel;

// The collapse arrows take the text colour again whenever the look-and-feel or its
// colours change (a theme switch), not only on the first paint.
TEST (PanelArrows, FollowTheTextColourAfterALookAndFeelChange)
{
    TestLookAndFeel lf;
    mirel::Panel panel;
    panel.setLookAndFeel (&lf);
    panel.setBounds (0, 0, 200, 150);
    panel.setName ("Rows");
    panel.collapsible = true;

    const auto arrowHas = [&panel] (juce::Colour colour)
    {
        const auto image = riffloom::test::renderToImage (panel);
        for (int y = 20; y < 30; ++y)
            for (int x = 170; x < 180; ++x)
                if (image.getPixelAt (x, y) == colour)
                    return true;
        return false;
    };

    EXPECT_TRUE (arrowHas (juce::Colour (TestLookAndFeel::text)));

    const auto red = juce::Colour (0xffff0000);
    lf.setColour (ThemeColourIds::textColourId, red);
    panel.sendLookAndFeelChange();
    EXPECT_TRUE (arrowHas (red));

    TestLookAndFeel other;
    const auto green = juce::Colour (0xff00ff00);
    other.setColour (ThemeColourIds::textColourId, green);
    panel.setLookAndFeel (&other);
    EXPECT_TRUE (arrowHas (green));

    panel.setLookAndFeel (nullptr);
}
