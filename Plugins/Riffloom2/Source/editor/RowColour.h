#pragma once

#include "phrases/RowSettings.h"

#include <juce_graphics/juce_graphics.h>

/** The colour of a row's notes and label: the theme's primary colour with its hue turned by an
    eighth per colour index; a muted row's colour greyed (no saturation, brightness 0.4, half
    transparent). */
inline juce::Colour getRowColour (juce::Colour primary, const RowSettings& row)
{
    auto hue = primary.getHue() + 0.125f * (float)row.getSafeColour();
    hue -= std::floor (hue);
    auto colour = primary.withHue (hue);

    if (row.muted)
        colour = colour.withSaturation (0.0f).withBrightness (0.4f).withAlpha ((juce::uint8)128);

    return colour;
}
