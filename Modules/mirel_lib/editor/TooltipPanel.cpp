/*
 * Fills the panel with one label and lets a timer keep its text in step with the pointer, so
 * controls need no wiring.
 */
namespace mirel
{
TooltipPanel::TooltipPanel()
{
    addAndMakeVisible (tooltipLabel);
    startTimer (33);
}

TooltipPanel::~TooltipPanel() { stopTimer(); }

void TooltipPanel::layoutContent()
{
    // The jmax keeps the width from going negative: a panel 10 pixels wide gives 0, not -6.
    tooltipLabel.setBounds (8, 0, juce::jmax (0, getWidth() - 16), getHeight());
}

void TooltipPanel::showTooltipOf (juce::Component* componentUnderMouse)
{
    if (componentUnderMouse == nullptr)
        return;

    auto* client = dynamic_cast<juce::TooltipClient*> (componentUnderMouse);
    tooltipLabel.setText (client != nullptr ? client->getTooltip() : juce::String(),
                          juce::dontSendNotification);
}

void TooltipPanel::timerCallback()
{
    showTooltipOf (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse());
}
} // namespace mirel
