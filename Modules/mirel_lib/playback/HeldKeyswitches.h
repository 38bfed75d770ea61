#pragma once

namespace mirel
{
/** The keys that went down as keyswitches and have not come up, each with the phrase its press
    chose, so that a key comes up as it went down: its release ends what its press started though
    the key stopped being a keyswitch in between (the range moved, keyswitches were switched off,
    a host restore brought another range).

    Keys are told apart by channel (1-16) and note. Fixed storage; one thread, the audio thread.
*/
class HeldKeyswitches
{
public:
    /** The key went down as the keyswitch of entry. */
    void press (int channel, int note, const KeyswitchEntry& entry) noexcept
    {
        keys[keyOf (channel, note)] = {(juce::int8)entry.index, entry.reportRelease};
    }

    /** The key came up: true when it went down as a keyswitch, with the phrase its press chose
        in index, or -1 when that entry does not report its releases. */
    bool release (int channel, int note, int& index) noexcept
    {
        auto& key = keys[keyOf (channel, note)];

        if (key.index < 0)
            return false;

        index = key.reportsRelease ? key.index : -1;
        key = {};
        return true;
    }

    bool isDown (int channel, int note) const noexcept { return keys[keyOf (channel, note)].index >= 0; }

private:
    struct Key
    {
        juce::int8 index = -1; ///< -1 while the key is not down as a keyswitch
        bool reportsRelease = false;
    };

    static size_t keyOf (int channel, int note) noexcept
    {
        return (size_t)(((channel - 1) & 0x0f) * 128 + (note & 0x7f));
    }

    std::array<Key, 16 * 128> keys{};
};
} // namespace mirel
