#pragma once

#include <mirel_lib/mirel_lib.h>

/**
    A titled side panel whose controls sit top to bottom in fixed-height lines, 10 pixels apart:
    single controls, or two side by side sharing the line by grow factors or fixed widths.

    Panels add their lines in their constructors; the panel reports the height it wants (only its
    50-pixel header while collapsed) and lays the lines out inside its content area on every
    resize. A collapsed panel leaves its controls where they were: the stack gives it only its
    header, so they lie outside its bounds. Message thread only.
*/
class VerticalControlPanel : public mirel::Panel
{
public:
    static constexpr int collapsedHeight = 50;
    static constexpr int lineGap = 10;

    VerticalControlPanel();
    ~VerticalControlPanel() override;

    /** Called by a panel after it rebuilt its lines; may be empty. */
    std::function<void()> onContentChanged;

    /** Appends a single line of the given height. */
    void addItem (juce::FlexItem item, float height);

    /** Appends a line of two controls whose widths share the line by their grow factors. */
    void addRow (juce::FlexItem first, float firstGrow, juce::FlexItem second, float secondGrow, float gap,
                 float height);

    /** Appends a line of two controls; a width of 0 or more is fixed in pixels, a negative width
        takes the rest of the line. */
    void addRowWithWidths (juce::FlexItem first, float firstWidth, juce::FlexItem second, float secondWidth,
                           float gap, float height);

    /** Content top + margin + every line's height and gap below it; 50 while collapsed. */
    int getPreferredHeight() override;

    /** Lays the lines out in the content area, unless the panel is collapsed. */
    void layoutContent() override;

protected:
    /** Forgets every line (the controls stay where they are). */
    void clearLines();

    /** The space the lines are laid out in: the content area. */
    juce::Rectangle<float> getLineArea() const;

private:
    void addRowBox (std::unique_ptr<juce::FlexBox> rowBox, float height);
    void updateLineGaps();

    juce::FlexBox columnBox;
    juce::OwnedArray<juce::FlexBox> rowBoxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalControlPanel)
};
