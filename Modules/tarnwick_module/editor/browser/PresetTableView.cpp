/*
 * Turns a folder node into table rows in two stages: collectPresets() gathers records into
 * folderPresets, and updateDisplayed() copies those passing the filter into displayedPresets. Row
 * numbers index displayedPresets and change with each refill, while a record's index is what is
 * passed to the outside. Clicks and cursor keys report that index through onPresetChosen;
 * selecting a row in code loads nothing.
 */
namespace tarnwick
{
namespace
{
    // Must not be 0, which the popup menu reports when it is dismissed without a choice.
    constexpr int revealLocationId = 1;
}

PresetTableView::PresetTableView()
{
    table.setModel (this);
    // The inner list refuses focus so that the cursor keys reach keyPressed() of this view instead
    // of the list's own row navigation.
    table.setWantsKeyboardFocus (false);
    setWantsKeyboardFocus (true);

    // The sortable flag is left out, so header clicks do not reorder the rows and they stay in
    // tree order.
    const auto columnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                             | juce::TableHeaderComponent::draggable
                             | juce::TableHeaderComponent::appearsOnColumnMenu;

    auto& header = table.getHeader();
    header.addColumn ("Name", nameColumn, 150, 100, -1, columnFlags);
    header.addColumn ("Author", authorColumn, 100, 100, -1, columnFlags);
    header.addColumn ("Categories", categoriesColumn, 100, 100, -1, columnFlags);
    header.addColumn ("Description", descriptionColumn, 100, 100, -1, columnFlags);

    addAndMakeVisible (table);

    showRowMenu = [this] (int rowNumber)
    {
        // The menu answers later, when this view may already be deleted; the safe pointer is then
        // null and the answer is dropped.
        juce::Component::SafePointer<PresetTableView> safeThis (this);
        buildRowMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&table),
                                      [safeThis, rowNumber] (int chosenId)
                                      {
                                          if (safeThis != nullptr)
                                              safeThis->handleRowMenuResult (rowNumber, chosenId);
                                      });
    };
}

// The table holds a plain pointer to this object as its model, so it is detached before
// destruction goes on.
PresetTableView::~PresetTableView() { table.setModel (nullptr); }

void PresetTableView::collectPresets (const juce::ValueTree& node)
{
    // Goes depth first: a sub-folder's presets come at the place where that folder stands among
    // its siblings.
    for (const auto& child : node)
    {
        if (child.getType() == ids::preset)
            folderPresets.add (PresetRecord (child));
        else
            collectPresets (child);
    }
}

void PresetTableView::showFolder (const juce::ValueTree& folderNode)
{
    folderPresets.clearQuick();
    collectPresets (folderNode);
    updateDisplayed();

    // The refill leaves the selected row number alone, and that row may now show another preset,
    // so the selection is looked up again by index.
    if (getCurrentPresetIndex)
        selectPreset (getCurrentPresetIndex());
}

void PresetTableView::setFilter (const juce::StringArray& categories, bool showMatchingPresets,
                                 bool matchAllCategories)
{
    filterCategories = categories;
    showMatching = showMatchingPresets;
    matchAll = matchAllCategories;
    updateDisplayed();
}

bool PresetTableView::passesFilter (const juce::StringArray& presetCategories,
                                    const juce::StringArray& filter, bool showMatchingPresets,
                                    bool matchAllCategories)
{
    // Needed as a special case: with no categories, "Show" with "Any" would test 0 < 0 and "Hide"
    // with "All" 0 > 0, and both would empty the table.
    if (filter.isEmpty())
        return true;

    int missing = 0;

    for (const auto& category : filter)
        if (!presetCategories.contains (category, false))
            ++missing;

    // "Hide" is the exact opposite of "Show" in both modes. With filter {A, B} and a preset of
    // {A}, missing is 1: "All" fails to show it and "Hide" keeps it, while "Any" shows it (1 < 2)
    // and "Hide" drops it.
    if (matchAllCategories)
        return showMatchingPresets ? missing == 0 : missing > 0;

    return showMatchingPresets ? missing < filter.size() : missing == filter.size();
}

void PresetTableView::updateDisplayed()
{
    displayedPresets.clearQuick();

    for (const auto& record : folderPresets)
        if (passesFilter (record.categories, filterCategories, showMatching, matchAll))
            displayedPresets.add (record);

    // The list box asks getNumRows() here, so displayedPresets must already be complete.
    table.updateContent();
    repaint();
}

void PresetTableView::selectPreset (int presetIndex)
{
    for (int row = 0; row < displayedPresets.size(); ++row)
    {
        if (displayedPresets.getReference (row).index == presetIndex)
        {
            // Scrolls the row into view and drops any other selection.
            table.selectRow (row, false, true);
            return;
        }
    }

    // Reached when the folder or the filter leaves the preset out; keyPressed() then finds no
    // starting row and ignores the keys.
    table.deselectAllRows();
}

juce::String PresetTableView::getCellText (const PresetRecord& record, int columnId)
{
    switch (columnId)
    {
        case nameColumn:
            return record.name;
        case authorColumn:
            return record.author;
        case categoriesColumn:
            return record.categories.joinIntoString (", ");
        case descriptionColumn:
            return record.description;
        default:
            return {};
    }
}

juce::PopupMenu PresetTableView::buildRowMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (revealLocationId, "Reveal location");
    return menu;
}

void PresetTableView::handleRowMenuResult (int rowNumber, int chosenId)
{
    // The row is checked again because the list may have become shorter while the menu was open.
    if (chosenId != revealLocationId || !juce::isPositiveAndBelow (rowNumber, displayedPresets.size()))
        return;

    const auto path = displayedPresets.getReference (rowNumber).path;

    // "Initial Patch" has no file of its own.
    if (path.isNotEmpty())
        SystemLauncher::revealInFileBrowser (juce::File (path));
}

// An empty list still reports one row, so that paintRowBackground() is called and can draw its
// message. Code that takes a row number must therefore check it against displayedPresets.
int PresetTableView::getNumRows() { return juce::jmax (1, displayedPresets.size()); }

void PresetTableView::paintRowBackground (juce::Graphics& g, int, int width, int height, bool rowIsSelected)
{
    if (displayedPresets.isEmpty())
    {
        g.setColour (findColour (ThemeColourIds::textColourId));
        g.drawFittedText ("No presets found", 0, 0, width, height, juce::Justification::centred, 1);
        return;
    }

    if (rowIsSelected)
        g.fillAll (findColour (ThemeColourIds::primaryColourId));
}

void PresetTableView::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    if (!juce::isPositiveAndBelow (rowNumber, displayedPresets.size()))
        return;

    g.setColour (findColour (ThemeColourIds::highlightedTextColourId));
    g.drawText (getCellText (displayedPresets.getReference (rowNumber), columnId), 4, 0,
                juce::jmax (0, width - 4), height, juce::Justification::centredLeft, true);
}

void PresetTableView::cellClicked (int rowNumber, int, const juce::MouseEvent& e)
{
    if (!juce::isPositiveAndBelow (rowNumber, displayedPresets.size()))
        return;

    if (e.mods.isRightButtonDown())
    {
        if (showRowMenu)
            showRowMenu (rowNumber);

        // A right click opens the menu without loading the preset.
        return;
    }

    if (onPresetChosen)
        onPresetChosen (displayedPresets.getReference (rowNumber).index);
}

bool PresetTableView::keyPressed (const juce::KeyPress& key)
{
    const auto row = table.getSelectedRow();

    // Also covers the placeholder row of an empty list, which can be selected but has no record.
    // Returning false lets the key travel on to the parent.
    if (row < 0 || row >= displayedPresets.size())
        return false;

    int step = 0;

    if (key.getKeyCode() == juce::KeyPress::upKey && row > 0)
        step = -1;
    else if (key.getKeyCode() == juce::KeyPress::downKey && row < displayedPresets.size() - 1)
        step = 1;

    // Other keys, up on the first row and down on the last row all end here unhandled.
    if (step == 0)
        return false;

    // A preset whose file vanished or broke since the scan is reported and leaves the table;
    // the press goes on to the next row in that direction.
    for (auto from = row; onPresetChosen;)
    {
        const auto target = from + step;

        if (!juce::isPositiveAndBelow (target, displayedPresets.size()))
            break;

        // The callback can refill the list, so the size before it is kept to tell whether the
        // failed preset was removed.
        const auto rowsBefore = displayedPresets.size();

        if (onPresetChosen (displayedPresets.getReference (target).index))
            break;

        // If the row stayed, the search moves past it. If it was removed going down from row 1,
        // row 2 already holds the next preset and from stays 1. If it was removed going up from
        // row 3, the starting row itself slid to 2, so from follows it and row 1 is tried next.
        if (displayedPresets.size() == rowsBefore)
            from = target;
        else if (target < from)
            --from;
    }

    return true;
}

void PresetTableView::resized()
{
    const auto w = getWidth();
    table.setBounds (getLocalBounds());

    auto& header = table.getHeader();

    if (w < 400)
    {
        header.setColumnWidth (nameColumn, 140);
        header.setColumnWidth (authorColumn, 70);
        header.setColumnVisible (descriptionColumn, false);
        return;
    }

    // A column the user has hidden through the header menu counts as 0, so its space goes to the
    // description. With w = 600 and widths of 150, 100 and 100 that column gets 250.
    const auto widthOf = [&header] (int id)
    { return header.getIndexOfColumnId (id, true) >= 0 ? header.getColumnWidth (id) : 0; };

    header.setColumnWidth (descriptionColumn,
                           w - widthOf (nameColumn) - widthOf (authorColumn) - widthOf (categoriesColumn));
}
} // namespace tarnwick
