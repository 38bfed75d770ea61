/*
 * Lays out and paints a titled box with an optional collapse arrow. The constructor sets up the
 * title label and registers the panel as its own listener; resized places the label and then lets
 * the subclass place its content. The panel is cached as an image, so a change to what paint
 * shows, such as the collapsed flag or the arrow colour, needs a repaint to appear.
 */
#include "BinaryData.h"

namespace mirel
{
Panel::Panel()
{
    titleLabel.setFont (getLookAndFeel().getLabelFont (titleLabel).withHeight (19.0f));
    titleLabel.setJustificationType (juce::Justification::topLeft);
    titleLabel.setText (getName(), juce::dontSendNotification);
    // Clicks pass through the label, so a press on the title still reaches the panel's mouseDown.
    titleLabel.setInterceptsMouseClicks (false, false);
    titleLabel.setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (titleLabel);

    // The panel listens to itself because componentNameChanged is a listener callback; this is how
    // setName reaches the label.
    addComponentListener (this);
    setOpaque (true);
    setBufferedToImage (true);
}

Panel::~Panel() { removeComponentListener (this); }

int Panel::getPreferredHeight() { return 0; }

void Panel::layoutContent() {}

int Panel::getContentTop() const { return getName().isNotEmpty() ? titleLineY + 18 : margin; }

juce::Rectangle<int> Panel::getContentBounds (bool relativeToParent) const
{
    // With the default margin of 20, a named 200 x 100 panel has top 60 and content 160 x 20. A
    // panel too small for its margins gets an empty area, not a negative size.
    const auto top = getContentTop();
    juce::Rectangle<int> area (margin, top, juce::jmax (0, getWidth() - 2 * margin),
                               juce::jmax (0, getHeight() - margin - top));
    return relativeToParent ? area + getPosition() : area;
}

juce::Rectangle<int> Panel::getHeaderButtonBounds (int index, bool relativeToParent) const
{
    // Slots run leftwards 30 pixels apart: at width 300 and margin 20, index 0 starts at x 255 and
    // index 1 at 225. A negative index counts as 0.
    const auto step = juce::jmax (0, index) * 30;
    juce::Rectangle<int> slot (getWidth() - margin - 25 - step, 15, 25, 20);
    return relativeToParent ? slot + getPosition() : slot;
}

bool Panel::isCollapsed() const { return collapsible && collapsed; }

void Panel::resized()
{
    titleLabel.setBounds (margin, 10, juce::jmax (0, getWidth() - margin), 30);
    layoutContent();
}

void Panel::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        lf->drawPanel (g, getLocalBounds(), *this);

    g.setColour (
        findColour (isEnabled() ? ThemeColourIds::textColourId : ThemeColourIds::disabledTextColourId));

    if (getName().isNotEmpty() && !isCollapsed())
        g.fillRect (margin, titleLineY, juce::jmax (0, getWidth() - 2 * margin), 1);

    if (!collapsible)
        return;

    if (expandIcon == nullptr)
        refreshCollapseIcons();

    const auto title = titleLabel.getBounds();
    const juce::Rectangle<float> square ((float)(getWidth() - margin - 10),
                                         (float)(title.getY() + title.getHeight() / 2 - 5), 10.0f, 10.0f);

    if (auto* icon = collapsed ? collapseIcon.get() : expandIcon.get())
        icon->drawWithin (
            g, square, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
}

void Panel::refreshCollapseIcons()
{
    // Both icons are loaded afresh on each call because replaceColour looks for black, which an
    // already recoloured icon may no longer contain.
    const auto iconColour = findColour (ThemeColourIds::textColourId);
    expandIcon =
        juce::Drawable::createFromImageData (BinaryData::angledown_svg, BinaryData::angledown_svgSize);
    collapseIcon = juce::Drawable::createFromImageData (BinaryData::angleup_svg, BinaryData::angleup_svgSize);

    for (auto* icon : {expandIcon.get(), collapseIcon.get()})
        if (icon != nullptr)
            icon->replaceColour (juce::Colours::black, iconColour);
}

void Panel::lookAndFeelChanged()
{
    // A theme change arrives as a look-and-feel change; the arrows take the new text colour.
    if (expandIcon != nullptr)
        refreshCollapseIcons();

    repaint();
}

void Panel::colourChanged()
{
    if (expandIcon != nullptr)
        refreshCollapseIcons();

    repaint();
}

void Panel::mouseDown (const juce::MouseEvent& e)
{
    if (e.y >= headerHeight)
        return;

    collapsed = !collapsed;
    repaint();

    if (onCollapseToggled)
        onCollapseToggled();
}

void Panel::componentNameChanged (juce::Component&)
{
    titleLabel.setText (getName(), juce::dontSendNotification);
}
} // namespace mirel
