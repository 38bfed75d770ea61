/*
 * Exercises the log file's record format and the lifetime of the logger installed for the whole
 * process. The format tests talk to a logger directly and read its file back; the lifetime tests
 * create and destroy processors and watch which logger JUCE reports as current. That pointer is
 * global state, so each of those tests ends with no logger installed.
 */
#include "../FrameTestSupport.h"

#include <gtest/gtest.h>
#include <regex>
#include <thread>

using riffloom::test::FrameTestProcessor;

namespace
{
const std::regex stampedLine (R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d .*)");

// The whole line has to match, from the date to the end, so a stamp in the middle of a line does
// not count.
bool isStamped (const juce::String& line) { return std::regex_match (line.toStdString(), stampedLine); }
} // namespace

TEST (TarnwickLogger, CreatesItsFileAndAppendsOneStampedRecordPerMessage)
{
    const auto locations = riffloom::test::makeFrameLocations ("logger");
    tarnwick::TarnwickLogger logger (locations);

    const auto file = locations.userDataFolder.getChildFile ("Tarnwick/Riffloom 2/log.log");
    ASSERT_EQ (logger.getLogFile(), file);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0);

    logger.logMessage ("first");
    logger.logMessage ("");
    logger.logMessage (juce::String::fromUTF8 ("two\nlines \xc3\xa9"));

    const auto lines = riffloom::test::readLines (file);
    // Three messages give four lines, because the line feed inside the third splits it; the second
    // half carries no stamp of its own.
    ASSERT_EQ (lines.size(), 4);
    EXPECT_TRUE (isStamped (lines[0]) && lines[0].endsWith (" first"));
    EXPECT_EQ (lines[1].length(), 20); // the stamp with its trailing blank, nothing else
    EXPECT_TRUE (isStamped (lines[1]));
    EXPECT_TRUE (isStamped (lines[2]) && lines[2].endsWith (" two"));
    EXPECT_EQ (lines[3], juce::String::fromUTF8 ("lines \xc3\xa9"));

    // CR LF after every record, the message's own line break left as it was.
    EXPECT_TRUE (file.loadFileAsString().endsWith (juce::String::fromUTF8 ("two\nlines \xc3\xa9\r\n")));

    // A deleted file comes back with the next message.
    file.deleteFile();
    logger.logMessage ("again");
    EXPECT_EQ (riffloom::test::readLines (file).size(), 1);
}

TEST (TarnwickLogger, TimeStampIsDayMonthYearAndTwentyFourHourTime)
{
    // Month 2 is therefore March, which gives "03/03/2025".
    const juce::Time time (2025, 2, 3, 14, 5, 9); // months count from 0
    EXPECT_EQ (tarnwick::TarnwickLogger::formatTimeStamp (time), "03/03/2025 14:05:09 ");
}

TEST (TarnwickLogger, OneSharedLoggerStaysInstalledWhileAnyProcessorLives)
{
    const auto locations = riffloom::test::makeFrameLocations ("shared");
    const auto file = locations.getLogFile();

    auto first = std::make_unique<FrameTestProcessor> (locations);
    auto* installed = juce::Logger::getCurrentLogger();
    ASSERT_NE (installed, nullptr);

    {
        FrameTestProcessor second (locations);
        EXPECT_EQ (juce::Logger::getCurrentLogger(), installed);

        // A temporary instance built and destroyed on another thread.
        std::thread ([&locations] { FrameTestProcessor temporary (locations); }).join();
        // Neither the end of a processor on another thread nor, below, the end of `second` may
        // remove the logger while `first` still lives.
        EXPECT_EQ (juce::Logger::getCurrentLogger(), installed);
    }

    juce::Logger::writeToLog ("still logging");
    EXPECT_TRUE (riffloom::test::readLines (file).joinIntoString ("\n").contains ("still logging"));

    first.reset();
    // The last processor is gone, so the next message has no logger to go to and must not reach
    // the file.
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);

    juce::Logger::writeToLog ("nobody listens");
    EXPECT_FALSE (file.loadFileAsString().contains ("nobody listens"));
}

TEST (TarnwickLogger, LeavesAForeignLoggerInstalled)
{
    const auto locations = riffloom::test::makeFrameLocations ("foreign");
    auto processor = std::make_unique<FrameTestProcessor> (locations);

    auto foreign = std::unique_ptr<juce::Logger> (
        juce::FileLogger::createDefaultAppLogger ("riffloom-test", "x.log", {}));
    // The foreign logger takes over after the processor installed its own, so the processor's end
    // must compare before it clears.
    juce::Logger::setCurrentLogger (foreign.get());
    processor.reset();

    EXPECT_EQ (juce::Logger::getCurrentLogger(), foreign.get());
    // JUCE holds only a raw pointer, so it is cleared before `foreign` is destroyed at the end of
    // the test.
    juce::Logger::setCurrentLogger (nullptr);
}
