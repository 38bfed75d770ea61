/*
 * Builds and lays out the bulk conversion's progress panel, with the stop button under the bar.
 */
#include "editor/import/BulkImporterOverlay.h"

BulkImporterOverlay::BulkImporterOverlay()
{
    setTitle ("Importing Presets...");
    closeOnOutsideClick = false;
    addAndMakeVisible (progressBar);
    progressBar.setTextToDisplay ({});
    progressBar.setPercentageDisplay (false);
    addAndMakeVisible (stopButton);
}

BulkImporterOverlay::~BulkImporterOverlay() = default;

void BulkImporterOverlay::resized()
{
    layoutPanel (50);
    const auto panelArea = getPanelBounds();
    const auto x = panelArea.getX() + margin;
    const auto y = panelArea.getY() + margin + headerHeight;
    // Kept from going negative in a narrow panel; the button's right edge lines up with the bar's,
    // 10 pixels below it.
    const auto width = juce::jmax (panelArea.getWidth() - 2 * margin, 0);
    progressBar.setBounds (x, y, width, 20);
    stopButton.setBounds (x + width - 100, y + 30, 100, 20);
}
