#pragma once

#include <mirel_lib/mirel_lib.h>

#include <array>
#include <atomic>
#include <cmath>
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
    void clear() noexcept { queue.clear(); }

    bool hasQueuedEvents() const noexcept { return !queue.empty(); }

    /**
        The transport jumped (relocation, loop wrap, retrigger): the queued note-offs are added
        to `out` at sample 0, for the caller to send before the block's own events, and the
        queued note-ons are dropped, since they belong to where the transport was. Other
        queued events stay.
    */
    void releaseForJump (juce::MidiBuffer& out);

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
    struct QueuedEvent
    {
        juce::MidiMessage message;
        int due = 0; // samples from the start of the current block
    };

    void emitDueEvents (int blockLength);
    void noteQueuedNoteOn (const QueuedEvent& event) noexcept;
    int latestQueuedNoteOn (int channelBits, int note) const noexcept;

    std::atomic<int> rate{2};
    std::atomic<double> amount{0.0};
    std::vector<QueuedEvent> queue;
    double sampleRate = 44100.0;
    juce::MidiBuffer output;

    // The queue's events due in this block, as indices in the order they go out.
    std::vector<int> dueOrder;

    // Per channel and note, the latest due time of a queued note-on, valid where its stamp is
    // the current one: a new stamp per block forgets them all at once.
    static constexpr int numKeys = 16 * 128;
    std::array<int, numKeys> latestNoteOnDue{};
    std::array<juce::uint32, numKeys> latestNoteOnStamp{};
    juce::uint32 stamp = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwingStage)
};
