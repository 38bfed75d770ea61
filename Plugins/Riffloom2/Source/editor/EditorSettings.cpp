/*
 * Reads and writes the editor's view state as properties of one tree, which the object refers to
 * but does not own. Nothing is cached, so a value changed elsewhere is seen at the next call.
 * Collapse states are stored as text and converted by the two static functions at the end.
 */
#include "editor/EditorSettings.h"

#include "RiffloomIds.h"

namespace ids = RiffloomIds::EditorSettings;

EditorSettings::EditorSettings (juce::ValueTree& settingsTree)
    : tree (settingsTree)
{
}

bool EditorSettings::getShowSidebar() const { return tree.getProperty (ids::showSidebar, true); }

void EditorSettings::setShowSidebar (bool show) { tree.setProperty (ids::showSidebar, show, nullptr); }

bool EditorSettings::isGenerationViewSelected() const
{
    return tree.getProperty (ids::sidebarView, ids::playbackView).toString() == ids::generationView;
}

void EditorSettings::setGenerationViewSelected (bool generation)
{
    tree.setProperty (ids::sidebarView, generation ? ids::generationView : ids::playbackView, nullptr);
}

juce::Array<bool> EditorSettings::getPlaybackCollapseStates() const
{
    return parseCollapseStates (tree.getProperty (ids::playbackCollapseStates, ids::defaultCollapseStates));
}

juce::Array<bool> EditorSettings::getGenerationCollapseStates() const
{
    return parseCollapseStates (tree.getProperty (ids::generationCollapseStates, ids::defaultCollapseStates));
}

// Both side bars are written together, so the caller must pass the states of both, not just of the
// one that changed.
void EditorSettings::setCollapseStates (const juce::Array<bool>& playback,
                                        const juce::Array<bool>& generation)
{
    tree.setProperty (ids::playbackCollapseStates, formatCollapseStates (playback), nullptr);
    tree.setProperty (ids::generationCollapseStates, formatCollapseStates (generation), nullptr);
}

bool EditorSettings::getShowKeyboardView() const { return tree.getProperty (ids::showKeyboardView, true); }

void EditorSettings::setShowKeyboardView (bool show)
{
    tree.setProperty (ids::showKeyboardView, show, nullptr);
}

juce::Rectangle<int> EditorSettings::getWindowSize() const
{
    const int width = tree.getProperty (ids::windowWidth, defaultWidth);
    // A stored width of 5000 comes back as 2000 and one of 300 as 1000. setWindowSize stores what
    // it is given, so the limits are applied on reading alone.
    const int height = tree.getProperty (ids::windowHeight, defaultHeight);
    return {juce::jlimit (minimumWidth, maximumWidth, width),
            juce::jlimit (minimumHeight, maximumHeight, height)};
}

void EditorSettings::setWindowSize (int width, int height)
{
    tree.setProperty (ids::windowWidth, width, nullptr);
    tree.setProperty (ids::windowHeight, height, nullptr);
}

juce::Array<bool> EditorSettings::parseCollapseStates (const juce::String& text)
{
    juce::Array<bool> flags;

    // "0110" gives expanded, collapsed, collapsed, expanded. A character that is no digit reads as
    // 0, hence expanded, and an empty text gives an empty array.
    for (auto character : text)
        flags.add (juce::String::charToString (character).getIntValue() != 0);

    return flags;
}

juce::String EditorSettings::formatCollapseStates (const juce::Array<bool>& flags)
{
    juce::String text;

    for (auto collapsed : flags)
        text << (collapsed ? "1" : "0");

    return text;
}
