#pragma once

namespace mirel
{
/** The 7-byte system-exclusive form in which a rendered phrase carries a row note
    together with a small signed tag (the occurrence's semitone offset):

        F0 'D'|'E' channel note velocity (tag + 100) F7

    'D' marks a note-on with velocity above 0, 'E' a note-off (or a note-on with
    velocity 0). The renderer writes them, the players pass them on, and the
    sounding-note tracker and the processor's row mapping turn them back into notes.

    Both functions are pure and allocation-free; they are called on any thread,
    mostly the audio thread.
*/
struct TaggedNote
{
    /** The tag range that survives encoding. Tags are clamped into it, so the tag
        byte (tag + 100) always lies in 28..172 and can never be 0xF7, which would
        end the system-exclusive message early. It covers every offset the model
        allows (transpose -24..24 plus 12 x octave -4..4). */
    static constexpr int minTag = -72;
    static constexpr int maxTag = 72;

    /** Wraps a note-on or note-off as a tagged note (the timestamp is kept);
        any other message comes back unchanged. */
    static juce::MidiMessage encode (const juce::MidiMessage& message, int tag);

    /** Turns a tagged note back into a plain note-on or note-off and writes its tag.
        Any other message (including other system-exclusive messages) comes back
        unchanged and leaves tag untouched. */
    static juce::MidiMessage decode (const juce::MidiMessage& message, int& tag);

    /** True when the message is a tagged note that decode would unwrap. */
    static bool isTaggedNote (const juce::MidiMessage& message);

    /** decode on an event's bytes, for the audio thread's loops over a buffer: for a tagged
        note, writes the plain note-on or note-off bytes and the tag and returns true; for
        anything else writes nothing and returns false. */
    static bool decode (const juce::uint8* data, int numBytes, juce::uint8 (&plain)[3], int& tag) noexcept;
    static bool isTaggedNote (const juce::uint8* data, int numBytes) noexcept;
};
} // namespace mirel
