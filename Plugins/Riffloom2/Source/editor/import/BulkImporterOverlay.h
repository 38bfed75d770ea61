#pragma once

#include <tarnwick_module/tarnwick_module.h>

/** Covers the editor with a progress bar and a "Stop" button while version-1 presets are
    converted in bulk. It stays open until the conversion ends: a click beside its panel only
    beeps. Holds the folder chooser of the latest conversion. Message thread only. */
class BulkImporterOverlay : public tarnwick::ModalWindow
{
public:
    BulkImporterOverlay();
    ~BulkImporterOverlay() override;

    void resized() override;

    std::unique_ptr<juce::FileChooser> folderChooser;

    /** 0 to 1; the progress bar polls it on its own timer. */
    double progress = 0.0;
    juce::ProgressBar progressBar{progress};

    /** Ends the conversion after the file under way; the editor sets its action. */
    juce::TextButton stopButton{"Stop"};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BulkImporterOverlay)
};
