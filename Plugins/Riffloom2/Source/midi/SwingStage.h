#pragma once

#include "midi/SoundingNoteCounts.h"

#include <mirel_lib/mirel_lib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

/**
    Delays the generated events of each block by a swing warp of musical time.
    Within each swing period the first half is stretched and the second half
    squeezed, so an event is only ever delayed; events that fall beyond the block
    wait in a queue and come out in later blocks at the remaining offset.

    process, clear and setSampleRate run on the audio thread (setSampleRate also
    from prepareToPlay); setRate and setAmount may be called from any thread.
*/
class SwingStage
{
public:
    SwingStage();

    /** 1 = "1/32" (0.25 beat), 2 = "1/16" (0.5 beat), any other code a 1-beat period. */
    void setRate (int rateCode) noexcept { rate = rateCode; }
    int getRate() const noexcept { return rate.load(); }
    double getPeriod() const noexcept { return periodForRate (rate.load()); }
    static double periodForRate (int rateCode) noexcept;

    /** Swing strength 0 to 1 (values outside are limited to it). */
    void setAmount (double newAmount) noexcept
    {
        amount = std::isfinite (newAmount) ? juce::jlimit (0.0, 1.0, newAmount) : 0.0;
    }
    double getAmount() const noexcept { return amount.load(); }

    /** Stores the rate and drops every queued event. */
    void setSampleRate (double newSampleRate);

    /** Drops every queued event without sending it. */
    void clear() noexcept;

    bool hasQueuedEvents() const noexcept { return head < queue.size(); }

    /**
        The transport jumped (relocation, loop wrap, retrigger): the queued note-offs are added
        to `out` at sample 0, for the caller to send before the block's own events, and the
        queued note-ons are dropped, since they belong to where the transport was. Of a pitch
        only as many note-offs go as `sounding` (what the output has sounding) counts: the
        others release notes whose note-ons never went out, and the output would drop them.
        Other queued events stay.
    */
    void releaseForJump (juce::MidiBuffer& out, const SoundingNoteCounts& sounding);

    /**
        Rewrites the block's events with their swing delays and adds the queued
        events that fall due in this block. The block gives only its length.
        Without a usable tempo, PPQ position or sample rate, or at amount 0, the
        block's events pass unchanged, and events already queued still come out
        on time. A note-off never comes out before its own note-on.
    */
    void process (const juce::AudioBuffer<float>& block, juce::MidiBuffer& midi,
                  const juce::AudioPlayHead::PositionInfo& position);

    /** The warped phase (0 to 1) of phase p within a period; never below p. */
    static double warpPhase (double phase, double amount) noexcept;

private:
    /** A waiting event. A short message (every note, controller and pitch bend) travels in
        it, in room its other members leave; a longer one waits in a slot. */
    struct QueuedEvent
    {
        static constexpr int maxCarriedBytes = 3;

        juce::int64 due = 0;    // on the stage's own sample clock
        juce::uint64 order = 0; // arrival, which orders the note-offs a jump releases
        int slot = -1;          // where a longer message waits
        juce::uint8 size = 0;
        std::array<juce::uint8, maxCarriedBytes> bytes{};
    };

    void enqueue (const juce::uint8* data, int numBytes, juce::int64 due);
    const juce::uint8* dataOf (const QueuedEvent& event) const noexcept
    {
        return event.slot < 0 ? event.bytes.data() : messages[(size_t)event.slot].getRawData();
    }
    int sizeOf (const QueuedEvent& event) const noexcept
    {
        return event.slot < 0 ? (int)event.size : messages[(size_t)event.slot].getRawDataSize();
    }
    void forget (const QueuedEvent& event)
    {
        if (event.slot >= 0)
            freeSlots.push_back (event.slot);
    }
    void emitDueEvents (int blockLength);
    void forgetQueuedNoteOns() noexcept;
    int latestQueuedNoteOn (int channelBits, int note) const noexcept;

    std::atomic<int> rate{2};
    std::atomic<double> amount{0.0};
    double sampleRate = 44100.0;
    juce::MidiBuffer output;

    // The waiting events by due time, those due together in arrival order; a block takes what
    // falls due in it from the front, where head marks the first still waiting. Due times are
    // on a clock that counts every sample the stage has seen, so nothing waiting is touched
    // between blocks, and the swing warp never moves a later event before an earlier one, so
    // almost every event goes onto the end.
    std::vector<QueuedEvent> queue;
    size_t head = 0;
    std::vector<juce::MidiMessage> messages; // the waiting longer messages, in slots the queue points to
    std::vector<int> freeSlots;
    juce::int64 clock = 0;
    juce::uint64 arrivals = 0;
    std::vector<QueuedEvent> jumpOrder; // the note-offs a jump releases

    // Per channel and note, the latest due time of a note-on queued since the queue last dropped
    // its note-ons; one that has already gone out lies in the past and counts for nothing.
    static constexpr int numKeys = 16 * 128;
    static size_t keyOf (int statusByte, int note) noexcept
    {
        return (size_t)(((statusByte & 0x0f) << 7) | (note & 0x7f));
    }
    std::array<juce::int64, numKeys> latestNoteOnDue{};
    std::array<int, numKeys> jumpReleased{}; ///< per channel and note, what a jump sent so far

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwingStage)
};
