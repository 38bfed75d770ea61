/*
 * Shows one controller lane's generation settings and writes each edit straight into the lane's
 * ValueTree, which shares its data with other holders of the same tree. The constructor reads the
 * tree, sets up the widgets and only then attaches the callbacks. The sliders' starting values are
 * announced asynchronously, so those notices reach the callbacks afterwards and can write the
 * starting values back.
 */
#include "editor/sidebar/ControllerGenerationController.h"

#include "RiffloomIds.h"

#include <BinaryData.h>

namespace ids = RiffloomIds::Generation;

ControllerGenerationController::ControllerGenerationController (juce::ValueTree laneSettings)
    : settings (std::move (laneSettings))
    , enableButton (BinaryData::check_svg, BinaryData::check_svgSize, 5)
{
    const auto density = (int)settings.getProperty (ids::density, 0);
    // A lane without stored limits gets the full range, 0 to 1.
    const auto rangeMin = mirel::OutsideNumber::toDouble (settings.getProperty (ids::rangeMin, 0.0), 0.0);
    const auto rangeMax = mirel::OutsideNumber::toDouble (settings.getProperty (ids::rangeMax, 1.0), 1.0);
    // Rounded before the test, so 1 counts as on and 0.4 as off.
    const auto enabled = juce::roundToInt (mirel::OutsideNumber::toDouble (settings[ids::enable], 0.0)) != 0;
    const auto name = settings.getProperty (RiffloomIds::State::laneName).toString();

    addAndMakeVisible (nameLabel);
    // Cuts the name at its first bracket; a name without one is shown whole.
    nameLabel.setText (name.upToFirstOccurrenceOf ("(", false, false), juce::dontSendNotification);

    addAndMakeVisible (rangeLabel);
    rangeLabel.setText ("Range", juce::dontSendNotification);
    addAndMakeVisible (densityLabel);
    densityLabel.setText ("Density", juce::dontSendNotification);

    addAndMakeVisible (rangeSlider);
    // The two-value style must be set before setMinAndMaxValues, which is meant only for such
    // sliders.
    rangeSlider.setSliderStyle (juce::Slider::TwoValueHorizontal);
    rangeSlider.setRange (0.0, 1.0);
    rangeSlider.setMinAndMaxValues (rangeMin, rangeMax, juce::sendNotificationAsync);
    rangeSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    rangeSlider.setTooltip ("Range: Control the range of values to generate");

    // A plain horizontal slider like the range beside it: the theme draws nothing for bar styles.
    addAndMakeVisible (densitySlider);
    densitySlider.setSliderStyle (juce::Slider::LinearHorizontal);
    densitySlider.setRange (0.0, 100.0, 1.0);
    densitySlider.setValue (density, juce::sendNotificationAsync);
    densitySlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    densitySlider.setTooltip ("Density: Control the amount of points to generate");

    // Like the side panels' toggles: an unticked lane shows no tick.
    addAndMakeVisible (enableButton);
    enableButton.iconOnlyWhenOn = true;
    enableButton.setClickingTogglesState (true);
    enableButton.setToggleState (enabled, juce::dontSendNotification);
    enableButton.setTooltip ("Enable: Enable generation for this controller");

    // Both ends are written whichever one moved. The null undo manager keeps these edits out of
    // any undo history.
    rangeSlider.onValueChange = [this]
    {
        settings.setProperty (ids::rangeMin, rangeSlider.getMinValue(), nullptr);
        settings.setProperty (ids::rangeMax, rangeSlider.getMaxValue(), nullptr);
    };
    densitySlider.onValueChange = [this]
    { settings.setProperty (ids::density, densitySlider.getValue(), nullptr); };
    enableButton.onClick = [this]
    { settings.setProperty (ids::enable, enableButton.getToggleState(), nullptr); };
}

ControllerGenerationController::~ControllerGenerationController() = default;

void ControllerGenerationController::resized()
{
    // At a width of 200 the sliders fill the right 100 pixels and their labels the left 100. Label
    // widths stop at 0 in a narrower panel, where a negative width would result.
    const auto w = getWidth();
    nameLabel.setBounds (0, 0, juce::jmax (0, w - 40), 20);
    enableButton.setBounds (w - 20, 0, 20, 20);
    rangeLabel.setBounds (0, 25, juce::jmax (0, w - 100), 20);
    rangeSlider.setBounds (w - 100, 25, 100, 20);
    densityLabel.setBounds (0, 45, juce::jmax (0, w - 100), 20);
    densitySlider.setBounds (w - 100, 45, 100, 20);
    // Turning the mouse wheel over the slider leaves the density unchanged.
    densitySlider.setScrollWheelEnabled (false);
}
