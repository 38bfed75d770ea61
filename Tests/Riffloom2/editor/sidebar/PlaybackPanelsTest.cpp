/*
 * Checks that the controls of the playback side bar and the processor's parameters stay in step in
 * both directions. One fixture builds a processor, a counter on the "internal" parameter and the
 * side bar, in that order. Each test moves a control or sets a value, pumps messages where
 * delivery is asynchronous, and then looks at the other side. Values set from another thread reach
 * the key boxes and the enabled states only through dispatchPendingUpdates, so those tests look
 * both before and after that call.
 */
#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "editor/sidebar/PlaybackSidebar.h"
#include "key/ScaleTable.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
using riffloom::test::pumpMessages;

/** Counts the changes of one parameter, on whatever thread they come. */
struct ParameterCounter : public juce::AudioProcessorValueTreeState::Listener
{
    ParameterCounter (juce::AudioProcessorValueTreeState& t, const char* parameterID)
        : tree (t)
        , id (parameterID)
    {
        tree.addParameterListener (id, this);
    }
    // The tree keeps a bare pointer to its listeners, so the counter has to leave with the same id
    // it joined with before it goes away.
    ~ParameterCounter() override { tree.removeParameterListener (id, this); }
    void parameterChanged (const juce::String&, float) override { ++count; }

    // Held by reference, so the tree must outlive the counter.
    juce::AudioProcessorValueTreeState& tree;
    juce::String id;
    // Atomic because a change from an automation thread is counted on that thread while the test
    // reads on its own.
    std::atomic<int> count{0};
};

/** A processor with its playback side bar, laid out as the editor shows it. */
struct PlaybackFixture : public ::testing::Test
{
    PlaybackFixture()
    {
        // The height is exactly what the four panels want, so no spare room stretches the last one
        // and the bounds in the tests stay exact.
        sidebar.setSize (220, sidebar.getTotalHeight());
        pumpMessages();
    }

    /** As host automation does it: from a thread that is not the message thread. */
    void setOnOtherThread (const char* id, float plainValue)
    {
        // Capturing by reference is sound only because the join below ends the thread before this
        // method returns. After the join the value is set, but anything it posted to the message
        // thread still waits for a pump.
        std::thread automation ([&] { harness.set (id, plainValue); });
        automation.join();
    }

    void choose (juce::ComboBox& box, int id)
    {
        box.setSelectedId (id); // as the box's menu does: the change arrives as a message
        pumpMessages();
    }

    // Members are built from top to bottom and destroyed in reverse, so the processor exists for
    // the whole life of the counter and the side bar that refer to it.
    riffloom::test::ProcessorHarness harness;
    // Stands before the side bar so that it also counts changes made while the side bar is being
    // constructed. Moved below it, the check that opening pings nothing would miss them.
    ParameterCounter internalChanges{harness.processor.getValueTreeState(), "internal"};
    PlaybackSidebar sidebar{harness.processor};
    OutputPanel& output = sidebar.outputPanel;
};
} // namespace

TEST_F (PlaybackFixture, StacksFourTitledPanelsOfTheirLineHeights)
{
    // A panel with four 20-pixel lines wants 60 for the title area, 20 for the first line, 30 for
    // each further line with its gap, and a margin of 20: 60 + 20 + 90 + 20 = 190.
    const std::pair<const char*, int> expected[] = {
        {"Keyswitches", 190}, {"Input", 190}, {"Modifiers", 330}, {"Passthrough", 190}};

    ASSERT_EQ (sidebar.getNumPanels(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (sidebar.getPanel (i)->getName(), expected[i].first);
        EXPECT_EQ (sidebar.getPanel (i)->getPreferredHeight(), expected[i].second) << expected[i].first;
    }
    // 190 + 190 + 330 + 190 = 900.
    EXPECT_EQ (sidebar.getTotalHeight(), 900);

    // The swing line centres its box beside the 40-pixel slider; passthrough lines in their order.
    EXPECT_EQ (output.swingSlider.getBounds(), juce::Rectangle<int> (20, 120, 115, 40));
    // The slider's middle is at 120 + 20 = 140, and a box 20 high starting at 130 has the same
    // middle.
    EXPECT_EQ (output.swingSpeedBox.getBounds(), juce::Rectangle<int> (150, 130, 50, 20));
    EXPECT_EQ (output.rootBox.getBounds(), juce::Rectangle<int> (20, 90, 40, 20));
    // The root box ends at 60, a gap of 5 follows, and 65 + 135 = 200 leaves the right margin of
    // 20 in a width of 220.
    EXPECT_EQ (output.scaleBox.getBounds(), juce::Rectangle<int> (65, 90, 135, 20));
    auto& passthrough = sidebar.passthroughPanel;
    EXPECT_LT (passthrough.noteToggle.getY(), passthrough.toKeyLockToggle.getY());
    EXPECT_LT (passthrough.toKeyLockToggle.getY(), passthrough.ccToggle.getY());
    EXPECT_LT (passthrough.ccToggle.getY(), passthrough.velocityToggle.getY());

    sidebar.setCollapsedStates ({true, true, true, true});
    // Four headers of 50 pixels each.
    EXPECT_EQ (sidebar.getTotalHeight(), 200);
}

TEST_F (PlaybackFixture, EveryToggleFlipsItsOwnParameterAndFollowsIt)
{
    auto& keys = sidebar.keyswitchPanel;
    auto& input = sidebar.inputPanel;
    auto& passthrough = sidebar.passthroughPanel;
    const std::pair<ParameterLabeledToggleButton*, const char*> toggles[] = {
        {&keys.enableToggle, "keyswitch_enable"},
        {&keys.holdToggle, "keyswitch_hold"},
        {&keys.retriggerToggle, "keyswitch_retrigger"},
        {&input.latchToggle, "input_latch"},
        {&input.fillToggle, "input_fill"},
        {&input.dawTimelineToggle, "daw_transport_only"},
        {&output.keyLockToggle, "lock_to_key"},
        {&passthrough.noteToggle, "note_passthrough"},
        {&passthrough.toKeyLockToggle, "note_passthrough_scale"},
        {&passthrough.ccToggle, "input_cc_passthrough"},
        {&passthrough.velocityToggle, "velocity_passthrough"},
    };

    harness.set ("note_passthrough", 1.0f); // else "Passthrough To Key Lock" takes no clicks

    for (const auto& [toggle, id] : toggles)
    {
        auto& button = toggle->getButton();
        // Reading the current value first lets one loop serve parameters that start on as well as
        // those that start off.
        const auto before = harness.get (id);
        EXPECT_EQ (button.getToggleState(), before != 0.0f) << id;
        EXPECT_TRUE (button.getTooltip().isNotEmpty()) << id;

        // JUCE posts this click as a message, so the parameter flips only during the pump below.
        button.triggerClick();
        pumpMessages();
        EXPECT_EQ (harness.get (id), before != 0.0f ? 0.0f : 1.0f) << id;

        // Putting the value back tests the way from parameter to button, here without a pump. It
        // also turns "note_passthrough" on again after its own turn, which the next toggle in the
        // list needs to accept its click.
        harness.set (id, before);
        EXPECT_EQ (button.getToggleState(), before != 0.0f) << id;
    }
}

TEST_F (PlaybackFixture, ChoiceBoxesStartOnTheParameterAndWriteTheChosenIndex)
{
    auto& range = sidebar.keyswitchPanel.rangeBox;
    auto& retrigger = sidebar.inputPanel.retriggerBox;

    ASSERT_EQ (range.getNumItems(), 11);
    EXPECT_EQ (range.getItemText (0), harness.processor.keyswitchRangeNames[0]);
    // Item ids are the parameter index plus one, since JUCE keeps id 0 for "nothing selected".
    // Index 2 is therefore id 3, and choosing id 6 below writes index 5.
    EXPECT_EQ (range.getSelectedId(), 3) << "keyswitch_range index 2";
    ASSERT_EQ (retrigger.getNumItems(), 5);
    EXPECT_EQ (retrigger.getSelectedId(), 1);
    EXPECT_EQ (retrigger.getText(), "Off");

    choose (range, 6);
    EXPECT_EQ (harness.get ("keyswitch_range"), 5.0f);
    choose (retrigger, 3);
    EXPECT_EQ (harness.get ("input_retrigger"), 2.0f);

    harness.set ("keyswitch_range", 0.0f);
    EXPECT_EQ (range.getSelectedId(), 1);
}

TEST_F (PlaybackFixture, SlidersAreBoundToTheirParametersWithoutTheWheel)
{
    const std::pair<tarnwick::ParameterLabelSlider*, const char*> sliders[] = {
        {&output.swingSlider, "swing_amount"},
        {&output.randomVelocitySlider, "random_velocity"},
        {&output.velocityLowSlider, "velocity_scale_low"},
        {&output.velocityHighSlider, "velocity_scale_high"},
    };

    for (const auto& [slider, id] : sliders)
    {
        EXPECT_TRUE (slider->isBound()) << id;
        EXPECT_EQ (slider->getLayout(), tarnwick::ParameterLabelSliderLayout::nameLeftValueRight) << id;
        // With the wheel off, JUCE hands the movement to the parent component, so scrolling over a
        // slider does not alter its value.
        EXPECT_FALSE (slider->getSlider().isScrollWheelEnabled()) << id;
        slider->getSlider().setValue (40.0);
        pumpMessages();
        // Half a unit of tolerance leaves room for rounding between the slider's value and the
        // stored parameter.
        EXPECT_NEAR (harness.get (id), 40.0f, 0.5f) << id;
    }

    harness.set ("note_output_range_low", 36.0f);
    harness.set ("note_output_range_high", 96.0f);
    pumpMessages();
    // The low parameter drives the lower thumb and the high parameter the upper one of a single
    // two-value slider.
    EXPECT_EQ (output.outputRangeSlider.getSlider().getMinValue(), 36.0);
    EXPECT_EQ (output.outputRangeSlider.getSlider().getMaxValue(), 96.0);
}

TEST_F (PlaybackFixture, OpeningShowsTheKeyAndRateAndPingsNothing)
{
    // Covers the side bar's constructor and the fixture's first pump, because the counter was
    // already listening.
    EXPECT_EQ (internalChanges.count, 0) << "opening changes nothing in the project";
    EXPECT_EQ (output.swingSpeedBox.getSelectedId(), 2);
    EXPECT_EQ (output.swingSpeedBox.getText(), "1/16");
    // Id 1 stands for root 0, which is C.
    EXPECT_EQ (output.rootBox.getSelectedId(), 1);
    EXPECT_EQ (output.scaleBox.getSelectedId(), 1);
    EXPECT_EQ (output.scaleBox.getText(), "Major");
    EXPECT_EQ (output.rootBox.getNumItems(), 12);
    EXPECT_EQ (output.scaleBox.getNumItems(), 15);

    // Key lock is off: the key shows, but cannot be changed.
    EXPECT_FALSE (output.rootBox.isEnabled());
    EXPECT_FALSE (output.scaleBox.isEnabled());
    harness.set ("lock_to_key", 1.0f);
    pumpMessages();
    EXPECT_TRUE (output.rootBox.isEnabled());
    EXPECT_TRUE (output.scaleBox.isEnabled());
}

TEST_F (PlaybackFixture, ChosenRootAndScaleBecomeTheProcessorsKey)
{
    harness.set ("lock_to_key", 1.0f);
    pumpMessages();
    choose (output.scaleBox, 4); // Dorian
    EXPECT_EQ (harness.processor.getKeySignature().getName(), "C Dorian");
    // Id 3 is root 2, a D. The scale must stay Dorian, so changing one box may not reset what the
    // other one chose.
    choose (output.rootBox, 3);
    EXPECT_EQ (harness.processor.getKeySignature().getName(), "D Dorian");
    EXPECT_EQ (harness.processor.getKeySignature().root, 2);
    EXPECT_EQ (harness.processor.getKeySignature().scale, ScaleTable().getScale ("Dorian"));

    // Taken after the real changes, so the comparison below sees only what choosing the same root
    // again would add.
    const auto pings = internalChanges.count.load();
    choose (output.rootBox, 3);
    EXPECT_EQ (internalChanges.count, pings) << "the item already selected";

    // A key set elsewhere reaches the boxes through "internal".
    harness.processor.setKeySignature (ScaleTable().getKeySignature (8, 12));
    pumpMessages();
    // G is seven semitones above C, so the 8 passed above counts roots from one, as the box ids
    // do.
    EXPECT_EQ (output.rootBox.getText(), "G");
    EXPECT_EQ (output.scaleBox.getText(), "Pentatonic Minor");
}

TEST_F (PlaybackFixture, ARootChosenUnderAnUnknownScaleKeepsThatScale)
{
    harness.set ("lock_to_key", 1.0f);
    juce::Array<bool> flags;
    for (int i = 0; i < 12; ++i)
        flags.add (i % 3 == 0);
    // The flags are set at 0, 3, 6 and 9, a pattern under a name that the scale box has no item
    // for.
    const Scale stored ("Diminished Custom", flags);
    harness.processor.setKeySignature (KeySignature (stored, 0));
    pumpMessages();
    EXPECT_EQ (output.scaleBox.getText(), "Diminished Custom");
    // Id 0 means that no item is selected, although the box still shows the stored scale's name as
    // its text.
    EXPECT_EQ (output.scaleBox.getSelectedId(), 0);

    choose (output.rootBox, 5); // E
    const auto key = harness.processor.getKeySignature();
    EXPECT_EQ (key.root, 4);
    // With no item selected the scale box has no id to look a scale up by, so the scale has to
    // survive from the key already stored.
    EXPECT_EQ (key.scale, stored) << "not reset to C Major";
    EXPECT_EQ (output.scaleBox.getText(), "Diminished Custom");
    EXPECT_EQ (output.rootBox.getText(), "E");
}

TEST_F (PlaybackFixture, SwingSpeedItemsGiveTheirRateCodes)
{
    EXPECT_EQ (output.swingSpeedBox.getItemText (0), "1/8");
    EXPECT_EQ (output.swingSpeedBox.getItemText (2), "1/32");

    // The ids are the rate codes themselves and run against the item order: the first item, "1/8",
    // has id 3. The box starts on 2, so the order 3, 1, 2 makes every step a real change, and a
    // repeated id would send none.
    for (const auto& [id, text] : {std::pair{3, "1/8"}, std::pair{1, "1/32"}, std::pair{2, "1/16"}})
    {
        choose (output.swingSpeedBox, id);
        EXPECT_EQ (harness.processor.getSwingRate(), id) << text;
        EXPECT_EQ (output.swingSpeedBox.getText(), text);
    }

    // The loop ended on id 2, so choosing 2 again must add nothing to the count.
    const auto pings = internalChanges.count.load();
    choose (output.swingSpeedBox, 2);
    EXPECT_EQ (internalChanges.count, pings) << "the item already selected";

    harness.processor.setSwingRate (1);
    pumpMessages();
    EXPECT_EQ (output.swingSpeedBox.getSelectedId(), 1) << "a rate set elsewhere shows";
}

TEST_F (PlaybackFixture, AutomationOnAnotherThreadReachesTheKeyBoxesOnlyThroughTheTimer)
{
    setOnOtherThread ("lock_to_key", 1.0f);
    // Delivers whatever the other thread caused to be posted. The toggle's attachment updates this
    // way, while the key boxes stay as they were.
    pumpMessages();
    EXPECT_FALSE (output.rootBox.isEnabled()) << "nothing posted or touched from the automation thread";
    EXPECT_TRUE (output.keyLockToggle.getButton().getToggleState()) << "the framework's attachment";

    sidebar.dispatchPendingUpdates();
    EXPECT_TRUE (output.rootBox.isEnabled());
    EXPECT_TRUE (output.scaleBox.isEnabled());

    setOnOtherThread ("lock_to_key", 0.0f);
    // No pump this time: the dispatch alone is enough to turn the boxes off again.
    sidebar.dispatchPendingUpdates();
    EXPECT_FALSE (output.rootBox.isEnabled());
}

TEST_F (PlaybackFixture, PassthroughToKeyLockIsEnabledOnlyWithNotePassthrough)
{
    auto& toKeyLock = sidebar.passthroughPanel.toKeyLockToggle;
    harness.set ("note_passthrough_scale", 1.0f);
    // The toggle is disabled because "note_passthrough" is off, whatever its own value is.
    EXPECT_FALSE (toKeyLock.isEnabled());
    EXPECT_TRUE (toKeyLock.getButton().getToggleState()) << "keeps its value while disabled";

    harness.set ("note_passthrough", 1.0f);
    // Set on the test's own thread, the change shows at once, without a pump or a dispatch.
    EXPECT_TRUE (toKeyLock.isEnabled());

    setOnOtherThread ("note_passthrough", 0.0f);
    pumpMessages();
    EXPECT_TRUE (toKeyLock.isEnabled()) << "nothing touched from the automation thread";
    sidebar.dispatchPendingUpdates();
    EXPECT_FALSE (toKeyLock.isEnabled());
    // Disabling the toggle only blocks clicks; the stored value remains for when note passthrough
    // comes back on.
    EXPECT_EQ (harness.get ("note_passthrough_scale"), 1.0f);
}
