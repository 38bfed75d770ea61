/*
 * Turns each child of a value tree into a row of a vertical panel, and starts again from nothing
 * when the tree member is redirected to other data. The constructor, a redirect on the message
 * thread and the async callback all end in rebuildRows.
 */
#include "editor/sidebar/ControllerGenerationPanel.h"

ControllerGenerationPanel::ControllerGenerationPanel (juce::ValueTree& generationSettings)
    : generationTree (&generationSettings)
{
    setName ("Controllers");
    generationTree->addListener (this);
    rebuildRows();
}

ControllerGenerationPanel::~ControllerGenerationPanel()
{
    generationTree->removeListener (this);
    cancelPendingUpdate();
}

void ControllerGenerationPanel::valueTreeRedirected (juce::ValueTree&)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // A rebuild queued earlier from another thread would only repeat the one done here.
        cancelPendingUpdate();
        rebuildRows();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void ControllerGenerationPanel::handleAsyncUpdate() { rebuildRows(); }

void ControllerGenerationPanel::rebuildRows()
{
    rows.clear();
    // The lines still refer to the rows just deleted, so they must go before the next layout.
    clearLines();

    for (auto child : *generationTree)
    {
        auto* row = rows.add (new ControllerGenerationController (child));
        addAndMakeVisible (row);
        addItem (juce::FlexItem (*row), (float)ControllerGenerationController::rowHeight);
    }

    if (onContentChanged)
        onContentChanged();

    layoutContent();
}
