#pragma once

// Synthetic pointer gestures for the lane editors: presses, drags with a press origin, and
// releases, each with its own modifiers and click count.

#include "GuiTestSupport.h"

namespace riffloom::test
{
/** A mouse event at `position` for a gesture that was pressed at `down`. */
inline juce::MouseEvent gestureEvent (juce::Component& component, juce::Point<int> position,
                                      juce::Point<int> down, juce::ModifierKeys mods, int clicks = 1,
                                      bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now,
                             down.toFloat(), now, clicks, dragged);
}

/** Press at the first point, drag through the others, release at the last. The keys are held
    (also in currentModifiers) for the whole gesture. */
inline void gesture (juce::Component& component, std::initializer_list<juce::Point<int>> path,
                     juce::ModifierKeys keys = {}, int clicks = 1)
{
    const ScopedModifiers scoped (keys);
    const auto mods = keys.withFlags (juce::ModifierKeys::leftButtonModifier);
    const auto down = *path.begin();
    component.mouseMove (gestureEvent (component, down, down, keys));
    component.mouseDown (gestureEvent (component, down, down, mods, clicks));

    auto last = down;

    for (auto it = path.begin() + 1; it != path.end(); ++it)
    {
        component.mouseDrag (gestureEvent (component, *it, down, mods, clicks, true));
        last = *it;
    }

    component.mouseUp (gestureEvent (component, last, down, keys, clicks, last != down));
}
} // namespace riffloom::test
