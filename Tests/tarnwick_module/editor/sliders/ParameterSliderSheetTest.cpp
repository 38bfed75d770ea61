/*
 * Renders the labelled parameter sliders in their different layouts under each theme and writes
 * one PNG per theme. A minimal processor supplies four percentage parameters, and a sheet
 * component binds five sliders to them and places them. The test checks a few positions and label
 * texts; the look itself is left to the images.
 */
#include "GuiTestSupport.h"

#include <tarnwick_module/tarnwick_module.h>

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
struct SheetProcessor : public mirel::BaseEffectProcessor
{
    SheetProcessor()
        : parameters (*this, nullptr, "state", createLayout())
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // Turns a value into the text the labels show, so 35.0 becomes "35%".
        const auto percent = juce::AudioParameterFloatAttributes().withStringFromValueFunction (
            [] (float v, int) { return juce::String (juce::roundToInt (v)) + "%"; });

        for (const auto& [id, value] : {std::pair{"swing", 35.0f}, std::pair{"low", 20.0f},
                                        std::pair{"high", 70.0f}, std::pair{"gate", 80.0f}})
            layout.add (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID (id, 1), id, juce::NormalisableRange<float> (0.0f, 100.0f), value,
                percent));

        return layout;
    }

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorValueTreeState parameters;
};

/** The sliders as the side panels place them, on a panel-coloured sheet. */
struct Sheet : public juce::Component
{
    // Swing and gate each drive two sliders, so the same value appears in two layouts. The range
    // slider takes its ends from low and high.
    explicit Sheet (juce::AudioProcessorValueTreeState& parameters)
        : knob ("Swing", "swing", parameters)
        , line ("Gate", "gate", parameters)
        , above ("Swing", "swing", parameters)
        , fixed ("Gate", "gate", parameters)
        , range ("Velocity", "low", "high", parameters)
    {
        // The knob gets no call here and so shows the default layout.
        line.setLayout (tarnwick::ParameterLabelSliderLayout::nameLeftValueRight);
        above.setLayout (tarnwick::ParameterLabelSliderLayout::nameAbove);
        fixed.setLayout (tarnwick::ParameterLabelSliderLayout::fixedNameLeft);

        for (auto* c : std::initializer_list<juce::Component*>{&knob, &line, &above, &fixed, &range})
            addAndMakeVisible (c);

        // Comes last because a change of size runs resized(), which places the children added
        // above.
        setSize (260, 300);
    }

    void resized() override
    {
        knob.setBounds (10, 10, 60, 95);
        line.setBounds (10, 115, 240, 40);
        above.setBounds (10, 160, 240, 40);
        fixed.setBounds (10, 205, 240, 25);
        range.setBounds (10, 240, 240, 40);
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (ThemeColourIds::panelColourId)); }

    tarnwick::ParameterLabelSlider knob, line, above, fixed;
    tarnwick::ParameterLabelRangeSlider range;
};
} // namespace

TEST (ParameterSliderSheet, EveryLayoutInEveryTheme)
{
    // Outlives every sheet in the loop, since the sliders are bound to its parameters.
    SheetProcessor processor;

    for (const auto* theme : {"Default", "Ice", "Night", "TwentyTwenty"})
    {
        tarnwick::TarnwickLookAndFeel lookAndFeel;
        // Locals go in reverse order: the sheet first, then this default, then the look and feel,
        // so neither refers to a destroyed one.
        ScopedDefaultLookAndFeel defaultLookAndFeel (lookAndFeel);
        // The theme is set before the sheet exists, so the sliders are built with its colours
        // already in place.
        lookAndFeel.setTheme (theme);

        Sheet sheet (processor.parameters);
        pumpMessages();

        // The bar of the fixed-name layout sits beside its name, under its own thumb.
        EXPECT_EQ (sheet.fixed.getSlider().getX(), 85);
        EXPECT_EQ (sheet.line.getValueLabel().getText(), "80%");
        // Both ends go through the parameters' own text function and are joined by a bar: 20 and
        // 70 give "20% | 70%".
        EXPECT_EQ (sheet.range.getValueLabel().getText(), "20% | 70%");

        // Passes once the image is written; its contents are not compared with anything.
        EXPECT_TRUE (renderToPng (sheet, juce::String ("parametersliders-") + theme).existsAsFile());
    }
}
