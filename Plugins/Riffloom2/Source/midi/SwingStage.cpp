#include "midi/SwingStage.h"

namespace
{
constexpr size_t initialQueueCapacity = 1024;

// Rounding noise must not push an exact delay up by a whole sample.
constexpr double delayTolerance = 1.0e-6;

/** x modulo period, in [0, period) also for negative x. */
double wrapIntoPeriod (double x, double period) noexcept
{
    auto r = std::fmod (x, period);

    if (r < 0.0)
        r += period;

    return r < period ? r : 0.0;
}
} // namespace

SwingStage::SwingStage()
{
    queue.reserve (initialQueueCapacity);
    output.ensureSize (mirel::reservedMidiBufferBytes);
}

double SwingStage::periodForRate (int rateCode) noexcept
{
    return rateCode == 1 ? 0.25 : rateCode == 2 ? 0.5 : 1.0;
}

void SwingStage::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
    clear();
}

double SwingStage::warpPhase (double phase, double swingAmount) noexcept
{
    const auto s = swingAmount * 0.25 + 0.5;
    return phase <= 0.5 ? 2.0 * s * phase : s + (1.0 - s) * (phase - 0.5) * 2.0;
}

void SwingStage::process (const juce::AudioBuffer<float>& block, juce::MidiBuffer& midi,
                          const juce::AudioPlayHead::PositionInfo& position)
{
    const auto blockLength = block.getNumSamples();
    const auto swingAmount = amount.load();
    const auto tempo = position.getBpm().orFallback (0.0);
    const auto ppq = position.getPpqPosition();
    const auto swings = swingAmount > 0.0 && tempo > 0.0 && sampleRate > 0.0 && ppq.hasValue();

    // Nothing to delay and nothing waiting: the events pass as they are.
    if (!swings && queue.empty())
        return;

    const auto period = getPeriod();
    const auto samplesPerBeat = swings ? sampleRate / (tempo / 60.0) : 0.0;
    const auto startPhase = swings ? wrapIntoPeriod (*ppq, period) : 0.0;

    for (const auto metadata : midi)
    {
        const auto t = metadata.samplePosition;
        auto due = t;

        if (swings)
        {
            const auto p = wrapIntoPeriod (t / samplesPerBeat + startPhase, period) / period;
            const auto delay = (warpPhase (p, swingAmount) - p) * period * samplesPerBeat;
            due = t + (int)std::ceil (delay - delayTolerance);
        }

        // A note-off never overtakes its own note-on, whose phase may have called for a longer
        // delay (swing turned up or off, a tempo change, a release after a jump or a switch).
        if (mirel::isNoteOffLike (metadata.data, metadata.numBytes))
            due = juce::jmax (due, latestQueuedNoteOn (metadata.data[0] & 0x0f, metadata.data[1]));

        queue.push_back ({metadata.getMessage(), juce::jmax (0, due)});
    }

    emitDueEvents (blockLength);
    midi.swapWith (output);
    output.clear();
}

int SwingStage::latestQueuedNoteOn (int channelBits, int note) const noexcept
{
    auto latest = 0;

    for (const auto& event : queue)
    {
        const auto* data = event.message.getRawData();

        if (mirel::isSoundingNoteOn (data, event.message.getRawDataSize()) && (data[0] & 0x0f) == channelBits
            && data[1] == note)
            latest = juce::jmax (latest, event.due);
    }

    return latest;
}

void SwingStage::releaseForJump (juce::MidiBuffer& out)
{
    size_t kept = 0;

    for (size_t i = 0; i < queue.size(); ++i)
    {
        auto& event = queue[i];
        const auto* data = event.message.getRawData();
        const auto size = event.message.getRawDataSize();

        if (mirel::isNoteOffLike (data, size))
        {
            out.addEvent (event.message, 0);
            continue;
        }

        if (mirel::isSoundingNoteOn (data, size))
            continue;

        if (kept != i)
            queue[kept] = std::move (event);

        ++kept;
    }

    queue.erase (queue.begin() + (std::ptrdiff_t)kept, queue.end());
}

void SwingStage::emitDueEvents (int blockLength)
{
    size_t kept = 0;

    for (size_t i = 0; i < queue.size(); ++i)
    {
        auto& event = queue[i];

        if (event.due < blockLength)
        {
            output.addEvent (event.message, event.due);
            continue;
        }

        event.due -= blockLength;

        if (kept != i)
            queue[kept] = std::move (event);

        ++kept;
    }

    queue.erase (queue.begin() + (std::ptrdiff_t)kept, queue.end());
}
