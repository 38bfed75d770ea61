#pragma once

namespace tarnwick
{
/**
    Where the frame keeps its files: the per-user and the all-users application-data
    folders. Every class that reads or writes the product's folders takes one of these,
    so tests can point it at temporary folders; by default it holds the system's
    folders (on Linux ~/.config and /opt).

    The product's own folders hang below these as "Tarnwick" / "Riffloom 2".
*/
struct FrameLocations
{
    /** Stands for the per-user application-data folder (settings, log, user presets). */
    juce::File userDataFolder;

    /** Stands for the all-users application-data folder (factory presets). */
    juce::File commonDataFolder;

    /** Set for a temporary processor, one that only turns a state into a preset file and is never
        hosted (the version-1 bulk conversion's, on its own thread): it lists no preset folder, so
        its cost does not depend on what they hold, and starts no timer, so nothing reaches it from
        the message thread. */
    bool temporaryProcessor = false;

    /** The folders the operating system gives; an empty File where it gives none. */
    static FrameLocations getSystemLocations()
    {
        return {juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory),
                juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)};
    }

    /** "Tarnwick" / product name below the per-user folder. */
    juce::File getUserProductFolder (const juce::String& productName = product::name) const
    {
        return userDataFolder.getChildFile (product::maker).getChildFile (productName);
    }

    /** "Tarnwick" / product name below the all-users folder. */
    juce::File getCommonProductFolder (const juce::String& productName = product::name) const
    {
        return commonDataFolder.getChildFile (product::maker).getChildFile (productName);
    }

    /** The same folders for a temporary processor. */
    FrameLocations forTemporaryProcessor() const { return {userDataFolder, commonDataFolder, true}; }

    juce::File getLogFile() const { return getUserProductFolder().getChildFile (files::logFile); }
    juce::File getSettingsFile() const { return getUserProductFolder().getChildFile (files::settingsFile); }
};
} // namespace tarnwick
