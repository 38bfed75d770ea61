/*
 * Keeps the panel's lines as items of one column FlexBox, with each two-control line as a row box
 * nested in it. Adding a line only records it. getPreferredHeight adds up the recorded heights,
 * and layoutContent later places the controls from the same items.
 */
#include "editor/sidebar/VerticalControlPanel.h"

VerticalControlPanel::VerticalControlPanel() { columnBox.flexDirection = juce::FlexBox::Direction::column; }

VerticalControlPanel::~VerticalControlPanel() = default;

void VerticalControlPanel::addItem (juce::FlexItem item, float height)
{
    columnBox.items.add (item.withHeight (height));
    updateLineGaps();
}

void VerticalControlPanel::addRow (juce::FlexItem first, float firstGrow, juce::FlexItem second,
                                   float secondGrow, float gap, float height)
{
    auto rowBox = std::make_unique<juce::FlexBox>();
    rowBox->flexDirection = juce::FlexBox::Direction::row;
    // The gap is the first control's right margin, so it comes off the line before the grow
    // factors share the rest.
    rowBox->items.add (first.withFlex (firstGrow).withMargin ({0.0f, gap, 0.0f, 0.0f}));
    rowBox->items.add (second.withFlex (secondGrow));
    addRowBox (std::move (rowBox), height);
}

void VerticalControlPanel::addRowWithWidths (juce::FlexItem first, float firstWidth, juce::FlexItem second,
                                             float secondWidth, float gap, float height)
{
    // With widths of -1 and 60 and a gap of 15, a 200-pixel line gives the first control 125
    // pixels.
    const auto sized = [] (juce::FlexItem item, float width)
    { return width >= 0.0f ? item.withWidth (width) : item.withFlex (1.0f); };

    auto rowBox = std::make_unique<juce::FlexBox>();
    rowBox->flexDirection = juce::FlexBox::Direction::row;
    rowBox->items.add (sized (first, firstWidth).withMargin ({0.0f, gap, 0.0f, 0.0f}));
    rowBox->items.add (sized (second, secondWidth));
    addRowBox (std::move (rowBox), height);
}

void VerticalControlPanel::addRowBox (std::unique_ptr<juce::FlexBox> rowBox, float height)
{
    // The column item only refers to the row box, so rowBoxes has to own it for as long as the
    // item exists.
    auto* box = rowBoxes.add (rowBox.release());
    columnBox.items.add (juce::FlexItem (*box).withHeight (height));
    updateLineGaps();
}

void VerticalControlPanel::updateLineGaps()
{
    // Every gap is set again after each addition, because the line that was last until now had
    // none.
    for (auto& item : columnBox.items)
        item.margin.bottom = (float)lineGap;

    if (!columnBox.items.isEmpty())
        columnBox.items.getReference (columnBox.items.size() - 1).margin.bottom = 0.0f;
}

void VerticalControlPanel::clearLines()
{
    // The column items refer to the row boxes, so they are dropped before the boxes are deleted.
    columnBox.items.clear();
    rowBoxes.clear();
}

int VerticalControlPanel::getPreferredHeight()
{
    if (isCollapsed())
        return collapsedHeight;

    auto height = getContentTop() + margin;

    // Three lines of 20 add 30 + 30 + 20 = 80. Each line is truncated to whole pixels, so a
    // fractional height loses its fraction.
    for (const auto& item : columnBox.items)
        height += (int)(item.height + item.margin.bottom);

    return height;
}

juce::Rectangle<float> VerticalControlPanel::getLineArea() const
{
    // The line area starts at the content top and keeps the margin free on the other three sides;
    // a panel too small for that yields a size of 0 rather than a negative one.
    const auto top = getContentTop();
    return {(float)margin, (float)top, (float)juce::jmax (0, getWidth() - 2 * margin),
            (float)juce::jmax (0, getHeight() - margin - top)};
}

void VerticalControlPanel::layoutContent()
{
    if (isCollapsed())
        return;

    columnBox.performLayout (getLineArea());
}
