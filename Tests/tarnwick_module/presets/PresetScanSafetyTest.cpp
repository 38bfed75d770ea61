#include "../FrameTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using riffloom::test::FrameTestProcessor;
using riffloom::test::writePresetFile;

namespace
{
juce::File userPresets (const tarnwick::FrameLocations& locations)
{
    return locations.getUserProductFolder().getChildFile ("Presets");
}

juce::StringArray sortedNames (tarnwick::PresetManager& presets)
{
    juce::StringArray names;

    for (const auto& record : presets.getPresetList())
        names.add (record.name);

    names.sort (false);
    return names;
}

/** Opens and closes the write end of each FIFO, so a reader stuck on it gets its end of file. */
void releaseReaders (const juce::Array<juce::File>& fifos)
{
    for (const auto& fifo : fifos)
        if (const auto fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close (fd);
}
} // namespace

// A FIFO (or a device) named like a preset blocks whoever opens it for reading; inside
// the processor's constructor that hangs the host.
TEST (PresetScanSafety, FifosAndHugeFilesAreSkippedWithoutBlocking)
{
    const auto locations = riffloom::test::makeFrameLocations ("scan-fifo");
    const auto user = userPresets (locations);
    writePresetFile (user.getChildFile ("Good.tpre"));
    writePresetFile (user.getChildFile ("Pipes/Inside.tpre"));

    const juce::Array<juce::File> fifos{user.getChildFile ("x.tpre"),
                                        user.getChildFile ("Pipes/_description.txt")};

    for (const auto& fifo : fifos)
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // Sparse: past the bound on paper, nothing on disk.
    const auto huge = user.getChildFile ("Huge.tpre");
    writePresetFile (huge);
    ASSERT_EQ (
        ::truncate (huge.getFullPathName().toRawUTF8(), tarnwick::PresetManager::maxPresetFileSize + 1), 0);

    auto scan = std::async (std::launch::async,
                            [&locations]
                            {
                                FrameTestProcessor processor (locations);
                                return sortedNames (processor.getPresetManager());
                            });

    if (scan.wait_for (std::chrono::seconds (1)) != std::future_status::ready)
    {
        releaseReaders (fifos);
        scan.wait();
        FAIL() << "the scan blocked on a FIFO";
    }

    EXPECT_EQ (scan.get(), juce::StringArray ({"Good", "Initial Patch", "Inside"}));

    const auto log = locations.getLogFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("Skipping preset larger than 178 MB: " + huge.getFullPathName()));
    EXPECT_TRUE (log.contains ("Skipping preset that is not a regular file: " + fifos[0].getFullPathName()));
}

// A file that turned into a FIFO after the scan must not block the load either.
TEST (PresetScanSafety, LoadingAPresetThatBecameAFifoFailsAtOnce)
{
    const auto locations = riffloom::test::makeFrameLocations ("load-fifo");
    const auto file = userPresets (locations).getChildFile ("Gone.tpre");
    writePresetFile (file);

    FrameTestProcessor processor (locations);
    ASSERT_EQ (processor.getProgramName (1), "Gone");
    ASSERT_TRUE (file.deleteFile());
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);

    auto load =
        std::async (std::launch::async, [&processor] { return processor.getPresetManager().loadPreset (1); });

    if (load.wait_for (std::chrono::seconds (1)) != std::future_status::ready)
    {
        releaseReaders ({file});
        load.wait();
        FAIL() << "the load blocked on a FIFO";
    }

    EXPECT_FALSE (load.get());
}

// Two file systems can both have a folder with the same inode number: every fresh tmpfs
// root has the same one. The cycle guard must not take the second for the first. The
// mounts need a private mount namespace, so the test re-runs this binary inside one;
// that run finds the folders in the environment and does the checking.
TEST (PresetScanSafety, FoldersOnOtherFileSystemsWithEqualInodesAreBothWalked)
{
    if (const auto* given = std::getenv ("RIFFLOOM_MOUNTED_PRESETS"))
    {
        const auto root = juce::File (juce::String (given));
        const tarnwick::FrameLocations locations{root.getChildFile ("user"), root.getChildFile ("common")};
        const auto user = userPresets (locations);

        struct stat a, b;
        ASSERT_EQ (::stat (user.getChildFile ("A").getFullPathName().toRawUTF8(), &a), 0);
        ASSERT_EQ (::stat (user.getChildFile ("B").getFullPathName().toRawUTF8(), &b), 0);
        EXPECT_EQ (a.st_ino, b.st_ino);
        EXPECT_NE (a.st_dev, b.st_dev);

        writePresetFile (user.getChildFile ("A/InA.tpre"));
        writePresetFile (user.getChildFile ("B/InB.tpre"));

        FrameTestProcessor processor (locations);
        EXPECT_EQ (sortedNames (processor.getPresetManager()),
                   juce::StringArray ({"InA", "InB", "Initial Patch"}));
        return;
    }

    const auto root = riffloom::test::makeTemporaryFolder ("scan-devices");
    const auto user = userPresets ({root.getChildFile ("user"), root.getChildFile ("common")});
    ASSERT_TRUE (user.getChildFile ("A").createDirectory().wasOk());
    ASSERT_TRUE (user.getChildFile ("B").createDirectory().wasOk());

    char self[4096] = {};
    ASSERT_GT (::readlink ("/proc/self/exe", self, sizeof (self) - 1), 0);

    const auto child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        constexpr int cannotMount = 77;

        if (::unshare (CLONE_NEWNS) != 0
            || ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit (cannotMount);

        for (const auto* name : {"A", "B"})
            if (::mount ("tmpfs", user.getChildFile (name).getFullPathName().toRawUTF8(), "tmpfs", 0, nullptr)
                != 0)
                _exit (cannotMount);

        ::setenv ("RIFFLOOM_MOUNTED_PRESETS", root.getFullPathName().toRawUTF8(), 1);
        const auto filter = std::string ("--gtest_filter=")
                            + ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "."
                            + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::execl (self, self, filter.c_str(), static_cast<char*> (nullptr));
        _exit (cannotMount);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));

    if (WEXITSTATUS (status) == 77)
        GTEST_SKIP() << "mounting file systems is not permitted here";

    EXPECT_EQ (WEXITSTATUS (status), 0) << "the run inside the mount namespace failed (its output is above)";
}
