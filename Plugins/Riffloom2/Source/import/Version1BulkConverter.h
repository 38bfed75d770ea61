#pragma once

#include <juce_events/juce_events.h>
#include <tarnwick_module/tarnwick_module.h>

/**
    Converts every version-1 preset ("*.tpre") below a folder into a current preset file at the
    same relative path below a target folder.

    The files are listed and converted on a thread of the converter's own, so the message thread
    (the host's, in a plug-in) stays free however long the run takes. Each conversion builds and
    destroys a temporary processor on that thread (see FrameLocations::temporaryProcessor): it
    lists no preset folder and starts no timer, is never hosted and is seen by no other thread,
    so nothing on the message thread meets it. A file that is not a valid version-1 preset is
    skipped and counted; a file that cannot be written is counted as failed. Every preset is
    written whole through a temporary file, so a run that stops anywhere leaves no empty or cut
    preset. Symbolic links are followed, but a folder already walked is never entered again, so a
    link cycle cannot make the walk endless.

    Start, stop, destroy and the finish callback: message thread. Destroying the converter stops
    the run after the file under way, waiting for it, and calls nothing.
*/
class Version1BulkConverter : private juce::Thread, private juce::AsyncUpdater
{
public:
    struct Summary
    {
        int converted = 0;
        int skipped = 0; ///< not valid version-1 presets
        int failed = 0;  ///< valid, but the target could not be written
    };

    /** locations are the frame folders the temporary processors use. */
    Version1BulkConverter (juce::File sourceFolder, juce::File targetFolder, juce::String author,
                           tarnwick::FrameLocations locations);
    ~Version1BulkConverter() override;

    /** Called on the message thread once the run ended: after the last file, or after the file
        under way when stop was called. The converter may be destroyed from inside it. */
    std::function<void (Summary)> onFinished = [] (Summary) {};

    /** Lists the files and converts them on the converter's thread. */
    void start();

    /** Ends the run after the file under way; onFinished follows with what was done. */
    void stop();

    /** From 0 to 1: the share of the listed files done. Any thread. */
    double getProgress() const noexcept { return progress.load(); }

    /** Every "*.tpre" file below folder, each folder walked once even through links. */
    static juce::Array<juce::File> findPresetFiles (const juce::File& folder);

    enum class Result
    {
        converted,
        invalid,
        writeFailed
    };

    /** Converts one file; the preset keeps the target's file name as its name. The temporary
        processor, made with locations' folders, lives on the calling thread for this call only. */
    static Result convertFile (const juce::File& source, const juce::File& target, const juce::String& author,
                               const tarnwick::FrameLocations& locations);

private:
    void run() override;
    void handleAsyncUpdate() override;

    const juce::File source, target;
    const juce::String author;
    const tarnwick::FrameLocations locations;
    std::atomic<double> progress{0.0};

    // Written by the converter's thread, handed to onFinished once it has ended.
    Summary summary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Version1BulkConverter)
};
