#pragma once

#include <gtest/gtest.h>
#include <mirel_lib/mirel_lib.h>

namespace playback_test
{
/** The host position of a block starting at a given sample of a steady transport. */
struct ScriptedHost
{
    double bpm = 120.0;
    double sampleRate = 44100.0;
    bool playing = true;
    bool looping = false;
    double loopStartPpq = 0.0, loopEndPpq = 0.0;

    double samplesPerTick() const { return sampleRate * 60.0 / bpm / 960.0; }

    juce::AudioPlayHead::PositionInfo atTick (double tick) const
    {
        juce::AudioPlayHead::PositionInfo p;
        p.setIsPlaying (playing);
        p.setBpm (bpm);
        p.setPpqPosition (tick / 960.0);

        if (looping)
        {
            p.setIsLooping (true);
            p.setLoopPoints (juce::AudioPlayHead::LoopPoints{loopStartPpq, loopEndPpq});
        }

        return p;
    }
};

/** One output event with the block it came out of and its offset there. */
struct OutEvent
{
    int block;
    int offset;
    std::vector<juce::uint8> bytes;

    bool isNoteOn() const { return bytes.size() == 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] > 0; }
    bool isNoteOff() const
    {
        return bytes.size() == 3
               && ((bytes[0] & 0xf0) == 0x80 || ((bytes[0] & 0xf0) == 0x90 && bytes[2] == 0));
    }
    int note() const { return bytes[1]; }
};

inline std::vector<OutEvent> eventsOf (const juce::MidiBuffer& buffer, int block)
{
    std::vector<OutEvent> result;

    for (const auto metadata : buffer)
        result.push_back (
            {block, metadata.samplePosition, {metadata.data, metadata.data + metadata.numBytes}});

    return result;
}

/** Plain notes still sounding after the events, in order (note-ons minus note-offs). */
inline std::multiset<int> soundingAfter (const std::vector<OutEvent>& events)
{
    std::multiset<int> sounding;

    for (const auto& e : events)
    {
        if (e.isNoteOn())
            sounding.insert ((e.bytes[0] & 0x0f) | (e.note() << 4));
        else if (e.isNoteOff())
            if (auto it = sounding.find ((e.bytes[0] & 0x0f) | (e.note() << 4)); it != sounding.end())
                sounding.erase (it);
    }

    return sounding;
}

/** A hand-made rendered stream: loop-count marker, the events, end-of-track at loopLength. */
inline juce::MidiMessageSequence makeStream (int loopLength, std::vector<juce::MidiMessage> events,
                                             int loopCount = -1)
{
    juce::MidiMessageSequence s;
    mirel::MidiSequence::addLoopCountMarker (s, loopCount);

    for (auto& e : events)
        s.addEvent (e);

    s.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (loopLength));
    return s;
}

inline juce::MidiMessage on (int note, double tick, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8)100).withTimeStamp (tick);
}

inline juce::MidiMessage off (int note, double tick, int channel = 1)
{
    return juce::MidiMessage::noteOff (channel, note).withTimeStamp (tick);
}
} // namespace playback_test

namespace playback_test
{
/** Drives blocks along a steady transport and collects what comes out. */
struct BlockDriver
{
    ScriptedHost host;
    double tick = 0.0;
    int block = 0;
    std::vector<OutEvent> all;

    /** Renders one block of n samples with render (buffer, n, position) and moves on. */
    template <typename Render>
    std::vector<OutEvent> next (int n, Render&& render)
    {
        juce::MidiBuffer buffer;
        render (buffer, n, host.atTick (tick));
        auto events = eventsOf (buffer, block++);
        all.insert (all.end(), events.begin(), events.end());

        if (host.playing)
            tick += n / host.samplesPerTick();

        return events;
    }

    /** Blocks of n samples until the transport passes untilTick. */
    template <typename Render>
    void runUntil (double untilTick, int n, Render&& render)
    {
        while (tick < untilTick)
            next (n, render);
    }
};

inline auto renderWith (mirel::MidiMessageSequencePlayer& player, int pressAt = -1, int releaseAt = -1)
{
    return
        [&player, pressAt, releaseAt] (juce::MidiBuffer& b, int n, const juce::AudioPlayHead::PositionInfo& p)
    { player.renderNextBlock (b, n, p, pressAt, releaseAt, releaseAt > pressAt); };
}

inline int count (const std::vector<OutEvent>& events, bool (OutEvent::*predicate)() const)
{
    return (int)std::count_if (events.begin(), events.end(),
                               [predicate] (const OutEvent& e) { return (e.*predicate)(); });
}
} // namespace playback_test
