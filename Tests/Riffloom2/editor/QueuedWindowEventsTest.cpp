#include "../../mirel_lib/editor/notegrid/NoteGridTestSupport.h"
#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "ScreenCapture.h"
#include "editor/QueuedClick.h"
#include "editor/Riffloom2AudioProcessorEditor.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace riffloom::test;

// The window on the display: a click on one of its buttons and a Brush click into the grid reach
// it together, as when the message thread was busy while the user clicked, and the framework
// hands both to the window before it runs any posted message.
TEST (QueuedWindowEvents, ABrushClickQueuedBehindUndoOrGenerateIsStoredOnWhatTheyLeft)
{
    ignoreXErrorsAsInTheApplication();
    ProcessorHarness h;
    auto& phrases = h.processor.getPhraseManager();
    auto locked = phrases.getRow (1);
    locked.generationLock = true; // so a note there after Generate is the click's
    phrases.setRow (1, locked);

    Riffloom2AudioProcessorEditor editor (h.processor);
    editor.addToDesktop (0);
    editor.setVisible (true);
    runMessageLoopFor (200);
    ASSERT_NE (editor.getPeer(), nullptr);
    while (editor.toasts->getNumToasts() > 0) // the temporary folders hold no factory presets
        editor.toasts->removeToast (0);
    editor.selectTool (mirel::NoteEditor::Brush);

    const std::pair<const char*, mirel::IconButton Riffloom2AudioProcessorEditor::*> commands[] = {
        {"Undo", &Riffloom2AudioProcessorEditor::undoButton},
        {"Generate", &Riffloom2AudioProcessorEditor::generateButton},
    };

    for (const auto& [name, button] : commands)
    {
        SCOPED_TRACE (name);
        phrases.editPhrase (0, phraseWithNotes ({0, 1}), nullptr);
        phrases.editPhrase (0, phraseWithNotes ({0, 1, 2}), nullptr); // what Undo takes back
        runMessageLoopFor (100);
        const auto shown = phrases.getSequence (0);

        auto& grid = editor.pianoRoll.getNoteEditor();
        const juce::Point<int> cell (grid.tickToX (1920 + 120), grid.getRowBounds (1).getCentreY());
        auto& commandButton = editor.*button;
        queueClick (*editor.getPeer(),
                    editor.getLocalPoint (&commandButton, commandButton.getLocalBounds().getCentre()));
        queueClick (*editor.getPeer(), editor.getLocalPoint (&grid, cell));
        handleQueuedWindowEvents(); // the message thread was busy while both clicks arrived
        runMessageLoopFor (200);

        auto stored = phrases.getSequence (0);
        auto& notes = stored.getNotes();
        const auto clicked = std::find_if (
            notes.begin(), notes.end(), [] (const auto& n) { return n.number == 1 && n.timestamp >= 1920; });
        if (clicked == notes.end())
        {
            ADD_FAILURE() << "the click's note was dropped";
            continue;
        }

        notes.remove (clicked);
        stored.sortAndUpdate();
        if (juce::String (name) == "Undo")
            EXPECT_EQ (stored.getNumNotes(), 2) << "the undo did not happen";
        else
            EXPECT_FALSE (stored.toValueTree().isEquivalentTo (shown.toValueTree()))
                << "nothing was generated";
    }

    editor.removeFromDesktop();
}
