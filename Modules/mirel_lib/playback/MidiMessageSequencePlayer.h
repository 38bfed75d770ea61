#pragma once

namespace mirel
{
/** Plays one rendered phrase (see PreparedRendering and PassRenderer: windows of a
    pass in ticks at 960 per quarter note) as an endless or counted loop locked to the
    host's timeline.

    It plays one window and holds a few more queued behind it: the rest of the pass, then
    the passes after it, which another thread renders while this one plays, so every pass
    can sound different. At a window end or loop boundary the audio thread only swaps
    pointers. When no pass waits at a loop boundary and the pass just played is one whole
    window, it is played again: the loop goes on without a gap, only that pass repeats its
    random draws. When the window for the playhead is not there (after a jump outside what
    is held, or when the renderer fell behind), the player stays silent and asks, through
    takeSeekRequest, for a pass rendered from that tick. The loop count and the loop length
    come with the windows.

    Threads: renderNextBlock and restart run on the audio thread and take no lock, do not
    allocate and free nothing: windows arrive through an atomic slot (setSequenceNow,
    startChainAt) and a fixed queue (appendWindow, setPendingSequence), both filled by one
    other thread at a time, and those the audio thread is done with go into a fixed ring
    that freeRetired empties on another thread, once no reader of getCurrentSequence can
    still hold them. Whenever the audio thread leaves work for the queueing thread (a window
    taken from the queue, a seek request, windows to free) it posts to that thread's wake
    signal, which never blocks. Listener calls happen on the audio thread. The sample rate,
    the playback options and the loop position cross as atomics.
*/
class MidiMessageSequencePlayer
{
public:
    /** Called on the audio thread. Must not block; anything for the message thread is
        raised as a flag. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A new pass has just become current. */
        virtual void sequenceSwapped (MidiMessageSequencePlayer* player) = 0;

        /** The loop wrapped inside the block just rendered. */
        virtual void sequenceLooped (MidiMessageSequencePlayer*) {}
    };

    /** How a fractional sample offset becomes an integer. */
    enum RoundingMode
    {
        roundUp = 1,
        roundDown = 2,
        roundNearest = 3
    };

    /** Windows that can wait behind the one playing. */
    static constexpr int queueCapacity = 2;

    /** The most late events one block sends at its start (after a window that came late, or
        a small gap between blocks): the newest go, so in the densest phrase the last two ticks,
        with every note still sounding and the lanes' latest values, and the rest of the MIDI
        road handles them within a tenth of a short block's time. */
    static constexpr int maxLateEvents = 512;

    /** hostType is the framework's detection of the host application; tests can
        pass another one. */
    explicit MidiMessageSequencePlayer (
        juce::PluginHostType::HostType hostType = juce::PluginHostType().type);

    /** Renders one block into out. keyswitchOnOffset and keyswitchOffOffset are the
        sample offsets of the first keyswitch press and of the release of this
        phrase's keyswitch in the block (the one after the press, when there is one), each -1
        when there is none. keyswitchUpAtEnd tells whether this phrase's key is up at the block's
        end (its own last movement in the block's order is a release): with a press or a release
        in the block it decides whether the keyswitch is held from then on, also while the
        transport is stopped. Audio thread. */
    void renderNextBlock (juce::MidiBuffer& out, int numSamples,
                          const juce::AudioPlayHead::PositionInfo& position, int keyswitchOnOffset,
                          int keyswitchOffOffset, bool keyswitchUpAtEnd);

    /** This phrase's keyswitch came up while another phrase played: it is not held when this
        one plays again. Audio thread. */
    void endKeyswitchHold() noexcept { keyswitchHeld = false; }

    /** Makes the window (of a new phrase) current from the next block, releasing this
        player's sounding notes first and counting the passes anew; the loop length and
        loop count are read from it. Windows still queued are dropped. The queueing thread. */
    void setSequenceNow (juce::MidiMessageSequence wholePass);
    void setSequenceNow (std::unique_ptr<PreparedRendering> rendering);

    /** Like setSequenceNow for a window of the same phrase rendered from a later tick
        (answering a seek request): the sounding notes are released, the pass count goes on. */
    void startChainAt (std::unique_ptr<PreparedRendering> rendering);

    /** Queues the window that follows the last one given (the rest of the pass, or the next
        pass). Refused (false) when the queue is full. The queueing thread. */
    bool appendWindow (std::unique_ptr<PreparedRendering> rendering);

    /** Queues a whole pass for the next loop boundary, replacing what still waits. A
        rendering whose loop length differs from the current one is not queued, and drops
        what waits. The queueing thread. */
    void setPendingSequence (juce::MidiMessageSequence wholePass);
    void setPendingSequence (std::unique_ptr<PreparedRendering> rendering);

    /** True while the queue has room for another window. Any thread, lock-free. */
    bool wantsWindow() const noexcept;

    /** True once after the audio thread found no window for the playhead: tick then holds
        where it wants a pass rendered from, chain the run it was playing. Any thread. */
    bool takeSeekRequest (double& tick, int& chain) noexcept;
    bool hasSeekRequest() const noexcept { return seekRequested.load(); }

    /** The run of windows the next appendWindow continues. */
    int getChain() const noexcept { return acceptedChain.load(); }

    /** The signal the queueing thread sleeps on: posted whenever there is work for it. Set
        before blocks are rendered; null for none. */
    void setWakeSignal (WakeSignal* signal) noexcept { queueingThreadWake = signal; }

    /** Frees the windows the audio thread is done with. The queueing thread;
        setSequenceNow and the other calls that queue call it too. */
    void freeRetired();

    /** Restarts the pass count and swaps in the next pass now (input retrigger). Audio
        thread. */
    void restart();

    /** Taken by the next block. Any thread. */
    void setSampleRate (double newSampleRate);

    /** A copy of the window being played, or of the one given to setSequenceNow that
        the next block plays. Not the audio thread. */
    juce::MidiMessageSequence getCurrentSequence() const;

    /** The position inside the loop, in ticks, at the start of the last rendered
        block. Lock-free; the editor draws its playhead from it. */
    float getLoopPosition() const noexcept { return loopPosition.load(); }

    /** Where the next block should start, in ticks of the host timeline (not wrapped into any
        loop), so that a phrase of another length can be started where the playhead is in its
        own loop. A phrase given by setSequenceNow follows the host timeline, whatever a keyswitch
        retrigger moved the loop start of the one before to. While stopped, the host's position.
        Lock-free. */
    double getNextBlockTick() const noexcept { return nextBlockTick.load(); }

    /** Any thread, lock-free. */
    void setPlaybackOptions (PlaybackOptions newOptions) noexcept;
    PlaybackOptions getPlaybackOptions() const noexcept;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** The loop length and count of the rendering given last to setSequenceNow (the one
        played from the next block on). Any thread. */
    double getLoopLength() const noexcept { return acceptedLength.load(); }
    int getMaxLoops() const noexcept { return acceptedMaxLoops.load(); }
    int getLoopsPlayed() const noexcept { return loopsPlayedShared.load(); }

    /** True while a window of the current run waits in the queue. The audio thread, or the
        queueing thread. */
    bool hasPendingSequence() const noexcept;

    static constexpr double defaultLoopLength = 15360.0;

    virtual ~MidiMessageSequencePlayer();

private:
    void startChain (std::unique_ptr<PreparedRendering> rendering, bool replacesPhrase);
    const PreparedRendering* peekQueued() noexcept;
    const PreparedRendering* takeQueued() noexcept;
    void makeCurrent (const PreparedRendering* next) noexcept;
    bool applyPendingSequence();
    bool takeContinuation() noexcept;
    void takeIncomingNow();
    bool retire (const PreparedRendering* rendering) noexcept;
    bool canRetire (int count) const noexcept;
    void discard (const PreparedRendering* rendering);
    void requestSeek (double tick) noexcept;
    void wakeQueueingThread() const noexcept;
    void resetCounters();
    void locate (double tick);
    const juce::MidiMessage* eventAt (double upTo) noexcept;
    int getSampleOffset (double samples) const;
    void addEventToBuffer (MidiBufferAppender& buffer, const juce::MidiMessage& message, int sampleOffset);

    /** Adds the events carried from the last block at the block start, unless it jumped. */
    void addCarriedEvents (MidiBufferAppender& buffer, bool jumped);

    /** Adds the events due before tick at the block start: they are late. At most
        maxLateEvents go: a block carries no more. Notes that start and end among them are
        left out (see LateNotePairs). */
    void addLateEvents (MidiBufferAppender& buffer, double tick);
    void sendLateEvents (MidiBufferAppender& buffer);

    /** Moves past the oldest of the events due before tick, so that at most maxLateEvents are
        left: a note sent late then still gets its note-off, and the lanes their latest values. */
    void dropOldestLateEvents (double tick);
    void flush (MidiBufferAppender& buffer, int sampleOffset)
    {
        tracker.sendAllNotesOff (buffer, sampleOffset);
    }
    void appendBlockTo (juce::MidiBuffer& out);

    // Audio thread's own state.
    double sampleRate = 44100.0;
    int roundingMode = roundUp;
    const PreparedRendering* current = nullptr;
    double loopLength = defaultLoopLength;
    SoundingNoteTracker tracker;
    LateNotePairs latePairs;
    TransportClock clock;
    static constexpr int reservedCarriedEvents = 2048;
    juce::Array<juce::MidiMessage> carriedEvents;
    double lastEndPpq = -1.0;
    int nextEventIndex = -1; ///< into the current window; -1 until located
    bool allNotesOffPending = false;
    bool catchingUp = false;
    bool started = false;
    int maxLoops = -1;
    bool keyswitchHeld = false;
    bool silenced = false; ///< hold is on and its keyswitch up: no note starts
    int loopsPlayed = 0;
    double loopStartOffset = 0.0;
    juce::MidiBuffer blockBuffer;
    const juce::PluginHostType::HostType hostType;

    // Crossing between threads. The queue: the queueing thread writes at queueTail, the
    // audio thread takes at queueHead; windows of another run than acceptedChain are stale.
    std::array<std::atomic<PreparedRendering*>, queueCapacity> queue{};
    std::atomic<juce::uint32> queueHead{0}, queueTail{0};
    std::atomic<int> acceptedChain{0};
    int lastChain = 0; ///< the queueing thread's

    std::atomic<float> loopPosition{0.0f};
    std::atomic<double> nextBlockTick{0.0};
    std::atomic<int> options{0};
    std::atomic<double> requestedSampleRate{0.0};
    std::atomic<PreparedRendering*> incomingNow{nullptr};
    std::atomic<const PreparedRendering*> published{nullptr};
    std::atomic<bool> seekRequested{false};
    std::atomic<double> seekTick{0.0};
    std::atomic<int> seekChain{0};
    std::atomic<double> acceptedLength{defaultLoopLength};
    std::atomic<int> acceptedMaxLoops{-1};
    std::atomic<int> loopsPlayedShared{0};
    mutable std::atomic<int> readers{0};
    WakeSignal* queueingThreadWake = nullptr;
    RealtimeListenerList<Listener> listeners;

    // Windows the audio thread is done with: it writes at retiredTail, freeRetired reads
    // at retiredHead. A full ring makes the audio thread keep what it plays instead.
    static constexpr int retiredCapacity = 64;
    std::array<std::atomic<const PreparedRendering*>, retiredCapacity> retiredRing{};
    std::atomic<int> retiredHead{0}, retiredTail{0};

    // What freeRetired took from the ring or replaced slots gave back, freed once no reader
    // is inside getCurrentSequence. Guarded by garbageLock (never the audio thread).
    std::vector<const PreparedRendering*> garbage;
    juce::SpinLock garbageLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMessageSequencePlayer)
};
} // namespace mirel
