#pragma once

#include "../FrameTestSupport.h"
#include "GuiTestSupport.h"

namespace riffloom::test
{
/** The smallest product window on the frame: a content area that notes its layouts. */
struct FrameTestEditor : public tarnwick::TarnwickEditor
{
    explicit FrameTestEditor (tarnwick::TarnwickProcessor& p)
        : TarnwickEditor (p)
    {
    }

    void layoutContent() override { contentBounds = getContentBounds(); }

    juce::Rectangle<int> contentBounds;
};

/** Frame locations with a factory folder holding the given preset names (with optional
    categories as "Name:Cat1,Cat2"), and a processor on them. */
struct EditorFixture
{
    explicit EditorFixture (const juce::StringArray& factoryPresets = {},
                            const juce::String& prefix = "editor")
        : locations (makeFrameLocations (prefix))
    {
        const auto folder = locations.getCommonProductFolder().getChildFile ("Presets");
        folder.createDirectory();

        for (const auto& entry : factoryPresets)
        {
            const auto name = entry.upToFirstOccurrenceOf (":", false, false);
            juce::StringPairArray attributes;

            if (entry.containsChar (':'))
                attributes.set ("categories", entry.fromFirstOccurrenceOf (":", false, false));

            writePresetFile (folder.getChildFile (name + ".tpre"), "riffloom2", attributes);
        }

        processor = std::make_unique<FrameTestProcessor> (locations);
    }

    tarnwick::FrameLocations locations;
    std::unique_ptr<FrameTestProcessor> processor;
};
} // namespace riffloom::test
