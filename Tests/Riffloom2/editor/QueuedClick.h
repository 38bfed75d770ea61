#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace riffloom::test
{
/** Sends a left-button press and release at a point of a desktop window (in its peer's
    coordinates) to its native window through the display. They come back on the framework's
    connection and wait there, with every other event that comes meanwhile, until
    handleQueuedWindowEvents() hands them all to the window. Message thread only. */
void queueClick (juce::ComponentPeer& peer, juce::Point<int> inPeer);

/** Waits until the display has sent back every event asked for so far, then hands them all to
    the windows in one turn of the framework's handler of its connection, before any posted
    message runs. Message thread only.

    The message loop itself reads the connection only when it has news: whenever anything on
    the message thread waits for a reply of the display (a paint, a pointer query), Xlib reads the
    events that came before it into its own queue, and they stay there until more arrive. */
void handleQueuedWindowEvents();
} // namespace riffloom::test
