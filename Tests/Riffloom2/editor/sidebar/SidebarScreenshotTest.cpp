/*
 * Renders both side bars to image files in each of four themes, once expanded and once collapsed,
 * and samples one pixel to see that the theme's panel colour was used. The look and feel must be
 * in place before the side bars are built and must outlast them. The processor is set up first so
 * that the pictures show controls switched on and a controller row.
 */
#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "editor/sidebar/GenerationSidebar.h"
#include "editor/sidebar/PlaybackSidebar.h"

#include <gtest/gtest.h>

namespace
{
/** The window ground a side bar sits on in the editor's viewport. */
struct Backdrop : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (findColour (ThemeColourIds::backgroundColourId)); }
};

/** Renders a side bar expanded and with every panel collapsed, as the editor's viewport shows it
    (at least as tall as the viewport), and checks the panels' faces took the theme. */
void renderBothStates (PanelStack& sidebar, const juce::String& name, const juce::String& theme,
                       juce::LookAndFeel& lf)
{
    constexpr int viewportHeight = 600;
    Backdrop backdrop;
    backdrop.addAndMakeVisible (sidebar);

    for (const bool collapsed : {false, true})
    {
        juce::Array<bool> states;
        // One entry for each panel, because a longer list is ignored and a shorter one leaves the
        // rest expanded.
        for (int i = 0; i < sidebar.getNumPanels(); ++i)
            states.add (collapsed);
        sidebar.setCollapsedStates (states);

        const auto height = juce::jmax (sidebar.getTotalHeight(), viewportHeight);
        backdrop.setSize (220, height);
        sidebar.setBounds (0, 0, 220, height);
        // Called directly because setBounds does so only when the size changes. If both states fit
        // in 600 pixels, the height stays the same and the new flags would not be laid out.
        sidebar.resized();
        riffloom::test::pumpMessages();

        const auto file =
            riffloom::test::renderToPng (backdrop, name + (collapsed ? "-collapsed-" : "-") + theme);
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();

        const auto image = riffloom::test::renderToImage (backdrop);
        const auto* first = sidebar.getPanel (0);
        // Five pixels in from the left and up from the bottom lies in the panel's margin, or in
        // the header when collapsed.
        EXPECT_EQ (image.getPixelAt (5, first->getBottom() - 5), lf.findColour (mirel::Panel::panelColourId))
            << name << " " << theme;
    }

    // The caller owns the side bar, so it is taken out before the backdrop is destroyed.
    backdrop.removeChildComponent (&sidebar);
}
} // namespace

TEST (SidebarScreenshot, BothSideBarsExpandedAndCollapsedInEveryTheme)
{
    for (const char* theme : {"Default", "Ice", "Night", "TwentyTwenty"})
    {
        tarnwick::TarnwickLookAndFeel lf;
        lf.setTheme (theme);
        // Declared after the look and feel, so it ends first and the default never points to a
        // destroyed object.
        riffloom::test::ScopedDefaultLookAndFeel scoped (lf);

        riffloom::test::ProcessorHarness harness;
        // Gives the controller panel a row; getRow (0) below relies on it.
        harness.processor.getPhraseManager().createController (
            {mirel::ControllerLane::ControllerChange, 74, 2});
        harness.processor.updateGenerationSettings();
        harness.set ("lock_to_key", 1.0f);
        harness.set ("note_passthrough", 1.0f);
        harness.set ("input_latch", 1.0f);

        PlaybackSidebar playback (harness.processor);
        renderBothStates (playback, "playback-sidebar", theme, lf);

        GenerationSidebar generation (
            harness.processor, [] (consts::RegenerationMode) {}, harness.processor.getGenerationSettings());
        generation.controllerGenerationPanel.getRow (0)->enableButton.setToggleState (
            true, juce::sendNotificationSync);
        renderBothStates (generation, "generation-sidebar", theme, lf);
    }
}
