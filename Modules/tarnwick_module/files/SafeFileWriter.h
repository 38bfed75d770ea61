#pragma once

namespace tarnwick
{
/**
    Writes a whole file so that a failure never costs the file that was there: the
    bytes go to a hidden temporary file in the target's own folder, the temporary file is
    read back and compared, and only then is it moved over the target in one step (a
    rename, so readers see either the old or the new file). On any failure the target is
    left untouched, the temporary file is removed and the result says why.

    Use it for every file the product replaces as a whole (presets, settings). Plain
    appends such as log records do not need it.

    @code
    const auto result = SafeFileWriter().writeText (file, text);

    if (result.failed())
        toasts.showError ("Couldn't save: " + result.getErrorMessage());
    @endcode

    Any thread; the writer keeps no state between calls.
*/
class SafeFileWriter
{
public:
    /** Opens the stream the temporary file is written through; nullptr when it cannot be
        opened. Tests replace it to simulate a full disk or a short write. */
    using StreamOpener = std::function<std::unique_ptr<juce::OutputStream> (const juce::File& temporaryFile)>;

    /** Writes through juce::FileOutputStream. */
    SafeFileWriter();
    explicit SafeFileWriter (StreamOpener opener);

    /** Replaces the target with exactly these bytes. The target's folder must exist. */
    juce::Result write (const juce::File& target, const void* data, size_t numBytes) const;

    /** Replaces the target with the text as UTF-8, without a byte-order mark. */
    juce::Result writeText (const juce::File& target, const juce::String& text) const;

private:
    juce::Result writeTemporary (const juce::File& temporary, const void* data, size_t numBytes) const;
    static juce::Result verifyTemporary (const juce::File& temporary, const void* data, size_t numBytes);

    StreamOpener openStream;
};
} // namespace tarnwick
