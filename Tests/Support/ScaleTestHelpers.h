#pragma once

#include "key/Scale.h"

namespace riffloom::test
{
/** A scale's 12 flags as "1"/"0" separated by blanks, for comparing flag lists in tests. */
inline juce::String flagsText (const Scale& scale)
{
    juce::StringArray flags;

    for (auto flag : scale.intervals)
        flags.add (flag ? "1" : "0");

    return flags.joinIntoString (" ");
}
} // namespace riffloom::test
