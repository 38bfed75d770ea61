#pragma once

#include <juce_events/juce_events.h>
#include <tarnwick_module/tarnwick_module.h>

/**
    Converts every version-1 preset ("*.tpre") below a folder into a current preset file at the
    same relative path below a target folder.

    One file per timer tick, on the message thread: each conversion builds and destroys a
    temporary processor, which must never happen on another thread. A file that is not a valid
    version-1 preset is skipped and counted; a file that cannot be written is counted as failed.
    Symbolic links are followed, but a folder already walked is never entered again, so a link
    cycle cannot make the walk endless. Destroying the converter stops it. Message thread only.
*/
class Version1BulkConverter : private juce::Timer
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

    /** Progress from 0 to 1 after every file. */
    std::function<void (double)> onProgress = [] (double) {};

    /** Called once, after the last file. The converter may be destroyed from inside it. */
    std::function<void (Summary)> onFinished = [] (Summary) {};

    /** Lists the files and starts converting them on the timer. */
    void start();

    /** Converts the next file; after the last one stops and calls onFinished. Returns whether
        there was a file to convert. */
    bool convertNext();

    bool isRunning() const noexcept { return running; }
    const Summary& getSummary() const noexcept { return summary; }

    /** Every "*.tpre" file below folder, each folder walked once even through links. */
    static juce::Array<juce::File> findPresetFiles (const juce::File& folder);

    enum class Result
    {
        converted,
        invalid,
        writeFailed
    };

    /** Converts one file; the preset keeps the target's file name as its name. */
    static Result convertFile (const juce::File& source, const juce::File& target, const juce::String& author,
                               const tarnwick::FrameLocations& locations);

private:
    void timerCallback() override;
    void finish();

    juce::File source, target;
    juce::String author;
    tarnwick::FrameLocations locations;
    juce::Array<juce::File> files;
    int next = 0;
    bool running = false;
    Summary summary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Version1BulkConverter)
};
