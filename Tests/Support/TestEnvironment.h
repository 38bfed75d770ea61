#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace riffloom::test
{
/** The temporary HOME of this test process; created before any test runs and
    removed when the process ends. The real user folders are never touched. */
juce::File getTestHome();

/** A fresh, empty folder inside the temporary HOME, unique per call. */
juce::File makeTemporaryFolder (const juce::String& prefix);

/** Called once by the test main before JUCE starts: points HOME and the XDG
    folders at a temporary folder. */
void installTemporaryHome();

/** Removes the temporary HOME; called once when the test main ends. */
void removeTemporaryHome();

/** Runs the job on its own thread and ends the whole test process with a message when it
    has not returned after the given time: a hang then fails the run instead of stalling it.
    The bound is a guard against hangs, never a measure of speed. */
void runWithHangGuard (int seconds, const juce::String& what, std::function<void()> job);
} // namespace riffloom::test
