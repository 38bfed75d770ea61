#pragma once

#include <mirel_lib/mirel_lib.h>

/**
    A vertical stack of collapsible side panels, top to bottom without gaps. Each panel gets the
    height it wants; the last one, while expanded, also takes whatever room is left below.

    A click on a panel's header collapses or expands it and then calls onPanelCollapsed; the owner
    re-sizes the stack (getTotalHeight) and lays it out again. The stack does not own its panels.
    Message thread only.
*/
class PanelStack : public juce::Component
{
public:
    PanelStack();
    ~PanelStack() override;

    /** Called after a click on a panel's header collapsed or expanded it; may be empty. */
    std::function<void()> onPanelCollapsed;

    /** Shows the panel at the bottom of the stack and makes it collapsible. */
    void addPanel (mirel::Panel& panel);

    /** Sets panel i collapsed from entry i; panels beyond the list become expanded. A list longer
        than the stack changes nothing. Lays nothing out. */
    void setCollapsedStates (const juce::Array<bool>& states);

    /** One entry per panel, in stack order: true for a collapsed panel. */
    juce::Array<bool> getCollapsedStates() const;

    /** The sum of the panels' preferred heights. */
    int getTotalHeight() const;

    int getNumPanels() const noexcept { return panels.size(); }
    mirel::Panel* getPanel (int index) const noexcept { return panels[index]; }

    void resized() override;

private:
    juce::Array<mirel::Panel*> panels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelStack)
};
