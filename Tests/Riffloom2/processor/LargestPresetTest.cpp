/*
 * Builds the largest state the editors allow in one processor, saves it as a user preset and loads
 * it into a second processor that works on the same folders. The fill must run before the save,
 * and the second processor is created only after the file exists, so that it can list it. The
 * loaded phrases are then compared with the first processor's, note by note and lane by lane.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
constexpr int numNotes = 32768;
constexpr int numPoints = 1024;

/** A float whose text is as long as a curve's can be (22 characters). */
constexpr float widestCurve = 0.00008958112448453903f;

/** The largest state the editors allow, every number at its widest text: 127 named rows, 32
    lanes, and twelve phrases of 9,999 bars of 32/1 holding 32,768 notes late in the phrase, every
    setting of every note set, and 1,024 points on every lane. */
void fillWidestState (Riffloom2AudioProcessor& processor)
{
    // Controller types are set before the phrases are made, because the point loop fills just the
    // lanes a default phrase already has.
    auto& phrases = processor.getPhraseManager();
    juce::Array<RowSettings> rows;

    for (int row = 0; row < mirel::MidiSequence::numRows - 1; ++row)
    {
        RowSettings settings;
        settings.name = "Row " + juce::String (row);
        rows.add (settings);
    }

    phrases.setRows (rows);

    juce::Array<mirel::ControllerLane::LaneType> types;

    // Two lanes per channel give 16 * 2 = 32, and 100 + channel keeps each controller number at
    // three digits (101 to 116).
    for (int channel = 1; channel <= 16; ++channel)
    {
        types.add ({mirel::ControllerLane::ControllerChange, 100 + channel, channel});
        types.add ({mirel::ControllerLane::PitchBend, -1, channel});
    }

    phrases.setControllerTypes (types);

    juce::Array<mirel::MidiSequence> filled;

    for (int p = 0; p < Riffloom2AudioProcessor::numPhrases; ++p)
    {
        auto phrase = phrases.createDefaultPhrase();
        phrase.setTimeSignature ({32, 1});
        phrase.setLength (9999 * phrase.getTimeSignature().getBarTicks());

        // Every position has ten digits and still fits an int: the last note starts at 1000000000
        // + 32767 * 3000 = 1098301000. Rows stay within 100 to 126, channels within 10 to 16, and
        // the lower velocity never passes the upper one of 127.
        for (int i = 0; i < numNotes; ++i)
        {
            mirel::SequenceNote note (100 + i % 27, {100 + i % 28, 127}, 1000000000 + i * 3000, 100000000 + i,
                                      10 + i % 7);
            note.chance = 10 + i % 90;
            note.transposeMin = note.transposeMax = -24;
            note.octaveMin = note.octaveMax = -4;
            note.repeat = mirel::NoteRepeat (mirel::NoteRepeat::Sync, 103);
            phrase.getNotes().add (note);
        }

        for (auto& lane : phrase.getLanes())
            for (int k = 0; k < numPoints; ++k)
                lane.getPoints().add ({1000000000 + k * 100000,
                                       lane.getType().kind == mirel::ControllerLane::PitchBend ? -8192 : 127,
                                       widestCurve, mirel::ControllerPoint::SCurve});

        phrase.sortAndUpdate();
        filled.add (phrase);
    }

    phrases.restorePhrases (filled, nullptr);
}

// Gives an empty string when there is no toast, so a save that reported nothing fails the text
// comparison instead of reading index -1.
juce::String lastToast (Riffloom2AudioProcessor& processor)
{
    auto& toasts = processor.getToastManager();
    return toasts.getNumToasts() > 0 ? toasts.getToast (toasts.getNumToasts() - 1)->getText()
                                     : juce::String();
}
} // namespace

// The largest state the editors allow, with every number at its widest, is more than twice what
// plain notes make: it must save as a preset, be listed by the next scan and load whole.
TEST (LargestPreset, TheWidestStateTheEditorsAllowSavesIsListedAndLoads)
{
    ProcessorHarness h;
    fillWidestState (h.processor);

    auto& presets = h.processor.getPresetManager();
    ASSERT_TRUE (presets.ensureUserPresetFolder());
    const auto target = presets.getFolders().user.getChildFile ("Widest.tpre");
    // The chooser answers at once with the target, so the checks below can follow the save
    // directly.
    presets.setSaveFileChooser (
        [&target] (const juce::File&, std::function<void (const juce::File&)> completion)
        { completion (target); });
    presets.savePreset ("Widest", "", "", "");

    ASSERT_EQ (lastToast (h.processor), "Preset saved");
    // The lower bound keeps the test meaningful: a fill that shrank well below the limit would
    // pass the upper bound without proving much.
    EXPECT_GT (target.getSize(), 3 * tarnwick::PresetManager::maxPresetFileSize / 4);
    EXPECT_LE (target.getSize(), tarnwick::PresetManager::maxPresetFileSize);

    Riffloom2AudioProcessor other (
        tarnwick::FrameLocations{h.root.getChildFile ("user"), h.root.getChildFile ("common")});
    // Index 1 is used below, so the count and the name are asserted first.
    ASSERT_EQ (other.getNumPrograms(), 2);
    ASSERT_EQ (other.getProgramName (1), "Widest");
    ASSERT_TRUE (other.getPresetManager().loadPreset (1));

    const auto& expected = h.processor.getPhraseManager();
    const auto& loaded = other.getPhraseManager();

    for (int p = 0; p < Riffloom2AudioProcessor::numPhrases; ++p)
    {
        const auto phrase = loaded.getSequence (p);
        const auto original = expected.getSequence (p);
        // Sizes are asserted before any indexing, and the first mismatch ends the test rather than
        // reporting up to 12 * 32768 = 393216 notes.
        ASSERT_EQ (phrase.getNumNotes(), numNotes) << p;
        ASSERT_EQ (phrase.getLength(), original.getLength()) << p;

        for (int i = 0; i < numNotes; ++i)
            ASSERT_TRUE (phrase.getNotes()[i].isEqualTo (original.getNotes()[i])) << p << " " << i;

        ASSERT_EQ (phrase.getLanes().size(), 32) << p;

        for (int lane = 0; lane < 32; ++lane)
        {
            ASSERT_EQ (phrase.getLanes()[lane].getType(), original.getLanes()[lane].getType())
                << p << " " << lane;
            ASSERT_EQ (phrase.getLanes()[lane].getPoints(), original.getLanes()[lane].getPoints())
                << p << " " << lane;
        }
    }

    // Names count from 0, so the last of 127 rows is 126.
    EXPECT_EQ (loaded.getRows().getLast().name, "Row 126");
}
