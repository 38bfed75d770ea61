#include "../../mirel_lib/editor/notegrid/NoteGridTestSupport.h"
#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "RowTestHelpers.h"
#include "editor/Riffloom2AudioProcessorEditor.h"
#include "editor/rows/RiffloomRowPopup.h"

#include <gtest/gtest.h>

namespace riffloom::test
{
namespace
{
    juce::File getManualSource()
    {
        return juce::File (RIFFLOOM_TEST_DATA_DIR)
            .getParentDirectory()
            .getParentDirectory()
            .getChildFile ("Plugins")
            .getChildFile ("Riffloom2")
            .getChildFile ("Manual")
            .getChildFile ("Manual.ms");
    }

    /** The text a reader sees for a piece of groff input. */
    juce::String plainText (juce::String text)
    {
        return text.replace ("\\%", "")
            .replace ("\\&", "")
            .replace ("\\ ", " ")
            .replace ("\\~", " ")
            .unquoted()
            .trim();
    }

    /** The names the manual gives controls: its bold text (.B and \fB...\fP) and the first column
        of the tables headed Control, Tool or Trigger (names there are separated by commas). */
    juce::StringArray readControlNames (const juce::File& source)
    {
        juce::StringArray names, lines;
        lines.addLines (source.loadFileAsString());
        const juce::StringArray tableHeads{"Control", "Tool", "Trigger"};
        bool inTable = false, namesTable = false;

        for (const auto& line : lines)
        {
            if (line.startsWith (".TS"))
            {
                inTable = true;
                namesTable = false;
                continue;
            }

            if (line.startsWith (".TE"))
                inTable = false;

            if (inTable && line.contains ("|"))
            {
                const auto first = line.upToFirstOccurrenceOf ("|", false, false);

                if (tableHeads.contains (first))
                    namesTable = true;
                else if (namesTable)
                    for (const auto& name : juce::StringArray::fromTokens (first, ",", {}))
                        names.add (plainText (name));

                continue;
            }

            if (line.startsWith (".B "))
            {
                // ".B name punctuation": the name is the first argument.
                auto argument = line.substring (3).trim().replace ("\\ ", "\\~");
                argument = argument.startsWith ("\"")
                               ? argument.substring (1).upToFirstOccurrenceOf ("\"", false, false)
                               : argument.upToFirstOccurrenceOf (" ", false, false);
                names.add (plainText (argument));
            }

            for (auto rest = line; rest.contains ("\\fB");)
            {
                rest = rest.fromFirstOccurrenceOf ("\\fB", false, false);
                names.add (plainText (rest.upToFirstOccurrenceOf ("\\f", false, false)));
            }
        }

        names.removeEmptyStrings();
        names.removeDuplicates (false);
        return names;
    }

    void addMenuTexts (const juce::PopupMenu& menu, juce::StringArray& texts)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            texts.add (it.getItem().text);
    }

    /** Every text the component and its children show or explain themselves with. */
    void addWindowTexts (juce::Component& component, juce::StringArray& texts)
    {
        texts.add (component.getName());

        if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
            texts.add (client->getTooltip());

        if (auto* button = dynamic_cast<juce::Button*> (&component))
            texts.add (button->getButtonText());

        if (auto* label = dynamic_cast<juce::Label*> (&component))
            texts.add (label->getText());

        if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
        {
            texts.add (box->getText());
            addMenuTexts (*box->getRootMenu(), texts);
        }

        for (auto* child : component.getChildren())
            addWindowTexts (*child, texts);
    }
} // namespace

TEST (Manual, NamesOnlyControlsTheWindowShows)
{
    const auto names = readControlNames (getManualSource());
    ASSERT_GT (names.size(), 20) << "the manual's control names were not found";

    // The standalone window holds the transport bar and the whole product editor.
    const auto root = ProcessorHarness::makeFactoryFolder();
    juce::PropertySet settings;
    tarnwick::StandalonePluginHolder::Options options;
    options.openDevices = false;
    options.createProcessor = [root]
    {
        return std::make_unique<Riffloom2AudioProcessor> (
            tarnwick::FrameLocations{root.getChildFile ("user"), root.getChildFile ("common")});
    };
    tarnwick::StandaloneWindow window ("Riffloom 2", juce::Colours::black, &settings, std::move (options),
                                       false);
    auto& content = *window.getContent();
    auto& editor = *dynamic_cast<Riffloom2AudioProcessorEditor*> (content.getEditor());
    auto& processor = *dynamic_cast<Riffloom2AudioProcessor*> (window.getHolder().getProcessor());

    juce::StringArray texts;
    addMenuTexts (content.createOptionsMenu(), texts);
    addWindowTexts (content, texts);

    // Both side bars, and a row's pop-up with its choosers' menus.
    editor.showSidebarView (editor.generationSidebar);
    addWindowTexts (editor, texts);

    PhraseManager::RowList rows;
    rows.add (makeRow (RowTriggerType::Pitch, 0));
    processor.getPhraseManager().setRows (rows);
    pumpMessages();
    editor.refreshFromCurrentPhrase();
    auto* row = editor.rowEditor.getRow (0);
    ASSERT_NE (row, nullptr);
    click (*row, 10, 5, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (row->isPopupOpen());
    auto& popup = *row->getPopup();
    addWindowTexts (popup, texts);
    addMenuTexts (editor.pianoRoll.getNoteEditor().createEditorMenu(), texts);

    // The menus of a note, of the value lanes and of every controller lane.
    auto phrase = processor.getPhraseManager().getSequence (0);
    phrase.getNotes().add (mirel::SequenceNote (0, {100, 100}, 0, 240, 1));
    phrase.sortAndUpdate();
    editor.pianoRoll.setSequence (phrase);
    ASSERT_FALSE (editor.pianoRoll.getNoteEditor().getNoteComponents().isEmpty());
    addMenuTexts (editor.pianoRoll.getNoteEditor().getNoteComponents()[0]->createNoteMenu(), texts);

    for (auto* lane : {&editor.pianoRoll.velocityButton, &editor.pianoRoll.chanceButton})
    {
        lane->triggerClick();
        pumpMessages();
        addMenuTexts (editor.pianoRoll.velocityEditor.createMenu(), texts);
    }

    for (int lane = 0; lane < editor.pianoRoll.getSequence().getLanes().size(); ++lane)
        addMenuTexts (editor.pianoRoll.createControllerMenu (lane), texts);
    for (auto* child : popup.getChildren())
        if (auto* chooser = dynamic_cast<CustomPopup*> (child))
            addMenuTexts (popup.buildMenu (chooser), texts);

    const auto everything = texts.joinIntoString ("\n");
    for (const auto& name : names)
        EXPECT_TRUE (everything.contains (name))
            << "the manual names \"" << name << "\", the window shows no such text";
}

namespace
{
    /** Whether the text holds the phrase as words of its own, not inside a longer word. */
    bool containsWords (const juce::String& text, const juce::String& phrase)
    {
        for (auto at = text.indexOf (phrase); at >= 0; at = text.indexOf (at + 1, phrase))
        {
            const auto end = at + phrase.length();
            if ((at == 0 || !juce::CharacterFunctions::isLetter (text[at - 1]))
                && (end >= text.length() || !juce::CharacterFunctions::isLetter (text[end])))
                return true;
        }

        return false;
    }

    /** Where a note lands when its body is dragged 130 ticks with the modifier held. */
    int startAfterDragWith (juce::ModifierKeys::Flags modifier)
    {
        NoteGridFixture grid (makePhrase ({makeNote (2, 960, 480)}));
        ScopedModifiers keys ((juce::ModifierKeys (modifier)));
        grid.hover (grid.note (0), grid.at (1100, 2));
        grid.drag (grid.note (0), grid.at (1100, 2), {grid.at (1230, 2)},
                   juce::ModifierKeys (modifier | juce::ModifierKeys::leftButtonModifier));
        return grid.editor.getSequence().getNotes()[0].timestamp;
    }
} // namespace

// The manual tells the reader which keys to hold; each key it names is held for a real drag in
// the note grid, which must move freely exactly when the manual says so and snap otherwise.
TEST (Manual, EveryModifierItNamesDragsNotesInTheGridAsItSays)
{
    juce::StringArray lines;
    lines.addLines (getManualSource().loadFileAsString());
    const auto text = plainText (lines.joinIntoString (" ")).toLowerCase();

    // Each way the manual may name a key, and the key the framework then reads.
    const std::pair<const char*, juce::ModifierKeys::Flags> keys[] = {
        {"shift", juce::ModifierKeys::shiftModifier},
        {"ctrl", juce::ModifierKeys::ctrlModifier},
        {"control key", juce::ModifierKeys::ctrlModifier},
        {"command key", juce::ModifierKeys::commandModifier},
        {"alt", juce::ModifierKeys::altModifier},
        {"option key", juce::ModifierKeys::altModifier},
    };

    // The sentences that say which key frees a drag: "... hold <key> while dragging to move freely".
    juce::StringArray freeing;
    const juce::String claim ("while dragging to move freely");
    for (auto at = text.indexOf (claim); at >= 0; at = text.indexOf (at + 1, claim))
        freeing.add (text.substring (
            juce::jmax (text.substring (0, at).lastIndexOf (". "), text.substring (0, at).lastIndexOf ("; ")),
            at));
    ASSERT_FALSE (freeing.isEmpty()) << "the manual no longer says how to drag freely";

    const auto snapped = startAfterDragWith ({});
    ASSERT_EQ (snapped, 1200) << "a plain drag snaps to the grid";

    int checked = 0;
    for (const auto& [name, modifier] : keys)
    {
        if (!containsWords (text, name))
            continue;

        ++checked;
        const auto saysFree = containsWords (freeing.joinIntoString (" "), name);
        EXPECT_EQ (startAfterDragWith (modifier), saysFree ? 1090 : snapped)
            << "the manual names \"" << name << "\""
            << (saysFree ? " to drag freely" : " but not to drag freely");
    }

    EXPECT_GT (checked, 0);
}
} // namespace riffloom::test
