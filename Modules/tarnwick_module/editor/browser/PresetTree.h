#pragma once

namespace tarnwick
{
class PresetTree;

/** One folder of the presets tree as a tree row; presets are never rows. */
class PresetTreeItem : public juce::TreeViewItem
{
public:
    PresetTreeItem (const juce::ValueTree& folderNode, PresetTree& owner);
    ~PresetTreeItem() override;

    /** Takes another node and rebuilds the rows below. */
    void setNode (const juce::ValueTree& folderNode);
    const juce::ValueTree& getNode() const noexcept { return node; }

    /** One row for each sub-folder of the node, in child order. */
    void refreshSubItems();

    bool mightContainSubItems() override;
    juce::String getTooltip() override;
    void itemOpennessChanged (bool isNowOpen) override;
    void itemSelectionChanged (bool isNowSelected) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::String getUniqueName() const override;

private:
    juce::ValueTree node;
    PresetTree& owner;
    juce::String tooltip;
    bool hasSubFolders = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTreeItem)
};

/**
    The folder tree of the preset browser: the factory and user folders and their
    sub-folders, the factory folder opened and selected each time a tree is given.
    Selecting a folder calls onFolderSelected with its node. Message thread only.
*/
class PresetTree : public juce::Component
{
public:
    PresetTree();
    ~PresetTree() override;

    /** Shows that presets tree and selects its first top-level folder. */
    void setPresetTree (const juce::ValueTree& presetsTree);

    void resized() override;

    juce::TreeView& getTreeView() noexcept { return treeView; }
    PresetTreeItem* getRootItem() noexcept { return rootItem.get(); }

    std::function<void (const juce::ValueTree&)> onFolderSelected;

private:
    juce::ValueTree presets;
    juce::TreeView treeView;
    std::unique_ptr<PresetTreeItem> rootItem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTree)
};
} // namespace tarnwick
