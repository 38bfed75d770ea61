/*
 * Builds one page that shows the widgets in typical states, renders it in each built-in theme to a
 * PNG for viewing, and probes three pixels to see that the theme's colours arrived. The page sets
 * up its widgets in the constructor and then sets its size, which triggers the layout. The widgets
 * find their colours through the default look-and-feel, so that has to be installed before the
 * page is built and stay alive until the page is gone. Small nested components call drawing
 * methods directly where no real menu or tree is open.
 */
#include "GuiTestSupport.h"

#include <BinaryData.h>
#include <TarnwickBinaryData.h>
#include <gtest/gtest.h>
#include <tarnwick_module/tarnwick_module.h>

namespace
{
/** Every widget of the GUI foundation on one page, for a person to look at. */
struct WidgetSheet : public juce::Component
{
    struct MenuItems : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            auto& lf = getLookAndFeel();
            lf.drawPopupMenuBackground (g, getWidth(), getHeight());

            // Each item is drawn in its own coordinates, as inside a real menu.
            const auto item = [&] (int y, int h, bool separator, bool active, bool highlighted, bool ticked,
                                   bool subMenu, const char* text)
            {
                // setOrigin adds to the current origin, so without the saved state the second item
                // would land at 5 + 27 = 32 instead of 27.
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (0, y);
                lf.drawPopupMenuItem (g, {0, 0, getWidth(), h}, separator, active, highlighted, ticked,
                                      subMenu, text, {}, nullptr, nullptr);
            };
            // Each y is the previous y plus the previous height: 5, 27, 49 and 64, ending at 86
            // inside the menu's height of 92.
            item (5, 22, false, true, false, true, false, "Snap to grid");
            item (27, 22, false, true, true, false, true, "Grid Size");
            item (49, 15, true, true, false, false, false, "");
            item (64, 22, false, false, false, false, false, "Paste");
        }
    };

    struct TreeMarks : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            auto& lf = getLookAndFeel();
            lf.drawTreeviewPlusMinusBox (g, {0.0f, 0.0f, 20.0f, 20.0f}, {}, true, false);
            lf.drawTreeviewPlusMinusBox (g, {24.0f, 0.0f, 20.0f, 20.0f}, {}, false, false);
        }
    };

    /** Two bars of 4/4 on a 1/16 grid, over alternating row stripes. */
    struct GridView : public mirel::MusicGridBase
    {
        // A quarter note is 960 ticks, so a 4/4 bar is 3840 and two bars are 7680.
        int getLengthInTicks() const override { return 7680; }

        void paint (juce::Graphics& g) override
        {
            setRowRange ({0, 8});
            // The stripes go down before the grid, which they would otherwise paint over.
            for (int row = 0; row < 8; ++row)
            {
                g.setColour (findColour (row % 2 == 0 ? 0x2000061 : 0x2000060));
                g.fillRect (getRowBounds (row));
            }

            // Grid drawing is an optional interface of the look-and-feel; with one that does not
            // implement it, only the stripes appear.
            if (auto* lf = dynamic_cast<mirel::MusicGridBase::LookAndFeelMethods*> (&getLookAndFeel()))
                lf->drawMusicGrid (g, *this);
        }
    };

    WidgetSheet()
    {
        // One 4/4 bar, one quarter and one sixteenth make 5040 ticks, so the length is not a whole
        // number of bars or beats.
        length.setLength (3840 + 960 + 240, {});
        mirel::TimeSignature sixEight;
        sixEight.numerator = 6;
        sixEight.denominator = 8;
        signature.setTimeSignature (sixEight);

        // Shows three panel states: fixed, collapsed and expanded. The collapsed panel's smaller
        // height is set in resized, separately from the flag.
        panel.setName ("Playback");
        collapsedPanel.setName ("Generation");
        collapsedPanel.collapsible = true;
        collapsedPanel.collapsed = true;
        expandablePanel.setName ("Controllers");
        expandablePanel.collapsible = true;
        generate.setTooltip ("Generate: fills the current phrase from the generation settings.");
        // No mouse moves over an off-screen page, so the tooltip is pushed into the bar directly.
        tooltipBar.showTooltipOf (&generate);

        iconOn.setClickingTogglesState (true);
        iconOn.setToggleState (true, juce::dontSendNotification);
        iconDisabled.setEnabled (false);

        textOn.setButtonText ("Phrase 1");
        textOn.setClickingTogglesState (true);
        textOn.setToggleState (true, juce::dontSendNotification);
        textOff.setButtonText ("Phrase 2");
        textDisabled.setButtonText ("Phrase 3");
        textDisabled.setEnabled (false);

        // Item ids start at 1 because JUCE reserves 0 for no selection, so id 1 selects Major.
        combo.addItemList ({"Major", "Minor", "Dorian"}, 1);
        combo.setSelectedId (1, juce::dontSendNotification);
        label.setText ("Swing Rate", juce::dontSendNotification);
        editor.setText ("Intro");

        rotary.setRange (0.0, 1.0);
        rotary.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        rotary.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        rotary.setValue (0.65);
        rotaryDisabled.setRange (0.0, 1.0);
        rotaryDisabled.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        rotaryDisabled.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        rotaryDisabled.setValue (0.3);
        rotaryDisabled.setEnabled (false);
        linear.setRange (0.0, 1.0);
        linear.setSliderStyle (juce::Slider::LinearHorizontal);
        linear.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        linear.setValue (0.4);
        range.setRange (0.0, 1.0);
        range.setSliderStyle (juce::Slider::TwoValueHorizontal);
        range.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        range.setMinAndMaxValues (0.2, 0.8);

        // The tuples hold pointers, so the loop sets up the members themselves. The values cover a
        // tall bar, one that goes below zero and one at its minimum.
        for (auto [slider, low, high, value] : {std::tuple{&velocity, 1.0, 127.0, 100.0},
                                                {&transpose, -24.0, 24.0, -7.0},
                                                {&chance, 1.0, 100.0, 1.0}})
        {
            slider->setSliderStyle (juce::Slider::LinearBarVertical);
            slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            // The range has to come before the value: a new slider runs from 0 to 10, so a value
            // of 100 set first would be cut to 10.
            slider->setRange (low, high, 1.0);
            slider->setValue (value);
            slider->getProperties().set ("mirel_velocity_slider", true);
            slider->getProperties().set ("mirel_velocity_slider_colour", "ff3470b7");
        }
        noteRange.setSliderStyle (juce::Slider::TwoValueVertical);
        noteRange.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        noteRange.setRange (1.0, 127.0, 1.0);
        noteRange.setMinAndMaxValues (30.0, 110.0);
        noteRange.getProperties().set ("mirel_velocity_slider", true);
        noteRange.getProperties().set ("mirel_velocity_slider_colour", "ffe03c26");

        scrollBar.setRangeLimits (0.0, 100.0);
        // The arguments are start and size, not start and end: the thumb covers 20 to 50 of 100.
        scrollBar.setCurrentRange (20.0, 30.0);

        // The list type is spelled out because the pointers have different types. A widget left
        // out here would still get bounds but not appear on the page.
        for (auto* c : std::initializer_list<juce::Component*>{
                 &panel,     &collapsedPanel, &expandablePanel, &tooltipBar, &iconOff,
                 &iconOn,    &iconDisabled,   &fileButton,      &generate,   &textOn,
                 &textOff,   &textDisabled,   &combo,           &label,      &editor,
                 &rotary,    &rotaryDisabled, &linear,          &range,      &velocity,
                 &transpose, &chance,         &noteRange,       &scrollBar,  &menu,
                 &tree,      &grid,           &length,          &signature})
            addAndMakeVisible (c);

        // setSize calls resized at once, which gives the widgets their bounds, so the page is
        // ready to render when the constructor returns.
        setSize (760, 470);
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (ThemeColourIds::backgroundColourId)); }

    void resized() override
    {
        panel.setBounds (10, 10, 240, 150);
        collapsedPanel.setBounds (10, 170, 240, 50);
        expandablePanel.setBounds (10, 230, 240, 120);
        tooltipBar.setBounds (0, getHeight() - 30, getWidth(), 30);

        iconOff.setBounds (270, 20, 34, 30);
        iconOn.setBounds (310, 20, 34, 30);
        iconDisabled.setBounds (350, 20, 34, 30);
        fileButton.setBounds (390, 20, 34, 30);
        generate.setBounds (430, 20, 34, 30);

        textOn.setBounds (270, 65, 80, 24);
        textOff.setBounds (355, 65, 80, 24);
        textDisabled.setBounds (440, 65, 80, 24);

        combo.setBounds (270, 105, 120, 24);
        label.setBounds (400, 105, 120, 24);
        editor.setBounds (270, 140, 120, 24);
        scrollBar.setBounds (400, 145, 120, 10);

        rotary.setBounds (540, 10, 60, 70);
        rotaryDisabled.setBounds (610, 10, 60, 70);
        linear.setBounds (540, 95, 200, 20);
        range.setBounds (540, 125, 200, 20);

        velocity.setBounds (540, 160, 20, 100);
        transpose.setBounds (565, 160, 20, 100);
        chance.setBounds (590, 160, 20, 100);
        noteRange.setBounds (615, 160, 20, 100);

        menu.setBounds (270, 180, 180, 92);
        tree.setBounds (470, 180, 44, 20);

        length.setBounds (270, 290, 110, 24);
        signature.setBounds (390, 290, 70, 24);
        grid.setBounds (270, 325, 470, 100);
    }

    mirel::Panel panel, collapsedPanel, expandablePanel;
    mirel::TooltipPanel tooltipBar;
    mirel::IconButton iconOff{BinaryData::pencil_svg, BinaryData::pencil_svgSize},
        iconOn{BinaryData::arrowpointer_svg, BinaryData::arrowpointer_svgSize},
        iconDisabled{BinaryData::undo_svg, BinaryData::undo_svgSize},
        generate{BinaryData::shuffle_svg, BinaryData::shuffle_svgSize};
    mirel::FileChooserIconButton fileButton{BinaryData::fileimport_svg, BinaryData::fileimport_svgSize};
    mirel::BetterTextButton textOn, textOff, textDisabled;
    juce::ComboBox combo;
    juce::Label label;
    juce::TextEditor editor;
    juce::Slider rotary, rotaryDisabled, linear, range, velocity, transpose, chance, noteRange;
    // False makes the bar horizontal.
    juce::ScrollBar scrollBar{false};
    MenuItems menu;
    TreeMarks tree;
    GridView grid;
    mirel::SequenceLengthComponent length;
    mirel::TimeSignatureComponent signature;
};
} // namespace

TEST (WidgetSheet, RendersInEveryTheme)
{
    for (const char* theme : {"Default", "Ice", "Night", "TwentyTwenty"})
    {
        tarnwick::TarnwickLookAndFeel lf;
        lf.setTheme (theme);
        // Locals are destroyed in reverse order, so the page goes first, then the scope that made
        // lf the default, and lf itself last. Reordering these declarations could leave the page
        // using a look-and-feel that is already gone.
        riffloom::test::ScopedDefaultLookAndFeel scoped (lf);

        WidgetSheet sheet;
        const auto file = riffloom::test::renderToPng (sheet, juce::String ("widgets-") + theme);
        // Ends the test at the first theme without a file, so later themes are not rendered.
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

        // A few probes that tell the theme reached the page.
        const auto image = riffloom::test::renderToImage (sheet);
        // The probes depend on the bounds set in resized: (5, 5) lies outside the widgets, (100,
        // 100) inside the first panel, and (327, 23) 3 pixels below the top of the icon button
        // that is toggled on, which takes the primary colour.
        EXPECT_EQ (image.getPixelAt (5, 5), lf.findColour (ThemeColourIds::backgroundColourId)) << theme;
        EXPECT_EQ (image.getPixelAt (100, 100), lf.findColour (ThemeColourIds::panelColourId)) << theme;
        EXPECT_EQ (image.getPixelAt (327, 23), lf.findColour (ThemeColourIds::primaryColourId)) << theme;
    }
}
