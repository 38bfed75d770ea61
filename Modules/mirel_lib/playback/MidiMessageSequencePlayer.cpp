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

PreparedRendering::PreparedRendering (juce::MidiMessageSequence rendering)
    : sequence (std::move (rendering))
    , loopLength ((double)MidiSequence::getLoopLength (sequence))
    , maxLoops (MidiSequence::readLoopCountMarker (sequence))
{
}

MidiMessageSequencePlayer::MidiMessageSequencePlayer (juce::PluginHostType::HostType host)
    : hostType (host)
{
    // Sized for the densest blocks up front: growing them on the audio thread would allocate.
    carriedEvents.ensureStorageAllocated (reservedCarriedEvents);
    blockBuffer.ensureSize (reservedMidiBufferBytes);
    garbage.reserve (retiredCapacity + 4);
}

MidiMessageSequencePlayer::~MidiMessageSequencePlayer()
{
    freeRetired();
    delete current;
    delete incomingNow.load();
    delete incomingPending.load();

    for (const auto* rendering : garbage)
        delete rendering;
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
    setSequenceNow (std::make_unique<PreparedRendering> (std::move (rendering)));
}

void MidiMessageSequencePlayer::setPendingSequence (juce::MidiMessageSequence rendering)
{
    setPendingSequence (std::make_unique<PreparedRendering> (std::move (rendering)));
}

void MidiMessageSequencePlayer::setSequenceNow (std::unique_ptr<PreparedRendering> rendering)
{
    if (rendering == nullptr)
        return;

    acceptedLength.store (rendering->loopLength);
    acceptedMaxLoops.store (rendering->maxLoops);

    // A rendering queued for the old one must not follow the new one.
    discard (incomingPending.exchange (nullptr));
    discard (incomingNow.exchange (rendering.release()));
    freeRetired();
}

void MidiMessageSequencePlayer::setPendingSequence (std::unique_ptr<PreparedRendering> rendering)
{
    if (rendering == nullptr)
        return;

    if (rendering->loopLength != acceptedLength.load())
    {
        discard (incomingPending.exchange (nullptr));
        discard (rendering.release());
    }
    else
    {
        discard (incomingPending.exchange (rendering.release()));
    }

    freeRetired();
}

void MidiMessageSequencePlayer::discard (const PreparedRendering* rendering)
{
    if (rendering == nullptr)
        return;

    const juce::SpinLock::ScopedLockType sl (garbageLock);
    garbage.push_back (rendering);
}

void MidiMessageSequencePlayer::freeRetired()
{
    const juce::SpinLock::ScopedLockType sl (garbageLock);

    for (auto head = retiredHead.load(); head != retiredTail.load(); head = (head + 1) % retiredCapacity)
    {
        garbage.push_back (retiredRing[(size_t)head].exchange (nullptr));
        retiredHead.store ((head + 1) % retiredCapacity);
    }

    // A reader announces itself before it loads a pointer: none now means none holds one
    // that was replaced before this point.
    if (readers.load() != 0)
        return;

    for (const auto* rendering : garbage)
        delete rendering;

    garbage.clear();
}

bool MidiMessageSequencePlayer::canRetire (int count) const noexcept
{
    const auto used = (retiredTail.load() - retiredHead.load() + retiredCapacity) % retiredCapacity;
    return used + count < retiredCapacity;
}

bool MidiMessageSequencePlayer::retire (const PreparedRendering* rendering) noexcept
{
    if (rendering == nullptr)
        return true;

    if (!canRetire (1))
        return false;

    const auto tail = retiredTail.load();
    retiredRing[(size_t)tail].store (rendering);
    retiredTail.store ((tail + 1) % retiredCapacity);
    return true;
}

void MidiMessageSequencePlayer::takeIncomingNow()
{
    if (incomingNow.load() == nullptr || !canRetire (1))
        return;

    auto* next = incomingNow.exchange (nullptr);

    if (next == nullptr)
        return;

    published.store (next);
    retire (current);
    current = next;
    loopLength = next->loopLength;
    maxLoops = next->maxLoops;
    allNotesOffPending = true;
    resetCounters();
}

bool MidiMessageSequencePlayer::applyPendingSequence()
{
    if (incomingPending.load() == nullptr || !canRetire (1))
        return false;

    auto* next = incomingPending.exchange (nullptr);

    if (next == nullptr)
        return false;

    renderRequested.store (true);

    // Queued for a loop of another length (a new rendering came meanwhile): not this loop's.
    if (next->loopLength != loopLength)
    {
        retire (next);
        return false;
    }

    published.store (next);
    retire (current);
    current = next;
    maxLoops = next->maxLoops;
    listeners.call ([this] (Listener& l) { l.sequenceSwapped (this); });
    carriedEvents.clearQuick();
    return true;
}

void MidiMessageSequencePlayer::restart()
{
    loopsPlayed = 0;
    loopsPlayedShared.store (0);
    applyPendingSequence();
}

void MidiMessageSequencePlayer::setSampleRate (double newSampleRate)
{
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        requestedSampleRate.store (newSampleRate);
}

juce::MidiMessageSequence MidiMessageSequencePlayer::getCurrentSequence() const
{
    // Announced before loading: freeRetired frees nothing while a reader is inside.
    readers.fetch_add (1);
    const PreparedRendering* rendering = incomingNow.load();

    if (rendering == nullptr)
        rendering = published.load();

    auto copy = rendering != nullptr ? rendering->sequence : juce::MidiMessageSequence();
    readers.fetch_sub (1);
    return copy;
}

const juce::MidiMessageSequence& MidiMessageSequencePlayer::events() const noexcept
{
    static const juce::MidiMessageSequence none;
    return current != nullptr ? current->sequence : none;
}

void MidiMessageSequencePlayer::resetCounters()
{
    carriedEvents.clearQuick();
    loopsPlayed = 0;
    loopsPlayedShared.store (0);
    loopStartOffset = 0.0;
    nextEventIndex = -1;
}

bool MidiMessageSequencePlayer::isValidEventIndex (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, events().getNumEvents());
}

double MidiMessageSequencePlayer::eventTime (int index) const
{
    return events().getEventPointer (index)->message.getTimeStamp();
}

int MidiMessageSequencePlayer::findNextEventIndex (double tick)
{
    // The first event at or after tick, by bisection: renderings can hold millions of events.
    const auto& sequence = events();
    int low = 0, high = sequence.getNumEvents();

    while (low < high)
    {
        const auto mid = low + (high - low) / 2;

        if (sequence.getEventPointer (mid)->message.getTimeStamp() < tick)
            low = mid + 1;
        else
            high = mid;
    }

    nextEventIndex = low < sequence.getNumEvents() ? low : -1;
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
    if (const auto rate = requestedSampleRate.exchange (0.0); rate > 0.0)
    {
        sampleRate = rate;
        clock.setSampleRate (sampleRate);
        nextEventIndex = -1;
    }

    takeIncomingNow();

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
    if (events().getNumEvents() == 0 || !(loopLength > 0.0) || n <= 0)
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
            loopsPlayedShared.store (0);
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
                const auto& message = events().getEventPointer (nextEventIndex)->message;
                const auto t = message.getTimeStamp();

                if (w.jumped || (t == L && startsNote (message)))
                    continue;

                addEventToBuffer (block, message,
                                  juce::jlimit (0, n - 1, getSampleOffset ((t - l) * w.samplesPerTick)));
            }
        }

        listeners.call ([this] (Listener& listener) { listener.sequenceLooped (this); });

        if (hasPendingSequence())
        {
            // Events carried from the last block are still due; the swap below would
            // drop them, and with them the note-offs that release the old rendering.
            if (!w.jumped)
                for (const auto& carried : carriedEvents)
                    addEventToBuffer (block, carried, 0);

            carriedEvents.clearQuick();
            applyPendingSequence();
        }

        nextEventIndex = -1;
        l -= L;
        loopsPlayedShared.store (++loopsPlayed);
    }

    if (w.ppqPosition > lastEndPpq && !w.jumped && isValidEventIndex (nextEventIndex)
        && l > eventTime (nextEventIndex))
    {
        while (isValidEventIndex (nextEventIndex) && eventTime (nextEventIndex) < l)
        {
            addEventToBuffer (block, events().getEventPointer (nextEventIndex)->message, 0);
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
        const auto& message = events().getEventPointer (nextEventIndex)->message;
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
                const auto& message = events().getEventPointer (nextEventIndex)->message;

                if (std::abs (message.getTimeStamp() - L) < loopEndTolerance)
                    carriedEvents.add (message);
            }
        }

        nextEventIndex = -1;
        loopsPlayedShared.store (++loopsPlayed);
        listeners.call ([this] (Listener& listener) { listener.sequenceLooped (this); });

        if (hasPendingSequence())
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
