/*
 * Stacks collapsible panels that it refers to but does not own. addPanel sets their order, which
 * the collapsed states, the total height and the layout all follow. A click on a panel only
 * reaches the owner through onPanelCollapsed; sizes change when the owner lays the stack out
 * again.
 */
#include "editor/sidebar/PanelStack.h"

PanelStack::PanelStack() = default;

// The panels are members of the derived stacks, so they are gone by the time this runs.
PanelStack::~PanelStack() = default;

void PanelStack::addPanel (mirel::Panel& panel)
{
    addAndMakeVisible (panel);
    panel.collapsible = true;
    // onPanelCollapsed is looked up at each toggle, so the owner may set it after the panels were
    // added.
    panel.onCollapseToggled = [this]
    {
        if (onPanelCollapsed)
            onPanelCollapsed();
    };
    panels.add (&panel);
}

void PanelStack::setCollapsedStates (const juce::Array<bool>& states)
{
    // A list longer than the stack is ignored whole, while a shorter one leaves the remaining
    // panels open: with four panels, five states change nothing and three open the fourth.
    if (states.size() > panels.size())
        return;

    for (int i = 0; i < panels.size(); ++i)
    {
        panels[i]->collapsed = i < states.size() && states[i];
        panels[i]->repaint();
    }
}

juce::Array<bool> PanelStack::getCollapsedStates() const
{
    juce::Array<bool> states;

    for (auto* panel : panels)
        states.add (panel->collapsed);

    return states;
}

int PanelStack::getTotalHeight() const
{
    auto total = 0;

    for (auto* panel : panels)
        total += panel->getPreferredHeight();

    return total;
}

void PanelStack::resized()
{
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;

    for (auto* panel : panels)
    {
        const auto wanted = (float)panel->getPreferredHeight();

        // An open last panel takes the spare height: three panels wanting 100 each in a height of
        // 400 end with the last at 200. If it is collapsed it keeps its own height and the space
        // below stays empty.
        if (panel == panels.getLast() && !panel->isCollapsed())
            column.items.add (juce::FlexItem (*panel).withFlex (1.0f).withMinHeight (wanted));
        else
            column.items.add (juce::FlexItem (*panel).withHeight (wanted));
    }

    column.performLayout (getLocalBounds().toFloat());
}
