namespace mirel
{
void TransportClock::setSampleRate (double newSampleRate)
{
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;

    reset();
}

void TransportClock::reset()
{
    expectedStartTick = -1.0;
    runStartTick = -1.0;
    runTicksPerSample = 0.0;
    runSamples = 0;
    wasPlaying = true;
}

void TransportClock::beginRun (double tick, double ticksPerSample) noexcept
{
    runStartTick = tick;
    runTicksPerSample = ticksPerSample;
    runSamples = 0;
}

double TransportClock::tickAfterRun (juce::int64 samples) const noexcept
{
    return runStartTick + (double)samples * runTicksPerSample;
}

double TransportClock::getJumpTolerance (double ticksPerSample) const noexcept
{
    return jumpToleranceTicks + jumpToleranceSamples * ticksPerSample;
}

bool TransportClock::hasUsableTiming (const juce::AudioPlayHead::PositionInfo& position)
{
    const auto bpm = position.getBpm();
    const auto ppq = position.getPpqPosition();
    return bpm.hasValue() && ppq.hasValue() && *bpm > 0.0 && std::isfinite (*bpm) && std::isfinite (*ppq);
}

bool TransportClock::isPlaying (const juce::AudioPlayHead::PositionInfo& position)
{
    return position.getIsPlaying() && hasUsableTiming (position);
}

TransportWindow TransportClock::getBlockWindow (int numSamples,
                                                const juce::AudioPlayHead::PositionInfo& position)
{
    TransportWindow w;

    if (!hasUsableTiming (position))
        return w;

    w.secondsPerBeat = 60.0 / *position.getBpm();
    w.samplesPerBeat = sampleRate * w.secondsPerBeat;
    w.beatsPerSample = 1.0 / w.samplesPerBeat;
    w.ticksPerSecond = (1.0 / w.secondsPerBeat) * ticksPerQuarter;
    w.ticksPerSample = w.ticksPerSecond / sampleRate;
    w.samplesPerTick = sampleRate / w.ticksPerSecond;

    w.ppqPosition = *position.getPpqPosition();
    w.endPpq = w.ppqPosition + numSamples * w.beatsPerSample;
    w.startTick = ticksPerQuarter * w.ppqPosition;
    w.endTick = ticksPerQuarter * w.endPpq;

    // Hosts give each block's position on a grid of their own (and some a sample early or
    // late), so a steady host lands a little off where the last block ended. Only a move that
    // rounding cannot explain is a jump.
    const auto playing = position.getIsPlaying();
    const auto hostEndTick = w.endTick;

    auto continues = false;

    if (playing && !wasPlaying)
    {
        w.jumped = true;
    }
    else if (playing && expectedStartTick != -1.0)
    {
        const auto tolerance = getJumpTolerance (w.ticksPerSample);
        w.jumped = std::abs (w.startTick - expectedStartTick) > tolerance;

        // A block that reads a little off where the last one ended goes on from there: a
        // steady host plays every note in full and on time, and nothing at the seam plays twice.
        continues = !w.jumped && runStartTick != -1.0
                    && std::abs (tickAfterRun (runSamples) - w.startTick) <= tolerance;
    }

    if (!continues)
        beginRun (w.startTick, w.ticksPerSample);
    else if (w.ticksPerSample != runTicksPerSample)
        beginRun (tickAfterRun (runSamples), w.ticksPerSample);

    w.startTick = tickAfterRun (runSamples);
    runSamples += numSamples;
    w.endTick = tickAfterRun (runSamples);
    w.ppqPosition = w.startTick / ticksPerQuarter;
    w.endPpq = w.endTick / ticksPerQuarter;

    const auto loopPoints = position.getLoopPoints();

    if (loopPoints.hasValue())
    {
        w.hostLoopStartTick = ticksPerQuarter * loopPoints->ppqStart;
        w.hostLoopEndTick = ticksPerQuarter * loopPoints->ppqEnd;
    }

    // An empty or inverted host loop cannot be wrapped around; treat it as no loop.
    const auto hostLoops =
        position.getIsLooping() && loopPoints.hasValue() && loopPoints->ppqEnd > loopPoints->ppqStart;

    if (hostLoops && w.startTick <= w.hostLoopEndTick)
    {
        const auto near = std::abs (w.endTick - w.hostLoopEndTick) < 1e-9;
        w.wrapsInBlock = w.endTick > w.hostLoopEndTick && !near;
        w.endsAtHostLoopEnd = near;
    }

    wasPlaying = playing;
    expectedStartTick = hostEndTick;

    if (w.wrapsInBlock)
    {
        const auto loopTicks = w.hostLoopEndTick - w.hostLoopStartTick;
        w.jumped = true;
        w.endsAtHostLoopEnd = false;
        w.startTick -= loopTicks;
        w.endTick -= loopTicks;
        w.ppqPosition -= loopPoints->ppqEnd - loopPoints->ppqStart;
        w.endPpq -= loopPoints->ppqEnd - loopPoints->ppqStart;
        expectedStartTick = hostEndTick - loopTicks;
        beginRun (w.endTick, w.ticksPerSample);
    }

    w.ticksPerQuarter = ticksPerQuarter;
    w.numSamples = numSamples;
    return w;
}
} // namespace mirel
