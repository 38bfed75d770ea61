#include "TestEnvironment.h"

#include <cstdlib>
#include <string>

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
} // namespace riffloom::test
