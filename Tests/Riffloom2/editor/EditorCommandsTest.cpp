/*
 * Checks the phrase menu, phrase copying, the repeat box, keyswitch tooltips, the choice of rows
 * to regenerate and row colours by comparing their results with fixed expectations. The menu tests
 * build a popup menu without showing it, flatten it into plain records and compare text, ids and
 * enabled state. Copying runs against a real PhraseManager, so its undo history can be checked
 * along with the phrase data. Each test builds its own objects, so the tests can run in any order.
 */
#include "editor/EditorCommands.h"
#include "editor/RowColour.h"

#include <gtest/gtest.h>

namespace
{
struct MenuItem
{
    juce::String text;
    int id;
    bool enabled;
    bool hasSubMenu;
};

// Goes one level deep: a submenu is only flagged, and its entries need a second call on the result
// of subMenuOf.
juce::Array<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    juce::Array<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.add ({item.text, item.itemID, item.isEnabled, item.subMenu != nullptr});
    }
    return items;
}

// The result refers into the given menu, so that menu must outlive it. With no match, the static
// empty menu keeps the reference valid, and the caller's size check fails instead of a null
// pointer being read.
const juce::PopupMenu& subMenuOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text && it.getItem().subMenu != nullptr)
            return *it.getItem().subMenu;
    static juce::PopupMenu none;
    return none;
}
} // namespace

TEST (PhraseMenu, OffersMovesOnlyWhereTheyCanGoAndNoCopyOntoItself)
{
    PhraseManager phrases (1);
    auto named = phrases.getSequence (4);
    named.setName ("Bridge");
    phrases.setSequence (4, named, nullptr);

    // Both ends and one middle phrase: 0 must not move left, 11 must not move right, and 4 can do
    // both.
    for (const int index : {0, 4, 11})
    {
        const auto menu = EditorCommands::createPhraseMenu (phrases, index);
        const auto items = itemsOf (menu);
        ASSERT_EQ (items.size(), 5);
        EXPECT_EQ (items[0].text, "Rename");
        EXPECT_TRUE (items[0].enabled);
        EXPECT_EQ (items[1].text, "Move Left");
        EXPECT_EQ (items[1].enabled, index > 0);
        EXPECT_EQ (items[2].text, "Move Right");
        EXPECT_EQ (items[2].enabled, index < 11);
        EXPECT_EQ (items[3].text, "Copy to");
        EXPECT_TRUE (items[3].hasSubMenu);
        EXPECT_EQ (items[4].text, "Delete");

        const auto copies = itemsOf (subMenuOf (menu, "Copy to"));
        ASSERT_EQ (copies.size(), 12);
        for (int j = 0; j < 12; ++j)
        {
            // Ids run on without gaps, so a chosen id minus copyToFirstItem gives the target
            // index.
            EXPECT_EQ (copies[j].id, EditorCommands::copyToFirstItem + j);
            EXPECT_EQ (copies[j].enabled, j != index) << index << " to " << j;
        }
        EXPECT_EQ (copies[0].text, "Phrase 1");
        // Indices count from 0 but labels from 1, and a phrase's own name follows in brackets when
        // it has one.
        EXPECT_EQ (copies[4].text, "Phrase 5 (Bridge)");
    }
}

TEST (PhraseMenu, CopyKeepsTheTargetsNameAndIsOneUndoStep)
{
    PhraseManager phrases (1);
    auto source = phrases.getSequence (1);
    source.setName ("Groove");
    source.getNotes().add (mirel::SequenceNote (2, {90, 100}, 0, 240, 1));
    source.setLength (7680);
    phrases.setSequence (1, source, nullptr);
    auto target = phrases.getSequence (4);
    target.setName ("Fill");
    phrases.setSequence (4, target, nullptr);
    // Drops the setup from the history, so what can be undone afterwards comes from the copy
    // alone.
    phrases.clearUndoHistory();

    EditorCommands::copyPhrase (phrases, 1, 4);

    const auto copied = phrases.getSequence (4);
    // The name stays with the target slot, while length and notes come from the source.
    EXPECT_EQ (copied.getName(), "Fill");
    EXPECT_EQ (copied.getLength(), 7680);
    EXPECT_EQ (copied.getNumNotes(), 1);
    EXPECT_EQ (phrases.getUndoManager().getUndoDescription(), "Edit phrase 5 (Fill)");
    phrases.undo();
    EXPECT_EQ (phrases.getSequence (4).getNumNotes(), 0);
    // One undo has emptied the history, which proves the copy was a single step.
    EXPECT_FALSE (phrases.canUndo());

    EditorCommands::copyPhrase (phrases, 3, 3);
    EXPECT_FALSE (phrases.canUndo()) << "a copy onto itself is no edit";
}

TEST (RepeatBox, ItemsMapToLoopCounts)
{
    juce::ComboBox box;
    EditorCommands::fillRepeatBox (box);
    // Item ids skip 2, so an id is not the item's position plus one.
    const std::pair<int, const char*> items[] = {{1, "Forever"}, {3, "Never"}, {4, "1"},
                                                 {5, "2"},       {6, "3"},     {7, "4"}};
    ASSERT_EQ (box.getNumItems(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (box.getItemId (i), items[i].first);
        EXPECT_EQ (box.getItemText (i), items[i].second);
    }

    // A loop count is the total number of plays, one more than the repeats shown: "4" has id 7 and
    // gives 5. The checked pairs fit id minus 2, including 1 to -1 for endless looping.
    EXPECT_EQ (EditorCommands::loopCountForRepeatId (1), -1) << "Forever";
    EXPECT_EQ (EditorCommands::loopCountForRepeatId (3), 1) << "Never";
    EXPECT_EQ (EditorCommands::loopCountForRepeatId (7), 5) << "4";
    EXPECT_EQ (EditorCommands::repeatIdForLoopCount (-1), 1);
}

TEST (PhraseButtonTooltips, NameTheKeyswitchNoteOfEachPhrase)
{
    const auto octave0 = EditorCommands::makePhraseButtonTooltips (0);
    ASSERT_EQ (octave0.size(), 12);
    EXPECT_EQ (octave0[0],
               "Phrase 1 (C-2): Click to switch to phrase and view in editor. Right click for more options");
    EXPECT_TRUE (octave0[11].startsWith ("Phrase 12 (B-2): "));

    // The octave in the note name is the argument minus 2, so 0 gives C-2 and 5 gives C3. The
    // twelve phrases take the semitones from C to B in that octave.
    const auto octave1 = EditorCommands::makePhraseButtonTooltips (1);
    EXPECT_TRUE (octave1[0].startsWith ("Phrase 1 (C-1): "));
    EXPECT_TRUE (EditorCommands::makePhraseButtonTooltips (5)[0].startsWith ("Phrase 1 (C3): "))
        << "middle C";
}

TEST (Regeneration, TakesTheUnlockedRowsOfTheRowList)
{
    PhraseManager::RowList rows;
    for (int i = 0; i < 5; ++i)
    {
        RowSettings row;
        row.generationLock = i == 1 || i == 3;
        rows.add (row);
    }
    // The result holds row indices in ascending order, not the rows themselves.
    EXPECT_EQ (EditorCommands::getUnlockedRows (rows), juce::Array<int> ({0, 2, 4}));

    for (auto& row : rows)
        row.generationLock = true;
    EXPECT_TRUE (EditorCommands::getUnlockedRows (rows).isEmpty());
}

TEST (RowColour, TurnsTheHueAnEighthPerIndexAndGreysMutedRows)
{
    const auto primary = juce::Colour::fromHSV (0.9f, 0.8f, 0.7f, 1.0f);
    RowSettings row;
    // Setting the hue to its own value sends the expected colour through the same HSV conversion,
    // so 8-bit rounding cannot make the exact comparison fail.
    EXPECT_EQ (getRowColour (primary, row), primary.withHue (primary.getHue()));

    row.colour = 2;
    // Index 2 adds 2 * 0.125 to 0.9, giving 1.15, which wraps to 0.15. The tolerance allows for
    // rounding in the 8-bit channels.
    EXPECT_NEAR (getRowColour (primary, row).getHue(), 0.15f, 0.01f) << "0.9 + 0.25 wraps";
    EXPECT_NEAR (getRowColour (primary, row).getSaturation(), 0.8f, 0.01f);

    row.colour = 99;
    EXPECT_EQ (getRowColour (primary, row), getRowColour (primary, RowSettings())) << "out of range: index 0";

    row.muted = true;
    const auto muted = getRowColour (primary, row);
    // Grey has equal channels, so its saturation is exactly 0 and needs no tolerance. Alpha 128 of
    // 255 is about half opaque.
    EXPECT_EQ (muted.getSaturation(), 0.0f);
    EXPECT_NEAR (muted.getBrightness(), 0.4f, 0.01f);
    EXPECT_EQ (muted.getAlpha(), 128);
}
