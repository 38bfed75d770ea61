#pragma once

#include "key/KeySignature.h"

#include <atomic>

/**
    The key signature on its way to the audio thread. Snapping needs only the 12 scale
    flags and the root, so they travel packed into one atomic word: the audio thread sees
    the old key or the new one, never a mixture, and never touches the name text that the
    message thread owns.
*/
class SharedKeySignature
{
public:
    explicit SharedKeySignature (const KeySignature& initial = {}) noexcept { set (initial); }

    /** Any thread but the audio thread. */
    void set (const KeySignature& key) noexcept { packed.store (pack (key)); }

    /**
        Audio thread: copies the flags and the root into `target` when they changed since
        the last call. `target` must hold 12 flags (a default KeySignature does); nothing
        is allocated.
    */
    void update (KeySignature& target) noexcept
    {
        const auto word = packed.load();

        if (word == applied)
            return;

        for (int i = 0; i < Scale::numSemitones; ++i)
            target.scale.intervals.set (i, ((word >> i) & 1) != 0);

        target.root = (int)(word >> Scale::numSemitones);
        applied = word;
    }

private:
    static juce::uint32 pack (const KeySignature& key) noexcept
    {
        juce::uint32 word = 0;

        for (int i = 0; i < Scale::numSemitones; ++i)
            if (i < key.scale.intervals.size() && key.scale.intervals.getUnchecked (i))
                word |= 1u << i;

        const auto root = ((key.root % 12) + 12) % 12;
        return word | ((juce::uint32)root << Scale::numSemitones);
    }

    std::atomic<juce::uint32> packed{0};
    juce::uint32 applied = ~0u;
};
