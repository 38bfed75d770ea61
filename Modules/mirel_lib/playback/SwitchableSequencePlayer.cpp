/*
 * Lets one of several phrase players render at a time and changes between them on a keyswitch
 * press or through setCurrentIndex. In processBlock, pending note-offs go out first, then the
 * block's first press may change the current index, the matching release is worked out, the
 * current player renders, and the tracker records the resulting buffer. From that record, a switch
 * or a stopped transport can release what is still sounding. setCurrentIndex reaches processBlock
 * through the atomics resetPending and currentIndex. Callbacks from the players are passed on to
 * this class's own listeners.
 */
namespace mirel
{
SwitchableSequencePlayer::SwitchableSequencePlayer()
{
    // Both are reused by processBlock for each block it has to extract itself, so their storage is
    // reserved here rather than on the audio thread.
    extractedEvents.ensureStorageAllocated (maxKeyswitchEvents);
    extractScratch.ensureSize (reservedKeyswitchBytes);
    createPlayers();
}

SwitchableSequencePlayer::~SwitchableSequencePlayer()
{
    // Deregistering first keeps the players from calling back into this object while its members
    // are being destroyed.
    for (auto* player : players)
        player->removeListener (this);
}

void SwitchableSequencePlayer::createPlayers()
{
    for (auto* player : players)
        player->removeListener (this);

    // Clearing deletes the old players, so they are deregistered above while they still exist.
    players.clear();

    for (int i = 0; i < numPlayers; ++i)
        players.add (new MidiMessageSequencePlayer())->addListener (this);

    // New players know nothing of a signal set earlier, so the stored one is handed to them again.
    setWakeSignal (feederWake);
}

void SwitchableSequencePlayer::setWakeSignal (WakeSignal* signal) noexcept
{
    feederWake = signal;

    for (auto* player : players)
        player->setWakeSignal (signal);
}

// A negative n stands for the current player. An index past the end yields nullptr, which is why
// the callers test the result.
MidiMessageSequencePlayer* SwitchableSequencePlayer::playerOrCurrent (int n) const noexcept
{
    return players[n < 0 ? currentIndex.load() : n];
}

bool SwitchableSequencePlayer::isKeyswitchNote (const juce::Array<KeyswitchEntry>& table, int note)
{
    KeyswitchEntry unused;
    return getKeyswitchForNote (table, note, unused);
}

// With duplicate notes in the table the first entry wins. Without a match, entry is left as it
// was.
bool SwitchableSequencePlayer::getKeyswitchForNote (const juce::Array<KeyswitchEntry>& table, int note,
                                                    KeyswitchEntry& entry)
{
    for (const auto& candidate : table)
    {
        if (candidate.note == note)
        {
            entry = candidate;
            return true;
        }
    }

    return false;
}

void SwitchableSequencePlayer::addKeyswitchEvent (juce::Array<KeyswitchEvent>& events,
                                                  const KeyswitchEvent& event)
{
    // Condensing comes before the append, so the newest event is always listed, and last. It
    // leaves up to 1 + 3 * numPlayers events, so staying within the limit relies on
    // maxKeyswitchEvents being larger than that.
    if (events.size() >= maxKeyswitchEvents)
        condenseKeyswitchEvents (events);

    events.add (event);
}

void SwitchableSequencePlayer::condenseKeyswitchEvents (juce::Array<KeyswitchEvent>& events) noexcept
{
    // The positions of what processBlock reads; the rest changes nothing it decides.
    constexpr int none = -1;
    // One slot for the first press, then three runs of numPlayers slots, indexed by phrase: first
    // release, first release after the first press, and last movement. For press, release, press,
    // release, press of one phrase, positions 0, 1 and 4 are kept.
    std::array<int, 1 + 3 * numPlayers> positions;
    positions.fill (none);
    auto& firstPress = positions[0];
    const auto firstRelease = positions.begin() + 1;
    const auto firstReleaseAfterPress = firstRelease + numPlayers;
    const auto last = firstReleaseAfterPress + numPlayers;

    for (int i = 0; i < events.size(); ++i)
    {
        const auto& e = events.getReference (i);

        // Tested before the index check, because processBlock also takes the first press as the
        // deciding one when its index is out of range.
        if (e.isNoteOn && firstPress == none)
            firstPress = i;

        if (!juce::isPositiveAndBelow (e.index, numPlayers))
            continue;

        last[e.index] = i;

        if (!e.isNoteOn && firstRelease[e.index] == none)
            firstRelease[e.index] = i;

        if (!e.isNoteOn && firstPress != none && firstReleaseAfterPress[e.index] == none)
            firstReleaseAfterPress[e.index] = i;
    }

    // Sorting restores the buffer's order, which processBlock depends on, and puts equal positions
    // side by side so that the loop below can skip repeats. The named references into the array
    // lose their meaning from here on.
    std::sort (positions.begin(), positions.end());
    std::array<KeyswitchEvent, 1 + 3 * numPlayers> kept;
    size_t numKept = 0;

    // An event can fill several slots, such as a release that is both the first and the last
    // movement of its phrase, but is copied once. The copy is needed because the source array is
    // cleared before refilling.
    for (auto it = positions.begin(); it != positions.end(); ++it)
        if (*it != none && (it == positions.begin() || *it != *(it - 1)))
            kept[numKept++] = events.getReference (*it);

    // Cleared rather than shrunk: the storage stays.
    events.clearQuick();

    for (size_t i = 0; i < numKept; ++i)
        events.add (kept[i]);
}

// Builds its own array and scratch buffer on each call, so it can allocate; processBlock uses the
// overload that takes both from the caller.
juce::Array<KeyswitchEvent>
SwitchableSequencePlayer::extractKeyswitchEvents (const juce::Array<KeyswitchEntry>& table,
                                                  juce::MidiBuffer& buffer)
{
    juce::Array<KeyswitchEvent> events;
    juce::MidiBuffer scratch;
    extractKeyswitchEvents (table, buffer, events, scratch);
    return events;
}

void SwitchableSequencePlayer::extractKeyswitchEvents (const juce::Array<KeyswitchEntry>& table,
                                                       juce::MidiBuffer& buffer,
                                                       juce::Array<KeyswitchEvent>& events,
                                                       juce::MidiBuffer& scratch)
{
    // The record of held keyswitches starts afresh on each call and the predicate answers false
    // for every pair, so neither carries anything over from an earlier block.
    HeldKeyswitches pressedHere;
    extractKeyswitchEvents (table, buffer, events, scratch, pressedHere, [] (int, int) { return false; });
}

void SwitchableSequencePlayer::processBlock (juce::MidiBuffer& buffer, int numSamples,
                                             const juce::AudioPlayHead::PositionInfo& position,
                                             const juce::Array<KeyswitchEvent>* keyswitchEvents)
{
    // The note-offs asked for by setCurrentIndex are sent here because the tracker is
    // unsynchronised. They go out before the new phrase renders, so they cannot cut off its first
    // notes.
    if (resetPending.exchange (false))
        tracker.sendAllNotesOff (buffer, 0);

    // A caller that passes its own events has them used as they are, and the buffer is not
    // searched for keyswitches here.
    if (keyswitchEvents == nullptr)
    {
        extractKeyswitchEvents (keyswitches, buffer, extractedEvents, extractScratch);
        keyswitchEvents = &extractedEvents;
    }

    int pressOffset = -1, pressIndex = -1;

    for (int i = 0; i < keyswitchEvents->size(); ++i)
    {
        const auto& event = keyswitchEvents->getReference (i);

        if (!event.isNoteOn)
            continue;

        pressIndex = i;
        pressOffset = event.sampleOffset;

        // Pressing the key of the phrase already playing sends no note-offs and tells no listener,
        // but its offset still reaches the player. On a real switch the old phrase's notes end at
        // the press, not at the block's start.
        if (juce::isPositiveAndBelow (event.index, players.size()) && event.index != currentIndex.load())
        {
            currentIndex.store (event.index);
            tracker.sendAllNotesOff (buffer, pressOffset);
            listeners.call ([this] (Listener& l) { l.currentSequenceSwitched (this); });
        }

        // Only the first press in a block counts; later ones can neither switch again nor move
        // pressOffset.
        break;
    }

    // The release that ends the press: a tap inside the block ends as one across two blocks does.
    // Without a release after the press, one before it still releases what sounded until then.
    // Whether a phrase's key is up at the block's end the buffer's order of that key's own
    // movements tells, which the offsets do not where a keyswitch note has no length; another
    // key's press or release says nothing about it. A phrase not played ends its hold when its own
    // key's last movement is a release, so that it does not play on with every key up once the
    // editor chooses it again.
    const auto current = currentIndex.load();
    int releaseOffset = -1;
    auto releasedAfterPress = false;
    std::array<bool, numPlayers> releasedLast{};

    // With a release at 10, a press at 100 and a release at 300, all of the current phrase,
    // releaseOffset is first 10 and then replaced by 300. Without the last release it stays 10 and
    // releasedLast is false. With no press at all, pressIndex is -1 and the first release is
    // taken.
    for (int i = 0; i < keyswitchEvents->size(); ++i)
    {
        const auto& event = keyswitchEvents->getReference (i);

        if (juce::isPositiveAndBelow (event.index, numPlayers))
            releasedLast[(size_t)event.index] = !event.isNoteOn;

        if (event.isNoteOn || event.index != current)
            continue;

        if (i > pressIndex && !releasedAfterPress)
        {
            releaseOffset = event.sampleOffset;
            releasedAfterPress = true;
        }
        else if (releaseOffset < 0)
        {
            releaseOffset = event.sampleOffset;
        }
    }

    for (int i = 0; i < players.size() && i < numPlayers; ++i)
        if (i != current && releasedLast[(size_t)i])
            players.getUnchecked (i)->endKeyswitchHold();

    // Uses the index read once after the press was handled, so a setCurrentIndex call arriving
    // meanwhile cannot pair one phrase's release with another's player.
    if (auto* player = players[current])
        player->renderNextBlock (buffer, numSamples, position, pressOffset, releaseOffset,
                                 releasedLast[(size_t)current]);

    // Tracking follows rendering so that the phrase's notes are recorded along with whatever else
    // the buffer holds. While the transport is stopped nothing is added, and notes left from
    // playing are released at the block's start.
    if (TransportClock::isPlaying (position))
        tracker.trackBuffer (buffer);
    else
        tracker.sendAllNotesOff (buffer, 0);
}

// Choosing the current index again still requests note-offs and notifies the listeners; an index
// out of range changes nothing.
void SwitchableSequencePlayer::setCurrentIndex (int index)
{
    if (!juce::isPositiveAndBelow (index, players.size()))
    {
        jassertfalse;
        return;
    }

    resetPending.store (true);
    currentIndex.store (index);
    listeners.call ([this] (Listener& l) { l.currentSequenceSwitched (this); });
}

float SwitchableSequencePlayer::getCurrentLoopPosition() const
{
    if (auto* player = playerOrCurrent (-1))
        return player->getLoopPosition();

    return 0.0f;
}

juce::MidiMessageSequence SwitchableSequencePlayer::getSequence (int n) const
{
    if (auto* player = playerOrCurrent (n))
        return player->getCurrentSequence();

    return {};
}

void SwitchableSequencePlayer::setSequenceNow (int n, juce::MidiMessageSequence rendering)
{
    if (auto* player = playerOrCurrent (n))
        player->setSequenceNow (std::move (rendering));
}

void SwitchableSequencePlayer::setSequenceNow (juce::MidiMessageSequence rendering)
{
    setSequenceNow (-1, std::move (rendering));
}

void SwitchableSequencePlayer::setPendingSequence (int n, juce::MidiMessageSequence rendering)
{
    if (auto* player = playerOrCurrent (n))
        player->setPendingSequence (std::move (rendering));
}

void SwitchableSequencePlayer::setPendingSequence (juce::MidiMessageSequence rendering)
{
    setPendingSequence (-1, std::move (rendering));
}

// Goes to every player, not just the current one, since a later switch can make any of them
// render.
void SwitchableSequencePlayer::setSampleRate (double newSampleRate)
{
    for (auto* player : players)
        player->setSampleRate (newSampleRate);
}

void SwitchableSequencePlayer::restartCurrent()
{
    if (auto* player = playerOrCurrent (-1))
        player->restart();
}

void SwitchableSequencePlayer::setPlaybackOptions (PlaybackOptions newOptions)
{
    for (auto* player : players)
        player->setPlaybackOptions (newOptions);
}

// Listeners get the player's position in the list here, whereas sequenceLooped hands them the
// player itself.
void SwitchableSequencePlayer::sequenceSwapped (MidiMessageSequencePlayer* player)
{
    const auto index = players.indexOf (player);
    listeners.call ([index] (Listener& l) { l.sequenceSwapped (index); });
}

void SwitchableSequencePlayer::sequenceLooped (MidiMessageSequencePlayer* player)
{
    listeners.call ([player] (Listener& l) { l.sequenceLooped (player); });
}
} // namespace mirel
