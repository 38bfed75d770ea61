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
    messages.resize (initialQueueCapacity);
    freeSlots.reserve (initialQueueCapacity);
    jumpOrder.reserve (initialQueueCapacity);
    clear();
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
    if (!swings && !hasQueuedEvents())
    {
        clock += blockLength;
        return;
    }

    const auto period = getPeriod();
    const auto samplesPerBeat = swings ? sampleRate / (tempo / 60.0) : 0.0;
    const auto startPhase = swings ? wrapIntoPeriod (*ppq, period) : 0.0;

    // Events of one sample share its delay; a dense block has thousands on a few samples.
    auto delayedSample = std::numeric_limits<int>::min(), delay = 0;

    for (const auto metadata : midi)
    {
        const auto t = metadata.samplePosition;

        if (swings && t != delayedSample)
        {
            const auto p = wrapIntoPeriod (t / samplesPerBeat + startPhase, period) / period;
            const auto exact = (warpPhase (p, swingAmount) - p) * period * samplesPerBeat;
            delay = (int)std::ceil (exact - delayTolerance);
            delayedSample = t;
        }

        auto due = t + delay;

        // A note-off never overtakes its own note-on, whose phase may have called for a longer
        // delay (swing turned up or off, a tempo change, a release after a jump or a switch).
        if (mirel::isNoteOffLike (metadata.data, metadata.numBytes))
            due = juce::jmax (due, latestQueuedNoteOn (metadata.data[0] & 0x0f, metadata.data[1]));

        enqueue (metadata.data, metadata.numBytes, clock + juce::jmax (0, due));
    }

    emitDueEvents (blockLength);
    midi.swapWith (output);
    output.clear();
    clock += blockLength;
}

void SwingStage::clear() noexcept
{
    queue.clear();
    head = 0;
    freeSlots.clear();

    for (auto slot = (int)messages.size(); --slot >= 0;)
        freeSlots.push_back (slot);

    forgetQueuedNoteOns();
}

void SwingStage::enqueue (const juce::uint8* data, int numBytes, juce::int64 due)
{
    if (mirel::isSoundingNoteOn (data, numBytes))
    {
        auto& latest = latestNoteOnDue[(size_t)keyOf (data[0], data[1])];
        latest = juce::jmax (latest, due);
    }

    QueuedEvent event{due, arrivals++};

    if (numBytes <= QueuedEvent::maxCarriedBytes)
    {
        event.size = (juce::uint8)numBytes;
        std::copy (data, data + numBytes, event.bytes.begin());
    }
    else
    {
        // More long messages waiting than ever before: the only case that grows their storage.
        if (freeSlots.empty())
        {
            freeSlots.push_back ((int)messages.size());
            messages.emplace_back();
            freeSlots.reserve (messages.capacity());
        }

        event.slot = freeSlots.back();
        freeSlots.pop_back();
        messages[(size_t)event.slot] = juce::MidiMessage (data, numBytes);
    }

    // What went out already makes room before the storage grows.
    if (queue.size() == queue.capacity() && head > 0)
    {
        queue.erase (queue.begin(), queue.begin() + (std::ptrdiff_t)head);
        head = 0;
    }

    if (queue.size() == head || queue.back().due <= due)
    {
        queue.push_back (event);
    }
    else
    {
        // Due before something waiting (a note-off held back to its note-on, less swing than
        // before): after every event due no later.
        const auto place = std::upper_bound (queue.begin() + (std::ptrdiff_t)head, queue.end(), due,
                                             [] (juce::int64 time, const QueuedEvent& waiting)
                                             { return time < waiting.due; });
        queue.insert (place, event);
    }

    // A jump lists every waiting note-off: the list grows with the queue, never at the jump.
    if (jumpOrder.capacity() < queue.capacity())
        jumpOrder.reserve (queue.capacity());
}

void SwingStage::forgetQueuedNoteOns() noexcept
{
    latestNoteOnDue.fill (std::numeric_limits<juce::int64>::min());
}

int SwingStage::latestQueuedNoteOn (int channelBits, int note) const noexcept
{
    const auto latest = latestNoteOnDue[(size_t)keyOf (channelBits, note)];
    return latest > clock ? (int)(latest - clock) : 0;
}

void SwingStage::releaseForJump (juce::MidiBuffer& out, const SoundingNoteCounts& sounding)
{
    // One pass keeps what is neither a note-on nor a note-off in place and lists the note-offs.
    jumpOrder.clear();
    auto kept = head;

    for (auto i = head; i < queue.size(); ++i)
    {
        const auto* data = dataOf (queue[i]);
        const auto size = sizeOf (queue[i]);

        if (mirel::isNoteOffLike (data, size))
            jumpOrder.push_back (queue[i]);
        else if (mirel::isSoundingNoteOn (data, size))
            forget (queue[i]);
        else
            queue[kept++] = queue[i];
    }

    queue.resize (kept);

    // The swing warp keeps arrival order almost everywhere, so the list is nearly always in
    // order already; checking costs far less than sorting thousands of note-offs.
    const auto byArrival = [] (const QueuedEvent& a, const QueuedEvent& b) { return a.order < b.order; };

    if (!std::is_sorted (jumpOrder.begin(), jumpOrder.end(), byArrival))
        std::sort (jumpOrder.begin(), jumpOrder.end(), byArrival);

    // The note-offs go out in the order they came, as many of a pitch as the output has sounding.
    mirel::MidiBufferAppender released (out);
    jumpReleased.fill (0);

    for (const auto& event : jumpOrder)
    {
        const auto* data = dataOf (event);
        const auto channel = (data[0] & 0x0f) + 1;
        auto& count = jumpReleased[(size_t)keyOf (data[0], data[1])];

        if (count < sounding.countOf (channel, data[1]))
        {
            ++count;
            released.add (data, sizeOf (event), 0);
        }

        forget (event);
    }

    forgetQueuedNoteOns();
}

void SwingStage::emitDueEvents (int blockLength)
{
    mirel::MidiBufferAppender out (output);

    for (; head < queue.size() && queue[head].due < clock + blockLength; ++head)
    {
        out.add (dataOf (queue[head]), sizeOf (queue[head]), (int)(queue[head].due - clock));
        forget (queue[head]);
    }

    if (head == queue.size())
    {
        queue.clear();
        head = 0;
    }
}
