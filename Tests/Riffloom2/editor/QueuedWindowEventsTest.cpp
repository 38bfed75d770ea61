#include "../../mirel_lib/editor/notegrid/NoteGridTestSupport.h"
#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "ScreenCapture.h"
#include "editor/QueuedClick.h"
#include "editor/Riffloom2AudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
mirel::MidiSequence phraseOnRows (std::initializer_list<int> rows)
{
    mirel::MidiSequence phrase;
    phrase.setLength (3840);
    int start = 0;
    for (auto row : rows)
    {
        phrase.getNotes().add (mirel::SequenceNote (row, {100, 100}, start, 240, 1));
        start += 240;
    }
    phrase.sortAndUpdate();
    return phrase;
}
} // namespace

// The window on the display: a click on one of its buttons and a Brush click into the grid reach
// it together, as when the message thread was busy while the user clicked, and the framework
// hands both to the window before it runs any posted message.
TEST (QueuedWindowEvents, ABrushClickQueuedBehindUndoOrGenerateIsStoredOnWhatTheyLeft)
{
    ignoreXErrorsAsInTheApplication();

    const std::pair<const char*, mirel::IconButton Riffloom2AudioProcessorEditor::*> commands[] = {
        {"Undo", &Riffloom2AudioProcessorEditor::undoButton},
        {"Generate", &Riffloom2AudioProcessorEditor::generateButton},
    };

    for (const auto& [name, button] : commands)
    {
        SCOPED_TRACE (name);
        ProcessorHarness h;
        auto& phrases = h.processor.getPhraseManager();
        h.setPhrase (0, phraseOnRows ({0, 1}));
        Riffloom2AudioProcessorEditor editor (h.processor);
        editor.addToDesktop (0);
        editor.setVisible (true);
        runMessageLoopFor (200);
        ASSERT_NE (editor.getPeer(), nullptr);
        while (editor.toasts->getNumToasts() > 0) // the temporary folders hold no factory presets
            editor.toasts->removeToast (0);

        phrases.editPhrase (0, phraseOnRows ({0, 1, 2}), nullptr); // what Undo takes back
        editor.selectTool (mirel::NoteEditor::Brush);
        runMessageLoopFor (100);
        const auto shown = phrases.getSequence (0);

        auto& grid = editor.pianoRoll.getNoteEditor();
        const juce::Point<int> cell (grid.tickToX (1920 + 120), grid.getRowBounds (1).getCentreY());
        queueClick (*editor.getPeer(),
                    editor.getLocalPoint (&(editor.*button), (editor.*button).getLocalBounds().getCentre()));
        queueClick (*editor.getPeer(), editor.getLocalPoint (&grid, cell));
        runMessageLoopFor (200);

        const auto stored = phrases.getSequence (0);
        phrases.undo(); // the Brush click's own step
        const auto beforeTheClick = phrases.getSequence (0);
        EXPECT_EQ (stored.getNumNotes(), beforeTheClick.getNumNotes() + 1) << "the click's note was dropped";

        if (juce::String (name) == "Undo")
            EXPECT_EQ (beforeTheClick.getNumNotes(), 2) << "the undo did not happen first";
        else
            EXPECT_FALSE (beforeTheClick.toValueTree().isEquivalentTo (shown.toValueTree()))
                << "nothing was generated";

        editor.removeFromDesktop();
    }
}
