#pragma once

namespace mirel
{
/** A note's ratchet setting.

    None: the note plays once. Sync: the note is re-struck every `rate` while it sounds; `count` holds the
    rate's NoteLength id. Equal: the note is split into `count` equal parts.
*/
struct NoteRepeat
{
    enum Style
    {
        None = 0,
        Sync = 1,
        Equal = 2
    };

    NoteRepeat() = default;

    /** None forces count 0; Sync takes its rate from the NoteLength whose id is count (1/16 for an unknown
        id); Equal keeps count with the rate 1/16. */
    NoteRepeat (int style, int count);

    bool isActive() const noexcept { return style != None; }
    bool isSync() const noexcept { return style == Sync; }
    bool isEqual() const noexcept { return style == Equal; }

    int style = None;
    int count = 0;
    NoteLength rate;
};
} // namespace mirel
