/*
 * Connects phrase storage to playback through a background renderer. A store publishes a snapshot,
 * raises that phrase's renderNow flag and wakes the renderer, which lays the phrase out, renders a
 * window and hands it to the player. After that the players drive the work by asking for further
 * windows or for a pass from another position. The audio thread goes through the player alone, and
 * the layouts, passes and seed counter belong to the renderer thread.
 */
namespace mirel
{
AdvancedSequenceManager::AdvancedSequenceManager (juce::int64 randomSeed)
    : seedBase (randomSeed)
{
    // The order matters: clear replaces the players, so it has to finish before the thread starts.
    // The flags it raises stay set, and the renderer's first round finds them.
    player.setWakeSignal (&renderer.getWakeSignal());
    clear();
    renderer.startThread();
}

// Joins the thread while the members it uses still exist. The exit flag is checked between
// players, so a stop normally waits for one player's step at most.
AdvancedSequenceManager::~AdvancedSequenceManager() { renderer.stopThread (10000); }

void AdvancedSequenceManager::Renderer::run()
{
    // Asleep while there is nothing to do: the storing thread and the players (on the audio
    // thread, without blocking) wake it whenever they leave it work.
    while (!threadShouldExit())
        if (!manager.serviceRenderings())
            sleepUntilWoken();
}

bool AdvancedSequenceManager::serviceRenderings()
{
    // Raised before any request is taken, so waitForRenderings cannot see a request gone and the
    // renderer idle while its window is still being made.
    rendererBusy.store (true);
    auto worked = false;

    for (int i = 0; i < numSequences && !renderer.threadShouldExit(); ++i)
        if (auto* target = player.getPlayer (i))
            worked = serviceRendering (i, *target) || worked;

    rendererBusy.store (false);
    return worked;
}

// Does at most one job per call, in order of urgency: a newly stored phrase, then a seek, then a
// window for the queue. Returning true makes run go round again before it sleeps, so remaining
// jobs follow without another wake.
bool AdvancedSequenceManager::serviceRendering (int index, MidiMessageSequencePlayer& target)
{
    auto& state = renderings[(size_t)index];
    double tick = 0.0;
    int chain = 0;

    // The flag is cleared before the phrase is read. A store that comes in later raises it again
    // and gets its own rendering, so the newest phrase is not missed.
    if (renderNow[(size_t)index].exchange (false))
    {
        {
            const SharedSnapshot<MidiSequence>::ScopedRead stored (phrases[(size_t)index]);
            state.layout = std::make_shared<const PhraseLayout> (*stored);
        }

        // A phrase that fits one window starts whole, so a late pass can be played again; a longer
        // one starts where the next block finds the playhead in this phrase's own loop, which
        // need not be where it stands in the loop of the phrase played so far.
        state.pass = std::make_unique<PassRenderer> (state.layout, nextSeed());
        auto window = state.pass->renderNextWindow (maxWindowEvents);
        const auto length = (double)state.layout->getPhrase().getLength();
        const auto nextTick = target.getNextBlockTick();
        // Folds the playhead into the loop: for a length of 384, tick 1000 becomes 1000 - 2 * 384
        // = 232. Since floor rounds down, tick -10 becomes 374 and not a negative position. An
        // empty phrase uses 0, which avoids dividing by zero.
        const auto position = length > 0.0 ? (int)(nextTick - length * std::floor (nextTick / length)) : 0;

        if (!window->covers (position))
        {
            state.pass = std::make_unique<PassRenderer> (state.layout, nextSeed(), position);
            window = state.pass->renderNextWindow (maxWindowEvents);
        }

        target.setSequenceNow (std::move (window));
        return true;
    }

    if (state.layout == nullptr)
        return false;

    // A request of a run that was replaced meanwhile is dropped; the player may still want a
    // window of the new run.
    if (target.takeSeekRequest (tick, chain) && chain == target.getChain())
    {
        state.pass = std::make_unique<PassRenderer> (state.layout, nextSeed(), (int)tick);
        target.startChainAt (state.pass->renderNextWindow (maxWindowEvents));
        return true;
    }

    if (target.wantsWindow())
    {
        // An unfinished pass goes on with its next window; a finished one is followed by a new
        // pass from the start of the phrase with its own seed.
        if (state.pass == nullptr || state.pass->isFinished())
            state.pass = std::make_unique<PassRenderer> (state.layout, nextSeed());

        target.appendWindow (state.pass->renderNextWindow (maxWindowEvents));
        return true;
    }

    // Reached when this player needs nothing rendered. Freeing does not count as work, so it does
    // not keep the renderer awake.
    target.freeRetired();
    return false;
}

juce::int64 AdvancedSequenceManager::nextSeed() noexcept
{
    // The counter moves on with each pass, so passes of the same phrase get different seed inputs.
    // It is not atomic, which holds as long as the renderer thread is the sole caller.
    return PassRenderer::mixSeed ((juce::uint64)seedBase + renderCount++);
}

bool AdvancedSequenceManager::waitForRenderings (int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;

    const auto idle = [this]
    {
        // Requests first, then the busy flag: a request taken meanwhile leaves the renderer busy.
        for (const auto& flag : renderNow)
            if (flag.load())
                return false;

        for (int i = 0; i < numSequences; ++i)
            if (auto* p = player.getPlayer (i); p != nullptr && (p->hasSeekRequest() || p->wantsWindow()))
                return false;

        return !rendererBusy.load();
    };

    // Polls about once a millisecond. The state is tested before the deadline, so a timeout of 0
    // still reports true if everything is already done.
    while (!idle())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

void AdvancedSequenceManager::clear()
{
    for (auto& phrase : phrases)
    {
        MidiSequence fresh;
        fresh.setTaggedOutput (taggedOutput);
        phrase.publish (std::move (fresh));
    }

    // The new players must exist before the loop below requests renderings for them.
    player.createPlayers();

    for (int i = 0; i < numSequences; ++i)
        playNowAndQueue (i);
}

void AdvancedSequenceManager::setSequence (int index, MidiSequence sequence, void* source)
{
    setSharedSequence (index, makeSharedPhrase (std::move (sequence)), source);
}

bool AdvancedSequenceManager::setSharedSequence (int index, SharedPhrase sequence, void* source)
{
    if (!isValidIndex (index) || sequence == nullptr)
        return false;

    // Held until the listeners have returned, so no other store comes between the change and its
    // announcement. The lock is re-entrant, which lets makeSharedPhrase take it again.
    const ScopedWrite write (*this);

    if (sequence->isTaggedOutput() != taggedOutput)
        sequence = makeSharedPhrase (*sequence);

    {
        // The inner scope ends this read before publish runs. Were it still open, publish would
        // count it as a reader and put off freeing the replaced phrases.
        const SharedSnapshot<MidiSequence>::ScopedRead stored (phrases[(size_t)index]);

        // The very object stored already (an undo or redo that finds its phrase in place) needs
        // no comparison.
        if (&*stored == sequence.get() || sequence->isEqualTo (*stored))
            return false;
    }

    // Published before the player hears of it: a wrap on the audio thread in between already
    // renders the new phrase.
    phrases[(size_t)index].publish (std::move (sequence));
    playNowAndQueue (index);

    listeners.call ([index, source] (Listener& l) { l.sequenceManagerChanged (index, source); });
    return true;
}

AdvancedSequenceManager::SharedPhrase AdvancedSequenceManager::makeSharedPhrase (MidiSequence sequence) const
{
    // Keeps the tagged-output flag from changing while it is copied into the phrase.
    const ScopedWrite write (*this);
    sequence.setTaggedOutput (taggedOutput);
    return std::make_shared<const MidiSequence> (std::move (sequence));
}

void AdvancedSequenceManager::setCurrentSequence (MidiSequence sequence, void* source)
{
    setSequence (getCurrentIndex(), std::move (sequence), source);
}

void AdvancedSequenceManager::setTaggedOutput (bool shouldTag)
{
    const ScopedWrite write (*this);

    if (taggedOutput == shouldTag)
        return;

    // Set before the loop because makeSharedPhrase reads it for each phrase. The listeners are not
    // called for this change.
    taggedOutput = shouldTag;

    for (int i = 0; i < numSequences; ++i)
    {
        phrases[(size_t)i].publish (makeSharedPhrase (getSequence (i)));
        playNowAndQueue (i);
    }
}

void AdvancedSequenceManager::playNowAndQueue (int index)
{
    // The flag goes up before the wake, so the woken renderer finds it. Several stores before it
    // gets there merge into one rendering of the latest phrase.
    renderNow[(size_t)index].store (true);
    renderer.wake();
}

void AdvancedSequenceManager::sendCurrentSequenceChanged()
{
    const auto index = getCurrentIndex();
    listeners.call ([index] (Listener& l) { l.sequenceManagerChanged (index, nullptr); });
}

void AdvancedSequenceManager::processBlock (juce::MidiBuffer& buffer, int numSamples,
                                            const juce::AudioPlayHead::PositionInfo& position,
                                            const juce::Array<KeyswitchEvent>* keyswitchEvents)
{
    player.processBlock (buffer, numSamples, position, keyswitchEvents);
}

MidiSequence AdvancedSequenceManager::getCurrentSequence() const { return getSequence (getCurrentIndex()); }

MidiSequence AdvancedSequenceManager::getSequence (int index) const
{
    if (!isValidIndex (index))
        return {};

    return phrases[(size_t)index].get();
}

AdvancedSequenceManager::SharedPhrase AdvancedSequenceManager::getSharedSequence (int index) const
{
    if (!isValidIndex (index))
        return {};

    return phrases[(size_t)index].getPointer();
}

juce::String AdvancedSequenceManager::getSequenceName (int index) const
{
    if (!isValidIndex (index))
        return {};

    // The pin lasts until the returned string has been made, so a store at the same moment cannot
    // free the phrase under it.
    const SharedSnapshot<MidiSequence>::ScopedRead phrase (phrases[(size_t)index]);
    return phrase->getName();
}

int AdvancedSequenceManager::getCurrentIndex() const { return player.getCurrentIndex(); }

void AdvancedSequenceManager::setCurrentIndex (int index) { player.setCurrentIndex (index); }

float AdvancedSequenceManager::getCurrentLoopPosition() const { return player.getCurrentLoopPosition(); }

void AdvancedSequenceManager::setSampleRate (double sampleRate) { player.setSampleRate (sampleRate); }

void AdvancedSequenceManager::setPlaybackOptions (PlaybackOptions options)
{
    player.setPlaybackOptions (options);
}

void AdvancedSequenceManager::restartCurrent() { player.restartCurrent(); }

void AdvancedSequenceManager::addListener (Listener* listener) { listeners.add (listener); }

void AdvancedSequenceManager::removeListener (Listener* listener) { listeners.remove (listener); }

void AdvancedSequenceManager::addSwitchListener (SwitchableSequencePlayer::Listener* listener)
{
    player.addListener (listener);
}

void AdvancedSequenceManager::removeSwitchListener (SwitchableSequencePlayer::Listener* listener)
{
    player.removeListener (listener);
}
} // namespace mirel
