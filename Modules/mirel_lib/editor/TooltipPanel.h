#pragma once

namespace mirel
{
/** The bar that shows the tooltip of whatever control the mouse is over.

    Polls every 33 ms on the message thread; it does not register with the controls.
    When no component is under the mouse (the pointer left every window) the last text stays. */
class TooltipPanel : public Panel, private juce::Timer
{
public:
    TooltipPanel();
    ~TooltipPanel() override;

    void layoutContent() override;

    /** Shows the tooltip of the given component, or nothing when it has none; a null
        component leaves the text as it is. The timer calls this with the component under
        the main mouse pointer. */
    void showTooltipOf (juce::Component* componentUnderMouse);

    juce::String getText() const { return tooltipLabel.getText(); }

private:
    void timerCallback() override;

    juce::Label tooltipLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipPanel)
};
} // namespace mirel
