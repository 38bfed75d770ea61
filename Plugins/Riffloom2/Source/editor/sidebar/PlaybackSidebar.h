#pragma once

#include "editor/sidebar/InputPanel.h"
#include "editor/sidebar/KeyswitchPanel.h"
#include "editor/sidebar/OutputPanel.h"
#include "editor/sidebar/PanelStack.h"
#include "editor/sidebar/PassthroughPanel.h"

class Riffloom2AudioProcessor;

/**
    The playback side bar: "Keyswitches", "Input", "Modifiers" and "Passthrough", top to bottom,
    built from the processor's parameters, choice names, key signature and swing rate.

    The owner calls dispatchPendingUpdates from its timer, so parameter changes that arrived on the
    audio thread reach the panels on the message thread. Message thread only.
*/
class PlaybackSidebar : public PanelStack
{
public:
    explicit PlaybackSidebar (Riffloom2AudioProcessor& processor);
    ~PlaybackSidebar() override;

    /** Applies what parameter changes on other threads left for the panels. Message thread. */
    void dispatchPendingUpdates();

    KeyswitchPanel keyswitchPanel;
    InputPanel inputPanel;
    PassthroughPanel passthroughPanel;
    OutputPanel outputPanel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaybackSidebar)
};
