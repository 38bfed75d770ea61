#pragma once

namespace mirel
{
/** One row of a keyswitch table: the note that selects a phrase. */
struct KeyswitchEntry
{
    KeyswitchEntry() = default;
    KeyswitchEntry (int phraseIndex, int noteNumber, bool reportReleases = true)
        : index (phraseIndex)
        , note (noteNumber)
        , reportRelease (reportReleases)
    {
    }

    int index = 0;             ///< the phrase, 0 to 11
    int note = 0;              ///< MIDI note number
    bool reportRelease = true; ///< the release of this key is reported too
};

/** One keyswitch key movement found in an input block. */
struct KeyswitchEvent
{
    int index = 0;        ///< the phrase of the key's entry
    bool isNoteOn = true; ///< press or release
    int sampleOffset = 0; ///< the event's sample position in the block
};
} // namespace mirel
