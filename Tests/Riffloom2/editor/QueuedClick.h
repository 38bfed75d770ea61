#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace riffloom::test
{
/** Sends a left-button press and release at a point of a desktop window (in its peer's
    coordinates) to its native window through the display. They come back on the framework's
    connection, where they wait until the message loop reads them, together with every other
    event that came meanwhile, in one turn. Message thread only. */
void queueClick (juce::ComponentPeer& peer, juce::Point<int> inPeer);
} // namespace riffloom::test
