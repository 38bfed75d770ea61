namespace tarnwick
{
FileListener::FileListener (const juce::File& fileToWatch)
    : file (fileToWatch)
    , lastModified (readModificationTime (fileToWatch))
{
    startTimer (1000);
}

FileListener::~FileListener() { stopTimer(); }

void FileListener::checkFile()
{
    const auto modified = readModificationTime (file);

    if (modified == lastModified)
        return;

    lastModified = modified;
    sendChangeMessage();
}

void FileListener::timerCallback() { checkFile(); }

juce::int64 FileListener::readModificationTime (const juce::File& f)
{
    return f.existsAsFile() ? f.getLastModificationTime().toMilliseconds() : 0;
}
} // namespace tarnwick
