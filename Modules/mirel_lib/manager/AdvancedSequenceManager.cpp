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
}

AdvancedSequenceManager::~AdvancedSequenceManager() { player.removeListener (this); }

void AdvancedSequenceManager::clear()
{
    for (auto& phrase : phrases)
    {
        MidiSequence fresh;
        fresh.setTaggedOutput (taggedOutput);
        phrase.publish (std::move (fresh));
    }

    player.createPlayers();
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
    playNowAndQueue (index, sequence);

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
        playNowAndQueue (i, sequence);
    }
}

void AdvancedSequenceManager::playNowAndQueue (int index, const MidiSequence& sequence)
{
    player.setSequenceNow (index, render (sequence));
    player.setPendingSequence (index, render (sequence));
}

juce::MidiMessageSequence AdvancedSequenceManager::render (const MidiSequence& sequence) const
{
    juce::Random random (mixSeed ((juce::uint64)seedBase + renderCount.fetch_add (1)));
    return sequence.toMidiMessageSequence (random);
}

void AdvancedSequenceManager::sequenceSwapped (int index)
{
    if (!isValidIndex (index))
        return;

    auto rendering = [this, index]
    {
        const SharedSnapshot<MidiSequence>::ScopedRead stored (phrases[(size_t)index]);
        return render (*stored);
    }();

    player.setPendingSequence (index, std::move (rendering));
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
