namespace mirel
{
namespace
{
    constexpr double loopEndTolerance = 1e-5;
    constexpr double ticksPerQuarter = 960.0;

    // How late the events of a window rendered for a jump may still be played once it is there.
    constexpr double catchUpSeconds = 0.05;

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

    for (auto& slot : queue)
        delete slot.load();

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

void MidiMessageSequencePlayer::setSequenceNow (juce::MidiMessageSequence wholePass)
{
    setSequenceNow (std::make_unique<PreparedRendering> (std::move (wholePass)));
}

void MidiMessageSequencePlayer::setPendingSequence (juce::MidiMessageSequence wholePass)
{
    setPendingSequence (std::make_unique<PreparedRendering> (std::move (wholePass)));
}

void MidiMessageSequencePlayer::setSequenceNow (std::unique_ptr<PreparedRendering> rendering)
{
    if (rendering == nullptr)
        return;

    acceptedLength.store (rendering->loopLength);
    acceptedMaxLoops.store (rendering->maxLoops);
    startChain (std::move (rendering), true);
}

void MidiMessageSequencePlayer::startChainAt (std::unique_ptr<PreparedRendering> rendering)
{
    if (rendering != nullptr)
        startChain (std::move (rendering), false);
}

void MidiMessageSequencePlayer::startChain (std::unique_ptr<PreparedRendering> rendering, bool replacesPhrase)
{
    rendering->chain = ++lastChain;
    rendering->replacesPhrase = replacesPhrase;

    // Published before the run changes: windows queued for the old run stay stale from here on.
    discard (incomingNow.exchange (rendering.release()));
    acceptedChain.store (lastChain);
    freeRetired();
}

bool MidiMessageSequencePlayer::appendWindow (std::unique_ptr<PreparedRendering> rendering)
{
    if (rendering == nullptr || !wantsWindow())
    {
        discard (rendering.release());
        freeRetired();
        return false;
    }

    rendering->chain = lastChain;
    const auto tail = queueTail.load();
    queue[(size_t)(tail % queueCapacity)].store (rendering.release());
    queueTail.store (tail + 1);
    freeRetired();
    return true;
}

void MidiMessageSequencePlayer::setPendingSequence (std::unique_ptr<PreparedRendering> rendering)
{
    if (rendering == nullptr)
        return;

    // What waits goes stale: a new run goes on from the window playing.
    acceptedChain.store (++lastChain);

    if (rendering->loopLength != acceptedLength.load())
    {
        discard (rendering.release());
        freeRetired();
        return;
    }

    appendWindow (std::move (rendering));
}

bool MidiMessageSequencePlayer::wantsWindow() const noexcept
{
    return queueTail.load() - queueHead.load() < (juce::uint32)queueCapacity;
}

bool MidiMessageSequencePlayer::hasPendingSequence() const noexcept
{
    const auto chain = acceptedChain.load();

    for (auto i = queueHead.load(); i != queueTail.load(); ++i)
        if (const auto* rendering = queue[(size_t)(i % queueCapacity)].load();
            rendering != nullptr && rendering->chain == chain)
            return true;

    return false;
}

bool MidiMessageSequencePlayer::takeSeekRequest (double& tick, int& chain) noexcept
{
    if (!seekRequested.exchange (false))
        return false;

    tick = seekTick.load();
    chain = seekChain.load();
    return true;
}

void MidiMessageSequencePlayer::requestSeek (double tick) noexcept
{
    seekTick.store (tick);
    seekChain.store (current != nullptr ? current->chain : acceptedChain.load());
    seekRequested.store (true);
    wakeQueueingThread();

    // Whatever sounds would miss its release in the gap.
    allNotesOffPending = true;
}

void MidiMessageSequencePlayer::wakeQueueingThread() const noexcept
{
    if (queueingThreadWake != nullptr)
        queueingThreadWake->post();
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
    wakeQueueingThread();
    return true;
}

const PreparedRendering* MidiMessageSequencePlayer::peekQueued() noexcept
{
    for (auto head = queueHead.load(); head != queueTail.load(); ++head)
    {
        auto& slot = queue[(size_t)(head % queueCapacity)];
        const auto* rendering = slot.load();

        if (rendering->chain == acceptedChain.load())
            return rendering;

        if (!canRetire (2))
            return nullptr;

        slot.store (nullptr);
        retire (rendering);
        queueHead.store (head + 1);

        // Woken once more now that the queue has room: the wake of retire came before.
        wakeQueueingThread();
    }

    return nullptr;
}

const PreparedRendering* MidiMessageSequencePlayer::takeQueued() noexcept
{
    // Takes the window peekQueued just answered, which waits at the head: only this thread moves
    // the head. Peeking again could answer another one, after the queueing thread started a new
    // run, while the caller goes on with the first, which peeking has then retired.
    const auto head = queueHead.load();
    auto& slot = queue[(size_t)(head % queueCapacity)];
    const auto* rendering = slot.load();
    slot.store (nullptr);
    queueHead.store (head + 1);

    // The queue has room for the window after it.
    wakeQueueingThread();
    return rendering;
}

void MidiMessageSequencePlayer::makeCurrent (const PreparedRendering* next) noexcept
{
    published.store (next);
    retire (current);
    current = next;
    loopLength = next->loopLength;
    maxLoops = next->maxLoops;
}

void MidiMessageSequencePlayer::takeIncomingNow()
{
    if (incomingNow.load() == nullptr || !canRetire (2))
        return;

    auto* next = incomingNow.exchange (nullptr);

    if (next == nullptr)
        return;

    makeCurrent (next);
    allNotesOffPending = true;

    // Windows of the old run make room at once, so the new run's next ones can be queued.
    peekQueued();

    if (next->replacesPhrase)
    {
        resetCounters();
    }
    else
    {
        carriedEvents.clearQuick();
        nextEventIndex = -1;
        catchingUp = true;
    }
}

bool MidiMessageSequencePlayer::applyPendingSequence()
{
    const auto* next = peekQueued();

    // Only a window that starts a pass can follow a loop boundary.
    if (next == nullptr || next->from > 0.0 || !canRetire (2))
        return false;

    takeQueued();

    if (next->loopLength != loopLength)
    {
        retire (next);
        return false;
    }

    makeCurrent (next);
    listeners.call ([this] (Listener& l) { l.sequenceSwapped (this); });
    return true;
}

bool MidiMessageSequencePlayer::takeContinuation() noexcept
{
    const auto* next = peekQueued();

    if (current == nullptr || next == nullptr || next->from != current->to || !canRetire (2))
        return false;

    takeQueued();
    makeCurrent (next);
    return true;
}

void MidiMessageSequencePlayer::restart()
{
    loopsPlayed = 0;
    loopsPlayedShared.store (0);

    if (applyPendingSequence())
    {
        carriedEvents.clearQuick();
        nextEventIndex = -1;
    }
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

    auto copy = rendering != nullptr ? rendering->toSequence() : juce::MidiMessageSequence();

    // The windows freeRetired kept for the readers can go now.
    if (readers.fetch_sub (1) == 1)
        wakeQueueingThread();

    return copy;
}

void MidiMessageSequencePlayer::resetCounters()
{
    carriedEvents.clearQuick();
    loopsPlayed = 0;
    loopsPlayedShared.store (0);
    loopStartOffset = 0.0;
    nextEventIndex = -1;
}

void MidiMessageSequencePlayer::locate (double tick)
{
    nextEventIndex = -1;

    if (current == nullptr)
        return;

    // A block that starts before a wrap looks for the new pass's events from its start.
    const auto inLoop = juce::jmax (0.0, tick);

    while (!current->covers (inLoop) && inLoop >= current->to && takeContinuation())
    {
    }

    if (!current->covers (inLoop))
    {
        requestSeek (inLoop);
        return;
    }

    // The first event at or after tick, by bisection.
    const auto& events = current->events;
    const auto first =
        std::lower_bound (events.begin(), events.end(), tick,
                          [] (const juce::MidiMessage& m, double t) { return m.getTimeStamp() < t; });
    nextEventIndex = (int)(first - events.begin());
}

const juce::MidiMessage* MidiMessageSequencePlayer::eventAt (double upTo) noexcept
{
    if (current == nullptr || nextEventIndex < 0)
        return nullptr;

    while ((size_t)nextEventIndex >= current->events.size())
    {
        // The next window is taken once the playhead needs it.
        if (current->endsPass() || upTo < current->to)
            return nullptr;

        if (!takeContinuation())
        {
            requestSeek (current->to);
            return nullptr;
        }

        nextEventIndex = 0;
    }

    return &current->events[(size_t)nextEventIndex];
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

void MidiMessageSequencePlayer::appendBlockTo (juce::MidiBuffer& out)
{
    // Mostly nothing came before the block: its storage is handed over instead of copied. What
    // comes back in exchange holds the reserve too (it already does where the caller reserved).
    if (out.isEmpty())
    {
        out.ensureSize (reservedMidiBufferBytes);
        out.swapWith (blockBuffer);
        return;
    }

    MidiBufferAppender appender (out);

    for (const auto metadata : blockBuffer)
        appender.add (metadata.data, metadata.numBytes, metadata.samplePosition);
}

void MidiMessageSequencePlayer::addEventToBuffer (MidiBufferAppender& buffer,
                                                  const juce::MidiMessage& message, int sampleOffset)
{
    const auto* data = message.getRawData();
    const auto numBytes = message.getRawDataSize();

    if (isEndOfTrack (message))
        return;

    int tag = 0;
    juce::uint8 plain[3];
    const auto* note = TaggedNote::decode (data, numBytes, plain, tag) ? plain : data;
    const auto noteBytes = note == plain ? (int)sizeof (plain) : numBytes;

    // Its note-off would be skipped as well: it would never be released.
    if (silenced && isSoundingNoteOn (note, noteBytes))
        return;

    // Tracked with its tag: overlapping notes of one row with other tags each keep their entry,
    // so a flush releases every one of them.
    buffer.add (data, numBytes, sampleOffset);
    tracker.trackMessage (data, numBytes);
}

void MidiMessageSequencePlayer::addCarriedEvents (MidiBufferAppender& buffer, bool jumped)
{
    if (!jumped)
        for (const auto& carried : carriedEvents)
            addEventToBuffer (buffer, carried, 0);

    carriedEvents.clearQuick();
}

void MidiMessageSequencePlayer::dropOldestLateEvents (double tick)
{
    if (current == nullptr || nextEventIndex < 0)
        return;

    const auto dueIn = [tick] (const PreparedRendering& rendering, int from)
    {
        const auto& events = rendering.events;
        const auto start = events.begin() + juce::jmin (from, (int)events.size());
        return (int)(std::lower_bound (start, events.end(), tick,
                                       [] (const juce::MidiMessage& m, double t)
                                       { return m.getTimeStamp() < t; })
                     - start);
    };

    // Late events can reach into the window that follows, which the playhead then needs.
    const auto dueHere = dueIn (*current, nextEventIndex);
    const auto* next = peekQueued();
    const auto reachesNext = next != nullptr && next->from == current->to && tick > current->to
                             && nextEventIndex + dueHere >= (int)current->events.size();
    const auto excess = dueHere + (reachesNext ? dueIn (*next, 0) : 0) - maxLateEvents;

    if (excess <= 0)
        return;

    if (excess < dueHere || !reachesNext || !takeContinuation())
    {
        nextEventIndex += juce::jmin (excess, dueHere);
        return;
    }

    nextEventIndex = excess - dueHere;
}

void MidiMessageSequencePlayer::addLateEvents (MidiBufferAppender& buffer, double tick)
{
    dropOldestLateEvents (tick);

    for (;;)
    {
        // The run points into the window: it goes out before the next window is taken, which
        // lets this one go.
        if (latePairs.isFull() || (current != nullptr && nextEventIndex >= (int)current->events.size()))
            sendLateEvents (buffer);

        const auto* event = eventAt (tick);

        if (event == nullptr || event->getTimeStamp() >= tick)
            break;

        latePairs.add (*event, tracker);
        ++nextEventIndex;
    }

    sendLateEvents (buffer);
}

void MidiMessageSequencePlayer::sendLateEvents (MidiBufferAppender& buffer)
{
    latePairs.sendAndClear ([&] (const juce::MidiMessage& event) { addEventToBuffer (buffer, event, 0); });
}

void MidiMessageSequencePlayer::renderNextBlock (juce::MidiBuffer& out, int numSamples,
                                                 const juce::AudioPlayHead::PositionInfo& position,
                                                 int keyswitchOnOffset, int keyswitchOffOffset,
                                                 bool keyswitchUpAtEnd)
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

    // The key is followed whether or not anything plays: a keyswitch released while stopped, or
    // before the phrase has a window, is up when it plays.
    if (a >= 0 || b >= 0)
        keyswitchHeld = !keyswitchUpAtEnd;

    if (!TransportClock::isPlaying (position))
    {
        if (const auto ppq = position.getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
            nextBlockTick.store (*ppq * ticksPerQuarter);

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
    if (current == nullptr || !(loopLength > 0.0) || n <= 0)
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

    // Held off, the phrase starts nothing: neither the block's own events nor those carried,
    // caught up or left at a wrap, whose note-offs the next blocks would skip.
    const auto wasSilenced = std::exchange (silenced, opts.holdWhileHeld && !keyswitchHeld);

    if (opts.holdWhileHeld)
    {
        if (b >= 0)
            flush (block, b);
        else if (silenced && !wasSilenced)
            flush (block, 0); // hold switched on with no keyswitch down: the note-offs would be skipped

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

    nextBlockTick.store (w.endTick);

    // Due at the block's first sample, before anything of this block; the last of a counted
    // pass too.
    addCarriedEvents (block, w.jumped);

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
    const juce::MidiMessage* event = nullptr;

    // A window rendered for a jump arrives a block or two after it: what it holds before the
    // playhead is played at once, a few milliseconds late, rather than dropped.
    if (std::exchange (catchingUp, false) && !w.jumped && l >= current->from
        && l - current->from <= catchUpSeconds * w.ticksPerSecond)
    {
        locate (current->from);
        addLateEvents (block, l);
    }

    if (l > m)
    {
        // The pass's tail that falls past the block's last sample is carried into the next
        // pass's first block.
        for (; (event = eventAt (L)) != nullptr; ++nextEventIndex)
        {
            const auto t = event->getTimeStamp();

            if (w.jumped || (t == L && startsNote (*event)))
                continue;

            if (const auto offset = juce::jmax (0, getSampleOffset ((t - l) * w.samplesPerTick)); offset < n)
                addEventToBuffer (block, *event, offset);
            else if (!w.endsAtHostLoopEnd && !silenced)
                carriedEvents.add (*event);
        }

        listeners.call ([this] (Listener& listener) { listener.sequenceLooped (this); });

        if (hasPendingSequence())
            applyPendingSequence();

        nextEventIndex = -1;
        l -= L;
        loopsPlayedShared.store (++loopsPlayed);
    }

    if (w.ppqPosition > lastEndPpq && !w.jumped)
        addLateEvents (block, l);

    lastEndPpq = w.endPpq;

    // Only an index that is lost is looked for again: a window used up before the block's end has
    // played what lies at the block's start already (an event on the last block's end is carried).
    if (w.jumped || nextEventIndex < 0 || a >= 0)
        locate (l);

    const auto limit = (hostType == juce::PluginHostType::AppleLogic && n > 1) ? n - 1 : n;

    for (; !exhausted() && (event = eventAt (m)) != nullptr; ++nextEventIndex)
    {
        const auto t = event->getTimeStamp();

        if (t < l || t > m)
            break;

        const auto offset = juce::jmax (0, getSampleOffset ((t - l) * w.samplesPerTick));

        if (offset < limit)
        {
            if (!isEndOfTrack (*event) && !silenced)
                addEventToBuffer (block, *event, offset);
        }
        else if (!w.endsAtHostLoopEnd && !silenced)
        {
            carriedEvents.add (*event);
        }
    }

    if (endsAtLoopEnd)
    {
        // The loop end is the next block's first sample; a note-on there belongs to no pass.
        for (; (event = eventAt (L)) != nullptr; ++nextEventIndex)
            if (std::abs (event->getTimeStamp() - L) < loopEndTolerance && !startsNote (*event))
                carriedEvents.add (*event);

        nextEventIndex = -1;
        loopsPlayedShared.store (++loopsPlayed);
        listeners.call ([this] (Listener& listener) { listener.sequenceLooped (this); });

        if (hasPendingSequence())
        {
            // The carried note-offs release the old rendering's notes on time; whatever else of
            // it still sounds is released at the block's last sample, after every note-on the
            // block holds.
            for (const auto& carried : carriedEvents)
                tracker.trackMessage (carried);

            flush (block, n - 1);
            applyPendingSequence();
        }
    }

    appendBlockTo (out);
}
} // namespace mirel
