/*
 * Mirrors the folders of a ValueTree as tree rows, built lazily: a closed row keeps no child rows,
 * and opening it creates them from its node. setPresetTree() hands the tree to a hidden root item,
 * rebuilds the top level and selects the first folder, which reports its node through
 * onFolderSelected before the call returns.
 */
#include "BinaryData.h"

namespace tarnwick
{
namespace
{
    bool isFolderNode (const juce::ValueTree& node)
    {
        return node.isValid() && node.getType() != ids::preset;
    }
} // namespace

PresetTreeItem::PresetTreeItem (const juce::ValueTree& folderNode, PresetTree& treeOwner)
    : owner (treeOwner)
{
    setNode (folderNode);
}

PresetTreeItem::~PresetTreeItem() = default;

void PresetTreeItem::setNode (const juce::ValueTree& folderNode)
{
    node = folderNode;
    hasSubFolders = false;

    // Remembered separately, because a closed folder has no child rows from which
    // mightContainSubItems() could tell.
    for (const auto& child : node)
        hasSubFolders = hasSubFolders || isFolderNode (child);

    const auto type = node.getType().toString();
    tooltip = type.startsWith ("f_") ? node[ids::description].toString() : juce::String();

    // The old rows belong to the previous node, so they go before anything is opened.
    clearSubItems();

    if (type == "f_factory")
        setOpen (true);

    // An item that was already open gets no openness callback from setOpen(), so its rows are
    // rebuilt here.
    if (isOpen())
        refreshSubItems();
}

void PresetTreeItem::refreshSubItems()
{
    // Clearing first makes repeated calls harmless; opening an item and then refreshing it gives
    // no duplicate rows.
    clearSubItems();

    for (const auto& child : node)
        if (isFolderNode (child))
            addSubItem (new PresetTreeItem (child, owner));
}

bool PresetTreeItem::mightContainSubItems() { return hasSubFolders; }

juce::String PresetTreeItem::getTooltip() { return tooltip; }

void PresetTreeItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
        refreshSubItems();
    else
        clearSubItems();
}

void PresetTreeItem::itemSelectionChanged (bool isNowSelected)
{
    // Losing the selection is not reported, so moving between folders gives one call, for the new
    // folder.
    if (isNowSelected && owner.onFolderSelected)
        owner.onFolderSelected (node);
}

void PresetTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    const auto textColour = owner.findColour (ThemeColourIds::highlightedTextColourId);

    if (auto icon = juce::Drawable::createFromImageData (BinaryData::folder_svg, BinaryData::folder_svgSize))
    {
        icon->replaceColour (
            juce::Colours::black,
            TarnwickLookAndFeel::readableOn (owner.findColour (ThemeColourIds::backgroundColourId),
                                             owner.findColour (ToastColourIds::textColourId), textColour));
        // The icon is a square inset by 5 pixels: a row 20 high gives a 10 by 10 icon, and the
        // text starts at x = 24.
        icon->drawWithin (g, juce::Rectangle<float> (5.0f, 5.0f, (float)(height - 10), (float)(height - 10)),
                          juce::RectanglePlacement::centred, 1.0f);
    }

    auto name = node[ids::folderName].toString();

    if (name.isEmpty())
        name = node[ids::name].toString();

    g.setColour (textColour);
    g.drawText (name, height + 4, 0, juce::jmax (0, width - height - 4), height,
                juce::Justification::centredLeft, true);
}

juce::String PresetTreeItem::getUniqueName() const
{
    // Saved openness is matched by this name. The node type is part of it so that equal folder
    // names under different types stay apart.
    return node.getType().toString() + "/" + node[ids::folderName].toString();
}

//==============================================================================
PresetTree::PresetTree()
{
    treeView.setRootItemVisible (false);
    treeView.setDefaultOpenness (false);
    treeView.setMultiSelectEnabled (false);
    treeView.setWantsKeyboardFocus (false);
    addAndMakeVisible (treeView);
}

// The root item is destroyed before the tree view, which holds only a plain pointer to it, so the
// view must let go first.
PresetTree::~PresetTree() { treeView.setRootItem (nullptr); }

void PresetTree::setPresetTree (const juce::ValueTree& presetsTree)
{
    presets = presetsTree;

    if (rootItem != nullptr)
        rootItem->setNode (presets);
    else
        rootItem = std::make_unique<PresetTreeItem> (presets, *this);

    treeView.setRootItem (rootItem.get());
    // The root row is invisible and cannot be opened by the user, so it is opened here; otherwise
    // no folder would show.
    rootItem->setOpen (true);
    rootItem->refreshSubItems();

    // The rows were just created, so this counts as a change and fires the callback even if the
    // same folder was selected before. Without folders nothing is reported.
    if (auto* first = rootItem->getSubItem (0))
        first->setSelected (true, true);

    // Hides the open/close buttons when neither of the first two folders has sub-folders; with
    // fewer than two folders the setting is left as it was.
    if (rootItem->getNumSubItems() >= 2)
        treeView.setOpenCloseButtonsVisible (rootItem->getSubItem (0)->mightContainSubItems()
                                             || rootItem->getSubItem (1)->mightContainSubItems());
}

void PresetTree::resized() { treeView.setBounds (getLocalBounds()); }
} // namespace tarnwick
