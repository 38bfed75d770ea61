#pragma once

namespace mirel
{
/** The twelve loop players of the twelve phrases, of which the current one is
    rendered into each block. A keyswitch press makes its phrase current for the
    whole block in which it arrives and releases the previous phrase's notes at the
    press; the press and the release also go to the rendered player (hold, retrigger).
    A tracker of everything output releases every sounding note when the phrase
    changes or the transport stops.

    Threads: processBlock runs on the audio thread; setCurrentIndex and setSampleRate on
    the message thread, setSequenceNow and setPendingSequence on the one thread that
    feeds the players. The current index and the reset request cross as atomics; each
    player takes its windows lock-free (see MidiMessageSequencePlayer). Listeners are called on
    the thread that caused the event (mostly the audio thread) through a lock-free
    list; those that touch the user interface post to the message thread.
*/
class SwitchableSequencePlayer : public MidiMessageSequencePlayer::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A player wrapped its loop. Audio thread. */
        virtual void sequenceLooped (MidiMessageSequencePlayer*) {}

        /** The current phrase changed (keyswitch on the audio thread, or
            setCurrentIndex on the message thread). */
        virtual void currentSequenceSwitched (SwitchableSequencePlayer*) {}

        /** Player index started a new pass from its queue. Audio thread. */
        virtual void sequenceSwapped (int /*index*/) {}
    };

    static constexpr int numPlayers = 12;

    /** The most keyswitch events one block's list holds before addKeyswitchEvent cuts it down. */
    static constexpr int maxKeyswitchEvents = 2048;

    /** Storage reserved for the kept notes of one block. */
    static constexpr size_t reservedKeyswitchBytes = 16 * 1024;

    SwitchableSequencePlayer();
    ~SwitchableSequencePlayer() override;

    /** Replaces the twelve players with fresh ones (default sample rate, no
        rendering). Message thread, while no block is rendered. */
    void createPlayers();

    /** The signal of the thread that feeds the players, for these players and those
        createPlayers makes (see MidiMessageSequencePlayer::setWakeSignal). Set while no
        block is rendered. */
    void setWakeSignal (WakeSignal* signal) noexcept;

    /** Renders one block of the current phrase into buffer. Without keyswitch events
        the keyswitch notes of the own table are taken out of buffer instead.
        Audio thread. */
    void processBlock (juce::MidiBuffer& buffer, int numSamples,
                       const juce::AudioPlayHead::PositionInfo& position,
                       const juce::Array<KeyswitchEvent>* keyswitchEvents = nullptr);

    /** Takes the keyswitch notes of the table out of buffer (on every channel) and
        puts into events (cleared first) the presses, and the releases whose entry
        reports them. scratch holds the kept events meanwhile; with storage reserved in
        both, nothing is allocated (audio thread). */
    static void extractKeyswitchEvents (const juce::Array<KeyswitchEntry>& table, juce::MidiBuffer& buffer,
                                        juce::Array<KeyswitchEvent>& events, juce::MidiBuffer& scratch);

    /** The same for keys that come up as they went down. A press is noted in held; the key's
        release is taken out and reported with the phrase of its press, though the key is in the
        table no more (with keyswitches switched off, pass an empty table: only such releases are
        taken then). A release for which keepsRelease (channel, note) is true, of a key that went
        down as a played note before it became a keyswitch, stays in the buffer, and is reported
        only when the key went down as a keyswitch as well. */
    template <typename KeepsRelease>
    static void extractKeyswitchEvents (const juce::Array<KeyswitchEntry>& table, juce::MidiBuffer& buffer,
                                        juce::Array<KeyswitchEvent>& events, juce::MidiBuffer& scratch,
                                        HeldKeyswitches& held, KeepsRelease&& keepsRelease);

    /** Appends event to a block's keyswitch events. A list that holds maxKeyswitchEvents is first
        cut down, in its order, to what processBlock reads of it: the first press and, of each
        phrase, its first release, its first release after that press and its last movement. So a
        list with storage reserved for maxKeyswitchEvents, and room for what a caller puts in front
        of it, never grows however many keys move in one block (audio thread). */
    static void addKeyswitchEvent (juce::Array<KeyswitchEvent>& events, const KeyswitchEvent& event);

    /** The same with storage of its own; allocates, so not for the audio thread. */
    static juce::Array<KeyswitchEvent> extractKeyswitchEvents (const juce::Array<KeyswitchEntry>& table,
                                                               juce::MidiBuffer& buffer);

    static bool isKeyswitchNote (const juce::Array<KeyswitchEntry>& table, int note);
    static bool getKeyswitchForNote (const juce::Array<KeyswitchEntry>& table, int note,
                                     KeyswitchEntry& entry);

    /** Makes phrase index current; the next block first releases every tracked note.
        Message thread. */
    void setCurrentIndex (int index);
    int getCurrentIndex() const noexcept { return currentIndex.load(); }
    int getNumPlayers() const noexcept { return players.size(); }

    float getCurrentLoopPosition() const;

    /** A copy of player n's current rendering; n = -1 means the current phrase. */
    juce::MidiMessageSequence getSequence (int n = -1) const;

    void setSequenceNow (int n, juce::MidiMessageSequence rendering);
    void setSequenceNow (juce::MidiMessageSequence rendering);
    void setPendingSequence (int n, juce::MidiMessageSequence rendering);
    void setPendingSequence (juce::MidiMessageSequence rendering);

    void setSampleRate (double newSampleRate);
    void restartCurrent();
    void setPlaybackOptions (PlaybackOptions newOptions);

    /** Replaces the own keyswitch table (used when processBlock gets no events).
        Message thread, while no block is rendered. */
    void setKeyswitches (const juce::Array<KeyswitchEntry>& table) { keyswitches = table; }

    /** Player n, or nullptr when n is out of range. */
    MidiMessageSequencePlayer* getPlayer (int n) const noexcept { return players[n]; }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void sequenceSwapped (MidiMessageSequencePlayer* player) override;
    void sequenceLooped (MidiMessageSequencePlayer* player) override;

private:
    MidiMessageSequencePlayer* playerOrCurrent (int n) const noexcept;
    static void condenseKeyswitchEvents (juce::Array<KeyswitchEvent>& events) noexcept;

    juce::OwnedArray<MidiMessageSequencePlayer> players;
    juce::Array<KeyswitchEntry> keyswitches;
    juce::Array<KeyswitchEvent> extractedEvents;
    juce::MidiBuffer extractScratch;
    std::atomic<int> currentIndex{0};
    SoundingNoteTracker tracker;
    std::atomic<bool> resetPending{false};
    WakeSignal* feederWake = nullptr;
    RealtimeListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchableSequencePlayer)
};

template <typename KeepsRelease>
void SwitchableSequencePlayer::extractKeyswitchEvents (const juce::Array<KeyswitchEntry>& table,
                                                       juce::MidiBuffer& buffer,
                                                       juce::Array<KeyswitchEvent>& events,
                                                       juce::MidiBuffer& scratch, HeldKeyswitches& held,
                                                       KeepsRelease&& keepsRelease)
{
    events.clearQuick();

    const auto channelOf = [] (const juce::MidiMessageMetadata& m) { return (m.data[0] & 0x0f) + 1; };
    const auto isTaken = [&] (const juce::MidiMessageMetadata& m)
    {
        if (!isNoteEvent (m.data, m.numBytes))
            return false;

        if (!isNoteOffLike (m.data, m.numBytes))
            return isKeyswitchNote (table, m.data[1]);

        return held.isDown (channelOf (m), m.data[1])
               || (isKeyswitchNote (table, m.data[1]) && !keepsRelease (channelOf (m), (int)m.data[1]));
    };

    // Most blocks hold no keyswitch note; leave those buffers untouched.
    if (std::none_of (buffer.begin(), buffer.end(), isTaken))
        return;

    scratch.clear();
    MidiBufferAppender kept (scratch);

    for (const auto metadata : buffer)
    {
        const auto channel = channelOf (metadata);
        const auto note = (int)metadata.data[1];
        KeyswitchEntry entry;
        auto index = -1;

        if (!isTaken (metadata))
        {
            kept.add (metadata);
        }
        else if (isSoundingNoteOn (metadata.data, metadata.numBytes))
        {
            getKeyswitchForNote (table, note, entry);
            held.press (channel, note, entry);
            addKeyswitchEvent (events, {entry.index, true, metadata.samplePosition});
        }
        else if (held.release (channel, note, index))
        {
            if (index >= 0)
                addKeyswitchEvent (events, {index, false, metadata.samplePosition});

            // Down as a played note too: the latch and the held notes see it come up.
            if (keepsRelease (channel, note))
                kept.add (metadata);
        }
        else if (getKeyswitchForNote (table, note, entry) && entry.reportRelease)
        {
            addKeyswitchEvent (events, {entry.index, false, metadata.samplePosition});
        }
    }

    // Copied back rather than swapped: the caller's buffer keeps its own storage, and so does
    // the scratch buffer, so neither shrinks below what was reserved.
    buffer.clear();
    MidiBufferAppender (buffer).addEvents (scratch, 0, -1, 0);
}
} // namespace mirel
