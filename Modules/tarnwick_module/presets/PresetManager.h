#pragma once

namespace tarnwick
{
class TarnwickProcessor;
class ToastManager;

/**
    The frame's preset service, a member of TarnwickProcessor. It keeps the two preset
    folders, the presets tree and the flat preset list (index 0 is always the synthetic
    "Initial Patch", then the factory presets, then the user presets), the current preset
    and the default state that "Initial Patch" stands for. It loads presets into the
    processor's state and saves the state as preset files, calling the processor's state
    hooks around both, and tells its listeners after every save and load.

    Threads: loading, saving and the listeners belong to the message thread (or to the
    thread the host makes its program calls on, or the processor's program load thread). The
    listeners are told on the message thread only: a load elsewhere leaves its notice for
    handOverListenerNotices. The tree, the list and the current
    record are published under one list lock that is held only to copy or swap them, so
    the host's program queries (getNumPresets, getPresetByIndex, getCurrentPresetIndex)
    may run on any thread, also while another thread rescans: a rescan reads the folders
    without that lock and swaps the new list in whole. Rescans are serialised by a lock
    of their own, taken before the list lock and before the lock of the process's shared
    PresetIndex, which a scan asks for what it knows of each file; the list lock is never held
    while the index is asked. Every query returns a copy; nothing hands out references into
    the list.
*/
class PresetManager
{
public:
    /** Told after a preset was saved or loaded; remove yourself before you are destroyed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A preset file was written; the record is the current preset afterwards. */
        virtual void presetSaved (PresetRecord) {}

        /** A state was applied; the record is the current preset. */
        virtual void presetLoaded (PresetRecord) {}

        /** The list and the tree lost a preset whose file could not be read any more; fetch
            them again (the numbering may have moved). */
        virtual void presetListChanged() {}
    };

    /**
        Asks the user where to save a preset, starting at the given file, and later calls
        the completion on the message thread with the chosen file, or with an empty File
        when the user cancelled. The default opens the native save dialog.
    */
    using SaveFileChooser = std::function<void (const juce::File& startingFile,
                                                std::function<void (const juce::File&)> completion)>;

    /**
        Asks the user whether an existing file may be replaced, and later calls the
        completion on the message thread with the answer. The default shows a box with
        "Replace" and "Cancel".
    */
    using ReplaceConfirmation =
        std::function<void (const juce::File& existingFile, std::function<void (bool replace)> completion)>;

    /**
        Works out the preset folders below the given locations, scans them (unless they are a
        temporary processor's, whose list stays empty) and makes the first preset current. The
        processor's hooks are not called here; the default state comes later through
        captureDefaultState.
    */
    PresetManager (TarnwickProcessor& processor, std::function<void (juce::ValueTree&)>& stateHook,
                   ToastManager* toasts,
                   const FrameLocations& locations = FrameLocations::getSystemLocations());
    ~PresetManager();

    //==============================================================================
    /** The user and factory preset folders of a product: "Tarnwick" / product / "Presets"
        below the per-user and the all-users application-data folders. */
    static PresetFolders
    getPresetFolders (const juce::String& productName,
                      const FrameLocations& locations = FrameLocations::getSystemLocations());

    const PresetFolders& getFolders() const noexcept { return folders; }

    /** Rebuilds the presets tree and the flat list from both folders; the current preset
        is looked up again by its path so that its index follows the new numbering. Files the
        process's PresetIndex read before and that did not change since are not read again. */
    void rescanPresets();

    /** True once a scan met a "*.tpre" file below the factory folder. */
    bool wereFactoryPresetsFound() const noexcept { return factoryPresetsFound; }

    /** The presets tree; a rescan replaces it, so fetch it again afterwards. Never change it. */
    juce::ValueTree getPresetsTree() const;

    /** The length of the flat list; at least 1 ("Initial Patch"). Any thread. */
    int getNumPresets() const;

    /** A copy of the flat list, numbered from 0. Any thread. */
    juce::Array<PresetRecord> getPresetList() const;

    /** Preset files larger than this are skipped by the scan and the load, and the save refuses
        to write one: the bound keeps a huge file from exhausting the scan, yet lets every state the
        editors allow through. It is the longest text the largest such state can take, each part
        counted at its widest as the writer lays it out (attributes wrapped past 60 columns, CR LF):
        - twelve phrases of 32,768 notes, each note's element at most 311 bytes: row 126, velocities
          127 and 127, start and length of ten digits (9,999 bars of 32/1), channel 16, and a "mods"
          element with chance 99, transpose -24 and -24, octave -4 and -4, repeat style 2 and count 103;
        - 32 lanes a phrase of up to 1,024 points (a sixteenth apart over 64 bars), each point's
          element at most 120 bytes: ten-digit time, value -8192, a curve of 22 characters (a float
          between 0 and 1 the way the framework prints it), shape 2;
        - 16 MB for everything else: the 127 rows and their names, the lane types, phrase and lane
          names, the parameters, the description and the rest of the frame.
        Rounded up to whole megabytes, so the messages name it exactly. */
    static constexpr juce::int64 maxPresetFileSize =
        ((12 * (32768 * 311 + 32 * 1024 * 120) + (juce::int64)16 * 1024 * 1024) / (1024 * 1024) + 1) * 1024
        * 1024;

    /** "178 MB": the bound as the messages name it. */
    static juce::String describeMaxPresetFileSize();

    /** The state tree of a preset file (see TarnwickProcessor::readStateTree), but only of a
        regular file up to maxPresetFileSize, so a FIFO, a device or a huge file cannot block or
        exhaust the caller; an invalid tree otherwise. */
    juce::ValueTree readPresetTree (const juce::File& file);

    /** The factory level, a separator and a "User" sub-menu; item ids are preset index + 1. */
    juce::PopupMenu getPresetMenu() const;

    /** Every category of every preset, in list order, duplicates dropped regardless of case. */
    juce::StringArray getAllCategories() const;

    /** Makes sure the user preset folder exists, reporting problems as error toasts. */
    bool ensureUserPresetFolder();

    //==============================================================================
    /**
        Applies the preset with that index: "Initial Patch" (index 0) is the stored default
        state, any other index that preset's file. Calls the processor's rememberGlobalParameters first and
       its loadStateFromTree last. A file that is missing or cannot be read leaves state and current preset as
       they were, shows "<name> could not be read: <why>" and leaves the list (the scan would not list it
       either); the host and the listeners are told the list changed. A file with another root applies the
       default state after the toast "Invalid preset". Returns true when a state was applied.
    */
    bool loadPreset (int index);

    /** loadPreset of the index a request holds, taken from it (leaving -1) under the processor's
        state lock, so that a host restore, which clears the request under that lock, either comes
        first or waits for the load. A negative index is no request: nothing happens. */
    bool loadRequestedPreset (std::atomic<int>& request);

    /** Tells the listeners what loads and drops on other threads left for them: each notice
        once, presetLoaded with the current preset. Message thread. */
    void handOverListenerNotices();

    /** Load the preset before or after the current one. A preset whose file vanished or broke
        since the scan is reported, leaves the list and is stepped past to the next one in that
        direction. False when nothing was loaded. */
    bool loadPreviousPreset();
    bool loadNextPreset();

    /** Loads a preset drawn from the whole list; does nothing on an empty list. */
    bool loadRandomPreset (juce::Random& random = juce::Random::getSystemRandom());

    /** Loads the first preset, from `index` on in steps of `step`, that can be loaded; stops at
        either end of the list. Presets that fail on the way leave the list, so the step counts
        the presets that are left. */
    bool loadFirstReadablePreset (int index, int step);

    PresetRecord getCurrentPreset() const;
    int getCurrentPresetIndex() const;

    /** The first record of the list, or the current one when the list is empty. */
    PresetRecord getFirstPreset() const;

    /** The record with that index; an index no record has gives an empty record and the
        error toast "Invalid preset index: " with the number. */
    PresetRecord getPresetByIndex (int index) const;

    /** Makes the first record with exactly that path current (the list's first record
        when none has it), without loading anything or telling listeners. */
    void setCurrentPresetByPath (const juce::String& path);

    bool presetNameExists (const juce::String& name) const;
    bool factoryPresetNameExists (const juce::String& name) const;
    bool userPresetNameExists (const juce::String& name) const;

    //==============================================================================
    /**
        Saves the current state as a preset: the text is made now, then the save file
        chooser asks for the location (the user folder and the name with ".tpre" to start
        with); when a file is chosen it gets the ".tpre" extension if it lacks it (when a
        file of that final name exists, the user is asked before it is replaced), is
        written through the safe path, both folders are rescanned, the saved file becomes
        current, "Preset saved" is shown and the listeners are told. A failed write keeps
        the old file and shows "Couldn't save preset! " with the reason.
    */
    void savePreset (juce::String name, juce::String description, juce::String categories,
                     juce::String author);

    /** The preset XML of the current state: "preset_path" removed, then "author",
        "description" and "categories" set on the root. The name is not stored. */
    std::unique_ptr<juce::XmlElement> createPresetXml (juce::String name, juce::String description,
                                                       juce::String categories, juce::String author);

    /** Stores the "Initial Patch" state; the processor calls it once its state is complete. */
    void captureDefaultState();

    /** The stored default state, or nullptr before captureDefaultState. */
    std::shared_ptr<const juce::XmlElement> getDefaultState() const { return defaultState; }

    /** Replaces how the save location is asked for (tests, other front ends). */
    void setSaveFileChooser (SaveFileChooser chooser);

    /** Replaces how the user is asked before a save replaces a file the dialog did not warn about. */
    void setReplaceConfirmation (ReplaceConfirmation confirmation);

    /**
        Writes preset text to a file through the safe path (temporary file, checked, then
        moved over the target), lone line feeds turned into CR LF. A failure leaves an
        existing file untouched and says why; a text larger than maxPresetFileSize fails
        before anything is written, since no scan would list it. The save and the bulk conversion use it.
    */
    juce::Result writePresetText (const juce::File& file, const juce::String& text) const;

    /** Replaces how preset files are written (tests simulate a full disk with it). */
    void setFileWriter (SafeFileWriter writer);

    /** The file with the ".tpre" extension: unchanged when it has it, corrected when it has
        it in another letter case, appended otherwise. */
    static juce::File withPresetExtension (const juce::File& chosenFile);

    static constexpr const char* presetExtension = ".tpre";

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    using FolderIdentity = std::pair<juce::uint64, juce::uint64>;

    static void collectPresetFiles (const juce::File& folder, std::set<FolderIdentity>& walkedFolders,
                                    juce::Array<juce::File>& found);
    juce::ValueTree scanPresetFolder (const juce::File& root, const juce::String& rootName);
    static void indexPresetNodes (const juce::ValueTree& node, juce::Array<PresetRecord>& list);
    static void sortPresetTree (juce::ValueTree node);
    static void addMenuLevel (juce::PopupMenu& menu, const juce::ValueTree& folderNode);
    void setCurrentPreset (const PresetRecord& record);
    bool findPresetByPath (const juce::String& path, PresetRecord& result) const;
    bool findPresetByIndex (int index, PresetRecord& result) const;
    bool loadPresetTakenUnderStateLock (const std::function<std::optional<int>()>& takeIndex);
    bool applyPreset (int index, bool& valuesHeldBack, PresetRecord& unreadable);
    /** True on the message thread; elsewhere leaves the notice for handOverListenerNotices. */
    static bool listenersHearNow (std::atomic<bool>& noticeDue);
    void dropUnreadablePreset (const PresetRecord& record);
    void publishPresets (const juce::ValueTree& newTree);
    bool findPresetByName (const juce::String& name, int factoryFilter) const;
    /** The saved state with the preset's texts; see TarnwickProcessor::createSavedState for
        forTextWriter. */
    juce::ValueTree createPresetTree (const juce::String& description, const juce::String& categories,
                                      const juce::String& author, bool forTextWriter);
    void launchSaveDialog (const juce::File& startingFile,
                           std::function<void (const juce::File&)> completion);
    void completeSave (const juce::File& chosenFile, const juce::String& presetText,
                       const PresetIndex::Listing& listing);
    void writeChosenPreset (const juce::File& presetFile, const juce::String& presetText,
                            const PresetIndex::Listing& listing);
    static void askToReplace (const juce::File& existingFile, std::function<void (bool)> completion);

    std::atomic<bool> factoryPresetsFound{false};
    const PresetFolders folders;
    const juce::String stateType;
    TarnwickProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    std::shared_ptr<const juce::XmlElement> defaultState;
    PresetRecord currentPreset;
    ToastManager* toasts;
    std::function<void (juce::ValueTree&)>& stateHook;
    juce::CriticalSection scanLock;
    mutable juce::CriticalSection listLock; // guards presets, presetList and currentPreset
    juce::ValueTree presets;
    juce::Array<PresetRecord> presetList;
    SaveFileChooser saveFileChooser;
    ReplaceConfirmation replaceConfirmation{askToReplace};
    SafeFileWriter fileWriter;
    std::unique_ptr<juce::FileChooser> saveChooser;
    juce::ListenerList<Listener> listeners;
    std::atomic<bool> loadedNoticeDue{false}, listChangedNoticeDue{false};

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace tarnwick
