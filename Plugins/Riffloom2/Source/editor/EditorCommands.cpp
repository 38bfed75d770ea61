/*
 * Builds the phrase menu, the repeat box entries, the button tooltips and the list of unlocked
 * rows from what the caller passes in, and copies one phrase onto another. The functions keep no
 * state between calls; copyPhrase is the one that changes the phrases, through editPhrase.
 */
#include "editor/EditorCommands.h"

namespace EditorCommands
{
juce::PopupMenu createPhraseMenu (const PhraseManager& phrases, int index)
{
    const auto last = phrases.getNumSequences() - 1;

    juce::PopupMenu copyTo;

    for (int j = 0; j <= last; ++j)
    {
        auto text = "Phrase " + juce::String (j + 1);
        const auto name = phrases.getSequenceName (j);

        if (name.isNotEmpty())
            text << " (" << name << ")";

        // The phrase's own entry stays in the list but disabled, so the id minus 100 is still the
        // target's index: id 103 means index 3, shown as "Phrase 4".
        copyTo.addItem (copyToFirstItem + j, text, j != index);
    }

    juce::PopupMenu menu;
    menu.addItem (renameItem, "Rename");
    menu.addItem (moveLeftItem, "Move Left", index > 0);
    menu.addItem (moveRightItem, "Move Right", index < last);
    menu.addSubMenu ("Copy to", copyTo);
    menu.addItem (deleteItem, "Delete");
    return menu;
}

void copyPhrase (PhraseManager& phrases, int from, int to)
{
    if (from == to)
        return;

    auto copy = phrases.getSequence (from);
    copy.setName (phrases.getSequenceName (to));
    phrases.editPhrase (to, std::move (copy), nullptr);
}

void fillRepeatBox (juce::ComboBox& box)
{
    box.clear (juce::dontSendNotification);
    // Id 2 stays unused: it would mean a loop count of 0, while "Forever" gives -1 and "Never"
    // gives 1.
    box.addItem ("Forever", 1);
    box.addItemList ({"Never", "1", "2", "3", "4"}, 3);
}

juce::StringArray makePhraseButtonTooltips (int keyswitchOctave)
{
    juce::StringArray tooltips;

    for (int j = 1; j <= 12; ++j)
    {
        // For octave 3 the notes run from 36 to 47; with middle C named C3, j = 1 reads "C1" and j
        // = 2 reads "C#1".
        const auto note = juce::MidiMessage::getMidiNoteName (12 * keyswitchOctave + j - 1, true, true, 3);
        tooltips.add ("Phrase " + juce::String (j) + " (" + note
                      + "): Click to switch to phrase and view in editor. Right click for more options");
    }

    return tooltips;
}

juce::Array<int> getUnlockedRows (const PhraseManager::RowList& rows)
{
    juce::Array<int> unlocked;

    for (int i = 0; i < rows.size(); ++i)
        if (!rows.getReference (i).generationLock)
            unlocked.add (i);

    return unlocked;
}
} // namespace EditorCommands
