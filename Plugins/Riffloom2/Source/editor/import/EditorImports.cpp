#include "editor/Riffloom2AudioProcessorEditor.h"
#include "import/MidiPhraseImport.h"
#include "import/Version1PresetReader.h"

// The editor's imports: a MIDI file as the current phrase and a version-1 preset into the
// running plug-in.

void Riffloom2AudioProcessorEditor::createRowsFromMidiFile (const juce::String& path)
{
    const juce::File file (path);

    if (!importMidiFileAsCurrentPhrase (file, riffloomProcessor.getPhraseManager()))
        riffloomProcessor.getToastManager().showError ("Couldn't read the MIDI file " + file.getFileName());
}

void Riffloom2AudioProcessorEditor::loadVersion1Preset (const juce::String& path)
{
    // An unreadable file reads as empty text, which the reader refuses; the processor then
    // shows its error and changes nothing.
    const auto text = juce::File (path).loadFileAsString();
    Version1PresetReader reader;
    riffloomProcessor.importVersion1Preset (reader.read (text));
}
