/*
 * Connects the tree, the table, the filter controls and the preset manager. Choosing a folder
 * fills the table, choosing a row loads through the manager, and the listener calls move the
 * display and the selected row. Badge clicks edit selectedCategories, toggle clicks set
 * showMatching or matchAll, and both end in applyFilter(), which passes that state on to the
 * badges and the table. After rebuildCategoryBadges(), applyFilter() and then resized() must run,
 * since new badges start unselected and without bounds.
 */
namespace tarnwick
{
PresetBrowser::PresetBrowser (PresetManager& manager)
    : presetManager (manager)
    , showHideToggle ("Show", "Hide")
    , allAnyToggle ("All", "Any")
{
    setOpaque (true);

    presetTree.setWantsKeyboardFocus (false);
    presetTree.onFolderSelected = [this] (const juce::ValueTree& folder)
    {
        presetTable.showFolder (folder);
        randomButton.setEnabled (!presetTable.getDisplayedPresets().isEmpty());
    };
    addAndMakeVisible (presetTree);

    // The result goes back to the table, whose cursor-key handling tries a further row after a
    // failed load. The display is refreshed in either case.
    presetTable.onPresetChosen = [this] (int index)
    {
        const auto loaded = presetManager.loadPreset (index);
        updateDisplay();
        return loaded;
    };
    presetTable.getCurrentPresetIndex = [this] { return presetManager.getCurrentPresetIndex(); };
    addAndMakeVisible (presetTable);

    addAndMakeVisible (presetDisplay);

    categoryFilterLabel.setText ("Category Filter", juce::dontSendNotification);
    // Added hidden; resized() shows the label once there are badges.
    addChildComponent (categoryFilterLabel);

    randomButton.setButtonText ("Random");
    randomButton.setTooltip ("Random Preset: Select a random preset from the list");
    randomButton.onClick = [this] { loadRandomPreset(); };
    addAndMakeVisible (randomButton);

    showHideToggle.setTooltips ("Show: Show any presets which match the filter",
                                "Hide: Hide any presets which match the filter");
    showHideToggle.onChange = [this]
    {
        showMatching = showHideToggle.isLeftSelected();
        applyFilter();
    };
    addAndMakeVisible (showHideToggle);

    allAnyToggle.setTooltips ("All: Presets must match all categories",
                              "Any: Presets can match any category");
    allAnyToggle.onChange = [this]
    {
        matchAll = allAnyToggle.isLeftSelected();
        applyFilter();
    };
    addAndMakeVisible (allAnyToggle);

    // Positive sizes are pixels and negative ones are shares of the total: the tree may be 200 to
    // 400 wide, the bar is fixed at 8, and the table may take up to all of the space and prefers
    // 95% of it.
    layout.setItemLayout (0, 200, 400, 200);
    layout.setItemLayout (1, 8, 8, 8);
    layout.setItemLayout (2, 0, -1.0, -0.95);
    resizerBar = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, true);
    addAndMakeVisible (*resizerBar);

    presetManager.addListener (this);
}

PresetBrowser::~PresetBrowser() { presetManager.removeListener (this); }

void PresetBrowser::updateDisplay() { presetDisplay.setPreset (presetManager.getCurrentPreset()); }

void PresetBrowser::rebuildCategoryBadges()
{
    auto categories = presetManager.getAllCategories();
    categories.sort (true);

    // Deletes the old badges, which also takes them out of this component. The chosen categories
    // survive because selectedCategories holds them as text, not as badges.
    categoryBadges.clear();

    for (const auto& category : categories)
    {
        auto* badge = categoryBadges.add (std::make_unique<CategoryBadge> (category));
        badge->setTooltip ("Category Filter: Show only presets with a category of '" + category
                           + "'. Multiple filters can be selected. Right click to clear filters.");
        badge->onSelect = [this] (const juce::String& c)
        {
            // Names are compared with case here, on removal and in applyFilter(), although the
            // badges are sorted without it.
            selectedCategories.addIfNotAlreadyThere (c, false);
            applyFilter();
        };
        badge->onDeselect = [this] (const juce::String& c)
        {
            selectedCategories.removeString (c, false);
            applyFilter();
        };
        badge->onRightClick = [this] (const juce::MouseEvent&)
        {
            // A right click on any badge empties the whole filter, not just that badge's category.
            selectedCategories.clear();
            applyFilter();
        };
        addAndMakeVisible (badge);
    }
}

void PresetBrowser::applyFilter()
{
    for (auto* badge : categoryBadges)
    {
        badge->selected = selectedCategories.contains (badge->getText(), false);
        badge->repaint();
    }

    // setFilter() refills the rows without touching the selection, so the current preset is
    // selected again afterwards. The button's state also has to be read from the new list.
    presetTable.setFilter (selectedCategories, showMatching, matchAll);
    presetTable.selectPreset (presetManager.getCurrentPresetIndex());
    randomButton.setEnabled (!presetTable.getDisplayedPresets().isEmpty());
}

void PresetBrowser::loadRandomPreset (juce::Random& random)
{
    const auto& listed = presetTable.getDisplayedPresets();

    // nextInt() needs a limit above zero, so an empty list must leave here.
    if (listed.isEmpty())
        return;

    // Takes the index as a plain int, so nothing refers into the table's list while a load might
    // refill it. A failed load is not followed by another draw.
    const auto index = listed.getReference (random.nextInt (listed.size())).index;

    if (index > 0)
        presetManager.loadPreset (index);
}

void PresetBrowser::presetSaved (PresetRecord)
{
    // The record passed in is ignored; display and table both ask the manager for its current
    // preset.
    updateDisplay();
    presetTable.selectPreset (presetManager.getCurrentPresetIndex());
}

void PresetBrowser::presetLoaded (PresetRecord)
{
    updateDisplay();
    presetTable.selectPreset (presetManager.getCurrentPresetIndex());
}

void PresetBrowser::presetListChanged()
{
    // Nothing is lost by skipping this while hidden, since visibilityChanged() reads everything
    // again on the next show.
    if (!isVisible())
        return;

    auto& treeView = presetTree.getTreeView();
    // Must be taken before setPresetTree(), which replaces the rows and selects the first folder.
    // Restoring it matches rows by getUniqueName() and brings back the selection too, which lists
    // that folder in the table again.
    const auto openness = treeView.getOpennessState (true);
    presetTree.setPresetTree (presetManager.getPresetsTree());

    if (openness != nullptr)
        treeView.restoreOpennessState (*openness, true);

    rebuildCategoryBadges();
    applyFilter();
    resized();
}

void PresetBrowser::visibilityChanged()
{
    if (!isVisible())
        return;

    // No openness state is kept here, so each show starts in the first folder. Selecting it
    // already fills the table through onFolderSelected.
    presetTree.setPresetTree (presetManager.getPresetsTree());
    updateDisplay();
    presetTable.selectPreset (presetManager.getCurrentPresetIndex());
    rebuildCategoryBadges();
    applyFilter();
    resized();

    // A visible component may still sit in a hidden parent, and keyboard focus can only be taken
    // while really on screen. The table view gets it because its keyPressed() handles the cursor
    // keys.
    if (isShowing())
        presetTable.grabKeyboardFocus();
}

void PresetBrowser::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ThemeColourIds::backgroundColourId));
    g.setColour (findColour (ThemeColourIds::panelColourId));
    g.fillRect (presetTree.getRight(), 0, 1, getHeight());
    g.fillRect (presetTable.getRight(), 0, 1, getHeight());
}

void PresetBrowser::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The right column narrows from 200 to 150 pixels when the panel is under 700 wide. With w =
    // 900 the display spans x = 705 to 895, and the tree, bar and table share x = 5 to 695.
    const auto column = w < 700 ? 150 : 200;
    // Keeps sizes from going negative while the panel is tiny or not yet sized.
    const auto nonNegative = [] (int v) { return juce::jmax (0, v); };

    presetDisplay.setBounds (w - column + 5, 5, nonNegative (column - 10), nonNegative (h - 10));

    juce::Component* pieces[] = {&presetTree, resizerBar.get(), &presetTable};
    layout.layOutComponents (pieces, 3, 5, 5, nonNegative (w - 10 - column), nonNegative (h - 10), false,
                             true);

    categoryFilterLabel.setVisible (!categoryBadges.isEmpty());

    // The button stays in the right column with or without badges, clear of the tree.
    randomButton.setBounds (w - column + 5, h - 25, nonNegative (column - 10), 20);

    if (categoryBadges.isEmpty())
    {
        repaint();
        return;
    }

    juce::FlexBox badges;
    badges.flexDirection = juce::FlexBox::Direction::row;
    badges.flexWrap = juce::FlexBox::Wrap::wrap;
    // Packs the badge rows against the bottom of their area, so the block grows upwards as more
    // rows are needed.
    badges.alignContent = juce::FlexBox::AlignContent::flexEnd;
    badges.alignItems = juce::FlexBox::AlignItems::flexStart;
    badges.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    for (auto* badge : categoryBadges)
        badges.items.add (juce::FlexItem (*badge)
                              .withWidth ((float)badge->getIdealWidth())
                              .withHeight (16.0f)
                              .withMargin ({0, 2, 2, 0}));

    badges.performLayout (
        juce::Rectangle<int> (w - column + 5, 5, nonNegative (column - 10), nonNegative (h - 60)));

    // The first badge lies in the top row, so its y is the top of the block, and it is valid only
    // after performLayout(). With h = 600 and one row, the area ends at y = 545 and the badge
    // starts at 545 - 18 = 527, which puts the label at 477 and the toggles at 502.
    const juce::Rectangle<int> label (w - column + 5, categoryBadges.getFirst()->getY() - 50,
                                      nonNegative (column - 10), 20);
    categoryFilterLabel.setBounds (label);

    juce::FlexBox toggles;
    toggles.flexDirection = juce::FlexBox::Direction::row;
    toggles.alignItems = juce::FlexBox::AlignItems::stretch;
    // The margin is taken off before the rest is shared equally: a width of 190 gives each toggle
    // (190 - 20) / 2 = 85.
    toggles.items.add (juce::FlexItem (showHideToggle).withFlex (1.0f).withMargin ({0, 20, 0, 0}));
    toggles.items.add (juce::FlexItem (allAnyToggle).withFlex (1.0f));
    toggles.performLayout (juce::Rectangle<int> (label.getX(), label.getY() + 25, label.getWidth(), 16));

    // paint() draws the divider lines at the edges of the tree and the table, so they must be
    // redrawn whenever those move, as when the bar is dragged.
    repaint();
}
} // namespace tarnwick
