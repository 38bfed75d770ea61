#pragma once

namespace mirel
{
/**
    Reads a number from outside text (a preset, a host chunk, the settings file) with a reader
    that cannot overflow. The framework's number reader adds up an exponent's digits in an
    int, so a value like "0.E01500000152736902" is undefined behaviour there.

    Reads as the framework does otherwise: leading white space, an optional sign, the longest
    number that follows (in any locale, with a point), anything after it ignored. A number
    out of range is clamped to the largest finite one or to zero. Any thread.
*/
struct OutsideNumber
{
    /** The finite number the text starts with; nothing when it starts with none, or with
        "inf" or "nan". */
    static std::optional<double> read (const juce::String& text);

    /** A stored value as a finite number: text through read(), other values as they are;
        the fallback when there is no finite number. */
    static double toDouble (const juce::var& value, double fallback);
};
} // namespace mirel
