/*
 * Replaces a file in stages, each of which must succeed before the next starts. writeText hands
 * its bytes to write, which turns down unusable targets and then calls writeTemporary,
 * verifyTemporary and the replacement in that order, returning at the first failure. The stream
 * comes from the opener kept in openStream, while the check afterwards asks the file on disk and
 * not the stream.
 */
namespace tarnwick
{
namespace
{
    // A status can be had only from a FileOutputStream. Other streams an opener may return count
    // as ok, so their failures show through the result of write or in verifyTemporary.
    juce::Result streamStatus (juce::OutputStream& stream)
    {
        if (auto* file = dynamic_cast<juce::FileOutputStream*> (&stream))
            return file->getStatus();

        return juce::Result::ok();
    }

    juce::String describeFailure (juce::OutputStream& stream, const juce::String& fallback)
    {
        // The fallback serves the case where write returned false but the stream has no error text
        // to give.
        const auto status = streamStatus (stream);
        return status.failed() ? status.getErrorMessage() : fallback;
    }
} // namespace

SafeFileWriter::SafeFileWriter()
    : SafeFileWriter (
        [] (const juce::File& temporary) -> std::unique_ptr<juce::OutputStream>
        {
            auto stream = std::make_unique<juce::FileOutputStream> (temporary);

            if (!stream->openedOk())
                return nullptr;

            return stream;
        })
{
}

SafeFileWriter::SafeFileWriter (StreamOpener opener)
    : openStream (std::move (opener))
{
}

juce::Result SafeFileWriter::writeText (const juce::File& target, const juce::String& text) const
{
    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the terminating zero: "abc" gives 4, so 3 bytes are written. An empty
    // text gives 0 and makes an empty file.
    return write (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}

juce::Result SafeFileWriter::write (const juce::File& target, const void* data, size_t numBytes) const
{
    if (target.getFullPathName().isEmpty())
        return juce::Result::fail ("no file was given");

    if (target.isDirectory())
        return juce::Result::fail ("a folder is in the way: " + target.getFullPathName());

    if (!target.getParentDirectory().isDirectory())
        return juce::Result::fail ("the folder does not exist: "
                                   + target.getParentDirectory().getFullPathName());

    // Hidden, so a preset scan never lists a left-over of an interrupted write.
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    // The TemporaryFile deletes what is left at its path when it goes out of scope, so the early
    // returns below need no clean-up.
    const auto& temporaryFile = temporary.getFile();

    if (auto result = writeTemporary (temporaryFile, data, numBytes); result.failed())
        return result;

    if (auto result = verifyTemporary (temporaryFile, data, numBytes); result.failed())
        return result;

    // A rename within one folder: the target is either the old file or the new one.
    if (!temporaryFile.replaceFileIn (target))
        return juce::Result::fail ("could not replace " + target.getFullPathName());

    return juce::Result::ok();
}

juce::Result SafeFileWriter::writeTemporary (const juce::File& temporary, const void* data,
                                             size_t numBytes) const
{
    // An empty std::function would throw when called; here it ends in the same failure as an
    // opener that returns nullptr.
    auto stream = openStream != nullptr ? openStream (temporary) : nullptr;

    if (stream == nullptr)
        return juce::Result::fail ("could not create a file in "
                                   + temporary.getParentDirectory().getFullPathName());

    // With no bytes to write, data is not touched and may be null.
    const auto wrote = numBytes == 0 || stream->write (data, numBytes);
    // The flush comes before the status is read, because a buffered stream may meet a disk error
    // only when its buffer goes out. The stream is closed on return, before the file is read back
    // and renamed.
    stream->flush();

    if (!wrote || streamStatus (*stream).failed())
        return juce::Result::fail (describeFailure (*stream, "the data could not be written"));

    return juce::Result::ok();
}

juce::Result SafeFileWriter::verifyTemporary (const juce::File& temporary, const void* data, size_t numBytes)
{
    // Short writes are not always reported (a buffered stream's flush drops its result),
    // so what landed on disk is what counts.
    if (temporary.getSize() != static_cast<juce::int64> (numBytes))
        return juce::Result::fail ("the disk may be full: only " + juce::String (temporary.getSize()) + " of "
                                   + juce::String (static_cast<juce::int64> (numBytes))
                                   + " bytes were written");

    juce::MemoryBlock readBack;

    // The equal sizes keep memcmp inside both buffers. For zero bytes the size check above has
    // already settled it.
    if (numBytes > 0
        && (!temporary.loadFileAsData (readBack) || readBack.getSize() != numBytes
            || std::memcmp (readBack.getData(), data, numBytes) != 0))
        return juce::Result::fail ("the written file reads back differently");

    return juce::Result::ok();
}
} // namespace tarnwick
