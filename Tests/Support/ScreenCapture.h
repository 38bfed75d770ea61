#pragma once

// Reading back what the X server shows, for tests of real windows on a virtual display.

#include <juce_gui_basics/juce_gui_basics.h>

namespace riffloom::test
{
/** The pixels the display shows in an area of the screen, read from the X server as a screen
    grab would: unlike a component snapshot nothing is repainted for it, so whatever a window
    left unpainted shows too. A null image when no display can be opened. */
juce::Image captureScreen (juce::Rectangle<int> area);

/** A screen grab of the area written to build/screenshots/<name>.png; returns the file. */
juce::File captureScreenToPng (juce::Rectangle<int> area, const juce::String& name);

/** Lets X errors pass, as the framework does in an application: it installs its own handler
    only there, and Xlib's default one ends a test process on the first error (a window
    property that only a window manager defines is enough). Call before showing a window. */
void ignoreXErrorsAsInTheApplication();

/** Runs the message loop for about that long, so timers fire and windows paint themselves on
    the display. Message thread only. */
void runMessageLoopFor (int milliseconds);
} // namespace riffloom::test
