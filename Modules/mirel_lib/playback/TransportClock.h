#pragma once

namespace mirel
{
/** The host position of one audio block, expressed in ticks, with the conversion
    factors between ticks, samples and beats. Made by TransportClock::getBlockWindow.

    A window whose fields are all zero (jumped false) means that the host gave no
    usable transport information.
*/
struct TransportWindow
{
    bool jumped = false; ///< started, moved or wrapped at the host loop end since the last block
    int ticksPerQuarter = 0;
    double startTick = 0.0; ///< tick of the block's first sample
    double endTick = 0.0;   ///< tick just after the block's last sample
    double ticksPerSecond = 0.0;
    double ticksPerSample = 0.0;
    double samplesPerTick = 0.0;
    double hostLoopEndTick = 0.0; ///< 0 without loop points
    double hostLoopStartTick = 0.0;
    bool endsAtHostLoopEnd = false; ///< the block ends exactly at the host loop end
    bool wrapsInBlock = false;      ///< the host loop end lies inside the block
    double secondsPerBeat = 0.0;
    double samplesPerBeat = 0.0;
    double beatsPerSample = 0.0;
    double ppqPosition = 0.0; ///< block start in quarter notes
    double endPpq = 0.0;
    int numSamples = 0;
};

/** Turns the host's transport position of each block into a TransportWindow and
    notices jumps: a start after a stop, a move away from where the previous block
    ended by more than a host's rounding explains (getJumpTolerance: hosts report
    positions on their own tick grid, some a sample early or late), or a wrap at the
    host loop end. A block that reads a little before where the previous one ended
    goes on from there, so no event at the seam plays twice. A block that straddles
    the host loop end is described as if the host had already jumped back, so its
    start tick lies before the loop start.

    A run of blocks that goes on from where the last one ended is placed by its sample count
    from where the run began, not by adding block after block: the window of a sample is then
    the same whatever the block size, and it does not drift from the host's in a long run of
    tiny blocks. A tempo change begins a new run where the last block ended.

    A plain value with no locking: one thread at a time (the audio thread, or a
    thread holding the owning player's lock).
*/
class TransportClock
{
public:
    TransportClock() = default;

    /** Stores the rate (a rate that is not positive is ignored) and starts afresh. */
    void setSampleRate (double newSampleRate);
    double getSampleRate() const noexcept { return sampleRate; }

    /** Forgets the previous block, so the next playing block is not seen as a jump. */
    void reset();

    /** The window of a block of numSamples at the given host position; updates the
        clock's idea of where the next block should start. A position without a
        usable tempo or PPQ position gives the all-zero window and changes nothing. */
    TransportWindow getBlockWindow (int numSamples, const juce::AudioPlayHead::PositionInfo& position);

    /** True when the host says it is playing and gives a usable tempo and PPQ
        position. A host that claims to play without them is treated as stopped,
        so nothing is started that could not be placed and stopped again. */
    static bool isPlaying (const juce::AudioPlayHead::PositionInfo& position);

    /** True when the position has a positive, finite tempo and a finite PPQ position. */
    static bool hasUsableTiming (const juce::AudioPlayHead::PositionInfo& position);

    /** How far (in ticks) a block may start from where the previous one ended without
        being a jump: two ticks (a host's quarter-note grid of 480 or finer) plus four
        samples at the block's tempo. */
    double getJumpTolerance (double ticksPerSample) const noexcept;

    static constexpr double jumpToleranceTicks = 2.0;
    static constexpr double jumpToleranceSamples = 4.0;

private:
    void beginRun (double tick, double ticksPerSample) noexcept;
    double tickAfterRun (juce::int64 samples) const noexcept;

    double sampleRate = 44100.0;
    int ticksPerQuarter = 960;
    double expectedStartTick = -1.0; // where the host should be next, from its own last position
    double runStartTick = -1.0;      // where the run of continued blocks began; -1.0 = none yet
    double runTicksPerSample = 0.0;
    juce::int64 runSamples = 0; // samples of the run so far: where the last window ended
    bool wasPlaying = true;
};
} // namespace mirel
