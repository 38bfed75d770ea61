/*
 * Checks the parts that side bars are built from: a panel that lays out lines below a title, a
 * stack that places panels under each other and remembers which are collapsed, and a labelled
 * toggle tied to a parameter. The two helper types fill panels and stacks with plain components,
 * so sizes follow from line heights alone. Collapsing a panel only sets its flag, and positions
 * change when the stack is next laid out, which is why the tests resize after changing flags.
 */
#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "editor/sidebar/PanelStack.h"
#include "editor/sidebar/ParameterLabeledToggleButton.h"
#include "editor/sidebar/VerticalControlPanel.h"

#include <gtest/gtest.h>

namespace
{
/** A panel whose lines are plain components, added by the test. */
struct LinesPanel : public VerticalControlPanel
{
    // Each single line is 20 pixels high, so a titled panel with one line wants 100.
    explicit LinesPanel (const juce::String& title = "Lines", int singleLines = 0)
    {
        setName (title);
        for (int i = 0; i < singleLines; ++i)
            addLine (20.0f);
    }

    juce::Component& addLine (float height)
    {
        auto* part = parts.add (new juce::Component());
        addAndMakeVisible (part);
        addItem (juce::FlexItem (*part), height);
        return *part;
    }

    // Gives a visible child that is not yet part of a line, for the caller to place in a row.
    // Without a row it takes no part in the preferred height.
    juce::Component& make()
    {
        auto* part = parts.add (new juce::Component());
        addAndMakeVisible (part);
        return *part;
    }

    // Owns the children, since the panel's lines only refer to them. They are deleted before the
    // base class goes, and a JUCE component leaves its parent when deleted.
    juce::OwnedArray<juce::Component> parts;
};

/** A stack of test panels that it owns, as the side bars own theirs. */
struct TestStack : public PanelStack
{
    LinesPanel& add (int singleLines)
    {
        // The array owns the panel and the stack receives only a reference, so panels must stay in
        // the array as long as the stack uses them.
        auto* panel = panels.add (new LinesPanel ("Panel", singleLines));
        addPanel (*panel);
        return *panel;
    }

    juce::OwnedArray<LinesPanel> panels;
};
} // namespace

TEST (VerticalControlPanel, WantsItsLinesAndGapsBelowTheTitleOrOnlyItsHeaderWhenCollapsed)
{
    struct Case
    {
        const char* title;
        int toggles;
        // Adds one more line holding two controls side by side. It counts once towards the height,
        // so three toggles and this row make four lines.
        bool twoControlRow;
        bool collapsible, collapsed;
        int expected;
    };
    const Case cases[] = {
        {"One", 1, false, true, false, 100},  // 60 + 20 + 20
        {"One", 1, false, true, true, 50},    // the header only
        {"One", 1, false, false, true, 100},  // a flag that does not count
        {"Four", 3, true, true, false, 190},  // 60 + 20 + 30 + 30 + 30 + 20
        {"", 1, false, false, false, 60},     // untitled: content starts at the margin
        {"Empty", 0, false, false, false, 80} // content top + margin
    };

    for (const auto& c : cases)
    {
        LinesPanel panel (c.title, c.toggles);
        if (c.twoControlRow)
            panel.addRow (juce::FlexItem (panel.make()), 1.0f, juce::FlexItem (panel.make()), 1.0f, 10.0f,
                          20.0f);
        panel.collapsible = c.collapsible;
        // Collapsing counts only together with collapsible, as the third case shows: collapsed but
        // not collapsible still wants its full 100.
        panel.collapsed = c.collapsed;
        EXPECT_EQ (panel.getPreferredHeight(), c.expected) << c.title << " collapsed " << c.collapsed;
    }
}

TEST (VerticalControlPanel, PlacesLinesTenApartInsideTheContentAreaAndLeavesThemWhileCollapsed)
{
    LinesPanel panel;
    auto& single = panel.addLine (20.0f);
    auto& left = panel.make();
    auto& right = panel.make();
    // The two halves share 180 - 15 = 165 pixels, or 82.5 each, so the checks below allow one
    // pixel for rounding.
    panel.addRow (juce::FlexItem (left), 1.0f, juce::FlexItem (right), 1.0f, 15.0f, 20.0f);
    auto& wide = panel.make();
    auto& fixed = panel.make();
    // A negative width takes what is left: 180 - 10 - 50 = 120 for the first control.
    panel.addRowWithWidths (juce::FlexItem (wide), -1.0f, juce::FlexItem (fixed), 50.0f, 10.0f, 40.0f);

    panel.setSize (220, panel.getPreferredHeight());
    EXPECT_EQ (panel.getHeight(), 60 + 30 + 30 + 40 + 20);
    EXPECT_EQ (single.getBounds(), juce::Rectangle<int> (20, 60, 180, 20));
    EXPECT_EQ (left.getPosition(), juce::Point<int> (20, 90));
    EXPECT_NEAR (left.getWidth(), right.getWidth(), 1);
    EXPECT_EQ (right.getRight(), 200);
    EXPECT_NEAR (right.getX() - left.getRight(), 15, 1);
    EXPECT_EQ (wide.getBounds(), juce::Rectangle<int> (20, 120, 120, 40));
    EXPECT_EQ (fixed.getBounds(), juce::Rectangle<int> (150, 120, 50, 40));

    panel.collapsible = true;
    panel.collapsed = true;
    panel.setSize (300, 50);
    EXPECT_EQ (single.getBounds(), juce::Rectangle<int> (20, 60, 180, 20)) << "left where they were";
}

TEST (PanelStack, StacksPanelsAndStretchesOnlyAnExpandedLastPanel)
{
    TestStack empty;
    empty.setSize (220, 300);
    EXPECT_EQ (empty.getTotalHeight(), 0);
    EXPECT_TRUE (empty.getCollapsedStates().isEmpty());

    TestStack stack;
    auto& first = stack.add (1);  // 100
    auto& second = stack.add (3); // 160
    auto& last = stack.add (1);   // 100
    EXPECT_TRUE (first.collapsible && second.collapsible && last.collapsible);
    EXPECT_TRUE (first.isVisible());
    EXPECT_EQ (stack.getTotalHeight(), 360);

    stack.setSize (220, 500);
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (0, 0, 220, 100));
    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (0, 100, 220, 160));
    // The first two panels end at 260, so the last gets 500 - 260 = 240 instead of the 100 it
    // wants.
    EXPECT_EQ (last.getBounds(), juce::Rectangle<int> (0, 260, 220, 240)) << "fills the room below";

    stack.setSize (220, 300);
    // Only 40 pixels are left here, yet the panel keeps its 100 and runs past the stack's bottom
    // edge.
    EXPECT_EQ (last.getHeight(), 100) << "never below what it wants";

    last.collapsed = true;
    second.collapsed = true;
    // 100 for the open panel and 50 for each of the two headers. The total follows the flags at
    // once, before any layout.
    EXPECT_EQ (stack.getTotalHeight(), 200);
    // Going from 300 to 500 is a real size change, so JUCE calls resized and the new flags reach
    // the bounds.
    stack.setSize (220, 500);
    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (0, 100, 220, 50));
    EXPECT_EQ (last.getBounds(), juce::Rectangle<int> (0, 150, 220, 50)) << "collapsed: no stretching";
}

TEST (PanelStack, CollapsedStatesIgnoreLongerListsAndExpandPanelsBeyondShorterOnes)
{
    TestStack stack;
    for (int i = 0; i < 4; ++i)
        stack.add (1);

    stack.setCollapsedStates ({true, false, true, true});
    EXPECT_EQ (stack.getCollapsedStates(), juce::Array<bool> ({true, false, true, true}));

    // A list with more entries than there are panels is dropped whole; its first four are not
    // applied either.
    stack.setCollapsedStates ({false, false, false, false, false, false, false, false});
    EXPECT_EQ (stack.getCollapsedStates(), juce::Array<bool> ({true, false, true, true})) << "eight entries";

    stack.setCollapsedStates ({false, true});
    // The last two panels were collapsed before, so a short list actively expands the panels it
    // does not mention.
    EXPECT_EQ (stack.getCollapsedStates(), juce::Array<bool> ({false, true, false, false}));
}

TEST (PanelStack, AHeaderClickTogglesThePanelAndTellsTheOwner)
{
    TestStack stack;
    auto& panel = stack.add (1);
    stack.setSize (220, 300);

    // The header is 50 pixels high, so y = 49 is its last row and y = 50, clicked at the end, is
    // the first row below it.
    riffloom::test::click (panel, 30, 49); // no owner callback yet: only the flag
    EXPECT_TRUE (panel.collapsed);

    int calls = 0;
    stack.onPanelCollapsed = [&]
    {
        ++calls;
        // The flag has already flipped when the owner is called, so the total is the expanded 100
        // here and not the 50 of a bare header.
        stack.setSize (220, stack.getTotalHeight());
    };
    riffloom::test::click (panel, 30, 10);
    EXPECT_FALSE (panel.collapsed);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (stack.getHeight(), 100);

    riffloom::test::click (panel, 30, 50);
    EXPECT_FALSE (panel.collapsed) << "below the header";
    EXPECT_EQ (calls, 1);
}

TEST (ParameterLabeledToggleButton, FlipsItsParameterAndFollowsIt)
{
    riffloom::test::ProcessorHarness harness;
    auto& tree = harness.processor.getValueTreeState();
    ParameterLabeledToggleButton toggle ("Latch", "input_latch", tree);
    toggle.setBounds (0, 0, 180, 20);
    auto& button = toggle.getButton();

    EXPECT_EQ (toggle.getLabel().getText(), "Latch");
    EXPECT_EQ (toggle.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 160, 20));
    // The button is a square as wide as the control is high, and the label gets the remaining 180
    // - 20 = 160.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (160, 0, 20, 20));
    EXPECT_TRUE (button.iconOnlyWhenOn);
    EXPECT_FALSE (button.getToggleState());

    riffloom::test::click (button, 5, 5);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (harness.get ("input_latch"), 1.0f);

    harness.set ("input_latch", 0.0f);
    EXPECT_FALSE (button.getToggleState());

    toggle.setTooltip ("Input Latch: tip");
    EXPECT_EQ (button.getTooltip(), "Input Latch: tip");
    EXPECT_EQ (toggle.getLabel().getTooltip(), "Input Latch: tip");
    // The tip goes to the label and the button, which cover the whole control between them, so the
    // control itself carries none.
    EXPECT_EQ (toggle.getTooltip(), "");

    // Narrower than the button's 20 pixels: the label's width stops at 0 rather than going
    // negative, and the button starts at the left edge.
    toggle.setBounds (0, 0, 15, 20);
    EXPECT_EQ (toggle.getLabel().getWidth(), 0);
    EXPECT_EQ (button.getX(), 0);
}

TEST (ParameterLabeledToggleButton, WithoutAParameterFlipsButChangesNothing)
{
    riffloom::test::ProcessorHarness harness;
    auto& tree = harness.processor.getValueTreeState();
    // The whole state is compared as text, so a change to any parameter or property would show,
    // not only one under the missing id.
    const auto before = tree.copyState().toXmlString();

    ParameterLabeledToggleButton toggle ("Nothing", "no_such_parameter", tree);
    toggle.setBounds (0, 0, 180, 20);
    EXPECT_FALSE (toggle.isBound());

    riffloom::test::click (toggle.getButton(), 5, 5);
    EXPECT_TRUE (toggle.getButton().getToggleState());
    EXPECT_EQ (tree.copyState().toXmlString(), before);
}
