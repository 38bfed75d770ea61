#pragma once

namespace mirel
{
/**
    The twelve phrases together with the switchable player that plays them.

    Storing a phrase (setSequence) has its first window rendered, which plays from the player's next
    block once it is ready; behind it the player's queue is kept filled with the windows that follow:
    the rest of the pass, then the next passes, each with fresh random draws (see PassRenderer). A
    player that finds no window for its playhead (a jump outside what it holds) gets a pass rendered
    from there. Listeners hear every stored change together with the object that made it.

    Rendering happens on the manager's own renderer thread, never on the audio thread nor on the
    thread that stores (a host restore or an edit returns at once); it also frees the windows the
    players are done with. It sleeps until a store or a player (on the audio thread, without
    blocking) leaves it work. A stored phrase plays a few milliseconds later, as soon as its first
    window is ready; waitForRenderings waits for that (tests, benchmarks). A one-window pass whose
    successor is not ready at its loop end is played again (see MidiMessageSequencePlayer).

    Threads. Phrases are stored on one thread at a time, normally the message thread (edits, undo and
    redo, state loads), under the writer lock; listeners are called there. processBlock runs on the
    audio thread and only swaps prepared renderings in. Each phrase is published as an immutable
    snapshot: the renderer pins it without a lock while it renders and never sees a phrase being
    changed. Nothing here holds a lock that the audio thread takes.
*/
class AdvancedSequenceManager
{
public:
    static constexpr int numSequences = 12;

    /** A window is closed at the first quarter note at which it holds this many events.

        So what a player holds is bounded whatever the phrase's length: the window it plays, at most
        MidiMessageSequencePlayer::queueCapacity waiting and one arriving to play at once, each of at
        most this many events plus those of one quarter note (24 bytes an event, a juce::MidiMessage);
        windows it is done with are freed by the renderer within milliseconds. The renderer holds one
        window while it makes it, and the phrase's layout (its notes and lane curves). */
    static constexpr juce::int64 maxWindowEvents = 65'536;

    /** Listeners of the stored phrases. Called on the thread that stored the phrase. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Phrase index changed; source is the object that made the change, or null (undo, redo,
            regeneration). Editors use it to skip their own changes. */
        virtual void sequenceManagerChanged (int index, void* source) = 0;
    };

    /** The seed feeds every rendering's random draws; the product seeds from the clock. */
    explicit AdvancedSequenceManager (juce::int64 randomSeed = juce::Time::currentTimeMillis());
    virtual ~AdvancedSequenceManager();

    /** Held by every store of a phrase, and by a whole host restore: a restore on the host's thread
        and an edit on the message thread are then never two writers at once. Re-entrant; nothing
        holding it waits on the audio thread. */
    juce::CriticalSection& getWriterLock() const noexcept { return writerLock; }

    /** Holds the writer lock of a manager for its scope. */
    struct ScopedWrite
    {
        explicit ScopedWrite (const AdvancedSequenceManager& manager)
            : lock (manager.writerLock)
        {
        }

        const juce::ScopedLock lock;
    };

    /** Twelve default phrases and twelve new players. Only while no thread renders (construction). */
    void clear();

    /** A stored phrase, shared with whoever else keeps it (the undo history) instead of copied. */
    using SharedPhrase = std::shared_ptr<const MidiSequence>;

    /** Stores a phrase: unless it equals the stored one, it replaces phrase index, plays from the
        player's next block, gets a second rendering queued and is announced with source. Storing
        thread only; index 0 to 11, others are ignored. */
    virtual void setSequence (int index, MidiSequence sequence, void* source);

    /** setSequence without copying the phrase: the stored phrase becomes this very object (a copy
        only when its tagged-output flag is not the manager's). Returns whether it was stored. */
    bool setSharedSequence (int index, SharedPhrase sequence, void* source);

    /** The phrase, shared and flagged as setSequence would store it. Any thread but the audio thread. */
    SharedPhrase makeSharedPhrase (MidiSequence sequence) const;

    /** setSequence at the player's current index. */
    virtual void setCurrentSequence (MidiSequence sequence, void* source);

    /** Copied into every stored phrase so that its renderings send offset notes as tagged notes.
        Applies to the phrases already stored too (they are rendered afresh). Storing thread only. */
    void setTaggedOutput (bool shouldTag);
    bool getTaggedOutput() const noexcept { return taggedOutput; }

    /** The listeners get sequenceManagerChanged with the current index and no source. */
    void sendCurrentSequenceChanged();

    /** Renders one block of the current phrase. Audio thread. */
    void processBlock (juce::MidiBuffer& buffer, int numSamples,
                       const juce::AudioPlayHead::PositionInfo& position,
                       const juce::Array<KeyswitchEvent>* keyswitchEvents = nullptr);

    /** Copies of the stored phrases; an index out of range gives a default phrase. Not the audio thread. */
    MidiSequence getCurrentSequence() const;
    MidiSequence getSequence (int index) const;

    /** The stored phrase itself, not a copy; null out of range. Not the audio thread. */
    SharedPhrase getSharedSequence (int index) const;

    /** The stored phrase's name, read without copying its notes; empty out of range. */
    juce::String getSequenceName (int index) const;
    int getNumSequences() const noexcept { return numSequences; }

    int getCurrentIndex() const;
    void setCurrentIndex (int index);
    float getCurrentLoopPosition() const;
    void setSampleRate (double sampleRate);
    void setPlaybackOptions (PlaybackOptions options);
    /** Audio thread (input retrigger). */
    void restartCurrent();

    SwitchableSequencePlayer& getPlayer() noexcept { return player; }

    /** Waits until every requested rendering has reached its player, at most timeoutMs. Returns
        whether they all did. Not the audio thread. */
    bool waitForRenderings (int timeoutMs = 10000) const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    void addSwitchListener (SwitchableSequencePlayer::Listener* listener);
    void removeSwitchListener (SwitchableSequencePlayer::Listener* listener);

private:
    static bool isValidIndex (int index) noexcept { return juce::isPositiveAndBelow (index, numSequences); }
    void playNowAndQueue (int index);
    bool serviceRenderings();
    bool serviceRendering (int index, MidiMessageSequencePlayer& target);
    juce::int64 nextSeed() noexcept;

    /** What the renderer keeps for one player: the layout of its phrase and the pass it renders. */
    struct PlayerRendering
    {
        std::shared_ptr<const PhraseLayout> layout;
        std::unique_ptr<PassRenderer> pass;
    };

    class Renderer final : public WakeableThread
    {
    public:
        explicit Renderer (AdvancedSequenceManager& m)
            : WakeableThread ("Phrase renderer")
            , manager (m)
        {
        }

        void run() override;

    private:
        AdvancedSequenceManager& manager;
    };

    mutable juce::CriticalSection writerLock;
    bool taggedOutput = false;
    std::array<SharedSnapshot<MidiSequence>, numSequences> phrases;
    SwitchableSequencePlayer player;
    juce::ListenerList<Listener> listeners;

    // Each pass draws from its own seed, made from this base and a counter (renderer thread only).
    const juce::int64 seedBase;
    juce::uint64 renderCount = 0;
    std::array<PlayerRendering, numSequences> renderings;

    // Set by the storing thread, taken by the renderer: phrase i wants a rendering to play now.
    std::array<std::atomic<bool>, numSequences> renderNow{};
    std::atomic<bool> rendererBusy{false};

    // Last, so that it stops before everything it renders from goes.
    Renderer renderer{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedSequenceManager)
};
} // namespace mirel
