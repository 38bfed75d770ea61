#pragma once

namespace mirel
{
/** The in-house look-and-feel: flat element boxes for buttons and combo boxes, plain menus,
    labels and scroll bars, one embedded typeface for every font, and the drawing of panels and music grids.

    It sets no colour of its own: the frame's theme look-and-feel derives from it and fills
    the ThemeColourIds and the framework ids it reads. The embedded typeface only reaches
    text while an instance is the framework's default look-and-feel. Message thread only. */
class MirelLibLookAndFeel : public juce::LookAndFeel_V4,
                            public Panel::LookAndFeelMethods,
                            public MusicGridBase::LookAndFeelMethods
{
public:
    MirelLibLookAndFeel();
    ~MirelLibLookAndFeel() override;

    //==============================================================================
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;

    /** Always the embedded semi-bold typeface, whatever family or style the font names. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    juce::Path getTickShape (float height) override;

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    //==============================================================================
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;

    //==============================================================================
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    //==============================================================================
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** Labels at the framework's default heights (14 or 15) get the size-10 font; any other
        label keeps its height as the size, which getFont then scales by 1.6. */
    juce::Font getLabelFont (juce::Label&) override;
    juce::BorderSize<int> getLabelBorderSize (juce::Label&) override;

    //==============================================================================
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    //==============================================================================
    void drawPanel (juce::Graphics&, juce::Rectangle<int> bounds, juce::Component& panel) override;

    /** Grid lines faint, beat lines on grid lines stronger, bar lines in the full grid-line colour. */
    void drawMusicGrid (juce::Graphics&, MusicGridBase& grid) override;

    //==============================================================================
    /** The in-house font: the embedded typeface, style "Regular", height size x 1.6,
        slightly tightened (extra kerning -0.027). Size 10 gives a 16-pixel font. */
    juce::Font getFont (float size) const;

    /** Corner radius in pixels of every element box. */
    const float elementCornerSize;

private:
    juce::Typeface::Ptr embeddedTypeface;
    juce::Path unitTickPath; // parsed once: menus and tick boxes ask for it on every paint

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MirelLibLookAndFeel)
};

/** Draws a control's box: a rounded rectangle filled in the primary colour when on or the
    element colour when off (brightened by 0.1 when highlighted) with a one-pixel border, or
    in the disabled element colours when not enabled. Colours are looked up on the component
    first, then on its look-and-feel. */
void drawElementBox (const MirelLibLookAndFeel&, juce::Graphics&, juce::Component&,
                     juce::Rectangle<float> area, bool enabled, bool on, bool highlighted);
} // namespace mirel
