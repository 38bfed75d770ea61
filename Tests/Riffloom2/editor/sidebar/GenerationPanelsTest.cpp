/*
 * Checks that the generation side bar and its panels stay in step with the processor's parameters
 * and with the settings tree of the controller lanes. Tests that need a real processor share a
 * fixture, while those for the controller panel alone hand it a bare ValueTree. Posted
 * notifications arrive only when the message queue is pumped, so the usual course is to change one
 * side, pump, then read the other. Where a test reads without pumping, it shows that an update is
 * synchronous or is still pending.
 */
#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "RiffloomIds.h"
#include "editor/sidebar/GenerationSidebar.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
using riffloom::test::pumpMessages;
using Mode = consts::RegenerationMode;

/** Counts begin and end gestures of one parameter. */
struct GestureCounter : public juce::AudioProcessorParameter::Listener
{
    // The listener stays registered for the counter's whole life, so the parameter must outlive
    // it. A counter local to a test body is gone before the fixture and its processor are
    // destroyed.
    explicit GestureCounter (juce::RangedAudioParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~GestureCounter() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override { ++changes; }
    // The conditional yields the member itself, not a copy, so the increment lands in begins or in
    // ends.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::RangedAudioParameter& parameter;
    // Not atomic, so change the parameter only on the thread that reads these.
    int changes = 0, begins = 0, ends = 0;
};

/** A processor with its generation side bar, laid out as the editor shows it. */
struct GenerationFixture : public ::testing::Test
{
    // The member initialisers have already built the processor and the side bar when this body
    // runs. The final pump delivers what start-up left in the queue before a test begins to count
    // or compare.
    GenerationFixture()
    {
        sidebar.onControllersChanged = [this] { ++controllerRebuilds; };
        sidebar.setSize (220, sidebar.getTotalHeight());
        pumpMessages();
    }

    // JUCE's setSelectedId notifies asynchronously by default, so the pump is needed before the
    // parameter or dependent controls are read. Item ids start at 1 and parameter values at 0: id
    // 3 sets the value 2.
    void choose (juce::ComboBox& box, int id)
    {
        box.setSelectedId (id);
        pumpMessages();
    }

    // Declaration order matters: the side bar takes its processor and settings from the harness,
    // and its callback appends to regenerated, so both must be built before it and destroyed after
    // it.
    riffloom::test::ProcessorHarness harness;
    juce::Array<Mode> regenerated;
    GenerationSidebar sidebar{harness.processor, [this] (Mode mode) { regenerated.add (mode); },
                              harness.processor.getGenerationSettings()};
    NoteGenerationPanel& notes = sidebar.noteGenerationPanel;
    ControllerGenerationPanel& controllers = sidebar.controllerGenerationPanel;
    int controllerRebuilds = 0;
};

// Sets only the name. Enable, density and range stay absent, so a row built on this child has to
// fall back to its defaults.
juce::ValueTree laneSettings (const juce::String& name)
{
    juce::ValueTree child (RiffloomIds::Generation::ccGenerator);
    child.setProperty (RiffloomIds::State::laneName, name, nullptr);
    return child;
}
} // namespace

TEST_F (GenerationFixture, StacksFourTitledPanelsOfTheirLineHeights)
{
    const auto lanes = harness.processor.getGenerationSettings().getNumChildren();
    ASSERT_EQ (controllers.getNumRows(), lanes);

    // For Controllers, each lane takes 80 (a row of 70 and a gap of 10) on top of a fixed 80, less
    // the gap after the last row: no lanes give 80, one gives 150, three give 310.
    const std::pair<const char*, int> expected[] = {{"Notes", 330},
                                                    {"Modifiers", 270},
                                                    {"Controllers", 80 + 80 * lanes - (lanes > 0 ? 10 : 0)},
                                                    {"Regeneration", 220}};

    ASSERT_EQ (sidebar.getNumPanels(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (sidebar.getPanel (i)->getName(), expected[i].first);
        EXPECT_EQ (sidebar.getPanel (i)->getPreferredHeight(), expected[i].second) << expected[i].first;
    }

    auto& modifiers = sidebar.modifierGenerationPanel;
    // The pair fills the 180 pixels between the side margins: 120, a gap of 10, then 50, ending at
    // 200.
    EXPECT_EQ (modifiers.transposeSlider.getBounds(), juce::Rectangle<int> (20, 160, 120, 40));
    EXPECT_EQ (modifiers.transposeChanceSlider.getBounds(), juce::Rectangle<int> (150, 160, 50, 40));
}

TEST_F (GenerationFixture, ChordDensityIsEnabledOnlyForChordsWhoeverChoosesThem)
{
    EXPECT_EQ (notes.polyphonyBox.getSelectedId(), 2) << "Poly";
    EXPECT_FALSE (notes.chordDensitySlider.isEnabled());

    choose (notes.polyphonyBox, 3);
    EXPECT_EQ (harness.get ("g_note_polyphony"), 2.0f);
    EXPECT_TRUE (notes.chordDensitySlider.isEnabled());

    choose (notes.modeBox, 2); // the other box keeps the rule
    EXPECT_TRUE (notes.chordDensitySlider.isEnabled());

    choose (notes.polyphonyBox, 1);
    EXPECT_EQ (harness.get ("g_note_polyphony"), 0.0f);
    EXPECT_FALSE (notes.chordDensitySlider.isEnabled());

    // Host automation on another thread: the framework's attachment brings it to the box.
    std::thread automation ([&] { harness.set ("g_note_polyphony", 2.0f); });
    // Joining first guarantees that the value is set before the pump. The box itself is then
    // updated on this thread, as JUCE components must be.
    automation.join();
    pumpMessages();
    EXPECT_EQ (notes.polyphonyBox.getSelectedId(), 3);
    EXPECT_TRUE (notes.chordDensitySlider.isEnabled());
}

TEST_F (GenerationFixture, ModeChoiceIsOneCompleteGestureAndTheCurrentItemChangesNothing)
{
    ASSERT_EQ (notes.modeBox.getNumItems(), 4);
    EXPECT_EQ (notes.modeBox.getItemText (3), "Reverse");
    EXPECT_EQ (notes.polyphonyBox.getItemText (2), "Chords");
    EXPECT_EQ (notes.modeBox.getSelectedId(), 1);

    // Attached after the fixture has settled, so only the choices below are counted.
    GestureCounter gestures (*harness.processor.getValueTreeState().getParameter ("g_note_mode"));
    choose (notes.modeBox, 4);
    EXPECT_EQ (harness.get ("g_note_mode"), 3.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    choose (notes.modeBox, 4);
    // Calling the handler directly bypasses the box's own test for an unchanged id, so the handler
    // itself has to notice that the parameter already holds 3 and open no gesture.
    notes.modeBox.onChange(); // even a repeated change notice
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.changes, 1);

    harness.set ("g_note_mode", 1.0f);
    pumpMessages();
    EXPECT_EQ (notes.modeBox.getText(), "Response");
}

TEST_F (GenerationFixture, SlidersAreBoundToTheirParametersWithoutTheWheel)
{
    auto& modifiers = sidebar.modifierGenerationPanel;
    const std::tuple<tarnwick::ParameterLabelSlider*, const char*, tarnwick::ParameterLabelSliderLayout>
        sliders[] = {
            {&notes.chordDensitySlider, "g_chord_density",
             tarnwick::ParameterLabelSliderLayout::nameLeftValueRight},
            {&notes.noteDensitySlider, "g_note_density",
             tarnwick::ParameterLabelSliderLayout::nameLeftValueRight},
            {&notes.noteLengthSlider, "g_note_length",
             tarnwick::ParameterLabelSliderLayout::nameLeftValueRight},
            {&notes.lengthVariationSlider, "g_note_length_variation",
             tarnwick::ParameterLabelSliderLayout::nameLeftValueRight},
            {&modifiers.transposeChanceSlider, "g_transpose_chance",
             tarnwick::ParameterLabelSliderLayout::nameAbove},
            {&modifiers.octaveChanceSlider, "g_octave_chance",
             tarnwick::ParameterLabelSliderLayout::nameAbove},
        };

    for (const auto& [slider, id, layout] : sliders)
    {
        EXPECT_TRUE (slider->isBound()) << id;
        EXPECT_EQ (slider->getLayout(), layout) << id;
        EXPECT_FALSE (slider->getSlider().isScrollWheelEnabled()) << id;
        // From control to parameter. JUCE passes parameter changes as normalised floats, so the
        // tolerance absorbs the rounding of the way there and back.
        slider->getSlider().setValue (3.0);
        pumpMessages();
        EXPECT_NEAR (harness.get (id), 3.0f, 0.01f) << id;
    }

    const std::tuple<tarnwick::ParameterLabelRangeSlider*, const char*, const char*, float, float> ranges[] =
        {
            {&modifiers.velocitySlider, "g_velocity_min", "g_velocity_max", 20.0f, 90.0f},
            {&modifiers.chanceSlider, "g_note_chance_min", "g_note_chance_max", 30.0f, 60.0f},
            {&modifiers.transposeSlider, "g_transpose_min", "g_transpose_max", -5.0f, 7.0f},
            {&modifiers.octaveSlider, "g_octave_min", "g_octave_max", -2.0f, 3.0f},
        };

    // The opposite direction: the two parameters are set first and the thumbs must follow.
    for (const auto& [slider, low, high, lowValue, highValue] : ranges)
    {
        harness.set (low, lowValue);
        harness.set (high, highValue);
        pumpMessages();
        EXPECT_NEAR (slider->getSlider().getMinValue(), lowValue, 1.0e-4) << low;
        EXPECT_NEAR (slider->getSlider().getMaxValue(), highValue, 1.0e-4) << high;
    }
}

TEST_F (GenerationFixture, EachRegenerationButtonPassesItsOwnMode)
{
    auto& panel = sidebar.regenerationPanel;
    for (auto* button : {&panel.phraseButton, &panel.notesButton, &panel.velocityButton, &panel.chanceButton,
                         &panel.transposeButton, &panel.octaveButton, &panel.controllersButton})
    {
        EXPECT_TRUE (button->getTooltip().startsWith (button->getButtonText() + ": "))
            << button->getButtonText();
        // triggerClick only posts the click, so nothing is recorded until the pump. Clicks arrive
        // in the order posted, which is why the expected modes must be listed in the order of the
        // buttons above.
        button->triggerClick();
    }
    pumpMessages();

    EXPECT_EQ (regenerated, juce::Array<Mode> ({Mode::Phrase, Mode::Notes, Mode::Velocity, Mode::Chance,
                                                Mode::Transpose, Mode::Octave, Mode::Controllers}));

    // Velocity and Chance share a line, split evenly with 15 pixels between.
    EXPECT_EQ (panel.velocityButton.getY(), panel.chanceButton.getY());
    EXPECT_EQ (panel.chanceButton.getX() - panel.velocityButton.getRight(), 15);
    EXPECT_EQ (panel.chanceButton.getRight(), 200);
}

TEST (ControllerGenerationPanel, ShowsOneRowPerLaneWithTheNameUpToItsChannelSuffix)
{
    juce::ValueTree generation (RiffloomIds::Generation::generation);
    generation.appendChild (laneSettings ("CC 1 - Modulation Wheel (Ch: 2)"), nullptr);
    generation.appendChild (laneSettings ("Pitch Bend"), nullptr);
    auto stored = laneSettings ("Filter (cut) (Ch: 3)");
    // A fraction for the switch and strings for two of the numbers: the row has to convert them
    // before it can show them.
    stored.setProperty (RiffloomIds::Generation::enable, 0.6, nullptr);
    stored.setProperty (RiffloomIds::Generation::density, "40", nullptr);
    stored.setProperty (RiffloomIds::Generation::rangeMin, 0.25, nullptr);
    stored.setProperty (RiffloomIds::Generation::rangeMax, "0.75", nullptr);
    // A ValueTree is a handle to a shared node, so stored still refers to the child that the panel
    // now uses, and the checks through it below see the panel's writes.
    generation.appendChild (stored, nullptr);

    ControllerGenerationPanel panel (generation);
    panel.setSize (220, panel.getPreferredHeight());
    pumpMessages();

    ASSERT_EQ (panel.getNumRows(), 3);
    // 60 above the first row, 80 for each row with its gap, 70 for the last row and 20 below make
    // 310. The second row therefore starts at 60 + 80 = 140.
    EXPECT_EQ (panel.getPreferredHeight(), 60 + 80 + 80 + 70 + 20);
    // The text stops at the first opening bracket, not the last, and keeps the space before it. A
    // name without a bracket is shown whole.
    EXPECT_EQ (panel.getRow (0)->nameLabel.getText(), "CC 1 - Modulation Wheel ");
    EXPECT_EQ (panel.getRow (1)->nameLabel.getText(), "Pitch Bend");
    EXPECT_EQ (panel.getRow (2)->nameLabel.getText(), "Filter ");
    EXPECT_EQ (panel.getRow (1)->getBounds(), juce::Rectangle<int> (20, 140, 180, 70));

    // Missing settings: off, no density, the whole range, which is written back once as doubles.
    auto& fresh = *panel.getRow (1);
    EXPECT_FALSE (fresh.enableButton.getToggleState());
    EXPECT_EQ (fresh.densitySlider.getValue(), 0.0);
    // Merely showing a row leaves an absent switch or density absent; only the range is filled in.
    EXPECT_FALSE (fresh.settings.hasProperty (RiffloomIds::Generation::enable));
    EXPECT_FALSE (fresh.settings.hasProperty (RiffloomIds::Generation::density));
    EXPECT_TRUE (fresh.settings[RiffloomIds::Generation::rangeMin].isDouble());
    EXPECT_EQ ((double)fresh.settings[RiffloomIds::Generation::rangeMin], 0.0);
    EXPECT_EQ ((double)fresh.settings[RiffloomIds::Generation::rangeMax], 1.0);

    // Stored settings, whatever their type, show and are held as doubles afterwards.
    auto& loaded = *panel.getRow (2);
    EXPECT_TRUE (loaded.enableButton.getToggleState()) << "0.6 rounds to on";
    EXPECT_EQ (loaded.densitySlider.getValue(), 40.0);
    EXPECT_EQ (loaded.rangeSlider.getMinValue(), 0.25);
    EXPECT_EQ (loaded.rangeSlider.getMaxValue(), 0.75);
    EXPECT_TRUE (stored[RiffloomIds::Generation::density].isDouble());
    EXPECT_TRUE (stored[RiffloomIds::Generation::rangeMax].isDouble());
    EXPECT_EQ ((double)stored[RiffloomIds::Generation::rangeMax], 0.75);

    // The row's controls sit where the row lays them out.
    EXPECT_EQ (loaded.nameLabel.getBounds(), juce::Rectangle<int> (0, 0, 140, 20));
    EXPECT_EQ (loaded.enableButton.getBounds(), juce::Rectangle<int> (160, 0, 20, 20));
    EXPECT_EQ (loaded.rangeSlider.getBounds(), juce::Rectangle<int> (80, 25, 100, 20));
    EXPECT_EQ (loaded.densitySlider.getBounds(), juce::Rectangle<int> (80, 45, 100, 20));
    EXPECT_FALSE (loaded.densitySlider.isScrollWheelEnabled());
    EXPECT_EQ (loaded.rangeSlider.getTextBoxPosition(), juce::Slider::NoTextBox);
}

TEST (ControllerGenerationPanel, RowEditsLandInTheLaneSettings)
{
    juce::ValueTree generation (RiffloomIds::Generation::generation);
    generation.appendChild (laneSettings ("CC 7 - Volume"), nullptr);
    ControllerGenerationPanel panel (generation);
    panel.setSize (220, panel.getPreferredHeight());
    pumpMessages();
    auto& row = *panel.getRow (0);
    auto settings = generation.getChild (0);

    // The lane has no stored switch, so one click turns it on, and the value is held as a real
    // bool rather than a number.
    riffloom::test::click (row.enableButton, 5, 5);
    EXPECT_TRUE (settings[RiffloomIds::Generation::enable].isBool());
    EXPECT_TRUE ((bool)settings[RiffloomIds::Generation::enable]);

    // The synchronous notification runs the row's handler inside this call, so the tree can be
    // read on the next line without a pump.
    row.densitySlider.setValue (35.0, juce::sendNotificationSync);
    EXPECT_EQ ((double)settings[RiffloomIds::Generation::density], 35.0);

    row.rangeSlider.setMinValue (0.2, juce::sendNotificationSync);
    EXPECT_EQ ((double)settings[RiffloomIds::Generation::rangeMin], 0.2);
    // Moving one thumb must leave the other end of the range alone.
    EXPECT_EQ ((double)settings[RiffloomIds::Generation::rangeMax], 1.0);
    row.rangeSlider.setMaxValue (0.6, juce::sendNotificationSync);
    EXPECT_EQ ((double)settings[RiffloomIds::Generation::rangeMax], 0.6);
}

TEST (ControllerGenerationPanel, OnlyARedirectRebuildsTheRowsAndOnlyOnTheMessageThread)
{
    juce::ValueTree generation (RiffloomIds::Generation::generation);
    generation.appendChild (laneSettings ("A"), nullptr);
    // JUCE reports a redirect only to listeners on the very handle that is assigned to, so the
    // panel has to listen on this variable and not on a copy. Being declared first, the variable
    // also outlives the panel.
    ControllerGenerationPanel panel (generation);
    int rebuilds = 0;
    panel.onContentChanged = [&] { ++rebuilds; };
    panel.setSize (220, 400);

    generation.appendChild (laneSettings ("B"), nullptr);
    EXPECT_EQ (panel.getNumRows(), 1) << "an added child alone does not rebuild";

    juce::ValueTree replacement (RiffloomIds::Generation::generation);
    for (auto name : {"X", "Y", "Z"})
        replacement.appendChild (laneSettings (name), nullptr);
    // The assignment calls the listeners at once on the assigning thread. Here that is the message
    // thread, so the rows are checked without a pump; the third one sits at 60 + 2 * 80 = 220.
    generation = replacement;
    EXPECT_EQ (panel.getNumRows(), 3);
    EXPECT_EQ (rebuilds, 1);
    EXPECT_EQ (panel.getRow (2)->nameLabel.getText(), "Z");
    EXPECT_EQ (panel.getRow (2)->getBounds(), juce::Rectangle<int> (20, 220, 180, 70)) << "laid out at once";

    // A host state restore replaces the tree on its own thread: the rows wait for the message thread.
    juce::ValueTree restored (RiffloomIds::Generation::generation);
    restored.appendChild (laneSettings ("Restored"), nullptr);
    std::thread host ([&] { generation = restored; });
    // This thread is blocked until the replacement is done, so nothing reads the tree meanwhile,
    // and no message can be delivered before the next two checks.
    host.join();
    EXPECT_EQ (panel.getNumRows(), 3);
    EXPECT_EQ (rebuilds, 1);

    pumpMessages();
    ASSERT_EQ (panel.getNumRows(), 1);
    EXPECT_EQ (panel.getRow (0)->nameLabel.getText(), "Restored");
    EXPECT_EQ (rebuilds, 2);

    panel.collapsible = true;
    panel.collapsed = true;
    // The replacement still has its three children, since later assignments only pointed the
    // handle elsewhere. Rows are created even while collapsed, but get no bounds.
    generation = replacement;
    EXPECT_EQ (panel.getNumRows(), 3);
    EXPECT_TRUE (panel.getRow (0)->getBounds().isEmpty()) << "a collapsed panel lays nothing out";

    // A tree without children is valid input: the old rows go, and the height falls to the fixed
    // 60 + 20.
    generation = juce::ValueTree (RiffloomIds::Generation::generation);
    panel.collapsed = false;
    EXPECT_EQ (panel.getNumRows(), 0);
    EXPECT_EQ (panel.getPreferredHeight(), 80);
}

TEST_F (GenerationFixture, ANewControllerLaneAddsARowAndGrowsTheStack)
{
    const auto rowsBefore = controllers.getNumRows();
    const auto heightBefore = sidebar.getTotalHeight();

    ASSERT_TRUE (harness.processor.getPhraseManager().createController (
        {mirel::ControllerLane::ControllerChange, 74, 2}));
    // The lane must exist before the settings are refreshed. The row count is read straight
    // afterwards, so the rebuild may not wait for the message queue.
    harness.processor.updateGenerationSettings();

    ASSERT_EQ (controllers.getNumRows(), rowsBefore + 1);
    // Only a lower bound, so the number of rebuilds these calls cause is left open.
    EXPECT_GE (controllerRebuilds, 1);
    // A first row adds 70; a later one adds 80, because it also brings the gap of 10.
    EXPECT_EQ (sidebar.getTotalHeight(), heightBefore + (rowsBefore > 0 ? 80 : 70));
    EXPECT_FALSE (controllers.getRow (rowsBefore)->nameLabel.getText().contains ("("));

    pumpMessages();
    // Rows and settings children share their index, so rowsBefore names the new lane in both.
    auto child = harness.processor.getGenerationSettings().getChild (rowsBefore);
    EXPECT_EQ ((double)child[RiffloomIds::Generation::rangeMin], 0.0);
    EXPECT_EQ ((double)child[RiffloomIds::Generation::rangeMax], 1.0);
    EXPECT_FALSE (child.hasProperty (RiffloomIds::Generation::enable));
}
