/*
 * Checks fonts, colours and geometry of the look-and-feel by calling its drawing and measuring
 * methods directly and sampling single pixels. Most drawing goes into a cleared, transparent
 * image, so an alpha of 0 means that nothing was painted there. Expected colours come from the
 * constants of TestLookAndFeel. Where text is measured or a whole component is rendered, a
 * ScopedDefaultLookAndFeel is installed first, because JUCE resolves typefaces through the default
 * look-and-feel.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using riffloom::test::TestLookAndFeel;

namespace
{
// Compares exactly, so antialiased edge pixels do not count: a shape is found only if at least one
// of its pixels is fully covered.
bool imageContains (const juce::Image& image, juce::Colour colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
                return true;

    return false;
}

/** Draws one element box over a 40 x 20 component and returns the picture. */
juce::Image elementBox (TestLookAndFeel& lf, juce::Component& c, bool enabled, bool on, bool highlighted)
{
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    juce::Graphics g (image);
    // The component carries the look-and-feel just for this one drawing, so that colour lookups
    // through it find the theme. It is taken off again so that the component keeps no link to an
    // object whose lifetime the caller controls.
    c.setLookAndFeel (&lf);
    mirel::drawElementBox (lf, g, c, {0.0f, 0.0f, 40.0f, 20.0f}, enabled, on, highlighted);
    c.setLookAndFeel (nullptr);
    return image;
}
} // namespace

TEST (MirelLibLookAndFeel, FontsAreTheEmbeddedTypefaceScaledAndTightened)
{
    TestLookAndFeel lf;

    // Sizes are multiplied by 1.6, so 10 gives 16 and 6 gives 9.6. A size of 0 ends at 0.1, the
    // smallest height a JUCE font accepts.
    EXPECT_FLOAT_EQ (lf.getFont (10.0f).getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (lf.getFont (6.0f).getHeight(), 9.6f);
    EXPECT_FLOAT_EQ (lf.getFont (0.0f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (lf.getFont (10.0f).getExtraKerningFactor(), -0.027f);
    EXPECT_EQ (lf.getFont (10.0f).getTypefaceStyle(), "Regular");

    // Whatever is asked for, including bold, italic, monospaced or a name that does not exist, the
    // same embedded typeface must come back.
    for (const auto& font :
         {juce::Font ("DejaVu Sans", 12.0f, juce::Font::bold), juce::Font ("No Such Font", 9.0f, 0),
          juce::Font (juce::Font::getDefaultMonospacedFontName(), 20.0f, juce::Font::italic)})
    {
        auto typeface = lf.getTypefaceForFont (font);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Nunito");
    }
}

TEST (MirelLibLookAndFeel, LabelFontsScaleOnlyNonDefaultHeights)
{
    TestLookAndFeel lf;
    juce::Label label;

    // Heights 14 and 15 are treated as a label whose font was left at a default and get the
    // standard 10 x 1.6 = 16. Other heights are scaled themselves: 19 x 1.6 = 30.4.
    for (auto [height, expected] : {std::pair{15.0f, 16.0f}, {14.0f, 16.0f}, {19.0f, 30.4f}, {10.0f, 16.0f}})
    {
        label.setFont (juce::Font (height));
        EXPECT_FLOAT_EQ (lf.getLabelFont (label).getHeight(), expected) << "label height " << height;
    }

    EXPECT_TRUE (lf.getLabelBorderSize (label).isEmpty());
}

TEST (MirelLibLookAndFeel, ElementBoxColoursFollowState)
{
    TestLookAndFeel lf;
    juce::Component c;

    struct Case
    {
        bool enabled, on, highlighted;
        juce::Colour fill, border;
    };
    const juce::Colour primary (TestLookAndFeel::primary), element (TestLookAndFeel::element);
    // Enabled state is decided first: a disabled box has its own fill and border even when it is
    // on and highlighted. For enabled boxes, on picks the base fill, highlighting brightens it by
    // 0.1, and the border stays the same.
    const Case cases[] = {
        {true, false, false, element, juce::Colour (TestLookAndFeel::border)},
        {true, true, false, primary, juce::Colour (TestLookAndFeel::border)},
        {true, true, true, primary.brighter (0.1f), juce::Colour (TestLookAndFeel::border)},
        {true, false, true, element.brighter (0.1f), juce::Colour (TestLookAndFeel::border)},
        {false, true, true, juce::Colour (TestLookAndFeel::disabledElement),
         juce::Colour (TestLookAndFeel::disabledBorder)},
    };

    for (const auto& k : cases)
    {
        const auto image = elementBox (lf, c, k.enabled, k.on, k.highlighted);
        // The centre pixel gives the fill; the top and bottom rows at mid-width give the border,
        // away from the corners.
        EXPECT_EQ (image.getPixelAt (20, 10), k.fill) << k.enabled << k.on << k.highlighted;
        EXPECT_EQ (image.getPixelAt (20, 0), k.border);
        EXPECT_EQ (image.getPixelAt (20, 19), k.border);
    }

    // The brightening rule: 255 - (255 - c) / 1.1, truncated.
    EXPECT_EQ (juce::Colour (0xff3470b7).brighter (0.1f), juce::Colour (0xff467dbd));

    // A colour set on the component wins over the look-and-feel's.
    c.setColour (ThemeColourIds::elementColourId, juce::Colours::red);
    EXPECT_EQ (elementBox (lf, c, true, false, false).getPixelAt (20, 10), juce::Colours::red);
}

TEST (MirelLibLookAndFeel, DisabledTextButtonUsesTheDisabledTextColour)
{
    TestLookAndFeel lf;
    riffloom::test::ScopedDefaultLookAndFeel scoped (lf);
    juce::TextButton button ("WWW");
    // Both text colours are red, so finding no red later proves that neither the off nor the on
    // colour was used for the disabled text.
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::red);
    button.setClickingTogglesState (true);
    button.setToggleState (true, juce::dontSendNotification);
    button.setBounds (0, 0, 80, 24);
    button.setEnabled (false);

    const auto image = riffloom::test::renderToImage (button);
    // Near the top edge of the button, clear of the centred text, so only the box fill is sampled.
    EXPECT_EQ (image.getPixelAt (40, 2), juce::Colour (TestLookAndFeel::disabledElement))
        << "box ignores the toggle";
    EXPECT_TRUE (imageContains (image, juce::Colour (TestLookAndFeel::disabledText)));
    EXPECT_FALSE (imageContains (image, juce::Colours::red));
}

TEST (MirelLibLookAndFeel, PopupSeparatorSitsHalfwayRoundedToEven)
{
    TestLookAndFeel lf;

    // The expected rows fit (height - 1) / 2 rounded half to even: 15 gives 7, 16 gives 7.5 and so
    // 8, 20 gives 9.5 and so 10.
    for (auto [height, lineY] : {std::pair{15, 7}, {16, 8}, {20, 10}})
    {
        juce::Image image (juce::Image::ARGB, 100, height, true);
        juce::Graphics g (image);
        lf.drawPopupMenuItem (g, {0, 0, 100, height}, true, true, false, false, false, "x", {}, nullptr,
                              nullptr);

        // The image started transparent, so the line's own opacity can be read directly: 0x4c is
        // 76 of 255, about 30 percent. The rows above and below must stay empty, which pins the
        // thickness to one pixel.
        EXPECT_EQ (image.getPixelAt (50, lineY).getAlpha(), 0x4c) << "item height " << height;
        EXPECT_EQ (image.getPixelAt (50, lineY - 1).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (50, lineY + 1).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (3, lineY).getAlpha(), 0) << "inset by 5 at the sides";
    }

    int width = 0, height = 0;
    // The separator is 15 high although a standard height of 40 is passed in.
    lf.getIdealPopupMenuItemSize ("x", true, 40, width, height);
    EXPECT_EQ (width, 50);
    EXPECT_EQ (height, 15);
}

TEST (MirelLibLookAndFeel, PopupItemSizeFollowsTheStandardHeight)
{
    TestLookAndFeel lf;
    riffloom::test::ScopedDefaultLookAndFeel scoped (lf);
    int width = 0, height = 0;

    lf.getIdealPopupMenuItemSize ("Quantise", false, 0, width, height);
    EXPECT_EQ (height, 22); // 16 x 1.4 rounded
    // Rounded up so that the last fraction of a pixel of text is not cut off. The 44 added below
    // is twice the item height of 22.
    const auto textWidth = (int)std::ceil (lf.getPopupMenuFont().getStringWidthFloat ("Quantise"));
    EXPECT_EQ (width, textWidth + 44);

    // A standard height of 13 fixes the item height and shrinks the font to fit: 13 / 1.3 = 10.
    // The extra width is again twice the height, 26.
    lf.getIdealPopupMenuItemSize ("Quantise", false, 13, width, height);
    EXPECT_EQ (height, 13);
    EXPECT_EQ (width,
               (int)std::ceil (lf.getPopupMenuFont().withHeight (10.0f).getStringWidthFloat ("Quantise"))
                   + 26);
}

TEST (MirelLibLookAndFeel, PopupItemShowsNoShortcutOrIcon)
{
    TestLookAndFeel lf;
    riffloom::test::ScopedDefaultLookAndFeel scoped (lf);
    juce::Image icon (juce::Image::ARGB, 10, 10, true);
    icon.clear (icon.getBounds(), juce::Colours::red);
    juce::DrawableImage drawable (icon);

    juce::Image image (juce::Image::ARGB, 200, 24, true);
    juce::Graphics g (image);
    // The item is active, highlighted, ticked and has a sub-menu, but its text is empty. Any
    // text-coloured pixel therefore comes from the tick, the arrow or a shortcut.
    lf.drawPopupMenuItem (g, {0, 0, 200, 24}, false, true, true, true, true, {}, "Ctrl+Q", &drawable,
                          nullptr);

    // This strip from x 120 to 179 lies between the tick on the left and the arrow at 186, so it
    // would catch only a right-aligned shortcut.
    EXPECT_FALSE (imageContains (image.getClippedImage ({120, 0, 60, 24}),
                                 juce::Colour (TestLookAndFeel::highlightedText)))
        << "no shortcut text";
    EXPECT_FALSE (imageContains (image, juce::Colours::red)) << "no icon";
    EXPECT_EQ (image.getPixelAt (100, 2), juce::Colour (TestLookAndFeel::background))
        << "highlighted background";
    EXPECT_EQ (image.getPixelAt (186, 12), juce::Colour (TestLookAndFeel::highlightedText))
        << "sub-menu arrow";
    EXPECT_TRUE (imageContains (image.getClippedImage ({6, 6, 10, 12}),
                                juce::Colour (TestLookAndFeel::highlightedText)))
        << "tick";
}

TEST (MirelLibLookAndFeel, ComboBoxArrowPointsDownAtItsTip)
{
    TestLookAndFeel lf;
    juce::ComboBox box;
    box.setLookAndFeel (&lf);
    box.setBounds (0, 0, 100, 20);

    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);
    // The button rectangle is passed as all zeros, yet the arrow is expected near x 88: its place
    // does not come from those four arguments.
    lf.drawComboBox (g, 100, 20, false, 0, 0, 0, 0, box);
    box.setLookAndFeel (nullptr);

    const juce::Colour text (TestLookAndFeel::text), element (TestLookAndFeel::element);
    // Samples inside the triangle, then just below its tip, left of it and in the middle of the
    // box, where the plain fill must show.
    EXPECT_EQ (image.getPixelAt (88, 9), text);
    EXPECT_EQ (image.getPixelAt (86, 8), text);
    EXPECT_EQ (image.getPixelAt (88, 13), element) << "tip at y 12";
    EXPECT_EQ (image.getPixelAt (84, 9), element);
    EXPECT_EQ (image.getPixelAt (50, 10), element);
}

TEST (MirelLibLookAndFeel, PanelFaceSitsInsideAOnePixelFrame)
{
    TestLookAndFeel lf;
    juce::Component panel;
    panel.setLookAndFeel (&lf);
    juce::Image image (juce::Image::ARGB, 30, 30, true);
    juce::Graphics g (image);
    lf.drawPanel (g, {0, 0, 30, 30}, panel);
    panel.setLookAndFeel (nullptr);

    EXPECT_EQ (image.getPixelAt (0, 15), juce::Colour (TestLookAndFeel::background));
    EXPECT_EQ (image.getPixelAt (29, 29), juce::Colour (TestLookAndFeel::background));
    // The face begins right at the second pixel, even in the corner, so the frame is one pixel
    // wide and the face has square corners.
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (TestLookAndFeel::panel));
}

TEST (MirelLibLookAndFeel, TickShapeFitsTheRequestedSquare)
{
    TestLookAndFeel lf;
    const auto tick = lf.getTickShape (12.0f);
    ASSERT_FALSE (tick.isEmpty());
    const auto bounds = tick.getBounds();
    // Only the longer side has to reach 12, since the shape may keep its proportions. The small
    // tolerances absorb float error from scaling.
    EXPECT_NEAR (juce::jmax (bounds.getWidth(), bounds.getHeight()), 12.0f, 0.01f);
    EXPECT_GE (bounds.getX(), -0.01f);
    EXPECT_LE (bounds.getRight(), 12.01f);
    EXPECT_TRUE (lf.getTickShape (0.0f).isEmpty());
}

TEST (MirelLibLookAndFeel, DisabledTextEditorHasNoOutline)
{
    TestLookAndFeel lf;
    juce::TextEditor editor;
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::red);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::blue);

    const auto outline = [&]
    {
        // A new transparent image for every call, so the outline from the enabled state cannot
        // linger in the disabled check.
        juce::Image image (juce::Image::ARGB, 20, 10, true);
        juce::Graphics g (image);
        lf.drawTextEditorOutline (g, 20, 10, editor);
        return image.getPixelAt (10, 0);
    };

    EXPECT_EQ (outline(), juce::Colours::red) << "no focus: the normal outline";
    editor.setEnabled (false);
    EXPECT_EQ (outline().getAlpha(), 0);
}
