#pragma once

#include <juce_core/juce_core.h>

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
} // namespace riffloom::test
