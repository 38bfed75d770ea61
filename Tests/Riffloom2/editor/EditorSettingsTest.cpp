/*
 * Checks how the wrapper over the "editor_settings" tree reads and writes the window's saved
 * layout. Each test makes its own bare tree, changes it on one side and looks at the other, so a
 * wrapper that kept private copies would fail. Reading has to cope with whatever a saved project
 * holds: keys that are absent, unknown view names, odd characters among the flags and sizes out of
 * range.
 */
#include "editor/EditorSettings.h"
#include "RiffloomIds.h"

#include <gtest/gtest.h>

namespace ids = RiffloomIds::EditorSettings;

TEST (EditorSettings, MissingKeysGiveTheDefaults)
{
    juce::ValueTree tree ("editor_settings");
    EditorSettings settings (tree);
    EXPECT_TRUE (settings.getShowSidebar());
    EXPECT_FALSE (settings.isGenerationViewSelected());
    EXPECT_TRUE (settings.getShowKeyboardView());
    EXPECT_EQ (settings.getWindowSize(), juce::Rectangle<int> (1244, 935));
    // Eight flags, none of them set, must come back even though the tree holds no text, so a
    // caller can index them without a check for a missing key.
    EXPECT_EQ (settings.getPlaybackCollapseStates().size(), 8) << "\"00000000\"";
    EXPECT_FALSE (settings.getPlaybackCollapseStates().contains (true));
}

TEST (EditorSettings, WritesTheKeysIntoTheSharedTree)
{
    juce::ValueTree tree ("editor_settings");
    EditorSettings settings (tree);

    settings.setShowSidebar (false);
    settings.setGenerationViewSelected (true);
    settings.setShowKeyboardView (false);
    settings.setWindowSize (1300, 900);
    settings.setCollapseStates ({true, false, false, true}, {false, false, true, false});

    EXPECT_EQ (tree["show_sidebar"], juce::var (false));
    EXPECT_EQ (tree["sidebar_view"].toString(), "generation");
    EXPECT_EQ (tree["show_keyboard_view"], juce::var (false));
    EXPECT_EQ ((int)tree["editor_window_width"], 1300);
    EXPECT_EQ ((int)tree["editor_window_height"], 900);
    EXPECT_EQ (tree["playback_collapse_states"].toString(), "1001");
    EXPECT_EQ (tree["generation_collapse_states"].toString(), "0010");

    settings.setGenerationViewSelected (false);
    EXPECT_EQ (tree["sidebar_view"].toString(), "playback");
}

TEST (EditorSettings, AnySidebarViewButGenerationIsPlayback)
{
    juce::ValueTree tree ("editor_settings");
    EditorSettings settings (tree);
    for (auto* text : {"playback", "Generation", "", "notes"})
    {
        // The property is rewritten under a live wrapper, so each pass also shows that the view is
        // read again from the tree. "Generation" differs from the accepted word in its case alone.
        tree.setProperty (ids::sidebarView, text, nullptr);
        EXPECT_FALSE (settings.isGenerationViewSelected()) << text;
    }
}

TEST (EditorSettings, CollapseStatesReadEachCharacterAsANumber)
{
    const std::pair<const char*, juce::Array<bool>> cases[] = {
        {"0000", {false, false, false, false}},
        {"1010", {true, false, true, false}},
        {"0x29", {false, false, true, true}}, // not a number reads 0
        {"", {}},
    };
    for (const auto& [text, flags] : cases)
        EXPECT_EQ (EditorSettings::parseCollapseStates (text), flags) << text;
}

TEST (EditorSettings, WindowSizeFromAHostChunkIsClampedToTheResizeLimits)
{
    const struct
    {
        juce::var width, height;
        juce::Rectangle<int> expected;
    } cases[] = {
        {1500, 1000, {1500, 1000}}, {10, 10, {1000, 800}},     {99999, 99999, {2000, 1500}},
        {-5, 1200, {1000, 1200}},   {"wide", {}, {1000, 935}},
    };

    for (const auto& c : cases)
    {
        juce::ValueTree tree ("editor_settings");
        tree.setProperty (ids::windowWidth, c.width, nullptr);
        if (!c.height.isVoid())
            tree.setProperty (ids::windowHeight, c.height, nullptr);
        // Each side is limited on its own: 10 x 10 becomes 1000 x 800, while -5 x 1200 keeps its
        // height. The text "wide" reads as 0 and rises to 1000; its void height is never written,
        // so the default 935 applies.
        EXPECT_EQ (EditorSettings (tree).getWindowSize(), c.expected) << c.width.toString();
    }
}
