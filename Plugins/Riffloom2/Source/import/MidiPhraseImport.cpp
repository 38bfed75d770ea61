/*
 * Turns the notes of a MIDI file into the manager's current phrase by renumbering their pitches to
 * consecutive rows, and words the message about notes that found no place. The import reads the
 * file first and returns before it touches the manager when that fails. The two counts it gathers
 * on the way are what describeLeftOut later adds up.
 */
#include "import/MidiPhraseImport.h"

#include "import/MidiFileReader.h"

juce::String MidiPhraseImport::describeLeftOut (const juce::String& fileName) const
{
    const auto leftOut = notesWithoutRow + notesPastEnd;

    if (leftOut == 0)
        return {};

    const auto rows = "a phrase has at most " + juce::String (PhraseManager::maxRows) + " rows";
    const auto reason = notesPastEnd == 0      ? rows
                        : notesWithoutRow == 0 ? juce::String ("they start past the longest phrase")
                                               : rows + ", and " + juce::String (notesPastEnd)
                                                     + " start past the longest phrase";

    return "Couldn't import " + juce::String (leftOut) + (leftOut == 1 ? " note" : " notes")
           + " of the MIDI file " + fileName + ": " + reason;
}

MidiPhraseImport importMidiFileAsCurrentPhrase (const juce::File& file, PhraseManager& phrases)
{
    MidiPhraseImport result;
    auto read = readMidiFileAsSequence (file, &result.notesPastEnd);

    if (!read.has_value())
        return result;

    result.read = true;
    auto& phrase = *read;
    juce::Array<int> pitches;

    for (const auto& note : phrase.getNotes())
        pitches.addIfNotAlreadyThere (note.number);

    pitches.sort();

    // A pitch's index in the sorted list is its row: 60, 36 and 48 sort to 36, 48, 60, so 48 moves
    // to row 1.
    for (auto& note : phrase.getNotes())
        note.number = pitches.indexOf (note.number);

    result.notesWithoutRow =
        phrase.getNotes().removeIf ([] (const auto& note) { return note.number >= PhraseManager::maxRows; });

    phrase.getLanes() = phrases.createDefaultPhrase().getLanes();
    phrase.sortAndUpdate();

    if (pitches.size() > phrases.getNumRows())
        phrases.createRows (pitches.size());

    phrases.editCurrentPhrase (std::move (phrase), nullptr);
    return result;
}
