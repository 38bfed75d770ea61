#pragma once

namespace tarnwick
{
/** A two-way switch of two badges; the left option starts chosen. Clicking the unchosen
    option chooses it and calls onChange; clicking the chosen one does nothing. */
class FilterOptionsToggle : public juce::Component
{
public:
    FilterOptionsToggle (const juce::String& leftText, const juce::String& rightText);
    ~FilterOptionsToggle() override;

    void setTooltips (const juce::String& leftTooltip, const juce::String& rightTooltip);
    bool isLeftSelected() const noexcept { return leftSelected; }

    /** Chooses an option as a click would, calling onChange when the choice changes. */
    void choose (bool left);

    void resized() override;

    std::function<void()> onChange;
    CategoryBadge leftOption;
    CategoryBadge rightOption;

private:
    bool leftSelected = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterOptionsToggle)
};
} // namespace tarnwick
