/*
 * Drives a headless Ardour for the tests, one child process per step, and gives back what each
 * step printed. Construction stages the configuration, scripts and presets; after that `create`
 * and `reopen` both pass through `run`, which builds the command line, spawns it with its output
 * in a log file and reads the log back as lines. The steps of one object share a session folder,
 * so `reopen` and `savedProductState` depend on what an earlier step saved there. A failed step is
 * recorded as a test failure, yet its lines are still returned.
 */
#include "HeadlessArdour.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace riffloom::test
{
namespace
{
    const char* const sessionName = "Riffs";
    const char* const pluginName = "Riffloom 2";

    juce::File scriptsFolder() { return juce::File (RIFFLOOM_ARDOUR_SCRIPTS_DIR); }

    /** Starts the arguments as a process group of its own, its output into the log file, and
        waits for it: empty when it exited with status 0, else how it failed. */
    juce::String spawnAndWait (const juce::StringArray& arguments, const juce::File& log)
    {
        std::vector<std::string> texts;
        for (const auto& argument : arguments)
            texts.push_back (argument.toStdString());

        // The pointers lead into the strings of `texts`, so that vector must be complete before
        // the first one is taken: growing it later could move the strings and leave the pointers
        // dangling.
        std::vector<char*> argv;
        for (auto& text : texts)
            argv.push_back (text.data());
        argv.push_back (nullptr);

        const auto logPath = log.getFullPathName().toStdString();
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init (&files);
        posix_spawn_file_actions_addopen (&files, STDOUT_FILENO, logPath.c_str(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // File actions run in the order they were added, so stderr is duplicated from a stdout
        // that already leads to the log.
        posix_spawn_file_actions_adddup2 (&files, STDOUT_FILENO, STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a new group whose id is the child's own pid, which the `kill (-pid, ...)`
        // below relies on.
        posix_spawnattr_setpgroup (&attributes, 0);

        pid_t pid = 0;
        const auto error = posix_spawnp (&pid, argv[0], &files, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy (&files);
        posix_spawnattr_destroy (&attributes);

        if (error != 0)
            return "could not start " + arguments[0] + ": " + juce::String (std::strerror (error));

        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds (HeadlessArdour::stepTimeoutSeconds);
        int status = 0;
        pid_t waited = 0;

        // With WNOHANG, `waitpid` gives 0 while the child runs, its pid once it has ended and -1
        // on an error; the last two both leave the loop and are told apart after it.
        while ((waited = waitpid (pid, &status, WNOHANG)) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                // The group: Ardour's scanners too.
                kill (-pid, SIGKILL);
                // Collects the killed child so that it does not remain as a zombie.
                waitpid (pid, &status, 0);
                return "timed out after " + juce::String (HeadlessArdour::stepTimeoutSeconds) + " s";
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

        if (waited != pid)
            return "could not be waited for: " + juce::String (std::strerror (errno));

        if (WIFSIGNALED (status))
            return "crashed: " + juce::String (::strsignal (WTERMSIG (status)));

        // Only the first program of the chain is started by the spawn itself. If `ardour7-lua` is
        // not found, for example, `env` exits with 127 and the failure shows up here, not as
        // "could not start".
        if (WEXITSTATUS (status) != 0)
            return "exited with status " + juce::String (WEXITSTATUS (status));

        return {};
    }

    // The start is clamped to 0, so 100 lines with a count of 30 begin at index 70, and 12 lines
    // are returned whole.
    juce::String lastLines (const juce::StringArray& lines, int count)
    {
        juce::StringArray tail;
        for (int i = juce::jmax (0, lines.size() - count); i < lines.size(); ++i)
            tail.add ("    " + lines[i]);
        return tail.joinIntoString ("\n");
    }
} // namespace

HeadlessArdour::HeadlessArdour()
    : home (getTestHome())
    , stage (home.getChildFile ("all-users"))
    , sessionFolder (home.getChildFile ("sessions").getNonexistentChildFile ("session", {}, false))
{
    // The ASSERT macros return from the function they stand in and need it to return void, which
    // rules out a constructor. A failed one ends the staging only; the object is still
    // constructed.
    stageFiles();
}

void HeadlessArdour::stageFiles()
{
    // The search path names the folder that holds the bundle, not the bundle itself.
    const auto bundleFolder = juce::File (RIFFLOOM_VST3_BUNDLE).getParentDirectory();
    const auto ardourConfig = home.getChildFile (".config").getChildFile ("ardour7");
    ASSERT_TRUE (sessionFolder.getParentDirectory().createDirectory());
    ASSERT_TRUE (ardourConfig.getChildFile ("scripts").createDirectory());

    juce::XmlElement root ("Ardour");
    auto* config = root.createNewChildElement ("Config");
    for (const auto& [name, value] :
         {std::pair<juce::String, juce::String> ("plugin-path-vst3", bundleFolder.getFullPathName()),
          {"hide-dummy-backend", "0"}})
    {
        auto* option = config->createNewChildElement ("Option");
        option->setAttribute ("name", name);
        option->setAttribute ("value", value);
    }
    ASSERT_TRUE (root.writeTo (ardourConfig.getChildFile ("config")));

    for (const auto* dspScript : {"riffloom_test_input.lua", "riffloom_test_logger.lua"})
        ASSERT_TRUE (scriptsFolder().getChildFile (dspScript).copyFileTo (
            ardourConfig.getChildFile ("scripts").getChildFile (dspScript)));

    // The user preset goes straight into the per-user folder as this process resolves it, whereas
    // the factory presets below are staged and mounted in `run`.
    const auto userPresets = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                 .getChildFile ("Tarnwick")
                                 .getChildFile ("Riffloom 2")
                                 .getChildFile ("Presets");
    ASSERT_TRUE (userPresets.createDirectory());
    ASSERT_TRUE (juce::File (RIFFLOOM_TEST_DATA_DIR)
                     .getChildFile ("Steps.tpre")
                     .copyFileTo (userPresets.getChildFile ("Steps.tpre")));

    // What the all-users folder holds after an install: the factory presets.
    const auto factoryPresets =
        stage.getChildFile ("Tarnwick").getChildFile ("Riffloom 2").getChildFile ("Presets");
    ASSERT_TRUE (factoryPresets.createDirectory());
    ASSERT_TRUE (juce::File (RIFFLOOM_FACTORY_PRESETS_DIR).copyDirectoryTo (factoryPresets));
}

juce::StringArray HeadlessArdour::create (const juce::StringArray& commands) { return run ("new", commands); }

juce::StringArray HeadlessArdour::reopen (const juce::StringArray& commands)
{
    return run ("open", commands);
}

juce::StringArray HeadlessArdour::run (const juce::String& openCommand, const juce::StringArray& commands)
{
    const auto allUsers = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);

    // A private mount namespace shows the staged folder as the all-users one to Ardour alone.
    const auto* bindAndRun = R"(mount --bind "$1" "$2" && shift 2 && exec "$@")";
    // `sh -c` takes the word after the script as `$0`, hence the second "sh"; `$1` and `$2` are
    // then the two folders, and after the shift `"$@"` is the command from `env` on. Mapping to
    // root inside the user namespace is what permits the mount.
    juce::StringArray arguments{"unshare", "--user", "--map-root-user", "--mount",
                                "sh",      "-c",     bindAndRun,        "sh"};
    arguments.addArray ({stage.getFullPathName(), allUsers.getFullPathName()});
    // `env` sets the preload only after the mount is done, so `unshare`, `sh` and `mount` run
    // without it.
    arguments.addArray ({"env", "LD_PRELOAD=" RIFFLOOM_ARDOUR_PRELOAD, "ardour7-lua",
                         scriptsFolder().getChildFile ("riffloom_session.lua").getFullPathName()});
    arguments.addArray ({openCommand, sessionFolder.getFullPathName(), sessionName});
    arguments.addArray (commands);

    // The counter rises here, before the log name is built, so message and log file carry the same
    // number, starting with 1.
    const auto step =
        "step " + juce::String (++steps) + " (" + openCommand + " " + commands.joinIntoString (" ") + ")";
    // The log lies beside the session folder, so it can be opened before that folder exists.
    const auto log =
        sessionFolder.getSiblingFile (sessionFolder.getFileName() + "-step-" + juce::String (steps) + ".log");
    const auto failure = spawnAndWait (arguments, log);

    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());
    lines.removeEmptyStrings();

    // Exit status 0 is not enough: some line must be exactly "ok".
    if (failure.isNotEmpty() || !lines.contains ("ok"))
        ADD_FAILURE() << "Headless Ardour's " << step << " "
                      << (failure.isNotEmpty() ? failure : "stopped early") << "; its last lines:\n"
                      << lastLines (lines, 30);

    return lines;
}

std::unique_ptr<juce::XmlElement> HeadlessArdour::savedProductState() const
{
    const auto session = juce::parseXML (sessionFolder.getChildFile (juce::String (sessionName) + ".ardour"));
    if (session == nullptr)
        return nullptr;

    // Routes / Route / Processor name="Riffloom 2" / vst3 / chunk, in base64.
    juce::XmlElement* chunk = nullptr;
    // If several processors match, the last one decides. `chunk` points into `session`, which owns
    // the element.
    if (auto* routes = session->getChildByName ("Routes"))
        for (auto* route : routes->getChildWithTagNameIterator ("Route"))
            for (auto* processor : route->getChildWithTagNameIterator ("Processor"))
                if (auto* vst3 = processor->getChildByName ("vst3");
                    vst3 != nullptr && processor->getStringAttribute ("name") == pluginName)
                    chunk = vst3->getChildByName ("chunk");

    if (chunk == nullptr)
        return nullptr;

    juce::MemoryOutputStream bytes;
    if (!juce::Base64::convertFromBase64 (bytes, chunk->getAllSubText().trim()))
        return nullptr;

    // Ardour's chunk wraps the component state, binary around the product's XML.
    const std::string data (static_cast<const char*> (bytes.getData()), bytes.getDataSize());
    const std::string endTag = "</riffloom2>";
    const auto start = data.find ("<?xml");
    const auto end = data.find (endTag, start == std::string::npos ? 0 : start);
    if (start == std::string::npos || end == std::string::npos)
        return nullptr;

    // The length runs through the end tag: a start of 40, an end of 240 and the 12 characters of
    // the tag give 212 bytes.
    return juce::parseXML (juce::String::fromUTF8 (data.data() + start, (int)(end + endTag.size() - start)));
}

// Keeps the order and drops the prefix: "event 0 144 60 100" with the prefix "event " becomes "0
// 144 60 100".
juce::StringArray linesAfter (const juce::StringArray& lines, const juce::String& prefix)
{
    juce::StringArray result;
    for (const auto& line : lines)
        if (line.startsWith (prefix))
            result.add (line.substring (prefix.length()));
    return result;
}
} // namespace riffloom::test
