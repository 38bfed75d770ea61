#include "editor/Riffloom2AudioProcessorEditor.h"
#include "import/MidiPhraseImport.h"
#include "import/Version1PresetReader.h"

// The editor's imports: a MIDI file as the current phrase and a version-1 preset into the
// running plug-in.

void Riffloom2AudioProcessorEditor::createRowsFromMidiFile (const juce::String& path)
{
    const juce::File file (path);
    MidiPhraseImport imported;

    // Shown at once, so a click queued while the file was read draws on the imported phrase.
    changePhrases (
        [&] { imported = importMidiFileAsCurrentPhrase (file, riffloomProcessor.getPhraseManager()); });
    auto& toastManager = riffloomProcessor.getToastManager();

    if (!imported.read)
        toastManager.showError ("Couldn't read the MIDI file " + file.getFileName());
    else if (const auto leftOut = imported.describeLeftOut (file.getFileName()); leftOut.isNotEmpty())
        toastManager.showError (leftOut);
}

void Riffloom2AudioProcessorEditor::loadVersion1Preset (const juce::String& path)
{
    // An unreadable file reads as empty text, which the reader refuses; the processor then
    // shows its error and changes nothing.
    const auto text = juce::File (path).loadFileAsString();
    Version1PresetReader reader;
    riffloomProcessor.importVersion1Preset (reader.read (text));
}

//==============================================================================
// Bulk conversion: every version-1 preset below a chosen folder becomes a user preset in the
// "v1" folder, on the converter's own thread while the overlay shows the progress.

void Riffloom2AudioProcessorEditor::showBulkConvertMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Bulk Convert");
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&loadVersion1Button).withParentComponent (this),
        [safe = juce::Component::SafePointer<Riffloom2AudioProcessorEditor> (this)] (int result)
        {
            if (safe != nullptr)
                safe->handleBulkConvertMenuResult (result);
        });
}

void Riffloom2AudioProcessorEditor::handleBulkConvertMenuResult (int itemId)
{
    if (itemId == 1)
        chooseBulkConvertFolder();
}

void Riffloom2AudioProcessorEditor::chooseBulkConvertFolder()
{
    bulkImporterOverlay.folderChooser = std::make_unique<juce::FileChooser> (
        "Select your version 1 preset folder",
        tarnwick::PresetManager::getPresetFolders ("Riffloom", riffloomProcessor.getFrameLocations()).user,
        juce::String(), true);

    bulkImporterOverlay.folderChooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
        [safe = juce::Component::SafePointer<Riffloom2AudioProcessorEditor> (this)] (
            const juce::FileChooser& chooser)
        {
            if (safe != nullptr)
                safe->startBulkConvert (chooser.getResult());
        });
}

juce::File Riffloom2AudioProcessorEditor::getVersion1TargetFolder() const
{
    return tarnwick::PresetManager::getPresetFolders ("Riffloom 2", riffloomProcessor.getFrameLocations())
        .user.getChildFile ("v1");
}

void Riffloom2AudioProcessorEditor::startBulkConvert (const juce::File& folder)
{
    if (!folder.isDirectory() || bulkConverter != nullptr)
        return;

    bulkConverter = std::make_unique<Version1BulkConverter> (
        folder, getVersion1TargetFolder(), juce::String(), riffloomProcessor.getFrameLocations());
    bulkConverter->onFinished = [this] (Version1BulkConverter::Summary summary)
    {
        bulkConverter.reset();
        finishBulkConvert (summary);
    };

    bulkImporterOverlay.progress = 0.0;
    bulkImporterOverlay.setVisible (true);
    bulkImporterOverlay.toFront (false);
    bulkConverter->start();
}

void Riffloom2AudioProcessorEditor::finishBulkConvert (const Version1BulkConverter::Summary& summary)
{
    bulkImporterOverlay.setVisible (false);
    bulkImporterOverlay.progress = 0.0;

    riffloomProcessor.getPresetManager().rescanPresets();
    topBar.refreshPresetMenu();

    auto& toastManager = riffloomProcessor.getToastManager();
    const auto text = "Converted " + juce::String (summary.converted) + " v1 presets, skipped "
                      + juce::String (summary.skipped) + " invalid files";

    if (summary.failed > 0)
        toastManager.showError (text + ", couldn't write " + juce::String (summary.failed));
    else
        toastManager.showSuccess (text);
}
