/*
 * Assembles four panels into one stack, where the addPanel calls and not the member order set the
 * sequence, and passes the controller panel's rebuild signal on to the owner.
 */
#include "editor/sidebar/GenerationSidebar.h"

#include "processor/Riffloom2AudioProcessor.h"

GenerationSidebar::GenerationSidebar (Riffloom2AudioProcessor& processor,
                                      RegenerationPanel::RegenerateCallback regenerate,
                                      juce::ValueTree& generationSettings)
    : noteGenerationPanel (processor.getValueTreeState())
    , modifierGenerationPanel (processor.getValueTreeState())
    , regenerationPanel (std::move (regenerate))
    , controllerGenerationPanel (generationSettings)
{
    addPanel (noteGenerationPanel);
    addPanel (modifierGenerationPanel);
    addPanel (controllerGenerationPanel);
    addPanel (regenerationPanel);

    // The panel made its first rows in its own constructor, before this hook was set, so only
    // later rebuilds reach the owner.
    controllerGenerationPanel.onContentChanged = [this]
    {
        if (onControllersChanged)
            onControllersChanged();
    };
}

GenerationSidebar::~GenerationSidebar() = default;
