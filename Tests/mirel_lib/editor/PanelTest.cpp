/*
 * Checks the layout, header clicks and painting of Panel, then the text handling of TooltipPanel.
 * The fixture gives each Panel test a fresh 200 x 150 panel with the test colours. Many
 * expectations follow from a margin of 20 and a taller header once the panel has a name. Clicks go
 * through the panel's mouse handling, while the painting test sets the state fields directly and
 * renders again.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using riffloom::test::TestLookAndFeel;

namespace
{
struct PanelFixture : public ::testing::Test
{
    PanelFixture()
    {
        panel.setLookAndFeel (&lf);
        panel.setBounds (0, 0, 200, 150);
    }
    ~PanelFixture() override { panel.setLookAndFeel (nullptr); }

    // Declared before the panel so that it is destroyed after it.
    TestLookAndFeel lf;
    mirel::Panel panel;
};
} // namespace

TEST_F (PanelFixture, ContentStartsBelowTheTitleOnlyWhenNamed)
{
    EXPECT_EQ (panel.getContentTop(), 20);
    // Unnamed, the content is inset by 20 on every side. With a name it starts at 60, leaving 150
    // - 60 - 20 = 70 in height.
    EXPECT_EQ (panel.getContentBounds (false), juce::Rectangle<int> (20, 20, 160, 110));

    panel.setName ("Playback");
    EXPECT_EQ (panel.getContentTop(), 60);
    EXPECT_EQ (panel.getContentBounds (false), juce::Rectangle<int> (20, 60, 160, 70));

    panel.setTopLeftPosition (5, 7);
    // With true the bounds are in the parent's coordinates, so the panel's own position is added.
    EXPECT_EQ (panel.getContentBounds (true), juce::Rectangle<int> (25, 67, 160, 70));
}

TEST_F (PanelFixture, HeaderButtonSlotsCountFromTheRight)
{
    // Slot 0 ends at the right margin: 200 - 20 - 25 = 155. Each further slot is 30 to the left, a
    // width of 25 plus a gap of 5, and negative indices count as slot 0.
    EXPECT_EQ (panel.getHeaderButtonBounds (0, false), juce::Rectangle<int> (155, 15, 25, 20));
    EXPECT_EQ (panel.getHeaderButtonBounds (-3, false), juce::Rectangle<int> (155, 15, 25, 20));
    EXPECT_EQ (panel.getHeaderButtonBounds (1, false), juce::Rectangle<int> (125, 15, 25, 20));
    EXPECT_EQ (panel.getHeaderButtonBounds (2, false), juce::Rectangle<int> (95, 15, 25, 20));

    panel.setTopLeftPosition (10, 40);
    EXPECT_EQ (panel.getHeaderButtonBounds (1, true), juce::Rectangle<int> (135, 55, 25, 20));
}

TEST_F (PanelFixture, NameBecomesTheTitle)
{
    panel.setName ("Generation");
    auto* title = dynamic_cast<juce::Label*> (panel.getChildComponent (0));
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (title->getText(), "Generation");
    // The title starts at the left margin but runs on to the panel's right edge.
    EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (20, 10, 180, 30));
}

TEST_F (PanelFixture, HeaderClicksToggleOnlyAbove50)
{
    int calls = 0;
    panel.onCollapseToggled = [&] { ++calls; };
    panel.collapsible = true;

    // The limit is exclusive: y 50 is already outside the header, y 49 is the last row that
    // toggles.
    riffloom::test::click (panel, 30, 50);
    EXPECT_FALSE (panel.isCollapsed());
    EXPECT_EQ (calls, 0);

    riffloom::test::click (panel, 30, 49);
    EXPECT_TRUE (panel.isCollapsed());
    EXPECT_EQ (calls, 1);

    riffloom::test::click (panel, 30, 0, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (panel.isCollapsed()) << "any mouse button";
    EXPECT_EQ (calls, 2);
}

TEST_F (PanelFixture, NonCollapsiblePanelNeverReportsCollapsedButStillCallsBack)
{
    int calls = 0;
    panel.onCollapseToggled = [&] { ++calls; };

    riffloom::test::click (panel, 30, 10);
    // The click flips the raw flag and calls back regardless; isCollapsed() also requires
    // collapsible, so code that needs the visible state should ask the method and not the field.
    EXPECT_TRUE (panel.collapsed);
    EXPECT_FALSE (panel.isCollapsed());
    EXPECT_EQ (calls, 1);
}

TEST_F (PanelFixture, SeparatorShowsForNamedPanelsUnlessCollapsed)
{
    const juce::Colour text (TestLookAndFeel::text), face (TestLookAndFeel::panel);
    EXPECT_EQ (riffloom::test::renderToImage (panel).getPixelAt (100, 42), face) << "no name, no line";

    panel.setName ("Rows");
    auto image = riffloom::test::renderToImage (panel);
    EXPECT_EQ (image.getPixelAt (100, 42), text);
    EXPECT_EQ (image.getPixelAt (20, 42), text);
    EXPECT_EQ (image.getPixelAt (19, 42), face) << "line inset by the margin";
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (TestLookAndFeel::background));

    panel.collapsible = true;
    panel.collapsed = true;
    panel.repaint();
    image = riffloom::test::renderToImage (panel);
    EXPECT_EQ (image.getPixelAt (100, 42), face);

    // The arrow lies in the 10 x 10 square left of the right margin.
    bool arrowDrawn = false;
    for (int y = 20; y < 30; ++y)
        for (int x = 170; x < 180; ++x)
            arrowDrawn = arrowDrawn || image.getPixelAt (x, y) == text;
    // One fully covered pixel in the text colour is enough, since the arrow's edges may be
    // blended.
    EXPECT_TRUE (arrowDrawn);

    // Expanded again so that the separator returns, now in the disabled text colour.
    panel.setEnabled (false);
    panel.collapsed = false;
    panel.repaint();
    EXPECT_EQ (riffloom::test::renderToImage (panel).getPixelAt (100, 42),
               juce::Colour (TestLookAndFeel::disabledText));
}

TEST (TooltipPanel, ShowsTheTooltipOfTheComponentUnderTheMouse)
{
    mirel::TooltipPanel bar;
    bar.setBounds (0, 0, 400, 30);

    juce::TextButton withTooltip;
    withTooltip.setTooltip ("Generate: fills the phrase.");
    juce::TextButton withoutTooltip;
    juce::Component plain;

    bar.showTooltipOf (&withTooltip);
    EXPECT_EQ (bar.getText(), "Generate: fills the phrase.");

    // A null component keeps the last text, whereas a component with an empty tooltip clears it.
    bar.showTooltipOf (nullptr);
    EXPECT_EQ (bar.getText(), "Generate: fills the phrase.") << "outside every window the text stays";

    bar.showTooltipOf (&withoutTooltip);
    EXPECT_EQ (bar.getText(), "");

    // Restores the text first, so that the following check sees it being cleared by a component
    // that has no tooltip support at all.
    bar.showTooltipOf (&withTooltip);
    bar.showTooltipOf (&plain);
    EXPECT_EQ (bar.getText(), "");

    auto* label = dynamic_cast<juce::Label*> (bar.getChildComponent (1));
    ASSERT_NE (label, nullptr);
    // Inset by 8 at both sides: 400 - 16 = 384.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (8, 0, 384, 30));
}
