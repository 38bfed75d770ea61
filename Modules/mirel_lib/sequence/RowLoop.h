#pragma once

namespace mirel
{
/** The loop region of one row in ticks: [start, end) repeats from end until the phrase length.

    {-1, -1} means the row has no loop; a loop in use has 0 <= start < end.
*/
struct RowLoop
{
    int start = 0;
    int end = 0;

    /** The value that marks a row without a loop. */
    static constexpr RowLoop none() noexcept { return {-1, -1}; }

    /** True when this describes a loop that can be played: 0 <= start < end. */
    bool isPlayable() const noexcept { return start >= 0 && start < end; }

    bool operator== (const RowLoop& other) const noexcept { return start == other.start && end == other.end; }
    bool operator!= (const RowLoop& other) const noexcept { return !operator== (other); }
};
} // namespace mirel
