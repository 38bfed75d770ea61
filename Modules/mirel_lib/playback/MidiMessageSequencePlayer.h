#pragma once

namespace mirel
{
/** Plays one rendered phrase (see MidiSequence::toMidiMessageSequence: a
    juce::MidiMessageSequence in ticks at 960 per quarter note) as an endless or
    counted loop locked to the host's timeline.

    It holds the rendering it plays and one pending rendering, which it swaps in at
    the next loop boundary; its listener then queues a fresh rendering, so every pass
    can sound different. The loop count comes from the rendering's loop-count marker,
    the loop length from its end-of-track event.

    Threads and locks: renderNextBlock and restart run on the audio thread; the
    message thread sets renderings and the sample rate. All of these take the
    player's re-entrant lock; renderings are handed over by value and moved in, so the
    lock is held only for the swap (a rendering is never built or freed under it).
    Listener calls happen on the rendering thread while the lock is held; a listener
    may call setPendingSequence from there (the lock is re-entrant). Lock order: the
    player's lock is taken first; whatever a listener locks in its callback comes
    after it, and nothing may call into a player while holding such a lock.
    Playback options and the loop position cross as atomics, without the lock.
*/
class MidiMessageSequencePlayer
{
public:
    /** Called on the thread that renders, with the player's lock held. Must not
        block; anything for the message thread is posted. */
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
    virtual ~MidiMessageSequencePlayer() = default;

    /** Renders one block into out. keyswitchOnOffset and keyswitchOffOffset are the
        sample offsets of the first keyswitch press and of the release of this
        phrase's keyswitch in the block, each -1 when there is none. Audio thread. */
    void renderNextBlock (juce::MidiBuffer& out, int numSamples,
                          const juce::AudioPlayHead::PositionInfo& position, int keyswitchOnOffset,
                          int keyswitchOffOffset);

    /** Makes the rendering current from the next block, releasing this player's
        sounding notes first; the loop length and loop count are read from it. */
    void setSequenceNow (juce::MidiMessageSequence rendering);

    /** Queues the rendering for the next loop boundary. A rendering whose loop length
        differs from the current one is not queued, and drops any earlier one. */
    void setPendingSequence (juce::MidiMessageSequence rendering);

    /** Restarts the pass count and swaps in the pending rendering now (input
        retrigger). Audio thread. */
    void restart();

    void setSampleRate (double newSampleRate);

    /** A copy of the rendering being played, taken under the lock. Message thread. */
    juce::MidiMessageSequence getCurrentSequence() const;

    /** The position inside the loop, in ticks, at the start of the last rendered
        block. Lock-free; the editor draws its playhead from it. */
    float getLoopPosition() const noexcept { return loopPosition.load(); }

    /** Any thread, lock-free. */
    void setPlaybackOptions (PlaybackOptions newOptions) noexcept;
    PlaybackOptions getPlaybackOptions() const noexcept;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    double getLoopLength() const;
    int getMaxLoops() const;
    int getLoopsPlayed() const;
    bool hasPendingSequence() const;

    static constexpr double defaultLoopLength = 15360.0;

private:
    bool applyPendingSequence();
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

    double sampleRate = 44100.0;
    int roundingMode = roundUp;
    juce::MidiMessageSequence currentSequence;
    juce::MidiMessageSequence pendingSequence;
    bool pendingSet = false;
    double loopLength = defaultLoopLength;
    SoundingNoteTracker tracker;
    TransportClock clock;
    juce::Array<juce::MidiMessage> carriedEvents;
    double lastEndPpq = -1.0;
    std::atomic<float> loopPosition{0.0f};
    int nextEventIndex = -1;
    bool allNotesOffPending = false;
    bool started = false;
    std::atomic<int> options{0};
    int maxLoops = -1;
    bool keyswitchHeld = false;
    int loopsPlayed = 0;
    double loopStartOffset = 0.0;
    RealtimeListenerList<Listener> listeners;
    juce::CriticalSection lock;
    const juce::PluginHostType::HostType hostType;
    juce::MidiBuffer blockBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMessageSequencePlayer)
};
} // namespace mirel
