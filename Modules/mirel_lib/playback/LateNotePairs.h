#pragma once

namespace mirel
{
/**
    Gathers a run of late events, which all go out at a block's first sample, and finds the
    notes among them that start and end inside the run: sent together they would sound for
    no time, and the stages downstream would map them only to take them back. The player
    leaves them out instead, so a block that catches up on a late window carries only what
    still matters: the notes that sound on, the releases of older notes and the lanes' values.

    A note-on and a note-off pair up only where the outcome is plain: the note-on's channel
    and note sounded nothing before the run, no other note of it started in between, and the
    note-off has the note-on's tag (a plain note's is 0). Anything else on that channel and
    note is sent as it came, for the rest of the run.

    The events are pointed to, not copied: a run must be sent before the window that holds
    them is let go. Fixed storage; one thread, the audio thread.
*/
class LateNotePairs
{
public:
    /** Events one run can hold (as many as a block sends late); the caller sends the run when
        it is full. */
    static constexpr int capacity = 512;

    LateNotePairs() { keys.fill ({}); }

    bool isEmpty() const noexcept { return numEvents == 0; }
    bool isFull() const noexcept { return numEvents == capacity; }

    /** Appends the next late event; sounding holds what the player had sounding before the
        run. */
    void add (const juce::MidiMessage& event, const SoundingNoteTracker& sounding);

    /** Calls send for every event of the run that is not part of a pair, in order, and starts
        a new run. */
    template <typename Send>
    void sendAndClear (Send&& send)
    {
        for (int i = 0; i < numEvents; ++i)
            if (!paired[(size_t)i])
                send (*events[(size_t)i]);

        numEvents = 0;
        ++run;
    }

private:
    enum class KeyState : juce::uint8
    {
        clear,   ///< nothing of the key sounds
        pending, ///< exactly one note of the key sounds: the late note-on at `pending`
        sent     ///< anything else: the key's events go as they came
    };

    struct Key
    {
        juce::uint32 run = 0; ///< the run the state belongs to; an older one reads as untouched
        KeyState state = KeyState::clear;
        juce::int8 tag = 0; ///< tags lie in TaggedNote's range; a plain note's is 0
        juce::int16 pending = 0;
    };

    static_assert (capacity <= std::numeric_limits<juce::int16>::max());
    static_assert (TaggedNote::minTag >= std::numeric_limits<juce::int8>::min()
                   && TaggedNote::maxTag <= std::numeric_limits<juce::int8>::max());

    std::array<const juce::MidiMessage*, capacity> events{};
    std::array<bool, capacity> paired{};
    std::array<Key, 16 * 128> keys;
    int numEvents = 0;
    juce::uint32 run = 1;
};

} // namespace mirel
