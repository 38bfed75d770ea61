#pragma once

namespace tarnwick
{
/** The state tree's type and the preset files' root tag: the product name lower-cased,
    with every blank removed ("Riffloom 2" gives "riffloom2"). */
inline juce::String getStateTreeType (const juce::String& productName)
{
    return productName.toLowerCase().removeCharacters (" ");
}
} // namespace tarnwick
