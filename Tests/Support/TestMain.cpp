#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>

int main (int argc, char** argv)
{
    // Before JUCE starts, so nothing can resolve the real user folders.
    riffloom::test::installTemporaryHome();

    // As hosts do: a write to a socket whose reader has gone (the framework's message queue
    // while it shuts down, the display's connection) fails instead of ending the run.
    std::signal (SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    riffloom::test::removeTemporaryHome();
    return result;
}
