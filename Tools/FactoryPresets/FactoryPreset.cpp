/*
 * Holds the musical content of the factory presets, grouped into one function per folder. Each
 * preset pairs a list of rows, which say what a row plays from the held notes, with phrases whose
 * notes name those rows by index, so the order of a row list and the row numbers in its phrases
 * have to change together. Phrases are written through PhraseBuilder on a grid chosen per phrase
 * and finished with build(). makeAll joins the groups, and folderDescriptions is keyed by the same
 * folder names that the presets carry.
 */
#include "FactoryPreset.h"

#include "PhraseBuilder.h"
#include "RiffloomIds.h"

namespace
{
namespace ids = RiffloomIds::Parameters;

using Pb = PhraseBuilder;

// rank counts the held notes from the lowest, starting at 0, and octave shifts the result, so
// pitchRow (0, -1) is the lowest held note an octave down. Fields not set here keep the defaults
// of RowSettings.
RowSettings pitchRow (int rank, int octave = 0)
{
    RowSettings row;
    row.type = (int)RowTriggerType::Pitch;
    row.value = rank;
    row.octave = octave;
    return row;
}

RowSettings chordRow (int octave = 0)
{
    RowSettings row;
    row.type = (int)RowTriggerType::All;
    row.octave = octave;
    return row;
}

/** A melodic line: rows[i] is played at step i, one step long. */
Pb& line (Pb& builder, std::initializer_list<int> rows, double gate = 0.9,
          juce::Range<int> velocity = {100, 100})
{
    // The step advances by one per entry, so a line can hold neither rests nor two notes at once.
    // gate scales the length only: 0.8 on a sixteenth grid of 240 ticks gives 192 ticks, and the
    // next note still starts at 240.
    int step = 0;

    for (auto row : rows)
        builder.note (row, step++, gate, velocity);

    return builder;
}

// These serve both as folder names in the presets and as keys of folderDescriptions, which keeps a
// folder's text beside its presets.
const juce::String arpeggios = "Arpeggios", chords = "Chords", bass = "Bass", gates = "Gates",
                   sections = "Song Sections";
const juce::String keyswitchHint = " Turn keyswitches on to switch between the sections.";

//==============================================================================
juce::Array<FactoryPreset> makeArpeggios()
{
    juce::Array<FactoryPreset> presets;

    {
        Pb up ("Rising", 1, Pb::sixteenth);
        line (up, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, 0.8, {90, 110});
        presets.add ({arpeggios,
                      "Rising Sixteenths",
                      "Arp, Straight",
                      "Sixteenth notes climbing through the four lowest held notes. Hold a chord.",
                      {},
                      {pitchRow (0), pitchRow (1), pitchRow (2), pitchRow (3)},
                      {up.build()}});
    }

    {
        Pb upDown ("Up and down", 2, Pb::eighth);
        line (upDown, {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1}, 0.85, {85, 110});
        presets.add ({arpeggios,
                      "Up And Down",
                      "Arp, Straight",
                      "Eighth notes up through the chord to the octave above and back down again.",
                      {},
                      {pitchRow (0), pitchRow (1), pitchRow (2), pitchRow (3), pitchRow (0, 1)},
                      {upDown.build()}});
    }

    {
        Pb cascade ("Cascade", 1, Pb::eighthTriplet);
        // Twelve steps of 320 ticks fill the 3840 ticks of a bar. The phrase runs up the row
        // numbers; the fall comes from the row list, which ends with the lowest note.
        line (cascade, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2}, 0.9, {80, 105});
        presets.add ({arpeggios,
                      "Triplet Cascade",
                      "Arp, Triplet",
                      "Eighth-note triplets falling from the highest held note to the lowest.",
                      {},
                      {pitchRow (16), pitchRow (1), pitchRow (0)},
                      {cascade.build()}});
    }

    {
        Pb sparkle ("Sparkle", 1, Pb::sixteenth);
        // chance and octaves change the note added last, so they have to follow note. Step 4 plays
        // row 0 with chance 100 and no octave range; step 5 plays row 1 with chance 75 and octaves
        // 0 to 1.
        for (int i = 0; i < 16; ++i)
            sparkle.note (i % 4, i, 0.6, {70, 115}).chance (i % 4 == 0 ? 100 : 75).octaves (0, i % 2);
        presets.add ({arpeggios,
                      "Sparkle",
                      "Arp, Random",
                      "A restless sixteenth-note arpeggio: notes drop out and jump an octave at random, "
                      "so no two bars are the same.",
                      {{ids::randomVelocity, 12.0f}},
                      {pitchRow (0), pitchRow (1), pitchRow (2), pitchRow (3)},
                      {sparkle.build()}});
    }

    return presets;
}

juce::Array<FactoryPreset> makeChords()
{
    juce::Array<FactoryPreset> presets;

    {
        Pb stabs ("Offbeats", 1, Pb::eighth);
        stabs.pattern (0, ".x.x.x.x", 0.45);
        presets.add ({chords,
                      "Offbeat Stabs",
                      "Chords, Stab",
                      "Short stabs of the whole chord on every offbeat eighth.",
                      {},
                      {chordRow()},
                      {stabs.build()}});
    }

    {
        Pb pump ("Pump", 1, Pb::eighth);
        pump.pattern (0, "xoxoxoxo", 0.8);
        presets.add ({chords,
                      "Pumping Eighths",
                      "Chords, Rhythm",
                      "The held chord on every eighth note, accented on the beat.",
                      {},
                      {chordRow()},
                      {pump.build()}});
    }

    {
        Pb comp ("3-3-2", 1, Pb::sixteenth);
        // Hits fall on steps 0, 3, 6, 8, 11 and 14, the 3-3-2 figure twice. A gate of 1.6 steps is
        // 384 ticks, still short of the smallest gap of two steps, 480 ticks, so chords do not
        // overlap.
        comp.pattern (0, "x..x..x.x..x..x.", 1.6);
        presets.add ({chords,
                      "Three Three Two",
                      "Chords, Syncopated",
                      "A syncopated 3-3-2 comping figure for the whole chord.",
                      {},
                      {chordRow()},
                      {comp.build()}});
    }

    return presets;
}

juce::Array<FactoryPreset> makeBass()
{
    juce::Array<FactoryPreset> presets;

    {
        Pb pulse ("Pulse", 1, Pb::eighth);
        pulse.pattern (0, "xoxoxoxo", 0.7);
        presets.add ({bass,
                      "Root Pulse",
                      "Bass, Straight",
                      "Driving eighth notes on the lowest held note, an octave down.",
                      {},
                      {pitchRow (0, -1)},
                      {pulse.build()}});
    }

    {
        Pb jumper ("Octaves", 1, Pb::sixteenth);
        jumper.pattern (0, "x.x.x.x.x.x.x.x.", 0.9).pattern (1, ".o.o.o.o.o.o.o.o", 0.9);
        presets.add ({bass,
                      "Octave Jumper",
                      "Bass, Octave",
                      "Sixteenths bouncing between the root an octave down and the root itself.",
                      {},
                      {pitchRow (0, -1), pitchRow (0)},
                      {jumper.build()}});
    }

    {
        Pb walk ("Walk", 2, Pb::quarter);
        // Row 3 stands out of pitch order and is heard once, at step 5. With a root-position triad
        // held, rank 2 is the fifth and rank 1, on row 3, the third.
        line (walk, {0, 1, 2, 1, 0, 3, 2, 1}, 0.95, {95, 110});
        presets.add ({bass,
                      "Root Fifth Walk",
                      "Bass, Walking",
                      "A two-bar walking line on root, fifth and octave of the held chord, "
                      "in the bass register.",
                      {},
                      {pitchRow (0, -1), pitchRow (2, -1), pitchRow (0), pitchRow (1, -1)},
                      {walk.build()}});
    }

    return presets;
}

juce::Array<FactoryPreset> makeGates()
{
    juce::Array<FactoryPreset> presets;

    {
        Pb trance ("Gate", 1, Pb::sixteenth);
        trance.pattern (0, "xx.xx.x.xx.xx.x.", 0.6);
        presets.add ({gates,
                      "Trance Gate",
                      "Gate, Rhythm",
                      "The held chord chopped into a classic sixteenth-note gate pattern.",
                      {},
                      {chordRow()},
                      {trance.build()}});
    }

    {
        Pb ratchet ("Ratchets", 1, Pb::quarter);
        // Each repeat belongs to the note just before it in the chain: step 1 is split in two,
        // step 3 in three, and steps 0 and 2 stay whole.
        ratchet.note (0, 0, 1.0, {110, 110})
            .note (0, 1, 1.0, {90, 90})
            .repeat ({mirel::NoteRepeat::Equal, 2})
            .note (0, 2, 1.0, {110, 110})
            .note (0, 3, 1.0, {90, 90})
            .repeat ({mirel::NoteRepeat::Equal, 3});
        presets.add ({gates,
                      "Ratchet Gate",
                      "Gate, Ratchet",
                      "Quarter-note chords that split into doubles and triplets on the offbeats.",
                      {},
                      {chordRow()},
                      {ratchet.build()}});
    }

    {
        Pb shuffle ("Shuffle", 1, Pb::eighthTriplet);
        shuffle.pattern (0, "x.ox.ox.ox.o", 0.8);
        presets.add ({gates,
                      "Shuffle Gate",
                      "Gate, Shuffle",
                      "A swung triplet gate: long on the beat, short just before the next.",
                      {},
                      {chordRow()},
                      {shuffle.build()}});
    }

    return presets;
}

juce::Array<FactoryPreset> makeSections()
{
    juce::Array<FactoryPreset> presets;
    const juce::Array<RowSettings> bandRows{pitchRow (0), pitchRow (1), pitchRow (2), chordRow(),
                                            pitchRow (0, -1)};
    // Indices into bandRows, in the same order; adding or moving a row there has to be matched
    // here, and both presets below depend on it.
    enum
    {
        low,
        mid,
        high,
        chord,
        root
    };

    {
        Pb verse ("Verse", 1, Pb::quarter);
        line (verse, {low, mid, high, mid}, 0.9, {80, 95});

        Pb chorus ("Chorus", 1, Pb::eighth);
        chorus.pattern (chord, "xoxoxoxo", 0.8).pattern (root, "x.x.x.x.", 1.8);

        Pb bridge ("Bridge", 2, Pb::quarter * 2);
        // On a half-note grid, four steps fill the two bars; a root note of two steps is 3840
        // ticks, one bar, and ends where the next begins.
        bridge.pattern (chord, "xxxx", 1.0).pattern (root, "x.x.", 2.0);

        Pb fill ("Fill", 1, Pb::quarter);
        // Velocity and split count climb together with the beat: 90, 100, 110 and 120 with 2, 3, 4
        // and 5 repeats.
        for (int beat = 0; beat < 4; ++beat)
            fill.note (chord, beat, 1.0, {90 + beat * 10, 90 + beat * 10})
                .repeat ({mirel::NoteRepeat::Equal, 2 + beat});

        presets.add ({sections,
                      "Verse Chorus Bridge",
                      "Keyswitch, Song",
                      "Four song sections on phrases 1 to 4: a gentle verse arpeggio, a driving chorus, "
                      "a slow bridge and a ratcheting fill."
                          + keyswitchHint,
                      {},
                      bandRows,
                      {verse.build(), chorus.build(), bridge.build(), fill.build()}});
    }

    {
        Pb intro ("Intro", 1, Pb::quarter * 4);
        intro.note (chord, 0, 1.0, {70, 70});

        Pb build ("Build", 1, Pb::eighth);
        build.pattern (chord, "oooooooo", 0.7);

        Pb rise ("Rise", 1, Pb::sixteenth);
        // Velocity rises from 60 to 60 + 15 * 4 = 120, within the MIDI limit of 127; more steps or
        // a steeper slope could pass it.
        for (int i = 0; i < 16; ++i)
            rise.note (chord, i, 0.6, {60 + i * 4, 60 + i * 4});

        Pb drop ("Drop", 1, Pb::eighth);
        drop.pattern (chord, ".x.x.x.x", 0.45).pattern (root, "x.x.x.x.", 0.9);

        presets.add ({sections,
                      "Build And Drop",
                      "Keyswitch, Song",
                      "An intro, a build, a rising sixteenth-note swell and the drop, on phrases 1 to 4."
                          + keyswitchHint,
                      {},
                      bandRows,
                      {intro.build(), build.build(), rise.build(), drop.build()}});
    }

    return presets;
}
} // namespace

juce::Array<FactoryPreset> FactoryPreset::makeAll()
{
    juce::Array<FactoryPreset> all;

    // The order of this list is the order of the folders; a new group has to be added here to be
    // included.
    for (auto&& group : {makeArpeggios(), makeChords(), makeBass(), makeGates(), makeSections()})
        all.addArray (group);

    return all;
}

std::map<juce::String, juce::String> FactoryPreset::folderDescriptions()
{
    // A std::map sorts by key, so the order written here is not kept. A new folder needs an entry
    // here to get its text.
    return {{arpeggios, "Patterns that walk through the notes you hold, one at a time."},
            {chords, "Rhythms that play the whole held chord at once."},
            {bass, "Bass lines built from the lowest notes you hold, mostly an octave down."},
            {gates, "The held chord cut into rhythmic gates and ratchets."},
            {sections, "Several phrases per preset, one per song section, chosen with keyswitch notes."}};
}
