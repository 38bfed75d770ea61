#pragma once

#include <mirel_lib/mirel_lib.h>

/** Phrases shared by the benchmarks, so that every benchmark of "the densest phrase" plays the
    same one. */
namespace riffloom::benchmarks
{
/** Four lanes of S-curves and single bends between alternating extremes, one point per
    step: two controllers, pitch bend on two channels. */
inline void addCurvedLanes (mirel::MidiSequence& phrase, int step)
{
    const mirel::ControllerLane::LaneType types[] = {{mirel::ControllerLane::ControllerChange, 1, 1},
                                                     {mirel::ControllerLane::ControllerChange, 74, 1},
                                                     {mirel::ControllerLane::PitchBend, -1, 1},
                                                     {mirel::ControllerLane::PitchBend, -1, 2}};
    int laneIndex = 0;

    for (const auto& type : types)
    {
        mirel::ControllerLane lane (type);
        const auto low = type.kind == mirel::ControllerLane::ControllerChange ? 0 : -8192;
        const auto high = type.kind == mirel::ControllerLane::ControllerChange ? 127 : 8191;
        int k = 0;

        for (juce::int64 tick = 0; tick <= phrase.getLength(); tick += step, ++k)
            lane.getPoints().add ({(int)tick, (k % 2 == 0) ? low : high, 0.25f + 0.1f * (float)laneIndex,
                                   1 + (k + laneIndex) % 2});

        phrase.getLanes().add (lane);
        ++laneIndex;
    }

    phrase.sortAndUpdate();
}

/** Rows 0..126 full of 1/128 notes over one 4/4 bar, each split into 16 equal repeats,
    with velocity, transpose and octave ranges, and four curved lanes. */
inline mirel::MidiSequence makeDensestPhrase()
{
    mirel::MidiSequence phrase;
    phrase.setTaggedOutput (true);

    for (int row = 0; row < 127; ++row)
    {
        for (int tick = 0; tick < 3840; tick += 30)
        {
            mirel::SequenceNote note (row, {1, 127}, tick, 30, 1 + row % 16);
            note.transposeMin = -24;
            note.transposeMax = 24;
            note.octaveMin = -4;
            note.octaveMax = 4;
            note.repeat = mirel::NoteRepeat (mirel::NoteRepeat::Equal, 16);
            phrase.getNotes().add (note);
        }
    }

    addCurvedLanes (phrase, 240);
    return phrase;
}

/** The densest long phrase the editors allow: rows 0..126 each a one-tick note in a one-tick row
    loop over 9999 bars of 4/4, with velocity and transpose ranges (so the notes travel tagged),
    and 32 lanes, controllers 1 to 16 and pitch bend on channels 1 to 16, whose lines change
    their value on every tick of the first 100 bars: 286 events a tick there. */
inline mirel::MidiSequence makeDensestLongPhrase()
{
    constexpr int barTicks = 3840;
    constexpr int denseTicks = 100 * barTicks;
    constexpr int swing = 127; // ticks of a line from one extreme to the other: a change a tick
    mirel::MidiSequence phrase;
    phrase.setTaggedOutput (true);
    phrase.setLength (9999 * barTicks);

    for (int row = 0; row < 127; ++row)
    {
        mirel::SequenceNote note (row, {1, 127}, 0, 1, 1 + row % 16);
        note.transposeMin = -12;
        note.transposeMax = 12;
        phrase.getNotes().add (note);
    }

    for (int channel = 1; channel <= 16; ++channel)
    {
        for (const auto kind : {mirel::ControllerLane::ControllerChange, mirel::ControllerLane::PitchBend})
        {
            const auto isController = kind == mirel::ControllerLane::ControllerChange;
            mirel::ControllerLane lane ({kind, isController ? channel : -1, isController ? 1 : channel});

            for (int tick = 0, k = 0; tick <= denseTicks; tick += swing, ++k)
                lane.getPoints().add ({tick, k % 2 == 0 ? 0 : swing, 0.0f, mirel::ControllerPoint::Line});

            phrase.getLanes().add (lane);
        }
    }

    phrase.sortAndUpdate();

    for (int row = 0; row < 127; ++row)
        phrase.setRowLoop (row, {0, 1});

    return phrase;
}
} // namespace riffloom::benchmarks
