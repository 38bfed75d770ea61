#pragma once

namespace tarnwick
{
/**
    The panel in which the user finds and loads presets: the folder tree on the left, the
    preset table in the middle and, on the right, the current preset, the category filter
    and the "Random" button. Its content is refreshed every time it is shown; while shown it
    follows the preset manager's loads and saves. Message thread only.
*/
class PresetBrowser : public juce::Component, public PresetManager::Listener
{
public:
    explicit PresetBrowser (PresetManager& presetManager);
    ~PresetBrowser() override;

    /** Shows the current preset in the display. */
    void updateDisplay();

    /** Rebuilds one badge per category of all presets, sorted ignoring case. */
    void rebuildCategoryBadges();

    /** Hands the filter to the table and enables "Random" when it lists anything. */
    void applyFilter();

    /** Loads a preset drawn from the listed ones; "Initial Patch" loads nothing. */
    void loadRandomPreset (juce::Random& random = juce::Random::getSystemRandom());

    void presetSaved (PresetRecord) override;
    void presetLoaded (PresetRecord) override;

    /** While shown, lists the presets again, keeping the chosen folder and the open ones. */
    void presetListChanged() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    PresetTree presetTree;
    PresetTableView presetTable;
    PresetDisplay presetDisplay;

private:
    PresetManager& presetManager;

public:
    juce::Label categoryFilterLabel;
    juce::OwnedArray<CategoryBadge> categoryBadges;
    juce::StringArray selectedCategories;
    juce::TextButton randomButton;
    FilterOptionsToggle showHideToggle;
    FilterOptionsToggle allAnyToggle;
    bool showMatching = true;
    bool matchAll = true;

private:
    juce::StretchableLayoutManager layout;
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizerBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace tarnwick
