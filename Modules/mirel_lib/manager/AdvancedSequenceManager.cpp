namespace mirel
{
namespace
{
    // splitmix64: neighbouring counters give unrelated seeds (consecutive seeds of juce::Random
    // would give nearly the same first draws).
    juce::int64 mixSeed (juce::uint64 x) noexcept
    {
        x += 0x9e3779b97f4a7c15ull;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        return (juce::int64) (x ^ (x >> 31));
    }
} // namespace

AdvancedSequenceManager::AdvancedSequenceManager (juce::int64 randomSeed)
    : seedBase (randomSeed)
{
    player.addListener (this);
    clear();
    renderer.startThread();
}

AdvancedSequenceManager::~AdvancedSequenceManager()
{
    renderer.stopThread (10000);
    player.removeListener (this);
}

void AdvancedSequenceManager::Renderer::run()
{
    // Polled rather than woken by the audio thread, which must not signal another thread; a wrap's
    // request is served within a few milliseconds, long before the pass it asks for is due.
    constexpr int pollMilliseconds = 3;

    while (!threadShouldExit())
        if (!manager.serviceRenderings())
            wait (pollMilliseconds);
}

bool AdvancedSequenceManager::serviceRenderings()
{
    rendererBusy.store (true);
    auto worked = false;

    for (int i = 0; i < numSequences && !renderer.threadShouldExit(); ++i)
    {
        auto* target = player.getPlayer (i);

        if (target == nullptr)
            continue;

        if (renderNow[(size_t)i].exchange (false))
        {
            target->setSequenceNow (prepare (i, true));
            target->setPendingSequence (prepare (i));
            worked = true;
        }
        else if (target->takeRenderRequest())
        {
            target->setPendingSequence (prepare (i));
            worked = true;
        }
        else
        {
            target->freeRetired();
        }
    }

    rendererBusy.store (false);
    return worked;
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
            if (auto* p = player.getPlayer (i); p != nullptr && p->hasRenderRequest())
                return false;

        return !rendererBusy.load();
    };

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

    player.createPlayers();

    for (int i = 0; i < numSequences; ++i)
        playNowAndQueue (i);
}

void AdvancedSequenceManager::setSequence (int index, MidiSequence sequence, void* source)
{
    if (!isValidIndex (index))
        return;

    const ScopedWrite write (*this);
    sequence.setTaggedOutput (taggedOutput);

    {
        const SharedSnapshot<MidiSequence>::ScopedRead stored (phrases[(size_t)index]);

        if (sequence.isEqualTo (*stored))
            return;
    }

    // Published before the player hears of it: a wrap on the audio thread in between already
    // renders the new phrase.
    phrases[(size_t)index].publish (sequence);
    playNowAndQueue (index);

    listeners.call ([index, source] (Listener& l) { l.sequenceManagerChanged (index, source); });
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

    taggedOutput = shouldTag;

    for (int i = 0; i < numSequences; ++i)
    {
        auto sequence = getSequence (i);
        sequence.setTaggedOutput (taggedOutput);
        phrases[(size_t)i].publish (sequence);
        playNowAndQueue (i);
    }
}

void AdvancedSequenceManager::playNowAndQueue (int index)
{
    renderNow[(size_t)index].store (true);
    renderer.notify();
}

juce::MidiMessageSequence AdvancedSequenceManager::render (const MidiSequence& sequence) const
{
    juce::Random random (mixSeed ((juce::uint64)seedBase + renderCount.fetch_add (1)));
    return sequence.toMidiMessageSequence (random);
}

std::unique_ptr<PreparedRendering> AdvancedSequenceManager::prepare (int index, bool logIfTooDense) const
{
    const SharedSnapshot<MidiSequence>::ScopedRead stored (phrases[(size_t)index]);
    const auto bound = stored->getRenderedEventBound();

    if (bound <= maxRenderedEvents)
        return std::make_unique<PreparedRendering> (render (*stored));

    if (logIfTooDense)
        juce::Logger::writeToLog (
            "Phrase " + juce::String (index + 1)
            + " is too dense to play and stays silent: one pass could hold " + juce::String (bound)
            + " events, more than the " + juce::String (maxRenderedEvents)
            + " a phrase may have. Shorten its row loops, repeats or controller lanes.");

    // Silent, but with the phrase's own length and loop count, so the loop keeps its place.
    auto silent = *stored;
    silent.getNotes().clearQuick();
    silent.getLanes().clearQuick();
    return std::make_unique<PreparedRendering> (render (silent));
}

void AdvancedSequenceManager::sequenceSwapped (int) {}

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
