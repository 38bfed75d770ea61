/*
 * Checks and walks the tracks of a standard MIDI file held in memory. Reading finds the header and
 * then each track chunk, and runs walkTrack over every track without a callback, purely as a
 * check; forEachEvent later runs the same walk with one. That second pass covers bytes that have
 * already passed, which is why it drops the walk's result.
 */
#include "import/StandardMidiFile.h"

namespace
{
/** Reads forward through bytes that may end anywhere; every read says whether it fitted. */
class ByteReader
{
public:
    ByteReader (const juce::uint8* start, size_t size)
        : data (start)
        , remaining (size)
    {
    }

    size_t getRemaining() const noexcept { return remaining; }
    const juce::uint8* getPosition() const noexcept { return data; }

    // Compares with what is left before moving, so a huge count from the file cannot push the
    // pointer out of range; a refused skip leaves the position as it was.
    bool skip (size_t count)
    {
        if (count > remaining)
            return false;

        data += count;
        remaining -= count;
        return true;
    }

    bool readByte (juce::uint8& value)
    {
        if (remaining == 0)
            return false;

        value = *data;
        return skip (1);
    }

    bool readBigEndian (int numBytes, juce::uint32& value)
    {
        value = 0;

        for (int i = 0; i < numBytes; ++i)
        {
            juce::uint8 byte = 0;

            if (!readByte (byte))
                return false;

            value = (value << 8) | byte;
        }

        return true;
    }

    /** A variable-length quantity: at most four bytes, seven bits each. */
    bool readVariableLength (juce::uint32& value)
    {
        value = 0;

        for (int i = 0; i < 4; ++i)
        {
            juce::uint8 byte = 0;

            if (!readByte (byte))
                return false;

            // The bytes 0x81 0x48 give 1, then (1 << 7) | 0x48 = 200; the clear top bit of the
            // second one ends the quantity.
            value = (value << 7) | (juce::uint32) (byte & 0x7f);

            if ((byte & 0x80) == 0)
                return true;
        }

        return false;
    }

private:
    const juce::uint8* data;
    size_t remaining;
};

bool isChunk (juce::uint32 type, const char* name)
{
    return type == (juce::uint32)juce::ByteOrder::bigEndianInt (name);
}

// Program change and channel pressure carry one data byte, the other channel messages two.
// Meaningful for 0x80 to 0xEF only.
int dataBytesOf (juce::uint8 status) { return (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2; }
} // namespace

std::optional<StandardMidiFile> StandardMidiFile::read (const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() > maxFileSize)
        return std::nullopt;

    juce::MemoryBlock bytes;

    if (!file.loadFileAsData (bytes))
        return std::nullopt;

    return read (std::move (bytes));
}

std::optional<StandardMidiFile> StandardMidiFile::read (juce::MemoryBlock fileBytes)
{
    StandardMidiFile midiFile;
    midiFile.bytes = std::move (fileBytes);
    const auto* start = static_cast<const juce::uint8*> (midiFile.bytes.getData());
    ByteReader reader (start, midiFile.bytes.getSize());

    juce::uint32 type = 0, headerSize = 0, numTracks = 0, division = 0;

    if (!reader.readBigEndian (4, type) || !isChunk (type, "MThd") || !reader.readBigEndian (4, headerSize)
        || headerSize < 6)
        return std::nullopt;

    // Format, track count and division; a longer header is skipped.
    ByteReader header (reader.getPosition(), 6);

    // The skip has to come first: headerSize is at least 6, so its success proves that the six
    // bytes `header` reads are there.
    if (!reader.skip (headerSize) || !header.skip (2) || !header.readBigEndian (2, numTracks)
        || !header.readBigEndian (2, division))
        return std::nullopt;

    midiFile.division = (int)division;
    // The count comes from two bytes, so this reserves at most 65535 entries whatever the file
    // declares.
    midiFile.tracks.reserve (numTracks);

    // Only track chunks count, so a file with fewer tracks than it declares runs out of bytes at
    // the next chunk header and is refused.
    while (midiFile.tracks.size() < numTracks)
    {
        juce::uint32 chunkSize = 0;

        if (!reader.readBigEndian (4, type) || !reader.readBigEndian (4, chunkSize))
            return std::nullopt;

        // Kept as an offset rather than a pointer, so it stays valid when the object and its bytes
        // are moved or copied.
        const auto offset = (size_t)(reader.getPosition() - start);

        if (!reader.skip (chunkSize))
            return std::nullopt;

        if (!isChunk (type, "MTrk"))
            continue;

        if (!walkTrack (start + offset, chunkSize, nullptr))
            return std::nullopt;

        midiFile.tracks.push_back ({offset, chunkSize});
    }

    return midiFile;
}

void StandardMidiFile::forEachEvent (int track, const std::function<void (const Event&)>& callback) const
{
    if (!juce::isPositiveAndBelow (track, getNumTracks()))
        return;

    const auto& chunk = tracks[(size_t)track];
    walkTrack (static_cast<const juce::uint8*> (bytes.getData()) + chunk.offset, chunk.size, &callback);
}

// Returns false at the first malformed event. Events before it have already gone to the callback
// by then, so a track needs one full pass without a callback before its events can be relied on.
bool StandardMidiFile::walkTrack (const juce::uint8* data, size_t size,
                                  const std::function<void (const Event&)>* callback)
{
    ByteReader reader (data, size);
    juce::int64 tick = 0;
    // Zero until the first channel message. Meta and system-exclusive events leave it alone, so a
    // message after them may still omit its status byte.
    juce::uint8 runningStatus = 0;

    while (reader.getRemaining() > 0)
    {
        juce::uint32 delta = 0;
        juce::uint8 first = 0;

        if (!reader.readVariableLength (delta) || !reader.readByte (first))
            return false;

        // A sum of four-byte deltas over at most maxFileSize bytes: far inside 64 bits.
        tick += delta;
        Event event;
        event.tick = tick;

        if (first < 0x80)
        {
            // Running status: this byte is the first data byte of a message like the last one.
            if (runningStatus == 0)
                return false;

            event.status = runningStatus;
            // After 0x90 60 100, the bytes 0 64 90 are a delta of 0 and a second note-on: `first`
            // is the 64, so data steps back to it and only the 90 is left to skip.
            event.data = reader.getPosition() - 1;
            event.size = (size_t)dataBytesOf (runningStatus);

            if (!reader.skip (event.size - 1))
                return false;
        }
        else if (first < 0xf0)
        {
            runningStatus = first;
            event.status = first;
            event.data = reader.getPosition();
            event.size = (size_t)dataBytesOf (first);

            if (!reader.skip (event.size))
                return false;
        }
        else if (first == 0xff || first == 0xf0 || first == 0xf7)
        {
            juce::uint32 length = 0;
            event.status = first;

            if (first == 0xff && !reader.readByte (event.metaType))
                return false;

            if (!reader.readVariableLength (length))
                return false;

            event.data = reader.getPosition();
            event.size = length;

            if (!reader.skip (length))
                return false;
        }
        else
        {
            return false; // system common and real-time messages have no place in a file
        }

        // Must run before the callback: a receiver may use a note number as a table index, and
        // only this check keeps it below 128.
        if (event.status < 0xf0)
            for (size_t i = 0; i < event.size; ++i)
                if (event.data[i] >= 0x80)
                    return false;

        if (callback != nullptr)
            (*callback) (event);

        // Tested after the callback, so the end-of-track event is reported too and its tick can
        // mark the end of the file. Bytes behind it in the chunk are not looked at.
        if (event.status == 0xff && event.metaType == 0x2f)
            break;
    }

    return true;
}
