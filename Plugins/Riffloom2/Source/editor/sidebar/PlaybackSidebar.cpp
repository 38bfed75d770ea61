/*
 * Builds four panels from the processor's data, stacks them and passes the timer's call on to the
 * two that take it.
 */
#include "editor/sidebar/PlaybackSidebar.h"

#include "processor/Riffloom2AudioProcessor.h"

PlaybackSidebar::PlaybackSidebar (Riffloom2AudioProcessor& processor)
    : keyswitchPanel (processor.getValueTreeState(), processor.keyswitchRangeNames)
    , inputPanel (processor.getValueTreeState(), processor.inputRetriggerNames)
    , passthroughPanel (processor.getValueTreeState())
    , outputPanel (processor.getValueTreeState(), processor)
{
    // The order of these calls sets the order on screen, so outputPanel sits above
    // passthroughPanel although it is declared after it.
    addPanel (keyswitchPanel);
    addPanel (inputPanel);
    addPanel (outputPanel);
    addPanel (passthroughPanel);
}

PlaybackSidebar::~PlaybackSidebar() = default;

void PlaybackSidebar::dispatchPendingUpdates()
{
    outputPanel.dispatchPendingUpdates();
    passthroughPanel.dispatchPendingUpdates();
}
