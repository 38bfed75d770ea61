/*
 * Fixes the literal texts that name the frame's folders, files, tree properties and settings keys.
 * FrameLocations builds its paths from the product and files constants. Tree names are
 * Identifiers, ready for use with juce::ValueTree, while path parts, settings keys and display
 * texts are plain compile-time strings.
 */
#pragma once

/** The exact texts of the frame's saved formats, folders and messages. */
namespace tarnwick
{
namespace product
{
    // Default folder name in FrameLocations, so a new text here would also move where the log and
    // settings files are looked for.
    inline constexpr const char* name = "Riffloom 2";
    inline constexpr const char* maker = "Tarnwick";
    inline constexpr const char* version = "2.0.2";
} // namespace product

namespace files
{
    inline constexpr const char* presetsFolder = "Presets";
    inline constexpr const char* logFile = "log.log";
    inline constexpr const char* settingsFile = "settings.settings";
    inline constexpr const char* folderDescription = "_description.txt";
    // A wildcard, fit for matching files and not for building a file name.
    inline constexpr const char* presetPattern = "*.tpre";
} // namespace files

namespace ids
{
    // State tree root
    inline const juce::Identifier version{"version"};
    inline const juce::Identifier presetPath{"preset_path"};

    // Preset file root
    inline const juce::Identifier author{"author"};
    inline const juce::Identifier description{"description"};
    inline const juce::Identifier categories{"categories"};

    // Presets tree
    inline const juce::Identifier presets{"presets"};
    inline const juce::Identifier preset{"preset"};
    inline const juce::Identifier folderName{"folder_name"};
    inline const juce::Identifier path{"path"};
    // Spelled like mirel::ids::name; JUCE Identifiers compare by their text, so the two are equal
    // despite the separate namespaces.
    inline const juce::Identifier name{"name"};
    inline const juce::Identifier factory{"factory"};
    inline const juce::Identifier presetIndex{"preset_index"};

    // Frame settings file keys
    inline constexpr const char* scale = "scale";
    inline constexpr const char* theme = "theme";
} // namespace ids

namespace texts
{
    inline constexpr const char* initialPatch = "Initial Patch";
    inline constexpr const char* initialPatchDescription = "A blank patch";
    inline constexpr const char* initialPatchCategories = "Tools";
    inline constexpr const char* factoryRoot = "Factory";
    inline constexpr const char* userRoot = "User";
    inline constexpr const char* defaultTheme = "Default";
} // namespace texts
} // namespace tarnwick
