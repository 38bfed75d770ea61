/*
 * Keeps two badges in opposite states. Badge clicks and outside callers both go through choose(),
 * which updates the flags and then reports the change.
 */
namespace tarnwick
{
FilterOptionsToggle::FilterOptionsToggle (const juce::String& leftText, const juce::String& rightText)
    : leftOption (leftText)
    , rightOption (rightText)
{
    leftOption.selected = true;
    leftOption.onSelect = [this] (const juce::String&) { choose (true); };
    rightOption.onSelect = [this] (const juce::String&) { choose (false); };
    addAndMakeVisible (leftOption);
    addAndMakeVisible (rightOption);
}

FilterOptionsToggle::~FilterOptionsToggle() = default;

void FilterOptionsToggle::setTooltips (const juce::String& leftTooltip, const juce::String& rightTooltip)
{
    leftOption.setTooltip (leftTooltip);
    rightOption.setTooltip (rightTooltip);
}

void FilterOptionsToggle::choose (bool left)
{
    if (left == leftSelected)
        return;

    // All state is set before onChange runs, because PresetBrowser's handlers read
    // isLeftSelected() from inside it.
    leftSelected = left;
    leftOption.selected = left;
    rightOption.selected = !left;
    leftOption.repaint();
    rightOption.repaint();

    if (onChange)
        onChange();
}

void FilterOptionsToggle::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Both halves get the rounded-up width, so they stay equal: with w = 101 each is 51 wide, and
    // they share the pixel column at x = 50.
    leftOption.setBounds (0, 0, w - w / 2, h);
    rightOption.setBounds (w / 2, 0, w - w / 2, h);
}
} // namespace tarnwick
