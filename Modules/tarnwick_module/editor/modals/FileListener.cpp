/*
 * Polls one file on a timer: a tick reads time and content afresh, compares both with the stored
 * pair and broadcasts on a difference. The constructor takes the first snapshot before starting
 * the timer, so a file that already exists sends no message.
 */
namespace tarnwick
{
FileListener::FileListener (const juce::File& fileToWatch)
    : file (fileToWatch)
    , lastModified (readModificationTime (fileToWatch))
    , lastContent (readContent (fileToWatch))
{
    startTimer (1000);
}

FileListener::~FileListener() { stopTimer(); }

void FileListener::checkFile()
{
    const auto modified = readModificationTime (file);
    auto content = readContent (file);

    if (modified == lastModified && content == lastContent)
        return;

    // Stored before the message goes out, so a listener sees the new getLastModified().
    lastModified = modified;
    lastContent = std::move (content);
    sendChangeMessage();
}

void FileListener::timerCallback() { checkFile(); }

juce::int64 FileListener::readModificationTime (const juce::File& f)
{
    return f.existsAsFile() ? f.getLastModificationTime().toMilliseconds() : 0;
}

juce::MemoryBlock FileListener::readContent (const juce::File& f)
{
    juce::MemoryBlock content;

    if (f.existsAsFile())
        f.loadFileAsData (content);

    return content;
}
} // namespace tarnwick
