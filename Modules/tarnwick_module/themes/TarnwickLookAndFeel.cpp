/*
 * Turns a JSON theme into component colours and draws the frame's sliders, tree arrows and popup
 * menus with them. A theme text is parsed into the shared theme value, each entry of a path table
 * is resolved to a colour id, and the standard JUCE ids and the in-house ids are then filled from
 * those results, so that order matters. Paint methods look colours up at draw time, through the
 * slider where there is one, which lets a single slider override them. A broken theme does not
 * stop loading: each kind of lookup failure logs a message and returns its own signal colour.
 */
#include "TarnwickBinaryData.h"

namespace tarnwick
{
namespace
{
    // Pairs a colour id with a dot-separated path below "colours" in the theme JSON, the form
    // getThemeColour walks.
    struct ThemeKey
    {
        int id;
        const char* path;
    };

    // Resolved in this order.
    constexpr ThemeKey themeKeys[] = {
        {ThemeColourIds::backgroundColourId, "background.background"},
        {ThemeColourIds::panelColourId, "background.panel"},
        {ThemeColourIds::elementColourId, "elements.element"},
        {ThemeColourIds::elementBorderColourId, "elements.elementborder"},
        {ThemeColourIds::disabledElementColourId, "elements.disabledelement"},
        {ThemeColourIds::disabledElementBorderColourId, "elements.disabledelementborder"},
        {ThemeColourIds::textColourId, "text.text"},
        {ThemeColourIds::highlightedTextColourId, "text.highlightedtext"},
        {ThemeColourIds::disabledTextColourId, "text.disabledtext"},
        {ThemeColourIds::pluginNameColourId, "text.pluginname"},
        {ThemeColourIds::sliderKnobColourId, "slider.knob"},
        {ThemeColourIds::sliderRingColourId, "slider.ring"},
        {ThemeColourIds::sliderDotColourId, "slider.dot"},
        {ThemeColourIds::sliderTrackColourId, "slider.track"},
        {ThemeColourIds::sliderTrackBackgroundColourId, "slider.trackbackground"},
        {ThemeColourIds::primaryColourId, "theme.primary"},
        {ThemeColourIds::secondaryColourId, "theme.secondary"},
        {ThemeColourIds::tertiaryColourId, "theme.tertiary"},
        {ThemeColourIds::warningColourId, "theme.warning"},
        {ThemeColourIds::blackRowColourId, "pianoroll.blackrow"},
        {ThemeColourIds::whiteRowColourId, "pianoroll.whiterow"},
        {ThemeColourIds::blackKeyColourId, "pianoroll.blackkey"},
        {ThemeColourIds::whiteKeyColourId, "pianoroll.whitekey"},
    };

    const juce::Colour transparent (0x00000000u);
    const juce::Colour opaqueWhite (0xffffffffu);

    // The mark is a property on the slider itself, and a slider without it counts as an ordinary
    // one. A marked slider gets no thumb inset in getSliderThumbRadius and is painted by
    // drawNoteSlider instead of the code for linear sliders.
    bool isNoteSlider (juce::Slider& slider)
    {
        return static_cast<bool> (slider.getProperties().getWithDefault ("mirel_velocity_slider", false));
    }

    // Bar and three-value styles match neither this helper nor isVerticalStyle, which leaves them
    // without a track in drawLinearSlider.
    bool isHorizontalStyle (juce::Slider::SliderStyle style)
    {
        return style == juce::Slider::LinearHorizontal || style == juce::Slider::TwoValueHorizontal;
    }

    bool isVerticalStyle (juce::Slider::SliderStyle style)
    {
        return style == juce::Slider::LinearVertical || style == juce::Slider::TwoValueVertical;
    }
} // namespace

// The constructor body loads no theme; setTheme or applyThemeText has to run before the
// ThemeColourIds colours can be looked up.
TarnwickLookAndFeel::TarnwickLookAndFeel() = default;
TarnwickLookAndFeel::~TarnwickLookAndFeel() = default;

//==============================================================================
juce::String TarnwickLookAndFeel::getBuiltInThemeText (const juce::String& name)
{
    const auto text = [] (const char* data, int size) { return juce::String::fromUTF8 (data, size); };

    if (name == "Default")
        return text (TarnwickBinaryData::Default_json, TarnwickBinaryData::Default_jsonSize);
    if (name == "Ice")
        return text (TarnwickBinaryData::Ice_json, TarnwickBinaryData::Ice_jsonSize);
    if (name == "Night")
        return text (TarnwickBinaryData::Night_json, TarnwickBinaryData::Night_jsonSize);
    if (name == "TwentyTwenty")
        return text (TarnwickBinaryData::TwentyTwenty_json, TarnwickBinaryData::TwentyTwenty_jsonSize);

    // Names are matched exactly, including case. For an unknown name setTheme still records it,
    // but the empty text yields no theme object, so the path lookups fall back to the yellow
    // signal colour.
    return {};
}

void TarnwickLookAndFeel::setTheme (const juce::String& name)
{
    themeName = name;
    applyThemeText (getBuiltInThemeText (name));
}

void TarnwickLookAndFeel::applyThemeText (const juce::String& text)
{
    // Text that is not valid JSON leaves a void value here, which replaces the former theme. The
    // isObject checks in the lookups catch that case.
    theme = juce::JSON::parse (text);

    // The two steps after this one read the ThemeColourIds colours back with findColour, so they
    // would spread the former theme's colours if they ran first.
    loadThemeColours();
    applyStandardColours();
    applyInHouseColours();
}

void TarnwickLookAndFeel::loadThemeColours()
{
    for (const auto& key : themeKeys)
        setColour (key.id, getThemeColour (key.path));

    // The toast colours have no paths of their own: they copy colours set by the loop above and
    // must follow it. The toast text is white in each theme.
    setColour (ToastColourIds::errorBackgroundColourId, findColour (ThemeColourIds::warningColourId));
    setColour (ToastColourIds::successBackgroundColourId, findColour (ThemeColourIds::primaryColourId));
    setColour (ToastColourIds::messageBackgroundColourId, findColour (ThemeColourIds::panelColourId));
    setColour (ToastColourIds::textColourId, opaqueWhite);
}

void TarnwickLookAndFeel::applyStandardColours()
{
    // These are copies taken once. Changing a ThemeColourIds colour later with setColour does not
    // reach the JUCE ids below until this method runs again.
    const auto background = findColour (ThemeColourIds::backgroundColourId);
    const auto primary = findColour (ThemeColourIds::primaryColourId);
    const auto element = findColour (ThemeColourIds::elementColourId);
    const auto border = findColour (ThemeColourIds::elementBorderColourId);
    const auto text = findColour (ThemeColourIds::textColourId);
    const auto highlightedText = findColour (ThemeColourIds::highlightedTextColourId);
    const auto whiteKey = findColour (ThemeColourIds::whiteKeyColourId);
    const auto blackKey = findColour (ThemeColourIds::blackKeyColourId);

    // A new JUCE widget takes its theme colour by an entry here. Transparent entries switch a part
    // off, such as the keyboard's shadow and the outline of a label being edited. The one computed
    // shade is the key under the mouse, a brighter primary, so that it differs from a key held
    // down.
    const std::pair<int, juce::Colour> standard[] = {
        {juce::ResizableWindow::backgroundColourId, background},
        {juce::TextButton::buttonOnColourId, primary},
        {juce::TextButton::buttonColourId, element},
        {juce::TextButton::textColourOnId, highlightedText},
        {juce::TextButton::textColourOffId, text},
        {juce::Label::textColourId, text},
        {juce::Label::textWhenEditingColourId, text},
        {juce::Label::backgroundWhenEditingColourId, transparent},
        {juce::Label::outlineWhenEditingColourId, transparent},
        {juce::TextEditor::backgroundColourId, element},
        {juce::TextEditor::textColourId, text},
        {juce::TextEditor::highlightColourId, primary},
        {juce::TextEditor::highlightedTextColourId, highlightedText},
        {juce::TextEditor::outlineColourId, border},
        {juce::TextEditor::focusedOutlineColourId, border},
        {juce::CaretComponent::caretColourId, text},
        {juce::ComboBox::textColourId, text},
        {juce::PopupMenu::backgroundColourId, element},
        {juce::PopupMenu::highlightedBackgroundColourId, background},
        {juce::PopupMenu::textColourId, text},
        {juce::PopupMenu::highlightedTextColourId, highlightedText},
        {juce::PopupMenu::headerTextColourId, highlightedText},
        {juce::Slider::trackColourId, border},
        {juce::Slider::thumbColourId, element},
        {juce::Slider::textBoxOutlineColourId, border},
        {juce::Slider::textBoxTextColourId, highlightedText},
        {juce::Slider::textBoxBackgroundColourId, transparent},
        {juce::Slider::textBoxHighlightColourId, primary},
        {juce::ScrollBar::thumbColourId, primary},
        {juce::ScrollBar::trackColourId, border},
        {juce::ListBox::backgroundColourId, background},
        {juce::ListBox::outlineColourId, text},
        {juce::ListBox::textColourId, text},
        {juce::TreeView::backgroundColourId, background},
        {juce::TreeView::selectedItemBackgroundColourId, primary},
        {juce::TableHeaderComponent::backgroundColourId, background},
        {juce::TableHeaderComponent::highlightColourId, background},
        {juce::TableHeaderComponent::textColourId, highlightedText},
        {juce::TableHeaderComponent::outlineColourId, background},
        {juce::MidiKeyboardComponent::whiteNoteColourId, whiteKey},
        {juce::MidiKeyboardComponent::blackNoteColourId, blackKey},
        {juce::MidiKeyboardComponent::keySeparatorLineColourId, blackKey},
        {juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, primary.brighter (0.4f)},
        {juce::MidiKeyboardComponent::keyDownOverlayColourId, primary},
        {juce::MidiKeyboardComponent::textLabelColourId, blackKey},
        {juce::MidiKeyboardComponent::shadowColourId, transparent},
        {juce::TooltipWindow::backgroundColourId, primary},
        {juce::TooltipWindow::outlineColourId, transparent},
        {juce::TooltipWindow::textColourId, opaqueWhite},
        {juce::ProgressBar::backgroundColourId, background},
        {juce::ProgressBar::foregroundColourId, primary},
    };

    for (const auto& [id, colour] : standard)
        setColour (id, colour);
}

void TarnwickLookAndFeel::applyInHouseColours()
{
    const auto text = findColour (ThemeColourIds::textColourId);
    const auto background = findColour (ThemeColourIds::backgroundColourId);

    // The editor components that own the 0x2000060.. ids read them by number.
    const std::pair<int, juce::Colour> inHouse[] = {
        {mirel::Panel::backgroundColourId, background},
        {mirel::Panel::panelColourId, findColour (ThemeColourIds::panelColourId)},
        {0x2000060, findColour (ThemeColourIds::whiteRowColourId)}, // piano roll row stripe
        {0x2000061, findColour (ThemeColourIds::blackRowColourId)}, // piano roll background
        {0x2000062, text},                                          // piano roll lines
        {0x2000080, text},                                          // timeline text
        {0x2000081, background},                                    // timeline background
        {0x2000090, findColour (ThemeColourIds::primaryColourId)},  // curve
        {0x2000091, background},                                    // curve editor background
        {0x2000100, text},                                          // music grid lines
    };

    // These ids are set on this look-and-feel just like the JUCE ones, so a component finds them
    // through its usual findColour call.
    for (const auto& [id, colour] : inHouse)
        setColour (id, colour);
}

// Follows the path one token at a time from "colours" down and stops at the first string it meets.
// For "background.panel" it enters the object "background" and returns the colour text stored
// there under "panel". A missing section gives yellow, and a path that ends without a string gives
// green.
juce::Colour TarnwickLookAndFeel::getThemeColour (const juce::String& path) const
{
    if (!theme.isObject() || !theme.hasProperty ("colours"))
    {
        juce::Logger::writeToLog ("Unable to find the theme colours section in theme file");
        return juce::Colour (0xffffff00u);
    }

    auto node = theme["colours"];

    for (const auto& token : juce::StringArray::fromTokens (path, ".", ""))
    {
        // A token that is not found is skipped, not treated as an error, so the walk stays on the
        // same node. With "background" missing, a "panel" directly below "colours" would still
        // answer "background.panel".
        if (token.isEmpty() || !node.hasProperty (token))
            continue;

        const juce::Identifier name (token);

        const auto value = node[name];

        // A string ends the walk even when tokens remain, so a group given as one string colours
        // each path below it.
        if (value.isString())
            return resolveColourText (value.toString());

        node = value;
    }

    juce::Logger::writeToLog ("Unable to find the  colour '" + path + "' section in theme file");
    return juce::Colour (0xff008000u);
}

// Accepts either six hex digits or a variable with an optional change, its parts separated by
// single spaces. "$accent brighter 0.2" splits into "$accent", "brighter" and "0.2": the variable
// "accent" is looked up and the result made brighter by 0.2.
juce::Colour TarnwickLookAndFeel::resolveColourText (const juce::String& text) const
{
    if (!text.startsWith ("$"))
        return parseColour (text);

    const auto pieces = juce::StringArray::fromTokens (text, " ", "");
    auto colour = getThemeVariable (pieces[0].removeCharacters ("$"));

    if (pieces.size() > 1)
    {
        // StringArray gives an empty string for an index past its end, so a text with a change but
        // no amount reads as 0, which leaves the colour as it was. A word other than the two below
        // also leaves it unchanged.
        const auto amount = pieces[2].getFloatValue();

        if (pieces[1] == "brighter")
            colour = colour.brighter (amount);
        else if (pieces[1] == "darker")
            colour = colour.darker (amount);
    }

    return colour;
}

// A missing "variables" section gives red and an unknown name gives blue, so the two can be told
// apart on screen.
juce::Colour TarnwickLookAndFeel::getThemeVariable (const juce::String& name) const
{
    if (!theme.isObject() || !theme.hasProperty ("variables"))
    {
        juce::Logger::writeToLog ("Unable to find the theme variables section in theme file");
        return juce::Colour (0xffff0000u);
    }

    const auto variables = theme["variables"];

    if (name.isEmpty() || !variables.hasProperty (name))
    {
        juce::Logger::writeToLog ("Unable to find variable '" + name + "' in theme file");
        return juce::Colour (0xff0000ffu);
    }

    // The value goes straight to parseColour, so a variable must hold plain hex digits. One that
    // refers to another variable with "$" fails the check there and comes out orange.
    return parseColour (variables[juce::Identifier (name)].toString());
}

juce::Colour TarnwickLookAndFeel::parseColour (const juce::String& text) const
{
    const auto digits = text.toLowerCase();

    // A leading "#", a three-digit short form or digits with alpha fail this test and give orange.
    // Upper case passes, because the text was lowered first.
    if (digits.length() != 6 || !digits.containsOnly ("0123456789abcdef"))
    {
        juce::Logger::writeToLog ("The colour '" + text + "' appears to be invalid");
        return juce::Colour (0xffffa500u);
    }

    // The "ff" in front makes the colour opaque: "1A2B3C" becomes 0xff1a2b3c. The cast is needed
    // because getHexValue32 returns a signed int and the top bit is set.
    return juce::Colour ((juce::uint32) ("ff" + digits).getHexValue32());
}

//==============================================================================
void TarnwickLookAndFeel::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area,
                                                    juce::Colour, bool isOpen, bool)
{
    // Insets the area by 2 px on the left and right and takes the middle half of its height. An
    // area of 12 by 20 at the origin gives x 2, y 5, width 8 and height 10; a width of 4 or less
    // leaves nothing to draw.
    const juce::Rectangle<float> target (area.getX() + 2.0f, area.getY() + area.getHeight() * 0.25f,
                                         juce::jmax (0.0f, area.getWidth() - 4.0f),
                                         juce::jmax (0.0f, area.getHeight() * 0.5f));

    if (target.isEmpty())
        return;

    juce::Path triangle;

    // The triangle is laid out in a unit square, pointing down when open and right when closed.
    // The transform below scales it with its proportions kept, so an 8 by 10 target holds an 8 by
    // 8 arrow.
    if (isOpen)
        triangle.addTriangle (0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f);
    else
        triangle.addTriangle (0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f);

    g.setColour (findColour (ThemeColourIds::highlightedTextColourId));
    g.fillPath (triangle, triangle.getTransformToScaleToFit (target, true));
}

int TarnwickLookAndFeel::getTreeViewIndentSize (juce::TreeView&) { return 12; }

juce::PopupMenu::Options TarnwickLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                              juce::Label& label)
{
    // The plug-in window is the frame's editor; a box outside one opens in its own window.
    juce::Component* parent = box.findParentComponentOfClass<juce::AudioProcessorEditor>();

    if (parent == nullptr)
        parent = box.getTopLevelComponent();

    // With a parent component the menu is shown inside that component and not as a desktop window
    // of its own. It is at least as wide as the box, and its rows take the label's height.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (4)
        .withParentComponent (parent)
        .withStandardItemHeight (label.getHeight());
}

// The result is the space getSliderLayout keeps free at both ends of the travel. It is half the
// slider's thickness, at most 12: a horizontal slider 20 px high gives 10, one 40 px high gives
// 12.
int TarnwickLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // With no inset, a note slider's travel covers its full length.
    if (isNoteSlider (slider))
        return 0;

    return juce::jmin (12, (slider.isHorizontal() ? slider.getHeight() : slider.getWidth()) / 2);
}

juce::Slider::SliderLayout TarnwickLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    constexpr int textBoxHeight = 15;

    const auto local = slider.getLocalBounds();
    const auto w = local.getWidth();
    const auto h = local.getHeight();
    const auto position = slider.getTextBoxPosition();
    const auto sideways = position == juce::Slider::TextBoxLeft || position == juce::Slider::TextBoxRight;
    // A box at the side leaves at least 30 px for the slider: at width 100 a requested 80 becomes
    // 70. Below a width of 30 the limit turns negative and the outer jmax makes it 0.
    const auto boxWidth = juce::jmax (0, juce::jmin (slider.getTextBoxWidth(), sideways ? w - 30 : w));

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = local;

    if (position != juce::Slider::NoTextBox)
    {
        // In a bar the text lies over the slider itself, so the box takes the whole area.
        if (slider.isBar())
        {
            layout.textBoxBounds = local;
        }
        else
        {
            switch (position)
            {
                case juce::Slider::TextBoxLeft:
                    layout.textBoxBounds = {0, (h - textBoxHeight) / 2, boxWidth, textBoxHeight};
                    break;
                case juce::Slider::TextBoxRight:
                    layout.textBoxBounds = {w - boxWidth, (h - textBoxHeight) / 2, boxWidth, textBoxHeight};
                    break;
                case juce::Slider::TextBoxAbove:
                    layout.textBoxBounds = {(w - boxWidth) / 2, 0, boxWidth, textBoxHeight};
                    break;
                case juce::Slider::TextBoxBelow:
                    layout.textBoxBounds = {(w - boxWidth) / 2, h - textBoxHeight, boxWidth, textBoxHeight};
                    break;
                case juce::Slider::NoTextBox:
                    break;
            }
        }

        // Replaces just the y chosen above; the x, width and height of the box stay.
        // drawRotarySlider paints at fixed pixels too, with its lowest stroke ending at y 62.5, so
        // the text lies clear below it.
        if (slider.getSliderStyle() == juce::Slider::RotaryVerticalDrag)
            layout.textBoxBounds.setY (80);
    }

    if (slider.isBar())
    {
        // One pixel on each side stays free around the bar. Returning here also keeps the text box
        // and thumb from being taken off its area.
        layout.sliderBounds.reduce (1, 1);
        return layout;
    }

    switch (position)
    {
        case juce::Slider::TextBoxLeft:
            layout.sliderBounds.removeFromLeft (boxWidth);
            break;
        case juce::Slider::TextBoxRight:
            layout.sliderBounds.removeFromRight (boxWidth);
            break;
        case juce::Slider::TextBoxAbove:
            layout.sliderBounds.removeFromTop (textBoxHeight);
            break;
        case juce::Slider::TextBoxBelow:
            layout.sliderBounds.removeFromBottom (textBoxHeight);
            break;
        case juce::Slider::NoTextBox:
            break;
    }

    // Subtracted after the text box, so the thumb's centre travels inside what the box left over.
    // Rotary styles are neither horizontal nor vertical and keep their bounds.
    const auto radius = getSliderThumbRadius (slider);

    if (slider.isHorizontal())
        layout.sliderBounds = layout.sliderBounds.reduced (radius, 0);
    else if (slider.isVertical())
        layout.sliderBounds = layout.sliderBounds.reduced (0, radius);

    return layout;
}

// Paints at fixed pixels around the centre (30, 33) and ignores the bounds passed in. The
// outermost stroke, the track with radius 27 and thickness 5, reaches 29.5 px from the centre, so
// a slider needs about 60 px in width and 63 in height. A disabled slider loses its dot, its value
// arc and the knob's gradient.
void TarnwickLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float position,
                                            float startAngle, float endAngle, juce::Slider& slider)
{
    const auto enabled = slider.isEnabled();
    const auto hot = slider.isMouseOverOrDragging();
    const auto border = slider.findColour (enabled ? ThemeColourIds::elementBorderColourId
                                                   : ThemeColourIds::disabledElementBorderColourId);

    auto ring = slider.findColour (enabled ? ThemeColourIds::sliderRingColourId
                                           : ThemeColourIds::disabledElementColourId);
    if (enabled && hot)
        ring = ring.brighter (0.1f);

    g.setColour (ring);
    g.fillEllipse (8.0f, 11.0f, 44.0f, 44.0f);
    g.setColour (border);
    g.drawEllipse (9.0f, 12.0f, 42.0f, 42.0f, 2.0f);

    if (enabled)
    {
        const auto knob = slider.findColour (ThemeColourIds::sliderKnobColourId);
        // The gradient runs straight down, from the brighter shade near the knob's top to the
        // plain one at its lower edge, y 51.
        g.setGradientFill (
            juce::ColourGradient (knob.brighter (0.15f), 0.0f, 12.0f, knob, 0.0f, 51.0f, false));
    }
    else
    {
        g.setColour (slider.findColour (ThemeColourIds::disabledElementColourId));
    }

    g.fillEllipse (12.0f, 15.0f, 36.0f, 36.0f);
    g.setColour (border);
    g.drawEllipse (12.5f, 15.5f, 35.0f, 35.0f, 1.0f);

    // The position runs from 0 to 1. Between 1.2 pi and 2.8 pi a position of 0.5 gives 2 pi, which
    // points straight up.
    const auto angle = startAngle + position * (endAngle - startAngle);

    if (enabled)
    {
        // JUCE counts rotary angles clockwise from the top while cos and sin start at the right,
        // hence the quarter turn. Angle 0 puts the dot at (30, 23.25), directly above the centre.
        const auto dotX = 30.0f + 9.75f * std::cos (angle - juce::MathConstants<float>::halfPi);
        const auto dotY = 33.0f + 9.75f * std::sin (angle - juce::MathConstants<float>::halfPi);
        g.setColour (slider.findColour (ThemeColourIds::sliderDotColourId));
        g.fillEllipse (dotX - 3.5f, dotY - 3.5f, 7.0f, 7.0f);
        g.setColour (slider.findColour (ThemeColourIds::elementBorderColourId));
        g.drawEllipse (dotX - 3.0f, dotY - 3.0f, 6.0f, 6.0f, 1.0f);
    }

    const auto strokeArc = [&g] (float from, float to, float thickness)
    {
        juce::Path arc;
        // addCentredArc counts from the top as well, so the angles go in without the quarter turn
        // used for the dot.
        arc.addCentredArc (30.0f, 33.0f, 27.0f, 27.0f, 0.0f, from, to, true);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    };

    // The full track comes first and is wider, so it stays visible as a 1 px edge on both sides of
    // the value arc painted over it.
    g.setColour (slider.findColour (ThemeColourIds::sliderTrackBackgroundColourId));
    strokeArc (startAngle, endAngle, 5.0f);

    if (enabled)
    {
        auto track = slider.findColour (ThemeColourIds::sliderTrackColourId);
        g.setColour (hot ? track.brighter (0.1f) : track);
        strokeArc (startAngle, angle, 3.0f);
    }
}

void TarnwickLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float minSliderPos, float maxSliderPos,
                                            const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Tested before any geometry, because a note slider is drawn from the slider alone and needs
    // none of the positions passed in.
    if (isNoteSlider (slider))
    {
        drawNoteSlider (g, slider);
        return;
    }

    const auto fx = (float)x;
    const auto fy = (float)y;
    const auto fw = (float)width;
    const auto fh = (float)height;
    const auto horizontal = isHorizontalStyle (style);
    // sliderPos is a pixel coordinate along the slider's travel, not a value: it is an x for
    // horizontal styles and a y for the others.
    const juce::Point<float> thumbCentre = horizontal ? juce::Point<float> (sliderPos, fy + fh / 2.0f)
                                                      : juce::Point<float> (fx + fw / 2.0f, sliderPos);

    juce::Rectangle<float> track;

    // Centred on the slider's own area: a text box beside or below it moves x and y.
    if (horizontal)
        track = {fx, fy + fh / 2.0f - 2.5f, fw, 5.0f};
    else if (isVerticalStyle (style))
        track = {fx + fw / 2.0f - 2.5f, fy, 5.0f, fh};

    g.setColour (slider.findColour (ThemeColourIds::sliderTrackBackgroundColourId));
    g.fillRoundedRectangle (track, 2.5f);

    // A disabled slider shows just its empty track, without value or thumb. Styles that got no
    // track above also end here.
    if (!slider.isEnabled() || track.isEmpty())
        return;

    auto value = track;

    // The filled part runs from the left edge to the thumb, between the two thumbs, or from the
    // thumb down to the bottom. For a vertical slider from y 10 with height 100 and its thumb at
    // 40, it starts at 40 and is 70 high. The jmax calls stop a width or height from going
    // negative.
    if (style == juce::Slider::LinearHorizontal)
        value.setWidth (juce::jmax (0.0f, sliderPos - fx));
    else if (style == juce::Slider::TwoValueHorizontal)
        value = value.withX (minSliderPos).withWidth (juce::jmax (0.0f, maxSliderPos - minSliderPos));
    else if (style == juce::Slider::LinearVertical)
        value =
            value.withY (juce::jmin (fy + fh, sliderPos)).withHeight (juce::jmax (0.0f, fy + fh - sliderPos));

    g.setColour (slider.findColour (ThemeColourIds::primaryColourId));
    // Drawn 1 px smaller all round, so the track's background shows as a rim.
    g.fillRoundedRectangle (value.reduced (1.0f), 2.5f);

    const auto thumbAt = [] (juce::Point<float> centre)
    { return juce::Rectangle<float> (17.0f, 17.0f).withCentre (centre); };

    if (style == juce::Slider::TwoValueHorizontal)
    {
        drawSliderThumb (g, slider, thumbAt ({minSliderPos, thumbCentre.y}), ThumbKind::minimum);
        drawSliderThumb (g, slider, thumbAt ({maxSliderPos, thumbCentre.y}), ThumbKind::maximum);
    }
    else if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical)
    {
        drawSliderThumb (g, slider, thumbAt (thumbCentre), ThumbKind::single);
    }
}

// Draws a round knob with small arrows for the directions: a single thumb has both, the minimum
// thumb just the left one and the maximum thumb just the right one.
void TarnwickLookAndFeel::drawSliderThumb (juce::Graphics& g, juce::Slider& slider,
                                           juce::Rectangle<float> area, ThumbKind kind)
{
    const auto knob = slider.findColour (ThemeColourIds::sliderKnobColourId);
    const auto dot = slider.findColour (ThemeColourIds::sliderDotColourId);

    g.setColour (knob);
    g.fillEllipse (area);
    g.setColour (slider.findColour (ThemeColourIds::elementBorderColourId));
    g.drawEllipse (area.reduced (0.5f), 1.0f);

    // Arrows in the knob's own colour could not be seen, so a theme can leave them out by giving
    // both the same colour.
    if (dot == knob)
        return;

    // A lone arrow is moved back towards the middle. The left one spans -4 to -1 from cx, and the
    // shift of 2 puts it at -2 to 1 from the knob's centre; the right one mirrors that.
    const auto shift = kind == ThumbKind::minimum ? 2.0f : kind == ThumbKind::maximum ? -2.0f : 0.0f;
    // Cutting the centre to a whole pixel keeps the arrows' upright edges on the pixel grid: 50.7
    // becomes 50.
    const auto cx = (float)(int)area.getCentreX() + shift;
    const auto cy = (float)(int)area.getCentreY();

    g.setColour (dot);

    if (kind != ThumbKind::maximum)
    {
        juce::Path left;
        left.addTriangle (cx - 1.0f, cy - 3.0f, cx - 1.0f, cy + 3.0f, cx - 4.0f, cy);
        g.fillPath (left);
    }

    if (kind != ThumbKind::minimum)
    {
        juce::Path right;
        right.addTriangle (cx + 1.0f, cy - 3.0f, cx + 1.0f, cy + 3.0f, cx + 4.0f, cy);
        g.fillPath (right);
    }
}

void TarnwickLookAndFeel::drawNoteSlider (juce::Graphics& g, juce::Slider& slider)
{
    // The value lane's own drawing, so a note slider looks the same whichever look-and-feel paints it.
    mirel::NoteSlider::drawNoteSlider (g, slider);
}

// Draws nothing, so a resizer bar shows whatever lies behind it but can still be dragged.
void TarnwickLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics&, int, int, bool, bool, bool) {}
// Picks a text colour by its difference in perceived brightness from the background. The preferred
// colour stays when it differs by at least 0.35 or by no less than the fallback does, so a tie
// goes to it. On a background of 0.2, a preferred 0.4 differs by 0.2 and loses to a fallback of
// 1.0, which differs by 0.8.
juce::Colour TarnwickLookAndFeel::readableOn (juce::Colour background, juce::Colour preferred,
                                              juce::Colour fallback)
{
    const auto contrast = [background] (juce::Colour c)
    { return std::abs (c.getPerceivedBrightness() - background.getPerceivedBrightness()); };

    if (contrast (preferred) >= 0.35f || contrast (preferred) >= contrast (fallback))
        return preferred;

    return fallback;
}
} // namespace tarnwick
