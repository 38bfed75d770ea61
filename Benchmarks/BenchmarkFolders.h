#pragma once

#include <tarnwick_module/tarnwick_module.h>

namespace riffloom::benchmarks
{
/** Keeps the processor's log, settings and preset folders out of the real user folders. */
struct TemporaryFolders
{
    ~TemporaryFolders() { root.deleteRecursively(); }

    tarnwick::FrameLocations locations() const
    {
        return {root.getChildFile ("user"), root.getChildFile ("common")};
    }

    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("riffloom-benchmark", {}, false);
};
} // namespace riffloom::benchmarks
