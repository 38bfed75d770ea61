#pragma once

namespace tarnwick
{
/**
    The frame settings file "settings.settings" in the product's per-user folder, shared
    by every instance on the machine: the GUI scale ("scale", default 1.0) and the colour
    theme ("theme", default "Default"). XML storage, saved 3000 ms after a change, keys
    compared with case, no inter-process lock. Read from disk on construction; a missing
    or unreadable file leaves it empty without a message.

    It is a juce::PropertiesFile, so every change of a stored value sends a change
    message. Message thread only; values are guarded by the file's own lock.
*/
class FrameSettingsFile : public juce::PropertiesFile
{
public:
    explicit FrameSettingsFile (const FrameLocations& locations = FrameLocations::getSystemLocations());
    ~FrameSettingsFile() override;

    /** The options the file is opened with. */
    static juce::PropertiesFile::Options getFileOptions();

    double getScale() const;
    void setScale (double newScale);

    juce::String getTheme() const;
    void setTheme (const juce::String& themeName);

    /**
        Saves at once when something is unsaved. When that fails, writes the reasons to
        the log (whether the file exists and is writable, and its folder) and returns false.
    */
    bool saveNow();

private:
    void logSaveFailure() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameSettingsFile)
};
} // namespace tarnwick
