#pragma once

namespace mirel
{
/** The keyswitch behaviour that every phrase player gets from the processor. */
struct PlaybackOptions
{
    bool keyswitchEnabled = false; ///< keyswitch notes are taken out of the input and switch phrases
    bool holdWhileHeld = false;    ///< a phrase sounds only while its keyswitch is held
    bool retrigger = false;        ///< a keyswitch press restarts the loop at the press

    bool operator== (const PlaybackOptions& other) const noexcept
    {
        return keyswitchEnabled == other.keyswitchEnabled && holdWhileHeld == other.holdWhileHeld
               && retrigger == other.retrigger;
    }

    bool operator!= (const PlaybackOptions& other) const noexcept { return !operator== (other); }
};
} // namespace mirel
