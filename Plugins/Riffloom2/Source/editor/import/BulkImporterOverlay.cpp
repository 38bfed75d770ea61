#include "editor/import/BulkImporterOverlay.h"

BulkImporterOverlay::BulkImporterOverlay()
{
    setTitle ("Importing Presets...");
    closeOnOutsideClick = false;
    addAndMakeVisible (progressBar);
    progressBar.setTextToDisplay ({});
    progressBar.setPercentageDisplay (false);
}

BulkImporterOverlay::~BulkImporterOverlay() = default;

void BulkImporterOverlay::resized()
{
    layoutPanel (20);
    const auto panelArea = getPanelBounds();
    progressBar.setBounds (panelArea.getX() + margin, panelArea.getY() + margin + headerHeight,
                           juce::jmax (panelArea.getWidth() - 2 * margin, 0), 20);
}
