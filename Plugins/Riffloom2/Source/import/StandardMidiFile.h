#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

/**
    The tracks and events of a standard MIDI file, read from its bytes without trusting them.

    A file is its "MThd" header followed by the number of "MTrk" chunks the header declares.
    Chunks of other types before or between the tracks are skipped, and so is whatever follows
    the last track (the padding some tools write). Every event of every track is checked when
    the file is read: a chunk or an event that runs past its end, a length of more than four
    bytes, or a data byte where a status byte belongs refuses the whole file. Running status is
    followed; a track ends at its end-of-track event or at the end of its chunk.

    The events come back in the order the file holds them, which is the order a reader needs to
    pair note-ons with their note-offs when both share a tick.

    Any thread; an object holds the file's bytes and nothing else.
*/
class StandardMidiFile
{
public:
    /** One event of a track. */
    struct Event
    {
        /** From the track's start, in the file's ticks. */
        juce::int64 tick = 0;
        /** 0x80-0xEF: a channel message; 0xF0 or 0xF7: system exclusive; 0xFF: a meta event. */
        juce::uint8 status = 0;
        /** The meta event's type; 0 for other events. */
        juce::uint8 metaType = 0;
        /** A channel message's one or two data bytes, or the data of a meta or system-exclusive event. */
        const juce::uint8* data = nullptr;
        size_t size = 0;

        bool isNoteOn() const noexcept { return (status & 0xf0) == 0x90 && data[1] != 0; }
        bool isNoteOff() const noexcept
        {
            return (status & 0xf0) == 0x80 || ((status & 0xf0) == 0x90 && data[1] == 0);
        }
    };

    /** Files larger than this are refused unread. */
    static constexpr juce::int64 maxFileSize = 200 * 1024 * 1024;

    /** std::nullopt for bytes that do not hold a whole standard MIDI file. */
    static std::optional<StandardMidiFile> read (juce::MemoryBlock bytes);

    /** Reads a regular file of at most maxFileSize bytes; std::nullopt otherwise. */
    static std::optional<StandardMidiFile> read (const juce::File& file);

    int getNumTracks() const noexcept { return (int)tracks.size(); }

    /** Ticks per quarter note, or 0 when the file counts time in SMPTE frames. */
    int getTicksPerQuarter() const noexcept { return (division & 0x8000) != 0 ? 0 : division; }

    /** Calls back with each event of the track, in file order. The event's data lives as
        long as this object. */
    void forEachEvent (int track, const std::function<void (const Event&)>& callback) const;

private:
    struct TrackBytes
    {
        size_t offset, size;
    };

    StandardMidiFile() = default;

    static bool walkTrack (const juce::uint8* data, size_t size,
                           const std::function<void (const Event&)>* callback);

    juce::MemoryBlock bytes;
    std::vector<TrackBytes> tracks;
    int division = 0;
};
