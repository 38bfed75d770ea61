#pragma once

#include "editor/sidebar/ControllerGenerationPanel.h"
#include "editor/sidebar/ModifierGenerationPanel.h"
#include "editor/sidebar/NoteGenerationPanel.h"
#include "editor/sidebar/PanelStack.h"
#include "editor/sidebar/RegenerationPanel.h"

class Riffloom2AudioProcessor;

/**
    The generation side bar: "Notes", "Modifiers", "Controllers" and "Regeneration", top to
    bottom. The regeneration buttons call the owner's regenerate callback with their mode; a
    rebuilt controller list calls onControllersChanged, so the owner can re-size the stack.
    Message thread only.
*/
class GenerationSidebar : public PanelStack
{
public:
    /** generationSettings: the processor's "generation" tree member itself. */
    GenerationSidebar (Riffloom2AudioProcessor& processor, RegenerationPanel::RegenerateCallback regenerate,
                       juce::ValueTree& generationSettings);
    ~GenerationSidebar() override;

    /** Called after the "Controllers" panel rebuilt its rows; may be empty. */
    std::function<void()> onControllersChanged;

    NoteGenerationPanel noteGenerationPanel;
    ModifierGenerationPanel modifierGenerationPanel;
    RegenerationPanel regenerationPanel;
    ControllerGenerationPanel controllerGenerationPanel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenerationSidebar)
};
