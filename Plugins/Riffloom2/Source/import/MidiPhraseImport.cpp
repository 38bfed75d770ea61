#include "import/MidiPhraseImport.h"

#include "import/MidiFileReader.h"

bool importMidiFileAsCurrentPhrase (const juce::File& file, PhraseManager& phrases)
{
    auto read = readMidiFileAsSequence (file);

    if (!read.has_value())
        return false;

    auto& phrase = *read;
    juce::Array<int> pitches;

    for (const auto& note : phrase.getNotes())
        pitches.addIfNotAlreadyThere (note.number);

    pitches.sort();

    for (auto& note : phrase.getNotes())
        note.number = pitches.indexOf (note.number);

    phrase.getLanes() = phrases.createDefaultPhrase().getLanes();
    phrase.sortAndUpdate();

    if (pitches.size() > phrases.getNumRows())
        phrases.createRows (pitches.size());

    phrases.editCurrentPhrase (std::move (phrase), nullptr);
    return true;
}
