#pragma once

namespace tarnwick
{
/**
    Watches one small file once a second and sends a change message when its modification
    time or its content differs from what was last seen (a file that is created, deleted or
    rewritten). The content counts too because file times may be whole seconds, so two
    writes within one second share a time. A file whose attributes cannot be read counts as
    time 0 and no content. Message thread only.
*/
class FileListener : public juce::ChangeBroadcaster, private juce::Timer
{
public:
    explicit FileListener (const juce::File& fileToWatch);
    ~FileListener() override;

    const juce::File& getFile() const noexcept { return file; }
    juce::int64 getLastModified() const noexcept { return lastModified; }

    /** One tick of the watcher; the timer calls it every 1000 ms. */
    void checkFile();

private:
    void timerCallback() override;

    static juce::int64 readModificationTime (const juce::File&);
    static juce::MemoryBlock readContent (const juce::File&);

    const juce::File file;
    juce::int64 lastModified = 0;
    juce::MemoryBlock lastContent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileListener)
};
} // namespace tarnwick
