namespace mirel
{
namespace
{
    constexpr double loopEndTolerance = 1e-5;

    int packOptions (PlaybackOptions o) noexcept
    {
        return (o.keyswitchEnabled ? 1 : 0) | (o.holdWhileHeld ? 2 : 0) | (o.retrigger ? 4 : 0);
    }

    bool isEndOfTrack (const juce::MidiMessage& m) noexcept { return m.isEndOfTrackMetaEvent(); }

    bool startsNote (const juce::MidiMessage& m)
    {
        int tag = 0;
        return TaggedNote::decode (m, tag).isNoteOn();
    }
} // namespace

MidiMessageSequencePlayer::MidiMessageSequencePlayer (juce::PluginHostType::HostType host)
    : hostType (host)
{
    carriedEvents.ensureStorageAllocated (64);
    blockBuffer.ensureSize (2048);
}

void MidiMessageSequencePlayer::setPlaybackOptions (PlaybackOptions newOptions) noexcept
{
    options.store (packOptions (newOptions));
}

PlaybackOptions MidiMessageSequencePlayer::getPlaybackOptions() const noexcept
{
    const auto bits = options.load();
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

void MidiMessageSequencePlayer::setSequenceNow (juce::MidiMessageSequence rendering)
{
    // Read the stream's framing before taking the lock, so the lock covers only swaps.
    const auto newLength = (double)MidiSequence::getLoopLength (rendering);
    const auto newMaxLoops = MidiSequence::readLoopCountMarker (rendering);

    {
        const juce::ScopedLock sl (lock);
        currentSequence.swapWith (rendering);
        loopLength = newLength;
        allNotesOffPending = true;
        pendingSet = false;
        maxLoops = newMaxLoops;
        resetCounters();
    }
    // The old rendering is freed here, outside the lock.
}

void MidiMessageSequencePlayer::setPendingSequence (juce::MidiMessageSequence rendering)
{
    const auto newLength = (double)MidiSequence::getLoopLength (rendering);
    const juce::ScopedLock sl (lock);
    pendingSet = false;

    if (newLength == loopLength)
    {
        MidiSequence::readLoopCountMarker (rendering);
        pendingSequence.swapWith (rendering);
        pendingSet = true;
    }
}

bool MidiMessageSequencePlayer::applyPendingSequence()
{
    const juce::ScopedLock sl (lock);

    if (!pendingSet)
        return false;

    pendingSet = false;
    currentSequence.swapWith (pendingSequence);
    listeners.call ([this] (Listener& l) { l.sequenceSwapped (this); });
    carriedEvents.clearQuick();
    return true;
}

void MidiMessageSequencePlayer::restart()
{
    const juce::ScopedLock sl (lock);
    loopsPlayed = 0;
    applyPendingSequence();
}

void MidiMessageSequencePlayer::setSampleRate (double newSampleRate)
{
    const juce::ScopedLock sl (lock);

    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;

    clock.setSampleRate (sampleRate);
    nextEventIndex = -1;
}

juce::MidiMessageSequence MidiMessageSequencePlayer::getCurrentSequence() const
{
    const juce::ScopedLock sl (lock);
    return currentSequence;
}

double MidiMessageSequencePlayer::getLoopLength() const
{
    const juce::ScopedLock sl (lock);
    return loopLength;
}

int MidiMessageSequencePlayer::getMaxLoops() const
{
    const juce::ScopedLock sl (lock);
    return maxLoops;
}

int MidiMessageSequencePlayer::getLoopsPlayed() const
{
    const juce::ScopedLock sl (lock);
    return loopsPlayed;
}

bool MidiMessageSequencePlayer::hasPendingSequence() const
{
    const juce::ScopedLock sl (lock);
    return pendingSet;
}

void MidiMessageSequencePlayer::resetCounters()
{
    carriedEvents.clearQuick();
    loopsPlayed = 0;
    loopStartOffset = 0.0;
    nextEventIndex = -1;
}

bool MidiMessageSequencePlayer::isValidEventIndex (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, currentSequence.getNumEvents());
}

double MidiMessageSequencePlayer::eventTime (int index) const
{
    return currentSequence.getEventPointer (index)->message.getTimeStamp();
}

int MidiMessageSequencePlayer::findNextEventIndex (double tick)
{
    const auto index = currentSequence.getNextIndexAtTime (tick);
    nextEventIndex = index < currentSequence.getNumEvents() ? index : -1;
    return nextEventIndex;
}

int MidiMessageSequencePlayer::getSampleOffset (double samples) const
{
    // Offsets come from tick arithmetic in doubles; an excess or shortfall of rounding noise
    // (100.0000000001 samples) must not move an event by a whole sample.
    constexpr double noise = 1.0e-6;

    if (roundingMode == roundUp)
        return (int)std::ceil (samples - noise);

    if (roundingMode == roundDown)
        return (int)std::floor (samples + noise);

    return juce::roundToInt (samples);
}

void MidiMessageSequencePlayer::appendBlockTo (juce::MidiBuffer& out) const
{
    MidiBufferAppender appender (out);

    for (const auto metadata : blockBuffer)
        appender.add (metadata.data, metadata.numBytes, metadata.samplePosition);
}

void MidiMessageSequencePlayer::addEventToBuffer (MidiBufferAppender& buffer,
                                                  const juce::MidiMessage& message, int sampleOffset)
{
    if (isEndOfTrack (message))
        return;

    buffer.add (message, sampleOffset);

    int tag = 0;
    tracker.trackMessage (TaggedNote::decode (message, tag));
}

void MidiMessageSequencePlayer::renderNextBlock (juce::MidiBuffer& out, int numSamples,
                                                 const juce::AudioPlayHead::PositionInfo& position,
                                                 int keyswitchOnOffset, int keyswitchOffOffset)
{
    const juce::ScopedLock sl (lock);
    const auto a = keyswitchOnOffset;
    const auto b = keyswitchOffOffset;
    const auto n = numSamples;
    const auto opts = getPlaybackOptions();

    if (!TransportClock::isPlaying (position))
    {
        resetCounters();
        started = false;
        return;
    }

    if (allNotesOffPending)
    {
        tracker.sendAllNotesOff (out, 0);
        allNotesOffPending = false;
    }

    // A loop that cannot advance (no length) plays nothing rather than dividing by zero.
    if (currentSequence.getNumEvents() == 0 || !(loopLength > 0.0) || n <= 0)
        return;

    if (!started)
    {
        applyPendingSequence();
        started = true;
    }

    const auto w = clock.getBlockWindow (n, position);
    const auto L = loopLength;
    blockBuffer.clear();
    MidiBufferAppender block (blockBuffer);

    if (a >= 0)
        keyswitchHeld = true;
    else if (b >= 0)
        keyswitchHeld = false;

    if (opts.holdWhileHeld)
    {
        if (b >= 0)
            flush (block, b);

        if (a >= 0)
            carriedEvents.clearQuick();
    }
    else if (a >= 0)
    {
        flush (block, a);
        carriedEvents.clearQuick();
    }

    if (w.jumped)
    {
        resetCounters();
        flush (block, 0);
    }

    if (opts.retrigger && opts.keyswitchEnabled)
    {
        if (a >= 0)
        {
            loopsPlayed = 0;
            applyPendingSequence();
            loopStartOffset = a * w.ticksPerSample + w.startTick;
        }
    }
    else
    {
        loopStartOffset = 0.0;
    }

    const auto exhausted = [this] { return maxLoops >= 0 && loopsPlayed >= maxLoops; };

    if (exhausted())
    {
        appendBlockTo (out);
        return;
    }

    auto l = std::fmod (w.startTick - loopStartOffset, L);
    const auto m = std::fmod (w.endTick - loopStartOffset, L);

    // A block that starts a hair before the loop end follows one that ended there and
    // already closed the pass; it starts the next pass instead of wrapping once more.
    if (L - l < loopEndTolerance)
        l = 0.0;

    loopPosition.store ((float)l);
    const auto endsAtLoopEnd = std::abs (m - L) < loopEndTolerance;

    if (l > m)
    {
        if (nextEventIndex >= 0)
        {
            for (; isValidEventIndex (nextEventIndex); ++nextEventIndex)
            {
                const auto& message = currentSequence.getEventPointer (nextEventIndex)->message;
                const auto t = message.getTimeStamp();

                if (w.jumped || (t == L && startsNote (message)))
                    continue;

                addEventToBuffer (block, message,
                                  juce::jlimit (0, n - 1, getSampleOffset ((t - l) * w.samplesPerTick)));
            }
        }

        listeners.call ([this] (Listener& listener) { listener.sequenceLooped (this); });

        if (pendingSet)
        {
            // Events carried from the last block are still due; the swap below would
            // drop them, and with them the note-offs that release the old rendering.
            if (!w.jumped)
                for (const auto& carried : carriedEvents)
                    addEventToBuffer (block, carried, 0);

            applyPendingSequence();
        }

        nextEventIndex = -1;
        l -= L;
        ++loopsPlayed;
    }

    if (w.ppqPosition > lastEndPpq && !w.jumped && isValidEventIndex (nextEventIndex)
        && l > eventTime (nextEventIndex))
    {
        while (isValidEventIndex (nextEventIndex) && eventTime (nextEventIndex) < l)
        {
            addEventToBuffer (block, currentSequence.getEventPointer (nextEventIndex)->message, 0);
            ++nextEventIndex;
        }

        if (!isValidEventIndex (nextEventIndex))
            nextEventIndex = -1;
    }

    lastEndPpq = w.endPpq;

    if (w.jumped || !isValidEventIndex (nextEventIndex) || a >= 0)
        findNextEventIndex (l);

    if (!carriedEvents.isEmpty())
    {
        if (!w.jumped)
            for (const auto& carried : carriedEvents)
                addEventToBuffer (block, carried, 0);

        carriedEvents.clearQuick();
    }

    const auto limit = (hostType == juce::PluginHostType::AppleLogic && n > 1) ? n - 1 : n;

    while (!exhausted() && isValidEventIndex (nextEventIndex))
    {
        const auto& message = currentSequence.getEventPointer (nextEventIndex)->message;
        const auto t = message.getTimeStamp();

        if (t < l || t > m)
            break;

        const auto offset = juce::jmax (0, getSampleOffset ((t - l) * w.samplesPerTick));

        if (offset < limit)
        {
            if (!isEndOfTrack (message) && !(opts.holdWhileHeld && !keyswitchHeld))
                addEventToBuffer (block, message, offset);
        }
        else if (!w.endsAtHostLoopEnd)
        {
            carriedEvents.add (message);
        }

        if (!isValidEventIndex (++nextEventIndex))
        {
            nextEventIndex = -1;
            break;
        }
    }

    if (endsAtLoopEnd)
    {
        if (nextEventIndex >= 0)
        {
            for (; isValidEventIndex (nextEventIndex); ++nextEventIndex)
            {
                const auto& message = currentSequence.getEventPointer (nextEventIndex)->message;

                if (std::abs (message.getTimeStamp() - L) < loopEndTolerance)
                    carriedEvents.add (message);
            }
        }

        nextEventIndex = -1;
        ++loopsPlayed;
        listeners.call ([this] (Listener& listener) { listener.sequenceLooped (this); });

        if (pendingSet)
        {
            // Released at the block's last sample, after every note-on the block holds,
            // so none of the old rendering's notes is left sounding.
            flush (block, n - 1);
            applyPendingSequence();
        }
    }

    appendBlockTo (out);
}
} // namespace mirel
