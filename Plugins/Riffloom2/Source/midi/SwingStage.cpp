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
    dueOrder.reserve (initialQueueCapacity);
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

    ++stamp;

    for (const auto& event : queue)
        noteQueuedNoteOn (event);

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
        noteQueuedNoteOn (queue.back());
    }

    emitDueEvents (blockLength);
    midi.swapWith (output);
    output.clear();
}

void SwingStage::noteQueuedNoteOn (const QueuedEvent& event) noexcept
{
    const auto* data = event.message.getRawData();

    if (!mirel::isSoundingNoteOn (data, event.message.getRawDataSize()))
        return;

    const auto key = (size_t)(((data[0] & 0x0f) << 7) | (data[1] & 0x7f));
    const auto known = latestNoteOnStamp[key] == stamp;
    latestNoteOnDue[key] = known ? juce::jmax (latestNoteOnDue[key], event.due) : event.due;
    latestNoteOnStamp[key] = stamp;
}

int SwingStage::latestQueuedNoteOn (int channelBits, int note) const noexcept
{
    const auto key = (size_t)(((channelBits & 0x0f) << 7) | (note & 0x7f));
    return latestNoteOnStamp[key] == stamp ? juce::jmax (0, latestNoteOnDue[key]) : 0;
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
    // By due time, and in queue order where due times are equal; appended in that order, each
    // in constant time.
    dueOrder.clear();

    for (int i = 0; i < (int)queue.size(); ++i)
        if (queue[(size_t)i].due < blockLength)
            dueOrder.push_back (i);

    std::sort (dueOrder.begin(), dueOrder.end(),
               [this] (int a, int b)
               {
                   const auto dueA = queue[(size_t)a].due, dueB = queue[(size_t)b].due;
                   return dueA != dueB ? dueA < dueB : a < b;
               });

    mirel::MidiBufferAppender out (output);

    for (const auto i : dueOrder)
        out.add (queue[(size_t)i].message, queue[(size_t)i].due);

    size_t kept = 0;

    for (size_t i = 0; i < queue.size(); ++i)
    {
        auto& event = queue[i];

        if (event.due < blockLength)
            continue;

        event.due -= blockLength;

        if (kept != i)
            queue[kept] = std::move (event);

        ++kept;
    }

    queue.erase (queue.begin() + (std::ptrdiff_t)kept, queue.end());
}
