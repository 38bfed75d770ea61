/*
 * Gives the test process a throwaway home folder under /tmp and a time limit for jobs that might
 * hang. The path set by the install call is shared by the folder lookups and the removal, so
 * installing comes first.
 */
#include "TestEnvironment.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace riffloom::test
{
namespace
{
    std::string& homePath()
    {
        static std::string path;
        return path;
    }
} // namespace

void installTemporaryHome()
{
    std::string templ = "/tmp/riffloom-test-XXXXXX";
    if (char* made = ::mkdtemp (templ.data()))
        homePath() = made;

    ::setenv ("HOME", homePath().c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", (homePath() + "/.config").c_str(), 1);
    ::setenv ("XDG_DATA_HOME", (homePath() + "/.local/share").c_str(), 1);
    ::setenv ("XDG_CACHE_HOME", (homePath() + "/.cache").c_str(), 1);
}

void removeTemporaryHome()
{
    if (! homePath().empty())
        juce::File (homePath()).deleteRecursively();
}

juce::File getTestHome()
{
    return juce::File (homePath());
}

juce::File makeTemporaryFolder (const juce::String& prefix)
{
    auto folder = getTestHome().getChildFile ("tmp").getNonexistentChildFile (prefix, {}, false);
    folder.createDirectory();
    return folder;
}

void runWithHangGuard (int seconds, const juce::String& what, std::function<void()> job)
{
    // The task stores whatever the job throws, and the get() at the end rethrows it on the calling
    // thread.
    std::packaged_task<void()> task (std::move (job));
    auto done = task.get_future();
    std::thread worker (std::move (task));

    if (done.wait_for (std::chrono::seconds (seconds)) != std::future_status::ready)
    {
        std::fprintf (stderr, "%s did not return within %d s: it hangs.\n", what.toRawUTF8(), seconds);
        std::fflush (stderr);
        // A normal return would destroy a thread that is still joinable, which terminates the
        // process, and joining would wait for the hang. _Exit leaves without running destructors
        // or exit handlers.
        std::_Exit (1);
    }

    worker.join();
    done.get();
}
} // namespace riffloom::test
