/*
 * Appends time-stamped records to a log file and shares one logger across the process. logMessage
 * does its whole open, write and close under writeLock. SharedInstallation counts its holders in
 * one static state behind a separate mutex: the first installs the logger, the last removes it.
 * revealLogFile works from the locations alone and needs no logger.
 */
namespace tarnwick
{
TarnwickLogger::TarnwickLogger (const FrameLocations& locations)
    : logFile (locations.getLogFile())
{
    if (!logFile.existsAsFile())
        logFile.create();
}

TarnwickLogger::~TarnwickLogger() = default;

juce::String TarnwickLogger::formatTimeStamp (juce::Time time)
{
    return time.formatted ("%d/%m/%Y %H:%M:%S ");
}

void TarnwickLogger::logMessage (const juce::String& message)
{
    const juce::ScopedLock sl (writeLock);

    // An existing file is opened at its end, so records append. The stream is declared after the
    // lock and thus flushed and closed before the lock is released.
    juce::FileOutputStream out (logFile, 256);

    if (!out.openedOk())
        return;

    out.writeText (formatTimeStamp (juce::Time::getCurrentTime()), false, false, nullptr);
    out.writeText (message, false, false, nullptr);
    out.writeText (out.getNewLineString(), false, false, nullptr);
}

void TarnwickLogger::revealLogFile (const FrameLocations& locations,
                                    std::function<void (const juce::String& problem)> onProblem)
{
    const auto logFile = locations.getLogFile();

    // Without the file its folder may be missing too; there is nothing to show.
    if (!logFile.existsAsFile())
    {
        onProblem ("Sorry, we can't find the log file.");
        return;
    }

    SystemLauncher::revealInFileBrowser (
        logFile,
        [onProblem] {
            onProblem (
                "Sorry, no program could show the log file. Please open its folder with a file manager.");
        });
}

//==============================================================================
namespace
{
    struct SharedLoggerState
    {
        std::mutex mutex;
        int installations = 0;
        std::unique_ptr<TarnwickLogger> logger;
    };

    SharedLoggerState& getSharedLoggerState()
    {
        static SharedLoggerState state;
        return state;
    }
} // namespace

TarnwickLogger::SharedInstallation::SharedInstallation (const FrameLocations& locations)
{
    auto& shared = getSharedLoggerState();
    const std::lock_guard<std::mutex> lock (shared.mutex);

    // The count before the increment is 0 only for the first holder; locations given by later ones
    // are ignored while it lives.
    if (shared.installations++ == 0)
    {
        shared.logger = std::make_unique<TarnwickLogger> (locations);
        juce::Logger::setCurrentLogger (shared.logger.get());
    }
}

TarnwickLogger::SharedInstallation::~SharedInstallation()
{
    auto& shared = getSharedLoggerState();
    const std::lock_guard<std::mutex> lock (shared.mutex);

    if (--shared.installations == 0)
    {
        // Only our own logger is taken down: one that someone else installed stays theirs.
        if (juce::Logger::getCurrentLogger() == shared.logger.get())
            juce::Logger::setCurrentLogger (nullptr);

        // Comes after the uninstalling above, so the framework is not left pointing at a deleted
        // logger.
        shared.logger.reset();
    }
}

TarnwickLogger& TarnwickLogger::SharedInstallation::getLogger() const noexcept
{
    // Needs no mutex: this installation keeps the count above zero, so the pointer does not change
    // while it lives.
    return *getSharedLoggerState().logger;
}
} // namespace tarnwick
