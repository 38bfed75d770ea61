#pragma once

namespace mirel
{
/** One prepared window of a pass of a phrase: the events of the ticks from `from` up to (not
    including) `to`, in the order the pass plays them, with the framing of the loop they belong to.
    The window that ends a pass also holds the events at the loop end and the end-of-track event
    there; its `to` lies past the loop length.

    A short phrase is one window a pass; a long or dense one comes in several, each rendered while
    the one before plays. Built on a thread other than the audio thread and never changed once a
    player has it.
*/
struct PreparedRendering
{
    /** A whole pass from a rendered stream (see MidiSequence::toMidiMessageSequence): the loop-count
        marker is taken out, the loop length read from the end-of-track event. */
    explicit PreparedRendering (juce::MidiMessageSequence wholePass);

    /** A window of a pass; events must lie within [from, to). */
    PreparedRendering (std::vector<juce::MidiMessage> events, double loopLength, int maxLoops, double from,
                       double to);

    /** True for the window that holds the loop end. */
    bool endsPass() const noexcept { return to > loopLength; }

    /** True for the window that holds a whole pass. */
    bool isWholePass() const noexcept { return from <= 0.0 && endsPass(); }

    /** True when tick (a position inside the loop) falls into this window. */
    bool covers (double tick) const noexcept { return tick >= from && tick < to; }

    /** The events as a message sequence (for readers that want one; allocates). */
    juce::MidiMessageSequence toSequence() const;

    std::vector<juce::MidiMessage> events;
    double loopLength = 0.0;
    int maxLoops = -1;
    double from = 0.0;
    double to = 0.0;

    /** Set by the player that queues it: the run of consecutive windows it belongs to, and
        whether it starts the run of a newly stored phrase. */
    int chain = 0;
    bool replacesPhrase = false;

    JUCE_DECLARE_NON_COPYABLE (PreparedRendering)
};
} // namespace mirel
