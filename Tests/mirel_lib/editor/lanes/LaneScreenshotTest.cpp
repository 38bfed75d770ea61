/*
 * Renders value lanes and curve lanes in several themes to PNG files and spot-checks two pixels
 * per theme. Two sheet components build their own data and lay out the lanes, and the single test
 * creates them anew for each theme under a scoped default look-and-feel. The pictures are not
 * compared with stored ones: the test checks that each file exists and that two lane backgrounds
 * have the theme's colour.
 */
#include "LaneTestSupport.h"

#include <gtest/gtest.h>
#include <tarnwick_module/tarnwick_module.h>

namespace
{
/** A value lane with its scale, over notes of varied velocity and transposition, as the piano
    roll shows it; the phrase ends before the shown bar, so the overhang shade shows too. */
struct ValueLaneSheet : public juce::Component
{
    // The steps depend on each other: the notes are loaded before the lane is attached to their
    // editor, and the mode is set before the scale copies the lane's row range, because that range
    // differs between modes. The closing setSize runs resized(), which gives the lane its bounds.
    ValueLaneSheet (mirel::VelocityEditor::Mode mode, bool rangeMode)
    {
        mirel::MidiSequence phrase;
        phrase.setLength (3360);
        const int velocities[][2] = {{100, 100}, {20, 60}, {127, 127}, {1, 1},
                                     {64, 110},  {90, 90}, {40, 127}};
        const int transpositions[][2] = {{0, 0}, {-12, 7}, {24, 24}, {-24, -24}, {3, 5}, {-2, 0}, {0, 12}};

        // The notes start at ticks 240, 720 and so on up to 3120, each 240 long, so the last one
        // ends at 3360, exactly the phrase length.
        for (int i = 0; i < 7; ++i)
        {
            mirel::SequenceNote note (60 + i % 3, {velocities[i][0], velocities[i][1]}, 240 + 480 * i, 240,
                                      1);
            note.transposeMin = transpositions[i][0];
            note.transposeMax = transpositions[i][1];
            phrase.getNotes().add (note);
        }

        phrase.sortAndUpdate();
        // The note editor is not added as a child and never appears in the picture. It serves as
        // the data source, with the same 960-pixel width that the lane gets from 990 minus the 30
        // of the scale.
        notes.setSize (960, 300);
        notes.setSequence (phrase);
        notes.setSelection (notes.getNoteComponents()[4], false);

        addAndMakeVisible (scale);
        addAndMakeVisible (lane);
        lane.setNoteEditor (&notes);
        lane.setSliderRangeMode (mode, rangeMode);
        scale.valueRange = lane.getRowRange();
        setSize (990, 120);
        lane.setPlayheadPosition (1500);
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (ThemeColourIds::panelColourId)); }

    void resized() override
    {
        auto area = getLocalBounds();
        scale.setBounds (area.removeFromLeft (30));
        lane.setBounds (area);
    }

    // Declared before the lane, so it is destroyed after it: the lane is given a pointer to this
    // editor.
    mirel::NoteEditor notes;
    mirel::VelocityEditorScale scale;
    mirel::VelocityEditor lane;
};

/** Two curve lanes: a controller lane with a straight, a single-bend and an S segment and a
    selected point, and a pitch-bend lane with its zero line. */
struct CurveLaneSheet : public juce::Component
{
    CurveLaneSheet()
    {
        mirel::ControllerLane controller;
        // The list type is spelled out because a template parameter cannot be deduced from nested
        // braces.
        controller.getPoints().addArray (std::initializer_list<mirel::ControllerPoint>{
            {480, 20, 0.5f, mirel::ControllerPoint::Line},
            {1440, 110, 0.5f, mirel::ControllerPoint::Line},
            {2400, 30, 0.85f, mirel::ControllerPoint::SingleBend},
            {3360, 120, 0.2f, mirel::ControllerPoint::SCurve},
        });

        mirel::ControllerLane bend (
            mirel::ControllerLane::LaneType (mirel::ControllerLane::PitchBend, -1, 1));
        bend.getPoints().addArray (std::initializer_list<mirel::ControllerPoint>{
            {0, 0, 0.5f, mirel::ControllerPoint::Line},
            {960, 8191, 0.3f, mirel::ControllerPoint::SingleBend},
            {1920, -8192, 0.5f, mirel::ControllerPoint::SCurve},
            {2880, 0, 0.5f, mirel::ControllerPoint::Line},
        });

        for (auto* editor : {&controllerLane, &bendLane})
        {
            addAndMakeVisible (*editor);
            // 3840 ticks over 960 pixels are 4 ticks a pixel, so the controller points at 480,
            // 1440, 2400 and 3360 are drawn at x 120, 360, 600 and 840.
            editor->setLength (3840);
        }

        controllerLane.setLane (controller);
        bendLane.setLane (bend);
        // Selects through the keyboard command, which acts on the points present at that moment,
        // so it has to follow setLane.
        controllerLane.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
        setSize (960, 250);
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (ThemeColourIds::panelColourId)); }

    void resized() override
    {
        auto area = getLocalBounds();
        controllerLane.setBounds (area.removeFromTop (120));
        area.removeFromTop (10);
        bendLane.setBounds (area);
    }

    mirel::CurveEditor controllerLane, bendLane;
};
} // namespace

TEST (LaneScreenshots, ValueAndCurveLanesInEveryTheme)
{
    for (const char* theme : {"Default", "Ice", "Night", "TwentyTwenty"})
    {
        // Declaration order matters here. The sheets are declared after the look-and-feel and the
        // object that installs it, so they are destroyed first and no component is left using a
        // deleted look-and-feel. The theme is set before the sheets exist, so they are built with
        // its colours in place.
        tarnwick::TarnwickLookAndFeel lf;
        lf.setTheme (theme);
        riffloom::test::ScopedDefaultLookAndFeel scoped (lf);

        ValueLaneSheet velocity (mirel::VelocityEditor::Velocity, false);
        ValueLaneSheet range (mirel::VelocityEditor::Velocity, true);
        ValueLaneSheet transpose (mirel::VelocityEditor::Transpose, true);
        CurveLaneSheet curves;

        for (auto [component, name] : {std::pair<juce::Component*, const char*>{&velocity, "velocity-lane-"},
                                       {&range, "velocity-lane-range-"},
                                       {&transpose, "transpose-lane-range-"},
                                       {&curves, "curve-lane-"}})
        {
            const auto file = riffloom::test::renderToPng (*component, juce::String (name) + theme);
            EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        }

        // The lanes reach the picture: the velocity lane's ground and the curve lane's background.
        const auto lanes = riffloom::test::renderToImage (velocity);
        // x 40 is 10 pixels into the lane, after the 30 of the scale, and left of the first note's
        // slider, so the plain ground is expected there.
        EXPECT_EQ (lanes.getPixelAt (40, 60), lf.findColour (mirel::NoteGridColourIds::backgroundColourId))
            << theme;
        const auto curveImage = riffloom::test::renderToImage (curves);
        // (5, 5) is in the top left corner of the controller lane. The first point is at x 120
        // with a value of 20, near the bottom, so the curve stays clear of this pixel.
        EXPECT_EQ (curveImage.getPixelAt (5, 5), lf.findColour (mirel::CurveEditor::backgroundColourId))
            << theme;
    }
}
