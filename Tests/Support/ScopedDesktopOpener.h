#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace riffloom::test
{
/** For the object's life the desktop's opener (xdg-open, as the launcher starts it) is one that
    exits with the code, as a desktop without a program for the file answers; or, with
    ScopedDesktopOpener::none, there is no opener on the search path at all. The path is
    restored afterwards. */
struct ScopedDesktopOpener
{
    static constexpr int none = -1;

    explicit ScopedDesktopOpener (int exitCode)
    {
        folder.createDirectory();

        if (exitCode == none)
        {
            setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
            return;
        }

        const auto opener = folder.getChildFile ("xdg-open");
        opener.replaceWithText ("#!/bin/sh\nexit " + juce::String (exitCode) + "\n", false, false, "\n");
        opener.setExecutePermission (true);
        setenv ("PATH", (folder.getFullPathName() + ":" + path).toRawUTF8(), 1);
    }

    ~ScopedDesktopOpener()
    {
        setenv ("PATH", path.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::String path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("desktop-opener", {});

    JUCE_DECLARE_NON_COPYABLE (ScopedDesktopOpener)
};
} // namespace riffloom::test
