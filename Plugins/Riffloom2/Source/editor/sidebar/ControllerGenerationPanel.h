#pragma once

#include "editor/sidebar/ControllerGenerationController.h"
#include "editor/sidebar/VerticalControlPanel.h"

/**
    "Controllers" of the generation side bar: one ControllerGenerationController row per
    "cc_generator" child of the processor's "generation" tree, in lane order, 70 pixels high and
    10 apart.

    The processor replaces its whole tree whenever the lanes change or a state is loaded; the
    replacement reaches the panel as a redirect, and only a redirect rebuilds the rows. A redirect
    on the message thread rebuilds them at once; one on another thread (a host state restore) is
    carried to the message thread, so rows are only ever made and deleted there. After a rebuild
    the panel calls onContentChanged, so the owner can re-size the stack.

    Message thread only, apart from valueTreeRedirected.
*/
class ControllerGenerationPanel : public VerticalControlPanel,
                                  private juce::ValueTree::Listener,
                                  private juce::AsyncUpdater
{
public:
    /** generationSettings: the processor's own tree member, which must outlive the panel. */
    explicit ControllerGenerationPanel (juce::ValueTree& generationSettings);
    ~ControllerGenerationPanel() override;

    int getNumRows() const noexcept { return rows.size(); }
    ControllerGenerationController* getRow (int index) const noexcept { return rows[index]; }

private:
    void valueTreeRedirected (juce::ValueTree&) override;
    void handleAsyncUpdate() override;
    void rebuildRows();

    juce::ValueTree* generationTree;
    juce::OwnedArray<ControllerGenerationController> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerGenerationPanel)
};
