// Writes the factory presets into the folder named on the command line, through the
// product's own processor and preset XML, so they always match the preset format.

#include "FactoryPreset.h"
#include "processor/Riffloom2AudioProcessor.h"

#include <iostream>

namespace
{
/** Applies the preset's parameters, rows and phrases to a fresh processor. */
void apply (const FactoryPreset& preset, Riffloom2AudioProcessor& processor)
{
    for (const auto& [id, value] : preset.parameters)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    auto& phrases = processor.getPhraseManager();
    phrases.setRows (preset.rows);

    juce::Array<mirel::MidiSequence> full;

    for (const auto& phrase : preset.phrases)
    {
        // Start from the product's default phrase, so every phrase has the default lanes.
        auto complete = phrases.createDefaultPhrase();
        complete.copyNotesFrom (phrase);
        complete.setName (phrase.getName());
        complete.setTimeSignature (phrase.getTimeSignature());
        complete.setLength (phrase.getLength());
        full.add (std::move (complete));
    }

    phrases.restorePhrases (full, nullptr);
}

bool write (const juce::File& file, const juce::String& text)
{
    if (file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (text)
        && file.loadFileAsString() == text)
        return true;

    std::cerr << "Could not write " << file.getFullPathName() << "\n";
    return false;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "Usage: " << argv[0] << " <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    output.deleteRecursively();

    // The processors run on folders of their own, never the machine's preset or log folders.
    const juce::TemporaryFile scratch;
    const tarnwick::FrameLocations locations{scratch.getFile().getChildFile ("user"),
                                             scratch.getFile().getChildFile ("common")};
    bool ok = true;

    for (const auto& preset : FactoryPreset::makeAll())
    {
        Riffloom2AudioProcessor processor (locations);
        apply (preset, processor);
        const auto xml = processor.getPresetManager().createPresetXml (preset.name, preset.description,
                                                                       preset.categories, "Tarnwick");
        ok = write (output.getChildFile (preset.folder).getChildFile (preset.name + ".tpre"), xml->toString())
             && ok;
    }

    for (const auto& [folder, description] : FactoryPreset::folderDescriptions())
        ok = write (output.getChildFile (folder).getChildFile ("_description.txt"), description) && ok;

    scratch.getFile().deleteRecursively();
    return ok ? 0 : 1;
}
