#pragma once

namespace tarnwick
{
/** How a ParameterLabelSlider arranges its name, value and slider. */
enum class ParameterLabelSliderLayout : int
{
    rotary = 0,             ///< a knob with its name and value below
    nameLeftValueRight = 1, ///< a name/value line over a horizontal bar
    valueLeftNameRight = 2, ///< a value/name line over a horizontal bar
    nameAbove = 3,          ///< the name over a horizontal bar, no value
    fixedNameLeft = 500     ///< an 85-pixel name left of a bar with its value on the right
};
} // namespace tarnwick
