#include "../FrameTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <thread>

using riffloom::test::FrameTestProcessor;
using riffloom::test::writePresetFile;

namespace
{
class PresetScanIndexTest : public ::testing::Test
{
protected:
    tarnwick::FrameLocations locations = riffloom::test::makeFrameLocations ("scan-index");
    juce::File user = locations.userDataFolder.getChildFile ("Tarnwick/Riffloom 2/Presets");

    void writePreset (const juce::String& name, const juce::String& author)
    {
        juce::StringPairArray attributes;
        attributes.set ("author", author);
        writePresetFile (user.getChildFile (name + ".tpre"), "riffloom2", attributes);
    }

    /** "name:author" of every listed preset, in list order. */
    static juce::StringArray listing (FrameTestProcessor& processor)
    {
        juce::StringArray result;

        for (const auto& record : processor.getPresetManager().getPresetList())
            result.add (record.name + ":" + record.author);

        return result;
    }

    /** The same bytes again over the file, as a save in place writes them. */
    static void rewriteInPlace (const juce::File& file, const juce::String& from, const juce::String& to)
    {
        ASSERT_EQ (from.length(), to.length());
        const auto text = file.loadFileAsString().replace (from, to);
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.writeText (text, false, false, nullptr);
    }
};
} // namespace

// A later processor of the process knows files that did not change since an earlier one read them;
// a file rewritten in place, even right away with the same size and with its modification time put
// back, is read again, and a file that is gone is not listed.
TEST_F (PresetScanIndexTest, LaterScansReadAgainWhatChangedAndDropWhatIsGone)
{
    writePreset ("Kept", "Ann");
    writePreset ("Rewritten", "Bob");
    writePreset ("Backdated", "Cat");
    writePreset ("Deleted", "Dan");

    // Older than a file system tick, so the first scan keeps what it read in the index.
    juce::Thread::sleep ((int)tarnwick::PresetIndex::racyIntervalMs + 100);
    {
        FrameTestProcessor first (locations);
        EXPECT_EQ (listing (first), juce::StringArray ({"Initial Patch:Tarnwick", "Backdated:Cat",
                                                        "Deleted:Dan", "Kept:Ann", "Rewritten:Bob"}));
    }

    rewriteInPlace (user.getChildFile ("Rewritten.tpre"), "\"Bob\"", "\"Eve\"");

    // Put back to the nanosecond, as a copy that keeps times would.
    const auto backdated = user.getChildFile ("Backdated.tpre");
    struct stat before;
    ASSERT_EQ (::stat (backdated.getFullPathName().toRawUTF8(), &before), 0);
    rewriteInPlace (backdated, "\"Cat\"", "\"Fay\"");
    const struct timespec times[] = {before.st_atim, before.st_mtim};
    ASSERT_EQ (::utimensat (AT_FDCWD, backdated.getFullPathName().toRawUTF8(), times, 0), 0);

    ASSERT_TRUE (user.getChildFile ("Deleted.tpre").deleteFile());

    FrameTestProcessor later (locations);
    EXPECT_EQ (listing (later),
               juce::StringArray ({"Initial Patch:Tarnwick", "Backdated:Fay", "Kept:Ann", "Rewritten:Eve"}));

    // Rewritten again and again at once, within the file system's tick of the last reading.
    const auto rewritten = user.getChildFile ("Rewritten.tpre");
    juce::String author = "Eve";

    for (int round = 0; round < 20; ++round)
    {
        const juce::String authors[] = {"Gus", "Hal"};
        rewriteInPlace (rewritten, "\"" + author + "\"", "\"" + authors[round % 2] + "\"");
        author = authors[round % 2];
        later.getPresetManager().rescanPresets();
        EXPECT_EQ (later.getPresetManager().getPresetList()[3].author, author) << round;
    }
}

// Hosts construct processors on their own threads, several at once, while a save may rewrite a
// file: every scan lists every preset, with the author the file held at some point.
TEST_F (PresetScanIndexTest, ProcessorsConstructedTogetherEachListEveryPreset)
{
    juce::StringArray expected ({"Initial Patch"});

    for (int i = 0; i < 24; ++i)
    {
        const auto name = "P" + juce::String (i).paddedLeft ('0', 2);
        writePreset (name, "A0");
        expected.add (name);
    }

    std::atomic<bool> stop{false};
    std::thread writer (
        [&]
        {
            for (int round = 0; !stop; ++round)
                rewriteInPlace (user.getChildFile ("P05.tpre"), "\"A" + juce::String (round % 10) + "\"",
                                "\"A" + juce::String ((round + 1) % 10) + "\"");
        });

    constexpr int numThreads = 4, numRounds = 3;
    std::atomic<int> scans{0}, mismatches{0};
    std::vector<std::thread> hosts;

    for (int t = 0; t < numThreads; ++t)
        hosts.emplace_back (
            [&]
            {
                for (int round = 0; round < numRounds; ++round)
                {
                    FrameTestProcessor processor (locations);
                    juce::StringArray names;

                    for (const auto& record : processor.getPresetManager().getPresetList())
                    {
                        names.add (record.name);

                        if (record.name != "Initial Patch"
                            && !(record.author.length() == 2 && record.author.startsWith ("A")))
                            ++mismatches;
                    }

                    if (names != expected)
                        ++mismatches;

                    ++scans;
                }
            });

    for (auto& host : hosts)
        host.join();

    stop = true;
    writer.join();

    EXPECT_EQ (scans, numThreads * numRounds);
    EXPECT_EQ (mismatches, 0);
}
