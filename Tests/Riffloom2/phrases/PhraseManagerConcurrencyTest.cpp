#include "BlockDriver.h"
#include "phrases/PhraseManager.h"

#include <gtest/gtest.h>

#include <thread>

// Edits on this thread while another thread renders blocks and reads the row list, as the audio
// thread does. Meant to be run under ThreadSanitizer too (see the note on RIFFLOOM_SANITIZE).
TEST (PhraseManagerConcurrency, EditsWhileAnotherThreadRenders)
{
    PhraseManager manager (21);
    manager.setTaggedOutput (true);

    std::atomic<bool> stop{false};
    std::atomic<int> noteOns{0};

    std::thread audio (
        [&]
        {
            riffloom::test::BlockDriver driver;
            driver.bpm = 240.0; // a one-sixteenth phrase wraps every few blocks

            while (!stop.load())
            {
                for (const auto& event : driver.play (manager, 1))
                {
                    if (!event.message.isNoteOn())
                        continue;

                    // The row mapping's read: the settings of the row the note sits on.
                    const auto rows = manager.readRows();
                    const auto number = event.message.getNoteNumber();

                    if (!juce::isPositiveAndBelow (number, rows->size())
                        || rows->getReference (number).getSafeChannel() >= 1)
                        ++noteOns;
                }
            }
        });

    juce::Random random (3);

    for (int i = 0; i < 60; ++i)
    {
        auto phrase = manager.createDefaultPhrase();
        phrase.setLength (240 * (1 + random.nextInt (3)));

        for (int n = 0; n < 12; ++n)
        {
            mirel::SequenceNote note (random.nextInt (10), {60, 120}, random.nextInt (phrase.getLength()), 20,
                                      1);
            note.chance = 50;
            note.transposeMax = 3;
            phrase.getNotes().add (note);
        }

        phrase.sortAndUpdate();
        manager.editPhrase (i % 2 == 0 ? 0 : random.nextInt (12), phrase, nullptr);
        manager.setCurrentIndex (random.nextInt (2) == 0 ? 0 : random.nextInt (12));

        manager.createRow();
        manager.moveRow (0, manager.getNumRows() - 1);
        auto row = manager.getRow (2);
        row.name = "Row " + juce::String (i);
        manager.setRow (2, row);
        manager.deleteRow (1);
        manager.renamePhrase (0, "Take " + juce::String (i));
        manager.movePhraseRight (random.nextInt (11));

        if (i % 3 == 0)
            manager.undo();

        if (i % 5 == 0)
            manager.redo();
    }

    // The edits leave an empty phrase current; one sure note on it, stored right after the burst,
    // must reach the player and play.
    auto last = manager.getCurrentSequence();
    last.getNotes().add (mirel::SequenceNote (0, {60, 120}, 0, 20, 1));
    last.sortAndUpdate();
    noteOns = 0;
    manager.editPhrase (manager.getCurrentIndex(), last, nullptr);

    for (int wait = 0; wait < 5000 && noteOns.load() == 0; ++wait)
        juce::Thread::sleep (1);

    stop = true;
    audio.join();

    EXPECT_GT (noteOns.load(), 0);
}
