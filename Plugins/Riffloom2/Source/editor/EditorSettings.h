#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/**
    Typed access to the processor's "editor_settings" tree: the side bar, the keyboard view and the
    window size, which the host saves with the project (never in presets).

    Reads give the defaults for missing keys; writes go straight into the tree without an undo
    manager. Message thread only.
*/
class EditorSettings
{
public:
    static constexpr int defaultWidth = 1244;
    static constexpr int defaultHeight = 935;
    static constexpr int minimumWidth = 1000;
    static constexpr int minimumHeight = 800;
    static constexpr int maximumWidth = 2000;
    static constexpr int maximumHeight = 1500;

    /** Follows the processor's "editor_settings" member, which a host restore points at another
        tree; the member must outlive this object. */
    explicit EditorSettings (juce::ValueTree& tree);

    bool getShowSidebar() const;
    void setShowSidebar (bool show);

    /** True when "sidebar_view" is "generation"; any other text means the playback side bar. */
    bool isGenerationViewSelected() const;
    void setGenerationViewSelected (bool generation);

    /** One flag per panel of a side bar, in stack order. */
    juce::Array<bool> getPlaybackCollapseStates() const;
    juce::Array<bool> getGenerationCollapseStates() const;
    void setCollapseStates (const juce::Array<bool>& playback, const juce::Array<bool>& generation);

    bool getShowKeyboardView() const;
    void setShowKeyboardView (bool show);

    /** The stored window size, clamped to the resize limits: a host chunk is outside input. */
    juce::Rectangle<int> getWindowSize() const;
    void setWindowSize (int width, int height);

    /** Each character read as a number; a non-zero one marks that panel collapsed. */
    static juce::Array<bool> parseCollapseStates (const juce::String& text);

    /** "1" for a collapsed panel, "0" for an expanded one. */
    static juce::String formatCollapseStates (const juce::Array<bool>& flags);

    juce::ValueTree& getTree() noexcept { return tree; }

private:
    juce::ValueTree& tree;
};
