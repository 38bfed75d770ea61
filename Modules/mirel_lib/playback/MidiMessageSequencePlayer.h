#pragma once

namespace mirel
{
/** One prepared pass of a phrase: the rendered stream (see
    MidiSequence::toMidiMessageSequence) with its loop-count marker taken out, and the
    framing read from it. Built on a thread other than the audio thread and never
    changed once a player has it. */
struct PreparedRendering
{
    explicit PreparedRendering (juce::MidiMessageSequence rendering);

    juce::MidiMessageSequence sequence;
    double loopLength = 0.0;
    int maxLoops = -1;

    JUCE_DECLARE_NON_COPYABLE (PreparedRendering)
};

/** Plays one rendered phrase (see MidiSequence::toMidiMessageSequence: a
    juce::MidiMessageSequence in ticks at 960 per quarter note) as an endless or
    counted loop locked to the host's timeline.

    It plays one prepared rendering and holds at most one waiting for the next loop
    boundary; at the boundary the audio thread only swaps pointers, and asks (through
    takeRenderRequest) for the pass after it, which another thread renders while this
    one plays, so every pass can sound different. When no rendering waits at a
    boundary (it is still being rendered), the pass just played is played again: the
    loop goes on without a gap, only that pass repeats its random draws. The loop count
    comes from the rendering's loop-count marker, the loop length from its end-of-track
    event.

    Threads: renderNextBlock and restart run on the audio thread and take no lock, do
    not allocate and free nothing: renderings arrive through atomic slots (setSequenceNow
    and setPendingSequence, from any other thread), and those the audio thread is done
    with go into a fixed ring that freeRetired empties on another thread, once no reader
    of getCurrentSequence can still hold them. Listener calls happen on the audio thread.
    The sample rate, the playback options and the loop position cross as atomics.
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

        /** The pending rendering has just become current. */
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

    /** hostType is the framework's detection of the host application; tests can
        pass another one. */
    explicit MidiMessageSequencePlayer (
        juce::PluginHostType::HostType hostType = juce::PluginHostType().type);

    /** Renders one block into out. keyswitchOnOffset and keyswitchOffOffset are the
        sample offsets of the first keyswitch press and of the release of this
        phrase's keyswitch in the block, each -1 when there is none. Audio thread. */
    void renderNextBlock (juce::MidiBuffer& out, int numSamples,
                          const juce::AudioPlayHead::PositionInfo& position, int keyswitchOnOffset,
                          int keyswitchOffOffset);

    /** Makes the rendering current from the next block, releasing this player's
        sounding notes first; the loop length and loop count are read from it. A
        rendering still waiting for the loop boundary is dropped. Any thread but the
        audio thread. */
    void setSequenceNow (juce::MidiMessageSequence rendering);
    void setSequenceNow (std::unique_ptr<PreparedRendering> rendering);

    /** Queues the rendering for the next loop boundary, replacing one still waiting. A
        rendering whose loop length differs from the current one is not queued, and drops
        any earlier one. Any thread but the audio thread. */
    void setPendingSequence (juce::MidiMessageSequence rendering);
    void setPendingSequence (std::unique_ptr<PreparedRendering> rendering);

    /** True once after the waiting rendering was taken (or dropped): the thread that
        renders then queues the next pass. Any thread, lock-free. */
    bool takeRenderRequest() noexcept { return renderRequested.exchange (false); }
    bool hasRenderRequest() const noexcept { return renderRequested.load(); }

    /** Frees the renderings the audio thread is done with. Any thread but the audio
        thread; setSequenceNow and setPendingSequence call it too. */
    void freeRetired();

    /** Restarts the pass count and swaps in the pending rendering now (input
        retrigger). Audio thread. */
    void restart();

    /** Taken by the next block. Any thread. */
    void setSampleRate (double newSampleRate);

    /** A copy of the rendering being played, or of the one given to setSequenceNow that
        the next block plays. Not the audio thread. */
    juce::MidiMessageSequence getCurrentSequence() const;

    /** The position inside the loop, in ticks, at the start of the last rendered
        block. Lock-free; the editor draws its playhead from it. */
    float getLoopPosition() const noexcept { return loopPosition.load(); }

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
    bool hasPendingSequence() const noexcept { return incomingPending.load() != nullptr; }

    static constexpr double defaultLoopLength = 15360.0;

    virtual ~MidiMessageSequencePlayer();

private:
    bool applyPendingSequence();
    void takeIncomingNow();
    bool retire (const PreparedRendering* rendering) noexcept;
    bool canRetire (int count) const noexcept;
    void discard (const PreparedRendering* rendering);
    void resetCounters();
    int findNextEventIndex (double tick);
    int getSampleOffset (double samples) const;
    void addEventToBuffer (MidiBufferAppender& buffer, const juce::MidiMessage& message, int sampleOffset);
    void flush (MidiBufferAppender& buffer, int sampleOffset)
    {
        tracker.sendAllNotesOff (buffer, sampleOffset);
    }
    void appendBlockTo (juce::MidiBuffer& out) const;
    bool isValidEventIndex (int index) const noexcept;
    double eventTime (int index) const;
    const juce::MidiMessageSequence& events() const noexcept;

    // Audio thread's own state.
    double sampleRate = 44100.0;
    int roundingMode = roundUp;
    const PreparedRendering* current = nullptr;
    double loopLength = defaultLoopLength;
    SoundingNoteTracker tracker;
    TransportClock clock;
    static constexpr int reservedCarriedEvents = 2048;
    juce::Array<juce::MidiMessage> carriedEvents;
    double lastEndPpq = -1.0;
    int nextEventIndex = -1;
    bool allNotesOffPending = false;
    bool started = false;
    int maxLoops = -1;
    bool keyswitchHeld = false;
    int loopsPlayed = 0;
    double loopStartOffset = 0.0;
    juce::MidiBuffer blockBuffer;
    const juce::PluginHostType::HostType hostType;

    // Crossing between threads.
    std::atomic<float> loopPosition{0.0f};
    std::atomic<int> options{0};
    std::atomic<double> requestedSampleRate{0.0};
    std::atomic<PreparedRendering*> incomingNow{nullptr};
    std::atomic<PreparedRendering*> incomingPending{nullptr};
    std::atomic<const PreparedRendering*> published{nullptr};
    std::atomic<bool> renderRequested{false};
    std::atomic<double> acceptedLength{defaultLoopLength};
    std::atomic<int> acceptedMaxLoops{-1};
    std::atomic<int> loopsPlayedShared{0};
    mutable std::atomic<int> readers{0};
    RealtimeListenerList<Listener> listeners;

    // Renderings the audio thread is done with: it writes at retiredTail, freeRetired reads
    // at retiredHead. A full ring makes the audio thread keep what it plays instead.
    static constexpr int retiredCapacity = 32;
    std::array<std::atomic<const PreparedRendering*>, retiredCapacity> retiredRing{};
    std::atomic<int> retiredHead{0}, retiredTail{0};

    // What freeRetired took from the ring or replaced slots gave back, freed once no reader
    // is inside getCurrentSequence. Guarded by garbageLock (never the audio thread).
    std::vector<const PreparedRendering*> garbage;
    juce::SpinLock garbageLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMessageSequencePlayer)
};
} // namespace mirel
