#include "ProcessorTestSupport.h"
#include "RiffloomIds.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
constexpr int barTicks = 3840;

/** A phrase of `bars` bars whose row 0 strikes a one-tick note on every tick (two events a tick,
    so a window holds under nine bars of it). */
mirel::MidiSequence everyTick (int bars)
{
    mirel::MidiSequence phrase;
    phrase.setLength (bars * barTicks);
    phrase.getNotes().add (mirel::SequenceNote (0, juce::Range<int> (100, 100), 0, 1, 1));
    phrase.setRowLoop (0, {0, 1});
    phrase.sortAndUpdate();
    return phrase;
}

/** A processor playing row 0 on a held C4. */
struct LongPhraseHarness : ProcessorHarness
{
    LongPhraseHarness()
    {
        setRows ({makeRow (RowTriggerType::Pitch, 0)});
        processor.getPhraseManager().waitForRenderings();
        playHead.play();
        process (makeBuffer ({{0, on (1, 60, 100)}}));
    }

    /** The note-ons of the next block. */
    int noteOnsOfNextBlock()
    {
        auto count = 0;

        for (const auto metadata : process())
            count += mirel::isSoundingNoteOn (metadata.data, metadata.numBytes) ? 1 : 0;

        return count;
    }
};
} // namespace

// A phrase of another length stored while playing far into the song starts from where the host
// stands in the new phrase's loop: 100.5 bars in, bar 0.5 of a 4-bar loop but bar 10.5 of a 30-bar
// one, past the new phrase's first window.
TEST (LongPhrase, APhraseOfAnotherLengthStoredWhilePlayingSoundsInTheNextBlock)
{
    LongPhraseHarness h;
    h.setPhrase (0, everyTick (4));
    h.playHead.play (100.5 * 4.0);

    for (int i = 0; i < 4; ++i)
        EXPECT_GT (h.noteOnsOfNextBlock(), 0);

    h.setPhrase (0, everyTick (30));
    EXPECT_GT (h.noteOnsOfNextBlock(), 0);
}

// The same after a keyswitch press with "keyswitch_retrigger" on: the new phrase follows the host's
// timeline, and its first window is the one for where the host stands in it.
TEST (LongPhrase, APhraseOfAnotherLengthStoredAfterAKeyswitchRetriggerSoundsInTheNextBlock)
{
    LongPhraseHarness h;
    h.set (RiffloomIds::Parameters::keyswitchEnable, 1.0f);
    h.set (RiffloomIds::Parameters::keyswitchRetrigger, 1.0f);
    h.setPhrase (0, everyTick (4));
    h.playHead.play (100.5 * 4.0);
    h.process (makeBuffer ({{100, on (1, 24, 100)}}));
    h.process (makeBuffer ({{0, off (1, 24)}}));

    for (int i = 0; i < 4; ++i)
        EXPECT_GT (h.noteOnsOfNextBlock(), 0);

    h.setPhrase (0, everyTick (30));
    EXPECT_GT (h.noteOnsOfNextBlock(), 0);
}

// The first block after play sounds, and so does the block after an edit made while the playhead
// is past the first window.
TEST (LongPhrase, TheFirstBlockAfterPlayAndTheBlockAfterAnEditSound)
{
    LongPhraseHarness h;
    h.playHead.stop();
    h.process();
    h.setPhrase (0, everyTick (30));
    h.playHead.play();
    EXPECT_GT (h.noteOnsOfNextBlock(), 0);

    h.playHead.play (12 * 4.0);
    h.noteOnsOfNextBlock();
    EXPECT_GT (h.noteOnsOfNextBlock(), 0);

    auto edited = everyTick (30);
    edited.getNotes().add (mirel::SequenceNote (0, juce::Range<int> (90, 90), 0, 480, 1));
    edited.sortAndUpdate();
    h.setPhrase (0, edited);
    EXPECT_GT (h.noteOnsOfNextBlock(), 0);
}

// Played, stopped and played again from the start of its pass, a phrase longer than one window
// plays its first block at once, without waiting for a pass rendered anew.
TEST (LongPhrase, PlayStopAndPlayAgainAtThePassStartSoundsAtOnce)
{
    LongPhraseHarness h;
    h.setPhrase (0, everyTick (30));

    for (int i = 0; i < 8; ++i)
        h.process();

    h.playHead.stop();
    h.process();
    h.playHead.play();
    EXPECT_GT (h.noteOnsOfNextBlock(), 0);
}
