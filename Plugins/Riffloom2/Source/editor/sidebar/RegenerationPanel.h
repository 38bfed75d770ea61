#pragma once

#include "editor/sidebar/VerticalControlPanel.h"
#include "generator/PhraseGenerator.h"

/**
    "Regeneration": seven buttons that each ask the owner to regenerate one part of the current
    phrase (all of it, its notes, velocities, chances, transpositions, octaves or controllers).

    A click calls onRegenerate with the button's mode. Message thread only.
*/
class RegenerationPanel : public VerticalControlPanel
{
public:
    using RegenerateCallback = std::function<void (consts::RegenerationMode)>;

    explicit RegenerationPanel (RegenerateCallback regenerate);
    ~RegenerationPanel() override;

    juce::TextButton phraseButton, notesButton, velocityButton, chanceButton, transposeButton, octaveButton,
        controllersButton;

    RegenerateCallback onRegenerate;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegenerationPanel)
};
