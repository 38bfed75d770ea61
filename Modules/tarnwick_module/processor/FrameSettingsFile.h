#pragma once

namespace tarnwick
{
/**
    The frame settings file "settings.settings" in the product's per-user folder, shared
    by every instance on the machine: the GUI scale ("scale", default 1.0) and the colour
    theme ("theme", default "Default"). XML storage, saved 3000 ms after a change, keys
    compared with case, no inter-process lock. Read from disk on construction; a missing
    or unreadable file leaves it empty without a message (wasReadable tells which).

    The standalone application keeps its own settings file the same way, given by its path.

    The file has the framework's properties layout, but is read through OutsideXmlReader,
    never by the framework's parser: a DOCTYPE in it could otherwise pull in any file it
    names. Every change of a stored value sends a change message.

    Every save (the delayed one, saveNow and the one on destruction) goes through
    SafeFileWriter, so a full disk or a write error never leaves a truncated file behind;
    a failed save keeps the old file, logs why and, when a toast manager was given, shows
    an error toast with the reason.

    Message thread only; values are guarded by the file's own lock.
*/
class FrameSettingsFile : public juce::PropertySet, public juce::ChangeBroadcaster
{
public:
    explicit FrameSettingsFile (const FrameLocations& locations = FrameLocations::getSystemLocations(),
                                ToastManager* toasts = nullptr);

    explicit FrameSettingsFile (const juce::File& settingsFile, ToastManager* toasts = nullptr);

    /** Saves unsaved changes through the safe path. */
    ~FrameSettingsFile() override;

    /** Reads the file's values again over the ones held; false when it exists but is unreadable. */
    bool reload();

    /** False when the file existed at construction but could not be read. */
    bool wasReadable() const noexcept { return readable; }

    const juce::File& getFile() const noexcept { return file; }

    bool needsToBeSaved() const;
    void setNeedsToBeSaved (bool needsToBeSaved);

    double getScale() const;
    void setScale (double newScale);

    juce::String getTheme() const;
    void setTheme (const juce::String& themeName);

    /**
        Saves at once when something is unsaved. When that fails, writes the reasons to
        the log (whether the file exists and is writable, and its folder) and returns false.
    */
    bool saveNow();

    /** Replaces how the file is written (tests simulate a full disk with it). */
    void setFileWriter (SafeFileWriter writer);

protected:
    /** Marks the file unsaved and starts the delayed save, which goes through the safe path. */
    void propertyChanged() override;

private:
    struct SaveTimer : public juce::Timer
    {
        explicit SaveTimer (FrameSettingsFile& f)
            : owner (f)
        {
        }
        void timerCallback() override;
        FrameSettingsFile& owner;
    };

    /** Writes the framework's properties XML of the current values; clears the unsaved flag on success. */
    juce::Result writeSafely();
    bool saveIfUnsaved();
    void reportSaveFailure (const juce::Result& result) const;
    void logSaveFailure() const;

    static constexpr int millisecondsBeforeSaving = 3000;

    const juce::File file;
    ToastManager* toasts;
    SafeFileWriter fileWriter;
    bool unsaved = false;
    bool readable = true;
    SaveTimer saveTimer{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameSettingsFile)
};
} // namespace tarnwick
