#pragma once

namespace mirel
{
/** An icon button that picks one file: a click opens an asynchronous file chooser, and a
    single file with one of the accepted suffixes can also be dropped onto it. Either way
    onFileChosen receives the file's full path. Message thread only.

    Only an existing regular file is reported; suffixes match without regard to case, so
    "Song.MID" counts as a ".mid" file. */
class FileChooserIconButton : public IconButton, public juce::FileDragAndDropTarget
{
public:
    FileChooserIconButton (const void* svgData, size_t svgSize);
    ~FileChooserIconButton() override;

    /** Where the chooser starts, the accepted endings including the dot (".mid"), and the
        chooser's title. */
    void setChooserSettings (const juce::File& initialLocation, const juce::StringArray& suffixes,
                             const juce::String& title);

    /** The chooser's wildcard text: "*" before each suffix, joined with "," ("*.mid,*.midi"). */
    juce::String getFilePatterns() const;

    /** Called when the chooser closes with the first chosen path (empty when cancelled);
        reports the path when it names an existing regular file. */
    void chooserFinished (const juce::String& path);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void mouseExit (const juce::MouseEvent&) override;

    std::function<void (juce::String)> onFileChosen;

private:
    void launchChooser();
    bool isAcceptableFile (const juce::String& path) const;

    std::unique_ptr<juce::FileChooser> chooser;
    juce::File initialLocation;
    juce::StringArray fileSuffixes;
    juce::String chooserTitle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileChooserIconButton)
};
} // namespace mirel
