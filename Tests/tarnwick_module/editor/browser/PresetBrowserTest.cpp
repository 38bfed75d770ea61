/*
 * Drives the preset browser inside a real editor and checks what a user would see: the folder
 * tree, preset table, category badges, random button, layout and theme colours. The fixture writes
 * four factory presets and one user preset to disk, rescans them and then builds the editor.
 * Browser tests usually open the browser, act on its parts directly through mouse or key calls,
 * and read the result from the table or the preset manager. The two CategoryFilter tests need no
 * editor and check the filter rule and the two-way toggle alone.
 */
#include "../EditorTestSupport.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
/** A factory folder with a sub-folder tree and categories, and a user preset. */
struct BrowserFixture : public ::testing::Test
{
    BrowserFixture()
        : fixture ({}, "browser")
    {
        auto& presets = fixture.processor->getPresetManager();
        const auto factory = presets.getFolders().factory;
        const auto preset = [] (const juce::File& file, const char* categories, const char* author = "Ann")
        {
            juce::StringPairArray attributes;
            attributes.set ("categories", categories);
            attributes.set ("author", author);
            attributes.set ("description", "About " + file.getFileNameWithoutExtension());
            writePresetFile (file, "riffloom2", attributes);
        };

        preset (factory.getChildFile ("Bass/Deep.tpre"), "Bass,Dark");
        preset (factory.getChildFile ("Bass/Round.tpre"), "Bass");
        preset (factory.getChildFile ("Lead/Bright.tpre"), "Lead");
        // The lower-case "lead" is deliberate: it shares a badge with "Lead", yet the filter
        // treats the two as different texts.
        preset (factory.getChildFile ("Lead/Soft.tpre"), "lead,Dark");
        factory.getChildFile ("Bass/_description.txt").replaceWithText ("Low end");
        preset (presets.getFolders().user.getChildFile ("Mine.tpre"), "Bass");
        // The manager lists the new files only after this scan. The factory list then runs 0
        // Initial Patch, 1 Deep, 2 Round, 3 Bright, 4 Soft, and the tests below rely on these
        // numbers.
        presets.rescanPresets();

        editor = std::make_unique<FrameTestEditor> (*fixture.processor);
        editor->setSize (1000, 600);
    }

    tarnwick::PresetBrowser& browser() { return editor->presetBrowser; }

    // Reads the table's own list, so folder choice, filter and order all count. The message row of
    // an empty table is not part of it.
    juce::StringArray listedNames()
    {
        juce::StringArray names;

        for (const auto& record : browser().presetTable.getDisplayedPresets())
            names.add (record.name);

        return names;
    }

    // Compares case-sensitively and gives nullptr when nothing matches. Callers dereference the
    // result at once, so ask only for a badge that exists, spelled as it is shown.
    tarnwick::CategoryBadge* badge (const juce::String& text)
    {
        for (auto* b : browser().categoryBadges)
            if (b->getText() == text)
                return b;

        return nullptr;
    }

    EditorFixture fixture;
    // Declared after the fixture so that it is destroyed first, while the processor it was built
    // on still exists.
    std::unique_ptr<FrameTestEditor> editor;
};
} // namespace

TEST_F (BrowserFixture, ShowingSelectsTheFactoryFolderWithItsSubFolders)
{
    editor->togglePresetBrowser();

    auto* root = browser().presetTree.getRootItem();
    ASSERT_NE (root, nullptr);
    // Item 0 is the factory folder and item 1 the user folder.
    ASSERT_EQ (root->getNumSubItems(), 2);
    auto* factory = dynamic_cast<tarnwick::PresetTreeItem*> (root->getSubItem (0));
    EXPECT_TRUE (factory->isSelected());
    EXPECT_TRUE (factory->isOpen());

    // Folders only, with descriptions as tooltips.
    ASSERT_EQ (factory->getNumSubItems(), 2);
    EXPECT_EQ (factory->getSubItem (0)->getTooltip(), "Low end");
    // The Lead folder has no _description.txt, so its tooltip stays empty.
    EXPECT_EQ (factory->getSubItem (1)->getTooltip(), "");
    EXPECT_FALSE (factory->getSubItem (0)->mightContainSubItems());

    // The factory folder lists "Initial Patch" and every preset below it, in tree order.
    EXPECT_EQ (listedNames(), juce::StringArray ({"Initial Patch", "Deep", "Round", "Bright", "Soft"}));
    // The current preset is still Initial Patch, which sits in row 0.
    EXPECT_EQ (browser().presetTable.getTable().getSelectedRow(), 0);
    EXPECT_EQ (browser().presetDisplay.getPreset().name, "Initial Patch");

    // A sub-folder lists only its own.
    factory->getSubItem (1)->setSelected (true, true);
    EXPECT_EQ (listedNames(), juce::StringArray ({"Bright", "Soft"}));
    // Initial Patch is not in the Lead folder, so no row stands for the current preset.
    EXPECT_EQ (browser().presetTable.getTable().getSelectedRow(), -1);
}

TEST_F (BrowserFixture, TableClicksKeysAndMenu)
{
    editor->togglePresetBrowser();
    auto& table = browser().presetTable;
    auto& presets = fixture.processor->getPresetManager();

    table.cellClicked (2, tarnwick::PresetTableView::nameColumn, makeMouseEvent (table, 10, 10));
    EXPECT_EQ (presets.getCurrentPreset().name, "Round");
    EXPECT_EQ (table.getTable().getSelectedRow(), 2);
    EXPECT_EQ (browser().presetDisplay.getPreset().name, "Round");
    EXPECT_TRUE (browser().isVisible());

    // Goes from row 2 to row 3, across the border between the Bass and Lead folders, because the
    // keys follow the listed rows.
    EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (presets.getCurrentPreset().name, "Bright");
    EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (presets.getCurrentPreset().name, "Round");
    // A key the table has no use for must come back as not handled.
    EXPECT_FALSE (table.keyPressed (juce::KeyPress ('x')));

    // Neither end wraps round: Up on row 0 and Down on row 4, the last one, both report the key as
    // not handled.
    presets.loadPreset (0);
    EXPECT_FALSE (table.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    table.selectPreset (4);
    EXPECT_FALSE (table.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));

    // The right button offers only "Reveal location" and loads nothing.
    const auto current = presets.getCurrentPresetIndex();
    int menuRow = -1;
    // Replaces the hook that shows the menu, so the test records the row and no popup opens.
    table.showRowMenu = [&menuRow] (int row) { menuRow = row; };
    table.cellClicked (1, 2, makeMouseEvent (table, 10, 10, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (presets.getCurrentPresetIndex(), current);
    EXPECT_EQ (menuRow, 1);

    const auto menu = table.buildRowMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Reveal location");
    EXPECT_FALSE (items.next());

    juce::StringArray launched;
    // The runner receives the command in place of a real launch, and returning true reports
    // success. It writes to launched by reference, so that array is declared first and outlives
    // it.
    tarnwick::SystemLauncher::ScopedRunner runner (
        [&] (const juce::StringArray& args)
        {
            launched = args;
            return true;
        });
    // The failed next() above leaves the iterator on the last item it reached, so getItem() still
    // gives the single menu entry.
    table.handleRowMenuResult (1, items.getItem().itemID);
    // Row 1 is Deep. Its folder is opened, not the file: for Bass/Deep.tpre the argument is the
    // path of Bass.
    const auto deep = juce::File (table.getDisplayedPresets()[1].path);
    EXPECT_EQ (launched, juce::StringArray ("xdg-open", deep.getParentDirectory().getFullPathName()));
}

TEST_F (BrowserFixture, PresetsThatCannotBeReadAnyMoreAreSteppedPastAndLeaveTheTable)
{
    editor->togglePresetBrowser();
    auto& table = browser().presetTable;
    auto& presets = fixture.processor->getPresetManager();
    auto& toasts = fixture.processor->getToastManager();
    const auto factory = presets.getFolders().factory;

    // Listed: Initial Patch, Deep, Round, Bright, Soft. Round vanishes and Bright breaks after the scan.
    table.cellClicked (1, tarnwick::PresetTableView::nameColumn, makeMouseEvent (table, 10, 10));
    ASSERT_EQ (presets.getCurrentPreset().name, "Deep");
    factory.getChildFile ("Bass/Round.tpre").deleteFile();
    // This file still exists but no longer parses, which covers a second way to fail beside the
    // deleted one.
    factory.getChildFile ("Lead/Bright.tpre").replaceWithText ("not a preset");

    // Starts from zero so that the count below covers just the two failed loads.
    while (toasts.getNumToasts() > 0)
        toasts.removeToast (0);

    // One key press tries row 2, then row 3, and loads row 4. Both failed rows are dropped, so
    // Soft moves from row 4 to row 2, and each failure leaves one toast.
    EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (presets.getCurrentPreset().name, "Soft");
    EXPECT_EQ (listedNames(), juce::StringArray ({"Initial Patch", "Deep", "Soft"}));
    EXPECT_EQ (table.getTable().getSelectedRow(), 2);
    EXPECT_EQ (toasts.getNumToasts(), 2);

    EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (presets.getCurrentPreset().name, "Deep");
    EXPECT_EQ (table.getTable().getSelectedRow(), 1);

    // A click on a row whose file is gone loads nothing, names it and drops the row; the
    // folder shown stays the one the user chose.
    browser().presetTree.getRootItem()->getSubItem (1)->setSelected (true, true);
    ASSERT_EQ (listedNames(), juce::StringArray ({"Mine"}));
    presets.getFolders().user.getChildFile ("Mine.tpre").deleteFile();
    table.cellClicked (0, tarnwick::PresetTableView::nameColumn, makeMouseEvent (table, 10, 10));
    EXPECT_EQ (presets.getCurrentPreset().name, "Deep");
    // New toasts go to the end, so the last index holds the message for this click.
    EXPECT_EQ (toasts.getToast (toasts.getNumToasts() - 1)->getText(),
               "ERROR: Mine could not be read: the file is missing");
    EXPECT_TRUE (listedNames().isEmpty());
    EXPECT_TRUE (browser().presetTree.getRootItem()->getSubItem (1)->isSelected());
}

TEST_F (BrowserFixture, RevealGoesThroughAnArgumentListWhateverTheFolderIsCalled)
{
    juce::StringArray launched;
    tarnwick::SystemLauncher::ScopedRunner runner (
        [&] (const juce::StringArray& args)
        {
            launched = args;
            return true;
        });
    // The name contains spaces, a semicolon, a command substitution and backticks. A shell would
    // split or expand these, so the name must arrive unchanged as one argument.
    const auto folder = makeTemporaryFolder ("reveal").getChildFile ("$(touch pwned); `x`");
    folder.createDirectory();
    // A.tpre is never created, since only the path of its parent folder is handed on.
    tarnwick::SystemLauncher::revealInFileBrowser (folder.getChildFile ("A.tpre"));
    EXPECT_EQ (launched, juce::StringArray ("xdg-open", folder.getFullPathName()));
}

TEST_F (BrowserFixture, EmptyListShowsNoPresetsFoundAndDisablesRandom)
{
    editor->togglePresetBrowser();
    auto& table = browser().presetTable;
    auto* user = browser().presetTree.getRootItem()->getSubItem (1);

    // Hide + Any with Bass: the user folder's only preset goes.
    browser().allAnyToggle.choose (false);
    browser().showHideToggle.choose (false);
    badge ("Bass")->mouseDown (makeMouseEvent (*badge ("Bass"), 2, 2));
    user->setSelected (true, true);

    EXPECT_TRUE (table.getDisplayedPresets().isEmpty());
    // The table still reports one row, which carries the message, although no preset stands behind
    // it.
    EXPECT_EQ (table.getNumRows(), 1);
    EXPECT_FALSE (browser().randomButton.isEnabled());

    const auto current = fixture.processor->getPresetManager().getCurrentPresetIndex();
    // Row 0 is the message row here, so a click must not be taken as an index into the empty list.
    table.cellClicked (0, 2, makeMouseEvent (table, 10, 10));
    EXPECT_EQ (fixture.processor->getPresetManager().getCurrentPresetIndex(), current);

    // The image starts fully transparent, so any alpha found later was painted by the call below.
    juce::Image row (juce::Image::ARGB, 300, 22, true);
    juce::Graphics g (row);
    table.paintRowBackground (g, 0, 300, 22, false);
    // Three points near the middle are added up because a single one could fall into a gap between
    // letters.
    EXPECT_GT (row.getPixelAt (150, 11).getAlpha() + row.getPixelAt (140, 11).getAlpha()
                   + row.getPixelAt (160, 11).getAlpha(),
               0);
}

TEST_F (BrowserFixture, DescriptionColumnGoesBelow400Pixels)
{
    auto& table = browser().presetTable;
    auto& header = table.getTable().getHeader();

    table.setSize (600, 300);
    EXPECT_TRUE (header.isColumnVisible (tarnwick::PresetTableView::descriptionColumn));
    // Description takes what the other columns leave: 600 - 350 = 250 pixels.
    EXPECT_EQ (header.getColumnWidth (tarnwick::PresetTableView::descriptionColumn), 600 - 150 - 100 - 100);

    table.setSize (399, 300);
    EXPECT_FALSE (header.isColumnVisible (tarnwick::PresetTableView::descriptionColumn));
    EXPECT_EQ (header.getColumnWidth (tarnwick::PresetTableView::nameColumn), 140);
    EXPECT_EQ (header.getColumnWidth (tarnwick::PresetTableView::authorColumn), 100);

    // Widening the table again does not bring the hidden column back.
    table.setSize (800, 300);
    EXPECT_FALSE (header.isColumnVisible (tarnwick::PresetTableView::descriptionColumn));

    const tarnwick::PresetRecord record = []
    {
        tarnwick::PresetRecord r;
        r.name = "N";
        r.author = "A";
        r.categories = {"Bass", "Dark"};
        r.description = "D";
        return r;
    }();
    EXPECT_EQ (tarnwick::PresetTableView::getCellText (record, tarnwick::PresetTableView::categoriesColumn),
               "Bass, Dark");
}

TEST_F (BrowserFixture, BadgesOneForEachCategoryIgnoringCase)
{
    editor->togglePresetBrowser();

    juce::StringArray texts;
    for (auto* b : browser().categoryBadges)
        texts.add (b->getText());

    // "Lead" comes first in the list, so "lead" shares its badge.
    EXPECT_EQ (texts, juce::StringArray ({"Bass", "Dark", "Lead", "Tools"}));
    EXPECT_EQ (badge ("Dark")->getTooltip(),
               "Category Filter: Show only presets with a category of 'Dark'. Multiple filters can be "
               "selected. Right click to clear filters.");
    EXPECT_TRUE (browser().categoryFilterLabel.isVisible());

    // Selecting "Lead" filters on exactly that text.
    badge ("Lead")->mouseDown (makeMouseEvent (*badge ("Lead"), 2, 2));
    EXPECT_TRUE (badge ("Lead")->selected);
    // Soft is left out because its category is "lead": case is ignored when badges are merged, but
    // not when presets are filtered.
    EXPECT_EQ (listedNames(), juce::StringArray ({"Bright"}));

    badge ("Dark")->mouseDown (makeMouseEvent (*badge ("Dark"), 2, 2));
    EXPECT_EQ (browser().selectedCategories, juce::StringArray ({"Lead", "Dark"}));
    // With the default settings a preset needs every selected category. Bright lacks "Dark", and
    // Soft has "Dark" but not the exact text "Lead".
    EXPECT_TRUE (listedNames().isEmpty());

    badge ("Dark")->mouseDown (makeMouseEvent (*badge ("Dark"), 2, 2));
    EXPECT_EQ (browser().selectedCategories, juce::StringArray ({"Lead"}));

    // A right click clears the whole selection; it survives hiding and showing otherwise.
    editor->togglePresetBrowser();
    editor->togglePresetBrowser();
    EXPECT_TRUE (badge ("Lead")->selected);
    // The click lands on a badge that is not selected, which shows that clearing does not depend
    // on the badge hit.
    badge ("Bass")->mouseDown (
        makeMouseEvent (*badge ("Bass"), 2, 2, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (browser().selectedCategories.isEmpty());
    EXPECT_FALSE (badge ("Lead")->selected);
    EXPECT_EQ (listedNames().size(), 5);
}

TEST (CategoryFilter, ShowHideAllAnyTable)
{
    const juce::StringArray both{"Bass", "Dark"};
    const struct
    {
        juce::StringArray preset;
        // Each Hide result is the opposite of its Show result. For a preset with just "Bass", All
        // fails because "Dark" is missing, giving false and true, while Any matches, giving true
        // and false.
        bool showAll, hideAll, showAny, hideAny;
    } cases[] = {
        {{"Bass", "Dark"}, true, false, true, false},
        {{"Bass"}, false, true, true, false},
        {{"Lead"}, false, true, false, true},
        {{"bass", "dark"}, false, true, false, true},
    };

    using tarnwick::PresetTableView;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset.joinIntoString (","));
        EXPECT_EQ (PresetTableView::passesFilter (c.preset, both, true, true), c.showAll);
        EXPECT_EQ (PresetTableView::passesFilter (c.preset, both, false, true), c.hideAll);
        EXPECT_EQ (PresetTableView::passesFilter (c.preset, both, true, false), c.showAny);
        EXPECT_EQ (PresetTableView::passesFilter (c.preset, both, false, false), c.hideAny);
        // With nothing selected every preset passes, even under Hide and Any.
        EXPECT_TRUE (PresetTableView::passesFilter (c.preset, {}, false, false));
    }
}

TEST (CategoryFilter, ToggleChoosesOnlyTheOtherOption)
{
    tarnwick::FilterOptionsToggle toggle ("Show", "Hide");
    int changes = 0;
    toggle.onChange = [&changes] { ++changes; };
    // The odd width shows the rounding: both halves are 51 pixels wide and share the column at x =
    // 50, so no gap opens between them.
    toggle.setSize (101, 16);

    EXPECT_EQ (toggle.leftOption.getBounds(), juce::Rectangle<int> (0, 0, 51, 16));
    EXPECT_EQ (toggle.rightOption.getBounds(), juce::Rectangle<int> (50, 0, 51, 16));
    EXPECT_TRUE (toggle.isLeftSelected());
    EXPECT_TRUE (toggle.leftOption.selected);

    const auto press = [] (tarnwick::CategoryBadge& b, juce::ModifierKeys mods)
    { b.mouseDown (makeMouseEvent (b, 2, 2, mods)); };

    // Of these three presses only the first counts. The second hits the option already chosen and
    // the third uses the right button, so onChange runs once.
    press (toggle.rightOption, juce::ModifierKeys::leftButtonModifier);
    press (toggle.rightOption, juce::ModifierKeys::leftButtonModifier);
    press (toggle.leftOption, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (toggle.isLeftSelected());
    EXPECT_TRUE (toggle.rightOption.selected);
    EXPECT_FALSE (toggle.leftOption.selected);
    EXPECT_EQ (changes, 1);
}

TEST_F (BrowserFixture, RandomNeverLoadsInitialPatchAndUsesTheListedPresets)
{
    editor->togglePresetBrowser();
    auto& presets = fixture.processor->getPresetManager();
    presets.loadPreset (3);

    // A fixed seed makes the sequence of picks repeatable.
    juce::Random random (7);
    juce::Array<int> seen;

    for (int i = 0; i < 60; ++i)
    {
        browser().loadRandomPreset (random);
        const auto index = presets.getCurrentPresetIndex();
        EXPECT_NE (index, 0);
        EXPECT_LE (index, 4); // factory presets only: the user preset is not listed
        seen.addIfNotAlreadyThere (index);
    }

    // Four presets can be picked, so reaching three of them in 60 draws shows that the choice
    // really varies.
    EXPECT_GE (seen.size(), 3);
}

TEST_F (BrowserFixture, LayoutKeepsRandomInTheRightColumn)
{
    editor->togglePresetBrowser();
    auto& b = browser();
    const auto w = b.getWidth();
    const auto h = b.getHeight();

    EXPECT_EQ (b.presetDisplay.getBounds(), juce::Rectangle<int> (w - 200 + 5, 5, 190, h - 10));
    EXPECT_EQ (b.presetTree.getBounds().getX(), 5);
    EXPECT_GE (b.presetTree.getWidth(), 200);
    EXPECT_EQ (b.presetTable.getRight(), w - 5 - 200);
    // The button covers the lowest 20 pixels of the preset display, whose bottom edge is also at h
    // - 5.
    EXPECT_EQ (b.randomButton.getBounds(), juce::Rectangle<int> (w - 200 + 5, h - 25, 190, 20));

    const auto lastBadge = b.categoryBadges.getLast()->getBounds();
    EXPECT_LE (lastBadge.getBottom(), h - 55);
    // The filter block stacks upwards from the first badge: the toggles are 25 pixels above it and
    // the label 50.
    EXPECT_EQ (b.categoryFilterLabel.getY(), b.categoryBadges.getFirst()->getY() - 50);
    EXPECT_EQ (b.showHideToggle.getY(), b.categoryFilterLabel.getY() + 25);

    // No badges at all: "Random" stays clear of the folder tree.
    b.categoryBadges.clear();
    // Removing badges does not change the browser's size, so the layout has to be run by hand.
    b.resized();
    EXPECT_FALSE (b.categoryFilterLabel.isVisible());
    EXPECT_FALSE (b.randomButton.getBounds().intersects (b.presetTree.getBounds()));
    EXPECT_EQ (b.randomButton.getX(), w - 200 + 5);

    // A narrow window gives a 150-pixel column.
    b.setSize (650, 400);
    EXPECT_EQ (b.presetDisplay.getBounds(), juce::Rectangle<int> (650 - 150 + 5, 5, 140, 390));
}

TEST_F (BrowserFixture, ScreenshotOfTheOpenBrowser)
{
    // The fixture's processor started before its factory presets were written.
    auto& toasts = fixture.processor->getToastManager();
    while (toasts.getNumToasts() > 0)
        toasts.removeToast (0);

    // Deep becomes the current preset, and its row carries the highlight sampled below.
    fixture.processor->getPresetManager().loadPreset (1);

    // The same editor goes through all themes, so a component that kept colours from the previous
    // one would fail.
    for (const auto* theme : {"Default", "Ice", "Night", "TwentyTwenty"})
    {
        fixture.processor->getSettingsFile().setTheme (theme);
        editor->applyThemeFromSettings();

        // Opens the browser on the first pass only, as a second toggle would close it.
        if (!editor->isPresetBrowserVisible())
            editor->togglePresetBrowser();

        // Sets the flag directly instead of clicking, so the badge is drawn as selected while the
        // table is not filtered.
        badge ("Bass")->selected = true;
        pumpMessages();
        renderToPng (*editor, juce::String ("presetbrowser-") + theme);

        // The ground, the column line, the current preset's row and the display take this theme's colours.
        auto& b = browser();
        auto& lf = editor->getTarnwickLookAndFeel();
        const auto image = renderToImage (*editor);
        auto& list = b.presetTable.getTable();
        ASSERT_GE (list.getSelectedRow(), 0) << theme;
        // Passing true gives the position inside the list component with scrolling taken into
        // account, which the pixel lookup needs.
        const auto row = list.getRowPosition (list.getSelectedRow(), true);
        const auto background = lf.findColour (ThemeColourIds::backgroundColourId);

        EXPECT_EQ (pixelOf (image, *editor, b, {2, b.getHeight() / 2}), background) << theme;
        // getRight() is the first column outside the tree, where the dividing line is drawn.
        EXPECT_EQ (pixelOf (image, *editor, b, {b.presetTree.getRight(), b.getHeight() / 2}),
                   lf.findColour (ThemeColourIds::panelColourId))
            << theme;
        EXPECT_EQ (pixelOf (image, *editor, list, {row.getX() + 1, row.getCentreY()}),
                   lf.findColour (ThemeColourIds::primaryColourId))
            << theme;
        EXPECT_EQ (pixelOf (image, *editor, b.presetDisplay, {3, 50}), background) << theme;
    }
}
