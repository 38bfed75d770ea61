#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the editor's side-bar frame needs of one side bar: a vertical stack of collapsible
    panels shown in the frame's scrolling viewport.

    The frame sizes the side bar (its width, and at least the viewport's height), stores the
    panels' collapse flags in "editor_settings" and applies them again when a window opens. A side
    bar calls onLayoutChanged whenever its height may have changed (a panel collapsed or expanded,
    its content rebuilt); the frame then lays it out again.

    A side bar without panels (the base) shows nothing. Message thread only.
*/
class SidebarContent : public juce::Component
{
public:
    SidebarContent() = default;
    ~SidebarContent() override = default;

    /** One flag per panel, in stack order, true for a collapsed panel. */
    virtual juce::Array<bool> getCollapseStates() const { return {}; }

    /** Applies flags by position; a list longer than the panel count is ignored as a whole and
        missing entries leave their panels expanded. */
    virtual void setCollapseStates (const juce::Array<bool>&) {}

    /** The sum of the panels' preferred heights. */
    virtual int getContentHeight() { return 0; }

    /** Set by the frame; called by the side bar after its layout changed. */
    std::function<void()> onLayoutChanged;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidebarContent)
};
