#pragma once

namespace tarnwick
{
/**
    The preset table of the browser: every preset of the chosen folder and its sub-folders,
    after the category filter, with the columns Name, Author, Categories and Description.
    A click (or cursor up/down) chooses a preset through onPresetChosen; a cursor key steps
    past rows whose preset could not be loaded. A right click offers "Reveal location".
    Message thread only.
*/
class PresetTableView : public juce::Component, public juce::TableListBoxModel
{
public:
    enum ColumnIds
    {
        nameColumn = 2,
        authorColumn = 3,
        categoriesColumn = 4,
        descriptionColumn = 5
    };

    PresetTableView();
    ~PresetTableView() override;

    /** Lists the presets of that folder node and of all folders below it, in tree order. */
    void showFolder (const juce::ValueTree& folderNode);

    /** Sets the category filter and lists the folder again. */
    void setFilter (const juce::StringArray& categories, bool showMatchingPresets, bool matchAllCategories);

    /** Selects the first row showing that preset index, or no row. */
    void selectPreset (int presetIndex);

    /** Whether a preset with those categories passes the filter. */
    static bool passesFilter (const juce::StringArray& presetCategories, const juce::StringArray& filter,
                              bool showMatchingPresets, bool matchAllCategories);

    const juce::Array<PresetRecord>& getDisplayedPresets() const noexcept { return displayedPresets; }
    const juce::Array<PresetRecord>& getFolderPresets() const noexcept { return folderPresets; }
    juce::TableListBox& getTable() noexcept { return table; }

    /** The text of a column for a record. */
    static juce::String getCellText (const PresetRecord&, int columnId);

    /** The row's right-click menu; the chosen id goes to handleRowMenuResult. */
    juce::PopupMenu buildRowMenu() const;
    void handleRowMenuResult (int rowNumber, int chosenId);

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height,
                             bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height,
                    bool rowIsSelected) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    /** Loads the chosen preset; answers whether it was loaded. */
    std::function<bool (int presetIndex)> onPresetChosen;

    /** Opens the row menu for a row; by default asynchronously at the table. Tests replace it. */
    std::function<void (int rowNumber)> showRowMenu;

    /** The preset index of the current preset, asked for after each listing. */
    std::function<int()> getCurrentPresetIndex;

private:
    void collectPresets (const juce::ValueTree& node);
    void updateDisplayed();

    juce::TableListBox table;
    juce::Array<PresetRecord> folderPresets;
    juce::Array<PresetRecord> displayedPresets;
    juce::StringArray filterCategories;
    bool showMatching = true;
    bool matchAll = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTableView)
};
} // namespace tarnwick
