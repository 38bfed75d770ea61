#pragma once

namespace tarnwick
{
/** The one look-and-feel of the plug-in window: the in-house look-and-feel plus the JSON
    themes and the frame's own drawing of sliders, tree marks, combo-box menus and resizer bars.

    setTheme picks one of the four built-in themes ("Default", "Ice", "Night", "TwentyTwenty",
    matched exactly) and stores every colour under ThemeColourIds and ToastColourIds, then
    copies them onto the framework's standard ids and the in-house ids. A broken theme never
    fails: each failed look-up is logged and answered with a conspicuous fixed colour.

    Linear sliders carrying the property "mirel_velocity_slider" are drawn as note bars in the
    colour of their "mirel_velocity_slider_colour" property (ARGB hex text). Message thread only. */
class TarnwickLookAndFeel : public mirel::MirelLibLookAndFeel
{
public:
    /** Which of a linear slider's thumbs is drawn: the minimum and maximum thumbs of a
        two-value slider show one arrow, a single thumb shows both. */
    enum class ThumbKind
    {
        minimum,
        single,
        maximum
    };

    TarnwickLookAndFeel();
    ~TarnwickLookAndFeel() override;

    //==============================================================================
    /** Selects, parses and applies the built-in theme of that name; any other name (an empty
        one, a different case) applies an empty theme, which shows every colour in yellow. */
    void setTheme (const juce::String& themeName);
    juce::String getThemeName() const { return themeName; }

    /** Resolves every ThemeColourIds colour from the current theme, then the ToastColourIds. */
    void loadThemeColours();

    /** Copies the stored theme colours onto the framework's standard colour ids. */
    void applyStandardColours();

    /** Copies the stored theme colours onto the in-house library's colour ids. */
    void applyInHouseColours();

    /** The colour at "group.name" ("text.highlightedtext"); a value may name a variable
        ("$text") and modify it ("$background brighter 0.08"). */
    juce::Colour getThemeColour (const juce::String& path) const;

    /** The colour of a variable, named without "$". */
    juce::Colour getThemeVariable (const juce::String& name) const;

    /** Six hexadecimal digits RRGGBB, either case, as an opaque colour. */
    juce::Colour parseColour (const juce::String& text) const;

    //==============================================================================
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area,
                                   juce::Colour backgroundColour, bool isOpen, bool isMouseOver) override;
    int getTreeViewIndentSize (juce::TreeView&) override;

    /** Opens the menu inside the plug-in window that holds the box, so it scales with it. */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                           juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;

    /** The knob is drawn at fixed coordinates, 60 pixels wide around (30, 33), whatever the bounds. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar, bool isMouseOver,
                                          bool isMouseDragging) override;

    /** One linear-slider thumb in a 17 x 17 rectangle. */
    void drawSliderThumb (juce::Graphics&, juce::Slider&, juce::Rectangle<float> area, ThumbKind kind);

    /** A value-lane note bar, 7 pixels wide in the middle of the slider. */
    void drawNoteSlider (juce::Graphics&, juce::Slider&);

    /** The preferred colour, unless it is hard to read on the background and the fallback
        reads better there (themes with light surfaces, where white text vanishes). */
    static juce::Colour readableOn (juce::Colour background, juce::Colour preferred, juce::Colour fallback);

    /** The text of a built-in theme, or an empty text for any other name. */
    static juce::String getBuiltInThemeText (const juce::String& themeName);

protected:
    /** Parses a theme text (void when empty or malformed) and applies it; setTheme passes
        the built-in texts. */
    void applyThemeText (const juce::String& text);

private:
    juce::Colour resolveColourText (const juce::String& text) const;

    juce::String themeName;
    juce::var theme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickLookAndFeel)
};
} // namespace tarnwick
