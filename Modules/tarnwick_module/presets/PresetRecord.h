#pragma once

namespace tarnwick
{
/** The user and the factory preset folder. */
struct PresetFolders
{
    juce::File user;
    juce::File factory;
};

/**
    One entry of the flat preset list, copied freely. A default record has empty
    texts, index 0 and is not a factory preset. "Initial Patch" has an empty path.
*/
struct PresetRecord
{
    PresetRecord() = default;

    /** Fills the record from a "preset" node of the presets tree; the categories text
        is split at commas, each piece trimmed, then sorted case-sensitively. */
    explicit PresetRecord (const juce::ValueTree& presetNode);

    juce::String name;
    int index = 0;
    bool isFactory = false;
    juce::String author;
    juce::StringArray categories;
    juce::String path;
    juce::String description;
};
} // namespace tarnwick
