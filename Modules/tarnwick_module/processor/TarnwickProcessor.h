#pragma once

namespace tarnwick
{
/**
    The maker's product-independent processor base. It owns the host parameter tree,
    the toasts, the presets, the frame settings file and a share of the process's
    logger; answers the host's questions (name, MIDI, tail, buses, programs); writes and
    reads the host state chunk; and hands each audio block to processMidi (to
    processMidiBypassed while the host bypasses the plug-in).

    A product derives from it, passes its buses and (for tests) its locations to the
    constructor, creates its parameters with the add...Parameter operations, overrides
    the state hooks and processMidi, and calls initialiseState as the last step of its
    own constructor.

    Host programs are the presets: selecting one loads it, except within 1000 ms after a
    host state restore (hosts re-send the old program right after restoring a project).

    Threads: processBlock on the audio thread (it never takes the state lock); state and
    program calls on whatever thread the host uses, save and restore serialised by the
    state lock; preset operations on the message thread. A program the host selects on its
    audio thread is loaded by another thread (see setCurrentProgram). Lock order: the state
    lock, then the preset manager's list lock, the parameter tree's lock and the product's.
*/
class TarnwickProcessor : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Called with the incoming state tree just before it replaces the current state. */
    using StateLoadedCallback = std::function<void (juce::ValueTree&)>;

    /** A function that turns a plain parameter value into its text. */
    using ValueToText = std::function<juce::String (float)>;

    /** A function that turns a text into a plain parameter value. */
    using TextToValue = std::function<float (const juce::String&)>;

    explicit TarnwickProcessor (const BusesProperties& buses,
                                const FrameLocations& locations = FrameLocations::getSystemLocations());
    ~TarnwickProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;

    /** Tells the host first what other threads left for it, when the message thread is not the
        host's (see handleDeferredRequests), and the restored values after a restore that followed
        a load off the message thread (see setStateInformation); then hands the buffers to
        processMidi. The audio is never touched here. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;

    using juce::AudioProcessor::processBlockBypassed;

    /** The host's bypass (the VST3 wrapper's own "Bypass" parameter, as the processor has none):
        the same as processBlock, but the buffers go to processMidiBypassed. Audio thread. */
    void processBlockBypassed (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    /** The preset count. */
    int getNumPrograms() override;

    /** The current preset's index. */
    int getCurrentProgram() override;

    /**
        Loads that preset, unless within 1000 ms after the last host state restore. On a thread
        that processes audio (a host may select the program there, inside its process call) it
        only leaves the index for another thread, which loads it as a call on the host's own
        thread would: the host's message thread while a window is open (its components listen to
        the load; see handleDeferredRequests), otherwise the program load thread, within a few
        milliseconds. The preset then takes
        effect at the first block that starts after its load; a host restore before that cancels
        it. Any thread; on the audio thread without a lock or an allocation.
    */
    void setCurrentProgram (int index) override;

    /** The name of the preset with that index (an unknown index shows an error toast). */
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /**
        Writes the host chunk: the saved state (see createSavedState), then "preset_path" (the
        current preset's file) and "version" on it, as the framework's binary XML.
    */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /**
        The state as a save writes it: a copy of the parameter state (values flushed, taken under
        the tree's lock) that the product's save hook writes into (see getStateTree), for a preset
        or the default state without what stripNonPresetState removes. The live tree is left as it
        is. With forTextWriter the copy may hold nodes that XmlTextWriter alone can write (see
        savesForTextWriter); only that writer may then write it. Takes the state lock.
    */
    juce::ValueTree createSavedState (bool forPreset, bool isInitialPatch, bool forTextWriter);

    /**
        Restores a host chunk. A chunk that is too short, has the wrong magic or length,
        does not parse or carries another root is ignored; the 1000 ms program guard
        starts in any case. The new state is built whole before it replaces the current one
        (see readStateTree; the product's load hook reads and completes it first), so no other
        thread ever meets a state tree that this thread is still changing. The preset named by
        "preset_path" becomes current without being loaded; then the restore broadcaster sends
        its change message. A program the audio thread asked for and not yet loaded is cancelled.
        When a preset load off the message thread left its values queued for the host since the
        last block (the framework's wrapper hands them over with the next one), the next block
        hands every restored value over after them, so the host keeps the restored ones.
    */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** True while a host state restore runs, on any thread. Nothing tells the host about a change
        meanwhile: the host is setting the state itself. */
    bool isRestoringState() const noexcept { return restoresRunning.load() > 0; }

    /**
        The state tree of a chunk's or preset's text, with only the parts this product knows: the
        root's "version", "preset_path", "author", "description" and "categories", one "PARAM"
        child per parameter of the tree (the last one of an id wins, as it would in the
        framework's tree) and what keepsStatePart keeps. It is built straight from the text
        (see OutsideXmlReader::parseTree) and anything else, however much of it, is never
        built, so a save afterwards is the size of a normal state again. The root's type is
        made lower case; an invalid tree when the text is refused.
    */
    juce::ValueTree readStateTree (const juce::String& text);

    /** The part of a state tree an element being read belongs to: the root's child that is the
        element or holds it (see keepsStatePart). */
    static juce::ValueTree getStatePart (const juce::ValueTree& parent, const juce::ValueTree& element);

    /** Mono/mono or stereo/stereo: equal, non-empty main buses of at most 2 channels. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The frame's listener does nothing; products override it. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    // State hooks. The frame calls them; their defaults do nothing.

    /** Removes from a copy of the state what a preset or the default state must not hold. */
    virtual void stripNonPresetState (juce::ValueTree& stateCopy, bool isInitialPatch);

    /** Writes the product's own data into the copy of the state being saved (see getStateTree). */
    virtual void saveStateToTree (bool forPreset, bool isInitialPatch);

    /** Keeps aside what must survive the coming load; called first by every load. */
    virtual void rememberGlobalParameters (bool forPreset, bool isInitialPatch);

    /** Called after the state was saved (host chunk, preset file or default state). */
    virtual void stateSaved (bool forPreset, bool isInitialPatch);

    /** Reads the product's data back from the state tree (see getStateTree): a host restore calls
        it on the new tree before that replaces the current one, a preset load after. */
    virtual void loadStateFromTree (bool forPreset, bool isInitialPatch);

    /** Whether an element inside a state root is part of the state as the product reads it back,
        decided while the text is read (see OutsideXmlReader::TreeFilter, which also says what
        the hook may change): asked for every element inside the root except the "PARAM"
        children and what they hold. Of the root's children, the frame keeps the first of each
        type only. Deeper than the children of the root's children, the answer must depend on the
        parent alone: it is asked for the first child of each parent and kept for the others.
        The frame's default keeps none. */
    virtual bool keepsStatePart (juce::ValueTree& parent, juce::ValueTree& element);

    /** Whether the children of an element keepsStatePart kept are handed to takeStatePartChild
        one by one instead of being built into the tree (see OutsideXmlReader::TreeFilter): the
        product then keeps what it reads of them with the element. The frame's default: never. */
    virtual bool takesStatePartChildren (const juce::ValueTree& element);

    /** One child of an element takesStatePartChildren chose, complete (see
        OutsideXmlReader::TreeFilter::takeChild). */
    virtual void takeStatePartChild (juce::ValueTree& element, const OutsideXmlReader::TakenChild& child);

    /** The product's work on one block; the same buffers processBlock was given. Audio thread. */
    virtual void processMidi (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) = 0;

    /** The product's work on a block the host bypasses. The frame's default is the framework's:
        the MIDI passes untouched, so a product that sounds notes of its own overrides it to
        release them. Audio thread. */
    virtual void processMidiBypassed (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi);

    //==============================================================================
    /** True when the parameter's raw value, rounded to the nearest whole number, is not 0.
        The id must exist. */
    bool getBoolParameter (const juce::String& parameterID) const;

    /** The rounded value followed directly by the unit: 12.6 with "%" gives "13%". */
    static juce::String floatValueToText (float value, const juce::String& unit);

    /** The normalised values of all host parameters, in the host's order. */
    std::vector<float> getParameterValues() const;

    /**
        Tells the host which parameters a preset load changed, so its view of them (its
        automation lanes, generic controls, what a hosted parameter's value reads) follows,
        and updates the host's display. On the message thread the wrappers saw the changes
        as they happened. A load made inside a host call on another thread leaves the
        changed parameters for the thread that tells the host (see handleDeferredRequests),
        which sends their values as they are then; the call does not wait for it, as that
        thread may be the one that called. Any thread except the audio thread.
    */
    void announceParameterValues (const std::vector<float>& valuesBefore);

    /**
        Notes whether the message thread is the host's (a run loop of the host drives it: its
        editor is open, or this is the standalone application); when it is, hands the host what
        other threads left for it. Until a host attaches a run loop, the framework's wrappers
        run the message thread on a private thread of their own, on which nothing may call into
        the host: the host may be restoring or destroying the instance right then. The audio
        thread hands these over instead, at the start of its next block, so the host hears them
        as that block's parameter changes. Nothing is handed over during a host restore. On the
        host's message thread this also loads a program the audio thread asked for. The
        product's timer calls this about 30 times a second; tests may call it directly.
        Message thread.
    */
    void handleDeferredRequests();

    /** Reads every parameter child's ("PARAM") value of a state tree about to be loaded with a
        number reader that cannot overflow and stores it as a number within the parameter's
        range; a value that is not a finite number (a chunk or preset can say "nan" or "inf")
        gets the parameter's default, so that nothing downstream ever computes with it. */
    static void replaceNonFiniteParameterValues (juce::ValueTree& state,
                                                 juce::AudioProcessorValueTreeState& parameters);

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameters; }
    ToastManager& getToastManager() noexcept { return toasts; }
    PresetManager& getPresetManager() noexcept { return presetManager; }
    /** Held by host saves and restores and by preset loads and saves, so that none of them
        meets another halfway. */
    juce::CriticalSection& getStateLock() noexcept { return stateLock; }

    FrameSettingsFile& getSettingsFile() noexcept { return settingsFile; }
    const FrameLocations& getFrameLocations() const noexcept { return locations; }

    /** The frame's editor says when it opens (true) and closes (false): while one is open, a
        program the audio thread asked for is loaded on the message thread only, and the load
        thread comes by once the last one closes. Message thread. */
    void setEditorOpen (bool isOpen) noexcept
    {
        if ((openEditors += isOpen ? 1 : -1) == 0)
            programLoader.wake();
    }

    /** Sends a change message after every host state restore, once the current preset follows
        the restored state; its listeners hear it on the message thread, whichever thread the
        host restored on. Add and remove listeners on the message thread. */
    juce::ChangeBroadcaster& getRestoreBroadcaster() noexcept { return restoreBroadcaster; }

protected:
    /**
        Creates a parameter (version hint 1, no unit label, not discrete) and adds it to
        the parameter tree. An empty text function keeps the framework's default. With
        listen set, this processor listens to it through parameterChanged.
    */
    juce::RangedAudioParameter* addParameter (const juce::String& parameterID,
                                              const juce::String& displayName,
                                              juce::NormalisableRange<float> range, float defaultValue,
                                              ValueToText valueToText, TextToValue textToValue, bool listen,
                                              bool automatable, bool meta);

    /** A choice as a continuous parameter from 0 to choices - 1; its text is the choice
        at the rounded value (empty outside the list). */
    juce::RangedAudioParameter* addChoiceParameter (const juce::String& parameterID,
                                                    const juce::String& displayName,
                                                    const juce::StringArray& choices, int defaultIndex,
                                                    bool listen);

    /** A continuous parameter whose text is floatValueToText with the unit. */
    juce::RangedAudioParameter* addFloatParameter (const juce::String& parameterID,
                                                   const juce::String& displayName, float minimum,
                                                   float maximum, float defaultValue,
                                                   const juce::String& unit, bool listen);

    /** A switch as a continuous parameter from 0 to 1; on when the rounded value is not 0. */
    juce::RangedAudioParameter* addBoolParameter (const juce::String& parameterID,
                                                  const juce::String& displayName,
                                                  const juce::String& offText, const juce::String& onText,
                                                  bool defaultValue, bool listen);

    /**
        The last step of the product's constructor: gives the state its type and version,
        stores the "Initial Patch" state, raises "No factory presets found! ..." when the
        factory folder held no preset file, and calls parameterChanged once for every
        parameter with its current value, in creation order.
    */
    void initialiseState();

    /** The tree the save hook writes into and the load hook reads: during a save a copy of the
        state made for that save (see createSavedState), during a host restore the new state not
        yet handed over (neither writes the live tree), otherwise the live state. With the state
        lock held. */
    juce::ValueTree getStateTree() const
    {
        if (stateBeingSaved.isValid())
            return stateBeingSaved;

        return stateBeingLoaded.isValid() ? stateBeingLoaded : parameters.state;
    }

    /** Whether the save hook writes a copy that XmlTextWriter alone writes out (so it may hold
        ChildrenWrittenLater): a host chunk's or a preset file's. With the state lock held. */
    bool savesForTextWriter() const noexcept { return stateBeingSaved.isValid() && savedForTextWriter; }

    /** Hands the host the product's own notifications that other threads left for it, after the
        frame's (see handleDeferredRequests); never during a host restore. The frame's default
        has none. The host's message thread or the audio thread. */
    virtual void handOverProductNotifications();

    /** True on the message thread while a run loop of the host drives it. The wrappers' private
        message thread is a thread of this module's framework; a host's run loop (or the standalone
        application's) runs on a thread of its own. */
    static bool isHostsMessageThread();

    /** Stops the program load thread, waiting for a load in progress: the product calls it first
        in its destructor, as a load runs the product's hooks. */
    void stopProgramLoads();

    /** The millisecond counter the program guard compares with; tests may replace it. */
    virtual juce::uint32 getMillisecondCounter() const;

    const FrameLocations locations;

private:
    // First in, last out: everything below may log while it is built or destroyed.
    TarnwickLogger::SharedInstallation logger;

protected:
    ParameterTree parameters;
    ToastManager toasts;
    StateLoadedCallback stateLoadedCallback;
    PresetManager presetManager;
    FrameSettingsFile settingsFile;

private:
    /** Around every block the host processes: notes that this thread processes audio, and
        hands the host what other threads left for it (see processBlock). */
    void beginBlock();
    void endBlock();
    void handOverHostNotifications();
    void handOverRestoredValues();
    void loadRequestedProgram();
    bool isAudioThread() const noexcept;

    // Sized once the parameters exist; an entry is set while that parameter's value waits to be
    // sent to the host.
    std::vector<std::atomic<bool>> announcementsPending;
    std::atomic<bool> anyAnnouncementPending{false};

    // Set by a load off the message thread, whose values the wrapper queues for the host's next
    // block, and cleared when a block starts; a restore meanwhile makes the restored values due.
    std::atomic<bool> loadValuesQueued{false}, restoredValuesDue{false};

    // The index of a program the audio thread asked for and nobody loaded yet; -1 for none.
    std::atomic<int> requestedProgram{-1};
    std::atomic<int> openEditors{0};

    // The thread the message manager ran on at the last look; the audio thread compares with it
    // without asking the message manager (that takes its lock).
    std::atomic<juce::Thread::ThreadID> messageThreadId{nullptr};

    // Whether the message thread was the host's at the last handleDeferredRequests: the audio
    // thread must not ask (that takes the message manager's lock).
    std::atomic<bool> messageThreadIsHosts{false};

    juce::CriticalSection stateLock;
    juce::ChangeBroadcaster restoreBroadcaster;
    juce::ValueTree stateBeingSaved, stateBeingLoaded;
    bool savedForTextWriter = false;
    std::atomic<int> restoresRunning{0};
    juce::StringArray listenedParameterIds;
    std::atomic<bool> stateWasRestored{false};
    std::atomic<juce::uint32> lastStateRestoreTime{0};

    // Last: it runs the load hooks of everything above. An open window's components listen to the
    // load, so the message thread loads instead.
    ProgramLoadThread programLoader{[this]
                                    {
                                        if (openEditors.load() == 0)
                                            loadRequestedProgram();
                                    }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickProcessor)
};
} // namespace tarnwick
