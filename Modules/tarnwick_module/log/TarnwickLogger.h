#pragma once

namespace tarnwick
{
/**
    The frame's log: appends every message given to juce::Logger::writeToLog to
    "log.log" in the product's per-user folder, one record a message:
    "dd/mm/yyyy hh:mm:ss " (local time), the text unchanged, then CR LF.

    The file is opened and closed for every record, under the logger's own lock, so
    any thread may log and a deleted file is made again by the next message (as long
    as its folder exists). Failures are silent: the record is dropped.

    Processors do not install a logger of their own: they hold a SharedInstallation,
    which keeps one logger for the whole process installed as the framework's current
    logger while any holder lives.
*/
class TarnwickLogger : public juce::Logger
{
public:
    /** Works out the log file and creates it, with its folders, when it is missing. */
    explicit TarnwickLogger (const FrameLocations& locations = FrameLocations::getSystemLocations());
    ~TarnwickLogger() override;

    /** Appends one record; callable from any thread except the audio thread. */
    void logMessage (const juce::String& message) override;

    const juce::File& getLogFile() const noexcept { return logFile; }

    /** The time stamp that starts each record, for the given time. */
    static juce::String formatTimeStamp (juce::Time time);

    /** Shows the log file in the system's file browser. Where there is no log file, or no program
        can show its folder, onProblem gets the error to tell the user, on the message thread: at
        once, or once the file browser's opener has exited with an error. */
    static void revealLogFile (const FrameLocations& locations,
                               std::function<void (const juce::String& problem)> onProblem);

    /**
        While at least one SharedInstallation exists, one TarnwickLogger is the
        framework's current logger. The first installation creates it (writing below
        that installation's locations); the last one to go uninstalls it, unless someone
        else installed another logger meanwhile, and then deletes it. Installations may
        come and go on any thread.
    */
    class SharedInstallation
    {
    public:
        explicit SharedInstallation (const FrameLocations& locations);
        ~SharedInstallation();

        /** The shared logger; valid while this installation lives. */
        TarnwickLogger& getLogger() const noexcept;

    private:
        JUCE_DECLARE_NON_COPYABLE (SharedInstallation)
    };

private:
    const juce::File logFile;
    juce::CriticalSection writeLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickLogger)
};
} // namespace tarnwick
