#pragma once

namespace mirel
{
/** Numerator and denominator of a phrase's metre (default 4/4).

    A beat lasts 4 / denominator quarter notes of 960 ticks; a bar is numerator beats.
    Both fields are expected to be above 0; with either at 0 or below the position lists are empty.
    A plain value, safe on any thread; the position lists allocate.
*/
struct TimeSignature
{
    int numerator = 4;
    int denominator = 4;

    /** The beat start ticks below length. */
    juce::Array<int> getBeatStarts (int length) const;

    /** The bar start ticks below length. */
    juce::Array<int> getBarStarts (int length) const;

    /** The first bar start at or after tick (a tick on a bar start comes back unchanged). */
    int roundUpToBar (int tick) const;

    /** Length of one bar in whole ticks (exact for the denominators 1 to 128). */
    int getBarTicks() const noexcept { return denominator > 0 ? numerator * 3840 / denominator : 0; }

    bool operator== (const TimeSignature& other) const noexcept
    {
        return numerator == other.numerator && denominator == other.denominator;
    }

    bool operator!= (const TimeSignature& other) const noexcept { return !operator== (other); }
};
} // namespace mirel
