/*
 * Renders a complete piano roll to PNG under four themes, first with the velocity lane and then
 * with a controller lane showing. The pictures are not compared with anything: the checks are that
 * the files exist, that one pixel of the grid frame has the theme's panel colour and that the
 * controller lane came up. Each pass builds its own look-and-feel, backdrop and roll and fills the
 * roll from one phrase builder.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <tarnwick_module/tarnwick_module.h>

namespace
{
/** Eight rows of notes with varied velocities and chances, a bent modulation lane and a pitch-bend lane. */
mirel::MidiSequence demoPhrase()
{
    mirel::MidiSequence phrase;
    phrase.setLength (7680);

    const int rows[] = {0, 2, 4, 7, 4, 2, 5, 3, 1, 6, 7, 0};

    for (int i = 0; i < 12; ++i)
    {
        // Velocities climb from 40 to 40 + 11 * 7 = 117. A length of 360 on a spacing of 480
        // leaves 120 empty ticks between notes.
        mirel::SequenceNote note (rows[i], {juce::uint8 (40 + i * 7), juce::uint8 (40 + i * 7)}, i * 480, 360,
                                  1);
        note.chance = i % 4 == 3 ? 50 : 100;
        phrase.getNotes().add (note);
    }

    mirel::ControllerLane modulation ({mirel::ControllerLane::ControllerChange, 1, 1});
    const std::pair<int, int> points[] = {{0, 20}, {1920, 110}, {3840, 40}, {5760, 90}, {7000, 10}};

    for (const auto& [tick, value] : points)
    {
        mirel::ControllerPoint point;
        point.timestamp = tick;
        point.value = value;
        point.curve = 0.3f;
        point.shape = tick == 3840 ? 2 : 1;
        modulation.getPoints().add (point);
    }

    // Lane order is button order: modulation goes in first, so it is controller button 0, the one
    // the test clicks.
    phrase.getLanes().add (modulation);
    phrase.getLanes().add (mirel::ControllerLane ({mirel::ControllerLane::PitchBend, 0, 1}));
    phrase.sortAndUpdate();
    return phrase;
}
/** The window ground the roll sits on in the product. */
struct Backdrop : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (findColour (ThemeColourIds::backgroundColourId)); }
};
} // namespace

TEST (PianoRollScreenshot, WholeRollWithAValueLaneAndAControllerLaneInEveryTheme)
{
    for (const char* theme : {"Default", "Ice", "Night", "TwentyTwenty"})
    {
        // Locals die in reverse order, so the roll and the backdrop go before the look-and-feel
        // they draw with.
        tarnwick::TarnwickLookAndFeel lf;
        lf.setTheme (theme);
        riffloom::test::ScopedDefaultLookAndFeel scoped (lf);

        Backdrop backdrop;
        backdrop.setSize (910, 610);
        mirel::PianoRoll roll;
        backdrop.addAndMakeVisible (roll);
        roll.setWideRowHeader();
        roll.setBounds (5, 5, 900, 600);
        roll.setSequence (demoPhrase());
        roll.setRowRange ({0, 8});
        roll.getNoteEditorView().resetZoomAndFit();
        roll.getNoteEditor().setSelection (roll.getNoteEditor().getNoteComponents()[2], false);
        roll.setPlayheadPosition (2000);

        const auto velocity =
            riffloom::test::renderToPng (backdrop, juce::String ("pianoroll-velocity-") + theme);
        EXPECT_TRUE (velocity.existsAsFile()) << theme;

        const auto image = riffloom::test::renderToImage (roll);
        const auto panel = lf.findColour (ThemeColourIds::panelColourId);
        // The image is of the roll alone, so these are the roll's own coordinates, without the
        // backdrop's margin of 5.
        EXPECT_EQ (image.getPixelAt (roll.getNoteEditorView().getX() - 1, 200), panel)
            << theme << ": grid frame";

        roll.buttonClicked (roll.getControllerButton (0));
        roll.setPlayheadPosition (2000);
        ASSERT_TRUE (roll.curveSection.isVisible());
        const auto controller =
            riffloom::test::renderToPng (backdrop, juce::String ("pianoroll-controller-") + theme);
        EXPECT_TRUE (controller.existsAsFile()) << theme;

        riffloom::test::pumpMessages();
    }
}
