#pragma once

namespace tarnwick
{
/**
    A small clickable tag with a category (or option) name. A click calls onSelect or
    onDeselect with the text, a right click onRightClick; the badge never changes its own
    selected flag, its owner does. Message thread only.
*/
class CategoryBadge : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit CategoryBadge (const juce::String& text);
    ~CategoryBadge() override;

    const juce::String& getText() const noexcept { return text; }

    /** The width a badge needs for its text: the text in a plain 14-pixel font, plus 10. */
    int getIdealWidth() const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool selected = false;
    std::function<void (const juce::String&)> onSelect;
    std::function<void (const juce::String&)> onDeselect;
    std::function<void (const juce::MouseEvent&)> onRightClick;

private:
    const juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoryBadge)
};
} // namespace tarnwick
