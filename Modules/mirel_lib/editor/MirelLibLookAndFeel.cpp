/*
 * Paints the framework's controls in one flat style. Buttons and combo boxes share drawElementBox,
 * which settles fill and border from the enabled, on and highlighted flags, so callers choose only
 * the flags. Text drawn here takes its font from getFont, directly or through the per-control font
 * methods, and getTypefaceForFont then supplies the glyphs. The tick outline is loaded once in the
 * constructor and scaled by getTickShape for each use. Panels and music grids are drawn from their
 * own colour ids and, for grids, their own tick-to-pixel mapping.
 */
#include "BinaryData.h"

namespace mirel
{
namespace
{
    // An icon that cannot be parsed gives an empty path, which getTickShape passes on as no tick.
    juce::Path createTickPath()
    {
        if (auto drawable =
                juce::Drawable::createFromImageData (BinaryData::check_svg, BinaryData::check_svgSize))
            return drawable->getOutlineAsPath();

        return {};
    }
} // namespace

MirelLibLookAndFeel::MirelLibLookAndFeel()
    : elementCornerSize (2.5f)
    , embeddedTypeface (juce::Typeface::createSystemTypefaceFor (BinaryData::NunitoSemiBold_ttf,
                                                                 (size_t)BinaryData::NunitoSemiBold_ttfSize))
    , unitTickPath (createTickPath())
{
}

MirelLibLookAndFeel::~MirelLibLookAndFeel() = default;

//==============================================================================
void MirelLibLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width,
                                         int height, bool isScrollbarVertical, int thumbStartPosition,
                                         int thumbSize, bool, bool)
{
    // The track is inset by one pixel on each side; the lower limit of zero keeps a very thin bar
    // from getting a negative size.
    g.setColour (bar.findColour (juce::ScrollBar::trackColourId));
    g.fillRoundedRectangle (
        juce::Rectangle<int> (x + 1, y + 1, juce::jmax (0, width - 2), juce::jmax (0, height - 2)).toFloat(),
        4.0f);

    // The thumb position runs along the bar's own axis, and the thumb takes the full thickness
    // across it. A vertical bar 10 wide at x 0, with the thumb at 40 and 30 long, gives (0, 40,
    // 10, 30), drawn as (1, 41, 8, 28) after the one-pixel inset.
    const auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                           : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height);
    g.setColour (bar.findColour (juce::ScrollBar::thumbColourId));
    g.fillRoundedRectangle (thumb.reduced (1).toFloat(), 4.0f);
}

juce::Typeface::Ptr MirelLibLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Null when the embedded font could not be loaded; text then falls back to the framework's
    // choice.
    if (embeddedTypeface != nullptr)
        return embeddedTypeface;

    return LookAndFeel_V4::getTypefaceForFont (font);
}

juce::Path MirelLibLookAndFeel::getTickShape (float height)
{
    if (height <= 0.0f || unitTickPath.isEmpty())
        return {};

    // The copy keeps the stored outline unscaled for the next caller. A height of 16 fits the tick
    // into a 16 by 16 square with its proportions kept, so it may come out lower than 16.
    auto tick = unitTickPath;
    tick.applyTransform (
        tick.getTransformToScaleToFit (0.0f, 0.0f, height, height, true, juce::Justification::centred));

    return tick;
}

//==============================================================================
void MirelLibLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool shouldDrawButtonAsHighlighted, bool)
{
    // The background colour passed in is not used, because the box looks up its own from the
    // button's state. A held button looks the same as one that is not held.
    drawElementBox (*this, g, button, button.getLocalBounds().toFloat(), button.isEnabled(),
                    button.getToggleState(), shouldDrawButtonAsHighlighted);
}

juce::Font MirelLibLookAndFeel::getTextButtonFont (juce::TextButton&, int) { return getFont (10.0f); }

void MirelLibLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The font ignores the button's height, so text buttons of all heights share one text size.
    g.setFont (getTextButtonFont (button, button.getHeight()));

    if (!button.isEnabled())
        g.setColour (button.findColour (ThemeColourIds::disabledTextColourId));
    else
        g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                : juce::TextButton::textColourOffId));

    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}

void MirelLibLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                                 juce::TextEditor& editor)
{
    // A disabled editor gets no outline at all.
    if (!editor.isEnabled())
        return;

    // The argument true also counts focus held by a child component. A read-only editor keeps the
    // plain outline even when it has focus.
    const auto focused = editor.hasKeyboardFocus (true) && !editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

//==============================================================================
void MirelLibLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

void MirelLibLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                             bool isSeparator, bool isActive, bool isHighlighted,
                                             bool isTicked, bool hasSubMenu, const juce::String& text,
                                             const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    if (isSeparator)
    {
        auto strip = area.reduced (5, 0);
        // Centres a one-pixel line: at a height of 15 it removes 7 rows, draws row 7 and leaves 7
        // below.
        strip.removeFromTop (juce::roundToInt ((float)h * 0.5f - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8)0x4c));
        g.fillRect (strip.removeFromTop (1));
        return;
    }

    auto colour = findColour (juce::PopupMenu::textColourId);

    // An inactive item under the mouse is not highlighted, only darkened.
    if (isActive && isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (area);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }
    else if (!isActive)
    {
        colour = colour.darker (0.7f);
    }

    g.setColour (colour);
    g.setFont (getPopupMenuFont());
    // The 18 pixels on the left are kept free for the tick whether or not the item has one, so the
    // texts of a menu line up.
    g.drawFittedText (text, area.getX() + 18, area.getY(), juce::jmax (0, w - 18), h,
                      juce::Justification::centredLeft, 1);

    if (hasSubMenu)
    {
        juce::Path arrow;
        arrow.addTriangle ((float)(w - 15), (float)(h / 2 - 3), (float)(w - 15), (float)(h / 2 + 3),
                           (float)(w - 12), (float)(h / 2));
        g.fillPath (arrow);
    }

    // The tick has 6 pixels above and below it, so an item of 12 pixels or less has no room for
    // one. At a height of 25 the tick size is 13 / 1.3 = 10, and the box is 10 wide and 13 high.
    if (isTicked && h > 12)
    {
        const auto tickSize = (float)(h - 12) / 1.3f;
        const juce::Rectangle<float> box (
            (float)(area.getX() + 6), (float)(area.getY() + 6),
            (float)juce::jmax (0, juce::jmin (w - 12, juce::roundToInt (tickSize))), (float)(h - 12));
        const auto tick = getTickShape (tickSize);

        // The second scaling moves the tick from the origin into the box, again keeping its
        // proportions.
        if (!box.isEmpty() && !tick.isEmpty())
            g.fillPath (tick, tick.getTransformToScaleToFit (box, true));
    }
}

juce::Font MirelLibLookAndFeel::getPopupMenuFont() { return getFont (10.0f); }

void MirelLibLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                     int standardMenuItemHeight, int& idealWidth,
                                                     int& idealHeight)
{
    if (isSeparator)
    {
        // drawPopupMenuItem centres its separator line within whatever height the menu gives it,
        // so this height only sets the space around the line.
        idealWidth = 50;
        idealHeight = 15;
        return;
    }

    auto font = getPopupMenuFont();

    // Below 1 means that no standard height was set, so the font decides: 16 x 1.4 = 22.4, rounded
    // to 22.
    if (standardMenuItemHeight < 1)
    {
        idealHeight = juce::roundToInt (font.getHeight() * 1.4f);
    }
    else
    {
        // A fixed item height caps the font used for measuring. At 20 the limit is about 15.4, so
        // the 16-pixel font is measured at that size; at 21 the limit is about 16.2 and the font
        // stays as it is.
        const auto limit = (float)standardMenuItemHeight / 1.3f;

        if (font.getHeight() > limit)
            font.setHeight (juce::jlimit (0.1f, 10000.0f, limit));

        idealHeight = standardMenuItemHeight;
    }

    // The padding grows with the item's height. A text 60 wide in an item 22 high asks for 60 + 44
    // = 104, which covers the 18 pixels before the text and the 15 at the right that hold the
    // submenu arrow.
    idealWidth = (int)std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

int MirelLibLookAndFeel::getPopupMenuBorderSize() { return 5; }

//==============================================================================
void MirelLibLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                        juce::ComboBox& box)
{
    // The last two flags are fixed, so a combo box has no on or highlighted look.
    drawElementBox (*this, g, box, juce::Rectangle<int> (0, 0, width, height).toFloat(), box.isEnabled(),
                    false, false);

    // This asks the look-and-feel itself, so a colour set on one combo box does not change its
    // arrow.
    g.setColour (
        findColour (box.isEnabled() ? ThemeColourIds::textColourId : ThemeColourIds::disabledTextColourId));
    juce::Path arrow;
    // A downward arrow 6 wide and 4 high near the right edge: a box of 100 by 20 gives the corners
    // (85, 8), (91, 8) and (88, 12).
    arrow.addTriangle ((float)(width - 15), (float)(height / 2 - 2), (float)(width - 9),
                       (float)(height / 2 - 2), (float)(width - 12), (float)(height / 2 + 2));
    g.fillPath (arrow);
}

// The scale of 1.6 applies twice to combo box text. positionComboBoxText stores a font 9.6 high in
// the label, and getLabelFont then takes 9.6 as a size, so the text is drawn about 15.4 high.
// Changing either method changes this result.
juce::Font MirelLibLookAndFeel::getComboBoxFont (juce::ComboBox&) { return getFont (6.0f); }

void MirelLibLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (6, 0, juce::jmax (0, box.getWidth() - 12), box.getHeight());
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void MirelLibLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // During editing the label's text editor shows the text, so only the background is painted
    // here.
    if (label.isBeingEdited())
        return;

    g.setFont (getLabelFont (label));
    g.setColour (label.isEnabled() ? label.findColour (juce::Label::textColourId)
                                   : label.findColour (ThemeColourIds::disabledTextColourId));
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    g.drawText (label.getText(), area, label.getJustificationType(), true);
}

juce::Font MirelLibLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto height = label.getFont().getHeight();

    const std::equal_to<float> same;

    // The comparison is exact: a label at 14.5 falls through and is drawn at 14.5 x 1.6 = 23.2.
    if (same (height, 15.0f) || same (height, 14.0f))
        return getFont (10.0f);

    return getFont (height);
}

juce::BorderSize<int> MirelLibLookAndFeel::getLabelBorderSize (juce::Label&) { return {0, 0, 0, 0}; }

//==============================================================================
void MirelLibLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver,
                                             bool isMouseDragging)
{
    juce::Path corner;
    // The right angle sits in the bottom right corner: 20 by 20 gives (6, 19), (19, 6) and (19,
    // 19).
    corner.addTriangle ((float)w * 0.3f, (float)(h - 1), (float)(w - 1), (float)h * 0.3f, (float)(w - 1),
                        (float)(h - 1));
    g.setColour (juce::Colour (isMouseOver || isMouseDragging ? 0xffffffffu : 0xff888888u));
    g.fillPath (corner);
}

void MirelLibLookAndFeel::drawResizableFrame (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&)
{
    g.setColour (findColour (ThemeColourIds::elementBorderColourId));
    g.drawRect (0, 0, w, h, 1);
}

//==============================================================================
void MirelLibLookAndFeel::drawPanel (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Component& panel)
{
    // The background fill comes first, and the inner rectangle then leaves one pixel of it visible
    // as the panel's edge.
    g.fillAll (panel.findColour (Panel::backgroundColourId));
    g.setColour (panel.findColour (Panel::panelColourId));
    g.fillRect (bounds.reduced (1));
}

// Draws in three passes from weakest to strongest, so where lines share a pixel column the beat
// line covers the grid line and the bar line covers both.
void MirelLibLookAndFeel::drawMusicGrid (juce::Graphics& g, MusicGridBase& grid)
{
    const auto lineColour = grid.findColour (MusicGridBase::gridLineColourId);
    const auto faint = lineColour.darker (0.4f);
    const auto length = grid.getLengthInTicks();
    const auto step = grid.getGridTicks();
    // Lines cover the clip from its own top, so repainting a lower part redraws them there too.
    const auto clip = g.getClipBounds();

    const auto line = [&] (int tick)
    {
        const auto x = grid.tickToX (tick);

        // Lines outside the clip cost nothing to skip, and long phrases have many.
        if (x >= clip.getX() - 1 && x <= clip.getRight())
            g.fillRect (x, clip.getY(), 1, clip.getHeight());
    };
    // Decides which beats get a line: with a step of 320 the beat at 480 is left out, with 240 it
    // is drawn. Without a grid only tick 0 counts.
    const auto onGrid = [step] (int tick) { return step > 0 ? tick % step == 0 : tick == 0; };

    g.setColour (faint.withAlpha ((juce::uint8)26));
    // The increment of at least 1 and the break below handle a grid of zero or less: one line at
    // tick 0, then the loop ends. A length of 960 with a step of 240 gives lines at 0, 240, 480
    // and 720.
    for (int tick = 0; tick < length; tick += juce::jmax (1, step))
    {
        line (tick);

        if (step <= 0)
            break;
    }

    g.setColour (faint.withAlpha ((juce::uint8)128));
    for (const auto beat : grid.getTimeSignature().getBeatStarts (length))
        if (onGrid (beat))
            line (beat);

    // Bar lines skip the onGrid test, so they appear even where the grid does not meet them.
    g.setColour (lineColour);
    for (const auto bar : grid.getTimeSignature().getBarStarts (length))
        line (bar);
}

//==============================================================================
juce::Font MirelLibLookAndFeel::getFont (float size) const
{
    // The limits keep the height positive and finite for any ordinary size: size 0 gives 0.1.
    juce::Font font ("Nunito", "Regular", juce::jlimit (0.1f, 10000.0f, size * 1.6f));
    font.setExtraKerningFactor (-0.027f);
    return font;
}

//==============================================================================
void drawElementBox (const MirelLibLookAndFeel& lookAndFeel, juce::Graphics& g, juce::Component& component,
                     juce::Rectangle<float> area, bool enabled, bool on, bool highlighted)
{
    // A one-pixel stroke is centred on its path, so half a pixel of inset puts it on whole pixels.
    // An area of 40 by 20 at the origin becomes 39 by 19 at (0.5, 0.5), and the border then fills
    // the outermost pixels without being cut off.
    const juce::Rectangle<float> shape (area.getX() + 0.5f, area.getY() + 0.5f,
                                        juce::jmax (0.0f, area.getWidth() - 1.0f),
                                        juce::jmax (0.0f, area.getHeight() - 1.0f));

    juce::Colour fill, border;

    if (enabled)
    {
        fill = component.findColour (on ? ThemeColourIds::primaryColourId : ThemeColourIds::elementColourId);
        border = component.findColour (ThemeColourIds::elementBorderColourId);

        if (highlighted)
            fill = fill.brighter (0.1f);
    }
    else
    {
        // A disabled control ignores the on and highlighted flags.
        fill = component.findColour (ThemeColourIds::disabledElementColourId);
        border = component.findColour (ThemeColourIds::disabledElementBorderColourId);
    }

    // The border goes on last because its inner half overlaps the fill.
    g.setColour (fill);
    g.fillRoundedRectangle (shape, lookAndFeel.elementCornerSize);
    g.setColour (border);
    g.drawRoundedRectangle (shape, lookAndFeel.elementCornerSize, 1.0f);
}
} // namespace mirel
