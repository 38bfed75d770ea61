#include "../FrameTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** A stream that takes only the first `capacity` bytes and still says every write
    worked, as a buffered stream on a full disk can. */
class ShortWriteStream : public juce::OutputStream
{
public:
    ShortWriteStream (const juce::File& file, size_t capacityToUse)
        : out (file)
        , capacity (capacityToUse)
    {
    }

    bool write (const void* data, size_t numBytes) override
    {
        const auto taken = std::min (numBytes, capacity - std::min (capacity, written));
        written += taken;
        return taken == 0 || out.write (data, taken) || true;
    }

    void flush() override { out.flush(); }
    juce::int64 getPosition() override { return out.getPosition(); }
    bool setPosition (juce::int64 position) override { return out.setPosition (position); }

private:
    juce::FileOutputStream out;
    size_t capacity;
    size_t written = 0;
};

/** A stream that writes every byte but turns one of them into another, as a failing disk
    or controller can: the file has the right length and the wrong content. */
class OneByteWrongStream : public juce::OutputStream
{
public:
    OneByteWrongStream (const juce::File& file, size_t wrongByteToUse)
        : out (file)
        , wrongByte (wrongByteToUse)
    {
    }

    bool write (const void* data, size_t numBytes) override
    {
        juce::MemoryBlock copy (data, numBytes);

        if (juce::isPositiveAndBelow (wrongByte - written, numBytes))
            copy[wrongByte - written] ^= 0x01;

        written += numBytes;
        return out.write (copy.getData(), numBytes);
    }

    void flush() override { out.flush(); }
    juce::int64 getPosition() override { return out.getPosition(); }
    bool setPosition (juce::int64 position) override { return out.setPosition (position); }

private:
    juce::FileOutputStream out;
    size_t wrongByte;
    size_t written = 0;
};

juce::String bigText() { return juce::String::repeatedString ("0123456789abcdef", 4096); }

/** Files in the folder other than the target: left-over temporary files. */
juce::StringArray othersIn (const juce::File& folder, const juce::File& target)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (entry.getFile() != target)
            names.add (entry.getFile().getFileName());

    return names;
}
} // namespace

TEST (SafeFileWriter, ReplacesTheTargetWholeAndLeavesNothingBeside)
{
    const auto folder = riffloom::test::makeTemporaryFolder ("safe-ok");
    const auto target = folder.getChildFile ("a.tpre");

    const tarnwick::SafeFileWriter writer;
    ASSERT_TRUE (writer.writeText (target, "first").wasOk());
    ASSERT_TRUE (writer.writeText (target, bigText()).wasOk());
    EXPECT_EQ (target.loadFileAsString(), bigText());
    ASSERT_TRUE (writer.writeText (target, {}).wasOk());
    EXPECT_EQ (target.getSize(), 0);
    EXPECT_TRUE (othersIn (folder, target).isEmpty());
}

TEST (SafeFileWriter, FailuresKeepTheOldFileAndSayWhy)
{
    const auto folder = riffloom::test::makeTemporaryFolder ("safe-fail");
    const auto target = folder.getChildFile ("a.tpre");
    ASSERT_TRUE (target.replaceWithText ("old preset"));

    // A short write that nobody reports.
    const tarnwick::SafeFileWriter shortWriter (
        [] (const juce::File& temporary) { return std::make_unique<ShortWriteStream> (temporary, 100); });
    const auto shortResult = shortWriter.writeText (target, bigText());
    EXPECT_TRUE (shortResult.failed());
    EXPECT_TRUE (shortResult.getErrorMessage().contains ("only 100 of 65536 bytes"))
        << shortResult.getErrorMessage();

    // A temporary file that cannot be made at all.
    const tarnwick::SafeFileWriter closedWriter ([] (const juce::File&) { return nullptr; });
    EXPECT_TRUE (closedWriter.writeText (target, "new").failed());

    const tarnwick::SafeFileWriter writer;
    EXPECT_TRUE (writer.writeText (folder.getChildFile ("no/such/folder/b.tpre"), "x").failed());
    EXPECT_TRUE (writer.writeText (folder, "x").failed());
    EXPECT_TRUE (writer.writeText (juce::File(), "x").failed());

    EXPECT_EQ (target.loadFileAsString(), "old preset");
    EXPECT_TRUE (othersIn (folder, target).isEmpty());
}

TEST (SafeFileWriter, AWriteOfTheRightLengthWithOneWrongByteKeepsTheOldFile)
{
    const auto folder = riffloom::test::makeTemporaryFolder ("safe-wrong-byte");
    const auto target = folder.getChildFile ("a.tpre");
    ASSERT_TRUE (target.replaceWithText ("old preset"));

    const tarnwick::SafeFileWriter writer (
        [] (const juce::File& temporary) { return std::make_unique<OneByteWrongStream> (temporary, 40000); });
    const auto result = writer.writeText (target, bigText());

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("reads back differently")) << result.getErrorMessage();
    EXPECT_EQ (target.loadFileAsString(), "old preset");
    EXPECT_TRUE (othersIn (folder, target).isEmpty());
}

// A real full disk, as the kernel reports it: the process may not grow a file past 4 kB.
// The write runs in a child process so the limit binds nothing else.
TEST (SafeFileWriter, AFullDiskKeepsTheOldFile)
{
    const auto folder = riffloom::test::makeTemporaryFolder ("safe-full");
    const auto target = folder.getChildFile ("a.tpre");
    ASSERT_TRUE (target.replaceWithText ("old preset"));

    const auto child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit (RLIMIT_FSIZE, &limit);

        const auto result = tarnwick::SafeFileWriter().writeText (target, bigText());
        _exit (result.failed() ? 0 : 1);
    }

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0) << "the failed write was reported as success";
    EXPECT_EQ (target.loadFileAsString(), "old preset");
    EXPECT_TRUE (othersIn (folder, target).isEmpty());
}
