/*
 * Two routes lead to onFileChosen: a click, which goes through launchChooser and chooserFinished,
 * and a drop, which goes through isInterestedInFileDrag. Both check the path against the disk
 * before they report it. setChooserSettings feeds the two routes, so it has to run before the
 * first click or drag. In the drag handlers the toggle state is the highlight, lit on entry and
 * cleared on exit or drop.
 */
namespace mirel
{
FileChooserIconButton::FileChooserIconButton (const void* svgData, size_t svgSize)
    : IconButton (svgData, svgSize, 5)
{
    onClick = [this] { launchChooser(); };
}

FileChooserIconButton::~FileChooserIconButton() { chooser.reset(); }

void FileChooserIconButton::setChooserSettings (const juce::File& location, const juce::StringArray& suffixes,
                                                const juce::String& title)
{
    initialLocation = location;
    fileSuffixes = suffixes;
    chooserTitle = title;
}

juce::String FileChooserIconButton::getFilePatterns() const
{
    juce::StringArray patterns;

    for (const auto& suffix : fileSuffixes)
        patterns.add ("*" + suffix);

    return patterns.joinIntoString (",");
}

void FileChooserIconButton::launchChooser()
{
    // launchAsync returns at once, so the member must keep the chooser alive until the callback
    // has run. A second click replaces the earlier chooser and so abandons its pending result.
    chooser = std::make_unique<juce::FileChooser> (chooserTitle, initialLocation, getFilePatterns());

    const auto openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    chooser->launchAsync (
        openFlags,
        [safeThis = juce::Component::SafePointer<FileChooserIconButton> (this)] (const juce::FileChooser& fc)
        {
            // The pointer turns null when the button is deleted, so a late result is dropped.
            if (safeThis != nullptr)
                safeThis->chooserFinished (fc.getResults().isEmpty()
                                               ? juce::String()
                                               : fc.getResults().getFirst().getFullPathName());
        });
}

void FileChooserIconButton::chooserFinished (const juce::String& path)
{
    // The absolute-path test comes first because juce::File expects an absolute path.
    if (path.isEmpty() || !juce::File::isAbsolutePath (path) || !juce::File (path).existsAsFile())
        return;

    if (onFileChosen)
        onFileChosen (path);
}

bool FileChooserIconButton::isAcceptableFile (const juce::String& path) const
{
    if (!juce::File::isAbsolutePath (path) || !juce::File (path).existsAsFile())
        return false;

    // One matching ending is enough. With no suffixes set, every file is refused.
    for (const auto& suffix : fileSuffixes)
        if (path.endsWithIgnoreCase (suffix))
            return true;

    return false;
}

bool FileChooserIconButton::isInterestedInFileDrag (const juce::StringArray& files)
{
    return files.size() == 1 && isAcceptableFile (files[0]);
}

void FileChooserIconButton::fileDragEnter (const juce::StringArray&, int, int)
{
    setToggleState (true, juce::dontSendNotification);
}

void FileChooserIconButton::fileDragExit (const juce::StringArray&)
{
    setToggleState (false, juce::dontSendNotification);
}

void FileChooserIconButton::filesDropped (const juce::StringArray& files, int, int)
{
    setToggleState (false, juce::dontSendNotification);

    // Checked again: a drop can arrive without the interest test having been asked.
    if (isInterestedInFileDrag (files) && onFileChosen)
        onFileChosen (files[0]);
}

void FileChooserIconButton::mouseExit (const juce::MouseEvent& e)
{
    setToggleState (false, juce::dontSendNotification);
    IconButton::mouseExit (e);
}
} // namespace mirel
