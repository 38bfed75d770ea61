#pragma once

#include "import/Version1Preset.h"
#include "key/KeySignature.h"
#include "key/SharedKeySignature.h"
#include "midi/HeldNotePool.h"
#include "midi/InternalTransport.h"
#include "midi/PassedThroughNotes.h"
#include "midi/RetriggerAnchor.h"
#include "midi/RowMapper.h"
#include "midi/SoundingNoteCounts.h"
#include "midi/SwingStage.h"
#include "phrases/PhraseManager.h"
#include "processor/PendingMidiMessage.h"
#include "processor/SettingsTreeSnapshot.h"

#include <tarnwick_module/tarnwick_module.h>

/** The choices of "input_retrigger": what at the input restarts the current phrase. */
enum class InputRetriggerMode
{
    Off = 0,
    NoteOnAndOff,
    NoteOn,
    NoteOff,
    AllNotesOff
};

/**
    The plug-in instance: the frame's processor with the product's 37 host parameters,
    the phrase manager with its twelve phrase players, and the per-block MIDI road: held
    notes, keyswitches, phrase playback, row mapping, latch, velocity effects, swing, key
    lock, output range and passthrough.

    Threads. processMidi and everything on the per-block road run on the audio thread.
    The editor's requests (panic, the pending message, phrase selection, key signature,
    swing rate, output reset) are written on the message thread and picked up by the
    next block; each crosses as one atomic value. parameterChanged runs on the thread
    that changed the parameter (the audio thread for host automation). The state hooks
    run on the thread of the frame operation that calls them.

    Created by the format wrappers through createPluginFilter (the wrapper owns it), by
    the version-1 bulk conversion on its worker thread and, in tests, with temporary
    frame locations.
*/
class Riffloom2AudioProcessor : public tarnwick::TarnwickProcessor,
                                public mirel::AdvancedSequenceManager::Listener,
                                public mirel::SwitchableSequencePlayer::Listener,
                                public juce::ValueTree::Listener
{
public:
    explicit Riffloom2AudioProcessor (
        const tarnwick::FrameLocations& frameLocations = tarnwick::FrameLocations::getSystemLocations());
    ~Riffloom2AudioProcessor() override;

    static constexpr int numPhrases = 12;
    static constexpr int numKeyswitches = 12;

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The per-block MIDI road; the block's output replaces its input. An input event at or past
        the block's end counts at its last sample; a block of no samples writes nothing, and what
        came in with it counts at the next block's first sample. Audio thread. */
    void processMidi (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;

    /** A block the host bypasses takes the road of "enable" off: the input passes and what the
        phrases sound is released. While "enable" is on, the held notes and the latch follow the
        keys meanwhile, so the phrase plays over the keys still down when the bypass ends; what
        went out through it is released as it ends. Audio thread. */
    void processMidiBypassed (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    // State hooks, called by the frame around host saves and restores and by the preset manager.

    /** Removes "playback" and "settings": presets and the default state hold neither. */
    void stripNonPresetState (juce::ValueTree& stateCopy, bool isInitialPatch) override;

    /** Writes the phrases, rows, controller types, key signature, swing rate and the three
        settings trees into the copy of the state being saved. */
    void saveStateToTree (bool forPreset, bool isInitialPatch) override;

    /** Keeps "swing_amount", "lock_to_key", "keyswitch_enable" and "keyswitch_range" for
        the coming preset load. */
    void rememberGlobalParameters (bool forPreset, bool isInitialPatch) override;

    /** Reads everything back; a preset load restores the four remembered parameters and
        keeps the key signature, swing rate and settings trees as they were. */
    void loadStateFromTree (bool forPreset, bool isInitialPatch) override;

    void stateSaved (bool forPreset, bool isInitialPatch) override;

    /** "sequences" (its first 12 children), "riffloom_rows", "controller_types", "playback" with
        "key_signature" and "swing", "settings" with the properties of "piano_roll" and
        "editor_settings", "generation" with "generation". */
    bool keepsStatePart (juce::ValueTree& parent, juce::ValueTree& element) override;
    bool takesStatePartChildren (const juce::ValueTree& element) override;
    void takeStatePartChild (juce::ValueTree& element,
                             const tarnwick::OutsideXmlReader::TakenChild& child) override;

    //==============================================================================
    // Requests of the editor and the rest of the product.

    /** Raises "internal" by 0.001 (back to 0 when it would reach 1), so the host marks the
        project as changed. On the message thread while the host's run loop drives it, and for a
        temporary processor on its own thread, at once; on any other thread but the audio thread,
        it leaves the ping for the thread that tells the host (see handleDeferredRequests).
        Nothing during a host restore: the host is setting the state itself. */
    void pingHost();

    /** While one lives, writes into the piano-roll settings are the window taking over what the
        state holds (it opens, or takes over restored trees), not a change by the user: they ping
        nothing. Message thread. */
    class ScopedSettingsAdoption
    {
    public:
        explicit ScopedSettingsAdoption (Riffloom2AudioProcessor& p)
            : processor (p)
        {
            ++processor.settingsAdoptions;
        }

        ~ScopedSettingsAdoption() { --processor.settingsAdoptions; }

    private:
        Riffloom2AudioProcessor& processor;

        JUCE_DECLARE_NON_COPYABLE (ScopedSettingsAdoption)
    };

    /** The ends the output-range clipper applies, low first. Any thread. */
    std::pair<int, int> getOutputRange() const noexcept
    {
        return {rangeClipper.getLow(), rangeClipper.getHigh()};
    }

    /** Makes the keyswitch table follow "keyswitch_range": phrase i on note
        12 x range + i. Notes above 127 never match. Any thread. */
    void updateKeyswitchTable();

    /** The keyswitch table as it stands: 12 entries, phrase i first. */
    juce::Array<mirel::KeyswitchEntry> getKeyswitchTable() const;

    /** The phrase's name, or its number 1 to 12 as text when it has none. Message thread. */
    juce::String getPhraseDisplayName (int phraseIndex) const;

    /** Makes the phrase current and requests an output reset. Message thread. */
    void selectPhrase (int phraseIndex);

    /** Replaces the key signature as a whole, pings the host and requests an output reset.
        Message thread. */
    void setKeySignature (const KeySignature& newKeySignature);
    KeySignature getKeySignature() const;

    /** 1 = "1/32" (0.25 beat), 2 = "1/16" (0.5 beat), anything else a 1-beat period; pings the
        host. Message thread. */
    void setSwingRate (int rateCode);
    int getSwingRate() const noexcept { return swing.getRate(); }

    /** The next block sends only this message (1 to 7 bytes), replacing one not yet sent.
        Returns false for a longer message, which is not sent. */
    bool setPendingMessage (const juce::MidiMessage& message);

    /** The next block sends note-offs for everything and clears the held and sounding notes. */
    std::atomic<bool> panicRequested{false};

    /** What the editor shows that can change on the audio thread. The processor raises these (on
        any thread, without allocating or posting) and the editor's timer takes them down, so no
        call from the audio thread ever reaches a window. */
    struct EditorFlags
    {
        std::atomic<bool> phraseSwitched{false};        ///< the current phrase changed
        std::atomic<bool> keyswitchRangeChanged{false}; ///< "keyswitch_range" changed
    };
    EditorFlags editorFlags;

    /** Rebuilds "generation" with one "cc_generator" child per controller type, keeping the
        settings of the existing children by position. Message thread. */
    void updateGenerationSettings();

    /** Makes a version-1 preset's phrases, controller types, rows and fill flag current; an
        invalid record shows an error toast and changes nothing. The thread that owns this
        processor (the message thread, or the bulk conversion's worker). */
    void importVersion1Preset (Version1Preset preset);

    //==============================================================================
    // Listener operations.

    void sequenceManagerChanged (int index, void* source) override;
    void currentSequenceSwitched (mirel::SwitchableSequencePlayer*) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    //==============================================================================
    PhraseManager& getPhraseManager() noexcept { return phraseManager; }
    juce::MidiKeyboardState& getInputKeyboardState() noexcept { return inputKeyboardState; }
    juce::MidiKeyboardState& getOutputKeyboardState() noexcept { return outputKeyboardState; }
    juce::ValueTree& getPianoRollSettings() noexcept { return pianoRollSettings; }
    juce::ValueTree& getEditorSettings() noexcept { return editorSettings; }
    juce::ValueTree& getGenerationSettings() noexcept { return generationSettings; }

private:
    // The members below are built in this order; the editor reaches most of them through the
    // accessors above.
    PhraseManager phraseManager;

public:
    /** Choice texts of "keyswitch_range": entry i names the octave of notes 12 i to 12 i + 11. */
    const juce::StringArray keyswitchRangeNames;

    /** Choice texts of "input_retrigger", in InputRetriggerMode order. */
    const juce::StringArray inputRetriggerNames;

private:
    /** The raw values the audio thread reads each block, looked up once. */
    struct RawParameters
    {
        std::atomic<float>* enable = nullptr;
        std::atomic<float>* keyswitchEnable = nullptr;
        std::atomic<float>* keyswitchHold = nullptr;
        std::atomic<float>* keyswitchRetrigger = nullptr;
        std::atomic<float>* keyswitchRange = nullptr;
        std::atomic<float>* inputRetrigger = nullptr;
        std::atomic<float>* inputCcPassthrough = nullptr;
        std::atomic<float>* lockToKey = nullptr;
        std::atomic<float>* dawTransportOnly = nullptr;
        std::atomic<float>* notePassthrough = nullptr;
        std::atomic<float>* velocityPassthrough = nullptr;
        std::atomic<float>* notePassthroughScale = nullptr;
        std::atomic<float>* noteOutputRangeLow = nullptr;
        std::atomic<float>* noteOutputRangeHigh = nullptr;
    };

    /** The parameters that a preset load leaves as they were. */
    static constexpr const char* globalParameterIds[] = {"swing_amount", "lock_to_key", "keyswitch_enable",
                                                         "keyswitch_range"};

    void createParameters();
    void cacheParameters();
    static bool isOn (const std::atomic<float>* raw) noexcept { return juce::roundToInt (raw->load()) != 0; }

    // Per-block steps, audio thread.
    void processRoad (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi, bool enabled, bool followKeys);
    juce::MidiBuffer& takeInput (juce::MidiBuffer& midi, int numSamples);
    void panic (juce::MidiBuffer& destination);
    void bypass (juce::AudioBuffer<float>& audio, const juce::MidiBuffer& input,
                 juce::MidiBuffer& destination, bool followKeys);
    void processEnabled (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi,
                         juce::MidiBuffer& destination);
    void takeRequests();
    void takePassthroughNotes (const juce::MidiBuffer& input, bool isPlaying, bool keyswitchesOn);
    void resetOutput (juce::MidiBuffer& destination, bool updateKeyboard);
    void refreshKeyswitchTable() noexcept;
    void updatePlayPosition (juce::AudioPlayHead::PositionInfo& position, bool& hostIsPlaying,
                             const juce::MidiBuffer& input, int numSamples);
    void applyInputRetrigger (juce::AudioPlayHead::PositionInfo& position, const juce::MidiBuffer& input);
    void takeKeyswitchEvents (juce::MidiBuffer& input, bool keyswitchesOn);
    bool isKeyswitchKey (const juce::uint8* noteData) const noexcept;
    void playBlock (juce::AudioBuffer<float>& audio, const juce::AudioPlayHead::PositionInfo& position,
                    bool jumped, juce::MidiBuffer& destination);
    void clipOutputRange();

    // State, see the hooks.
    juce::ValueTree getChildAtPath (const juce::String& path);
    void putChildAtPath (const juce::ValueTree& tree, const juce::String& path);
    void writeSequences();
    void readSequences();
    void restoreKeySignature (const KeySignature& key);

    juce::ValueTree editorSettings;
    juce::ValueTree generationSettings;
    juce::MidiKeyboardState inputKeyboardState;
    juce::MidiKeyboardState outputKeyboardState;
    std::atomic<int> pendingOutputReset{0};
    PendingMidiMessage pendingMessage;
    juce::ValueTree pianoRollSettings;

    // What a host save reads instead of the two trees the editor writes on the message thread.
    SettingsTreeSnapshot editorSettingsSnapshot{editorSettings};
    SettingsTreeSnapshot pianoRollSettingsSnapshot{pianoRollSettings};
    SettingsTreeSnapshot generationSettingsSnapshot{generationSettings};
    RetriggerAnchor retriggerAnchor;

    // The keyswitch table is fully given by its first note, which crosses as one atomic
    // value; the audio thread keeps its own copy of the table in step with it.
    std::atomic<int> keyswitchBaseNote{24};
    juce::Array<mirel::KeyswitchEntry> keyswitchTable;
    int keyswitchTableBase = -1;

    // The keys down as keyswitches, which come up as keyswitches whatever the table says by then;
    // the phrases (one bit each) whose keyswitch came up while the plug-in was switched off.
    mirel::HeldKeyswitches heldKeyswitches;
    int keyswitchesReleasedWhileOff = 0;

    // The message thread's key signature (with its name), and what the audio thread snaps to.
    KeySignature keySignature;
    mutable juce::SpinLock keySignatureLock;
    SharedKeySignature sharedKeySignature;

    SwingStage swing;
    InternalTransport internalTransport;
    bool hostWasPlaying = false;
    bool internalWasActive = false;
    bool internalActive = false;
    juce::Array<juce::MidiMessage> inputControllers;
    mirel::NoteLatcher noteLatcher;

    // Random rows and the velocity randomiser draw on the audio thread; a generator of their own
    // keeps them off the process-wide one that message-thread code also draws from.
    juce::Random liveRandom;
    HeldNotePool heldNotes;
    RowMapper rowMapper;
    SoundingNoteCounts outputNotes;
    PassedThroughNotes passedNotes;
    mirel::NoteRangeClipper rangeClipper;
    mirel::VelocityRandomiser velocityRandomiser;
    mirel::VelocityScaler velocityScaler;
    juce::PropertySet globalParameterCache;

    RawParameters raw;
    juce::RangedAudioParameter* internalParameter = nullptr;

    // The audio thread's own view of the requests and the transport.
    KeySignature audioKeySignature;
    bool lockInUse = false;
    bool outputResetDue = false;
    bool wasEnabled = true;
    bool keysFollowed = true; ///< the held notes and the latch saw the last block's keys
    bool retriggered = false;
    mirel::TransportClock jumpClock;

    // Working storage of the audio thread, sized up front.
    juce::MidiBuffer generated, block, output, scratch, retriggerScan, soundingReleases, passthroughOutput,
        jumpReleases, followedKeys, blockInput;

    // What came in with blocks of no samples, for the next block's first sample.
    juce::MidiBuffer heldOverInput;

    juce::Array<mirel::KeyswitchEvent> keyswitchEvents;
    juce::MidiBuffer keyswitchScratch;

    /** Hands the host what the audio thread, the parameter callbacks and the host's own threads
        left for it (see handleDeferredRequests): a ping, and moving an output-range parameter that
        the other one pushed along (the clipper has both ends at once; no parameter callback sets
        another parameter). */
    void handOverProductNotifications() override;
    void raiseInternal();

    std::atomic<bool> hostPingRequested{false};

    // Read on the host's thread too, when a restore there writes the piano-roll settings.
    std::atomic<int> settingsAdoptions{0};
    std::atomic<bool> outputRangeMoved{false};

    /** The timer behind handleDeferredRequests. A callback may be running on the message thread
        while the host destroys the processor on its own: the destructor waits for it under the
        lock and leaves the timer itself to be deleted on the message thread, after it. */
    struct DeferredRequests final : juce::Timer
    {
        void timerCallback() override
        {
            const juce::ScopedLock sl (lock);

            if (owner != nullptr)
                owner->handleDeferredRequests();
        }

        juce::CriticalSection lock;
        Riffloom2AudioProcessor* owner = nullptr;
    };

    std::shared_ptr<DeferredRequests> deferredRequests = std::make_shared<DeferredRequests>();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Riffloom2AudioProcessor)
};
