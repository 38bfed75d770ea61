#pragma once

namespace tarnwick
{
/**
    What the folder scan lists of each preset file, kept for the whole process and shared by every
    PresetManager in it, so that only the first scan of a process reads every file: a later one
    (another processor's, or a rescan) reads only files that changed since they were read. A file
    is known by its path, size, modification and change times, device and file number; one
    changed too shortly before it was read (racyIntervalMs: file times are coarse, so a rewrite
    in place within the same tick would look unchanged) is read again at the next scan.

    A file this process has just written (remember) is known by what it wrote. The files still to
    be read are read and checked whole, up to maxReaders at once (files larger than
    maxParallelFileSize one at a time, so a scan never holds several huge ones).

    Threads: any thread. The index's lock is held only to look up, store or drop entries, never
    while a file is read. Lock order: a PresetManager's scan lock, then this lock; a manager's
    list lock is never held while the index is called.
*/
class PresetIndex
{
public:
    /** A preset file as the scan lists it. */
    struct Listing
    {
        /** The log line when the file was not opened (not a regular file, too large); empty otherwise. */
        juce::String skipped;

        /** The file reads as XML the outside reader accepts. */
        bool readable = false;

        /** The root element's tag and its three listed attributes (void when absent). */
        juce::String rootTag;
        juce::var author, categories, description;
    };

    /** The one index of the process. */
    static PresetIndex& getShared();

    /** The listings of files found below root, in their order. Entries of files below root that
        are no longer among them are dropped. */
    std::vector<Listing> list (const juce::File& root, const juce::Array<juce::File>& files);

    /** The listing of a file written from this tree: what a reading of it would give. */
    static Listing listingOf (const juce::ValueTree& tree);

    /** Takes what a file this process has just written lists, so the next scan need not read it
        back. The file as it is now is the version remembered. */
    void remember (const juce::File& file, const Listing& listing);

    /** Why a file may not be opened as a preset (what would block, such as a FIFO, or a file
        larger than PresetManager::maxPresetFileSize), worded for the log with the given name of
        what it is; empty when it may, or when the file is missing (reading it then fails). */
    static juce::String findReasonNotToOpen (const juce::File& file, const juce::String& what);

    static constexpr juce::int64 racyIntervalMs = 2000;
    static constexpr int maxReaders = 4;
    static constexpr juce::int64 maxParallelFileSize = 32 * 1024 * 1024;

private:
    /** What tells a version of a file from another without reading it. */
    struct Identity
    {
        bool isRegular = false;
        juce::int64 size = 0, modifiedNs = 0, changedNs = 0;
        juce::uint64 device = 0, inode = 0;

        bool operator== (const Identity& other) const noexcept;
        juce::int64 getLastChangeMs() const noexcept;
    };

    struct Entry
    {
        Identity identity;
        Listing listing;
    };

    /** A listing and the time its file began to be read. */
    struct Reading
    {
        Listing listing;
        juce::int64 startedMs = 0;
    };

    static bool identify (const juce::File& file, Identity& identity);
    static juce::String describeReasonNotToOpen (const juce::File& file, const Identity& identity,
                                                 const juce::String& what);
    static Reading read (const juce::File& file);
    static std::vector<Reading> readAll (const juce::Array<juce::File>& files,
                                         const std::vector<juce::int64>& sizes);

    std::mutex lock;
    std::map<juce::String, Entry> entries;
};
} // namespace tarnwick
