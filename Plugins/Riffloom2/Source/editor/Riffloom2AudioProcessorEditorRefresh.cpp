#include "RiffloomIds.h"
#include "editor/EditorCommands.h"
#include "editor/Riffloom2AudioProcessorEditor.h"

// How the window keeps in step with the processor: posted reloads, the listeners and the timer.

void Riffloom2AudioProcessorEditor::postRefresh()
{
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<Riffloom2AudioProcessorEditor> (this)]
        {
            if (safe != nullptr)
                safe->refreshFromCurrentPhrase();
        });
}

namespace
{
/** The rows the piano roll and the row column show. */
juce::Range<int> rowRangeOf (const PhraseManager& phrases)
{
    return {0, juce::jmax (phrases.getNumRows(), 0)};
}
} // namespace

void Riffloom2AudioProcessorEditor::refreshFromCurrentPhrase()
{
    auto& phrases = riffloomProcessor.getPhraseManager();
    const auto current = phrases.getCurrentIndex();
    const auto shownAsStored = current == shownPhraseIndex
                               && phrases.getSharedSequence (current) == loadedPhrase
                               && pianoRoll.getNoteEditor().getRowRange() == rowRangeOf (phrases);

    // A drag or a menu keeps to the phrase it started on: shown another one (a keyswitch, a
    // restore) before its button is up, its next step would store that phrase's old view into the
    // new one. Shown the same phrase again (keyswitches away and back), it would lose what it
    // has done so far. The rows and captions are not part of it.
    if (isEditGestureUnderWay())
    {
        reloadAfterGesture = !shownAsStored;

        if (shownAsStored)
            refreshRowsAndCaptions();

        return;
    }

    loadPhrase (current);
    refreshRowsAndCaptions();
}

void Riffloom2AudioProcessorEditor::loadPhrase (int index)
{
    auto& phrases = riffloomProcessor.getPhraseManager();
    shownPhraseIndex = index;
    loadedPhrase = phrases.getSharedSequence (shownPhraseIndex);

    pianoRoll.setRowRange (rowRangeOf (phrases));
    rowEditor.setRowRange (rowRangeOf (phrases));
    pianoRoll.setSequence (*loadedPhrase);
    fitViewToPhrase();
    updateLengthAndTimeSignature();
}

void Riffloom2AudioProcessorEditor::refreshRowsAndCaptions()
{
    // The row column rebuilds its rows even when its size stayed.
    rowEditor.refresh();
    refreshPhraseButtons();
}

bool Riffloom2AudioProcessorEditor::isEditGestureUnderWay() const
{
    // The keyboards are left out: a keyswitch key held on the input keyboard shows its phrase.
    return pianoRoll.isMouseButtonDown (true) || lengthControl.isMouseButtonDown (true)
           || timeSignatureControl.isMouseButtonDown (true) || repeatBox.isPopupActive()
           || pianoRoll.isMenuUnderWay();
}

void Riffloom2AudioProcessorEditor::changePhrases (const std::function<void()>& change)
{
    if (changingPhrases)
    {
        change();
        return;
    }

    {
        const juce::ScopedValueSetter<bool> changing (changingPhrases, true);
        heardOwnChange = false;
        change();
    }

    if (!std::exchange (heardOwnChange, false))
        return;

    // Events already queued behind this one (a click, a key) edit what is stored now.
    loadPhrase (shownPhraseIndex);

    // The rows and the captions may be drawn by the component that made the change (a row being
    // dropped, a rename field closing): they are rebuilt from a later message.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<Riffloom2AudioProcessorEditor> (this)]
        {
            if (safe != nullptr)
                safe->refreshRowsAndCaptions();
        });
}

void Riffloom2AudioProcessorEditor::fitViewToPhrase()
{
    auto& view = pianoRoll.getNoteEditorView();
    view.horizontalZoom = 1.0f;
    view.zoomToFit();
}

void Riffloom2AudioProcessorEditor::refreshPhraseButtons()
{
    auto& phrases = riffloomProcessor.getPhraseManager();
    juce::StringArray texts;

    for (int j = 0; j < PhraseButtons::numButtons; ++j)
    {
        texts.add (riffloomProcessor.getPhraseDisplayName (j));

        // A rename stays open over a reload, unless the phrase it was opened for is gone.
        if (auto* button = phraseButtons.getButton (j); button != nullptr && button->isRenaming())
            if (findRenamedPhrase (j) < 0)
                button->cancelRename();
    }

    phraseButtons.setButtonTexts (texts);
    phraseButtons.setSelectedPhrase (phrases.getCurrentIndex());
}

void Riffloom2AudioProcessorEditor::updateLengthAndTimeSignature()
{
    const auto& phrase = pianoRoll.sequence;
    const auto signature = phrase.getTimeSignature();

    // Leaves the fields alone while the user drags them, so a drag is not fought by its own reload.
    lengthControl.setLength (phrase.getLength(), signature);

    timeSignatureControl.numerator = signature.numerator;
    timeSignatureControl.denominator = signature.denominator;
    timeSignatureControl.updateSliders();

    repeatBox.setSelectedId (EditorCommands::repeatIdForLoopCount (phrase.getLoopCount()),
                             juce::dontSendNotification);
}

void Riffloom2AudioProcessorEditor::updatePhraseButtonTooltips()
{
    auto* parameter =
        riffloomProcessor.getValueTreeState().getParameter (RiffloomIds::Parameters::keyswitchRange);
    const auto octave =
        juce::roundToInt (parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue())));
    phraseButtons.setTooltips (EditorCommands::makePhraseButtonTooltips (octave));
}

void Riffloom2AudioProcessorEditor::setKeyswitchHighlight (float keyswitchRange)
{
    inputKeyboard.setHighlightedOctave (juce::roundToInt (keyswitchRange));
    inputKeyboard.repaint();
}

//==============================================================================
bool Riffloom2AudioProcessorEditor::storeShownPhrase (void* source)
{
    auto& phrases = riffloomProcessor.getPhraseManager();

    // Compared and stored as one write: a restore on the host's thread comes before or after.
    const PhraseManager::ScopedWrite write (phrases);

    if (phrases.getSharedSequence (shownPhraseIndex) != loadedPhrase)
    {
        // Reloaded from a later message: the edit may come from a component the reload replaces.
        postRefresh();
        return false;
    }

    phrases.editPhrase (shownPhraseIndex, pianoRoll.getSequence(), source);
    loadedPhrase = phrases.getSharedSequence (shownPhraseIndex);
    return true;
}

void Riffloom2AudioProcessorEditor::sequenceChanged (mirel::PianoRoll*)
{
    // The editor is the source, so the change notice does not reload the piano roll.
    if (storeShownPhrase (this))
        updateLengthAndTimeSignature();
}

void Riffloom2AudioProcessorEditor::sendMidiMessage (juce::MidiMessage message)
{
    riffloomProcessor.setPendingMessage (message);
}

void Riffloom2AudioProcessorEditor::sequenceManagerChanged (int, void* source)
{
    if (source == this)
        return;

    // The window's own change is followed once it is done; one from elsewhere (a host restore on
    // its thread) reloads from a later message.
    if (juce::MessageManager::existsAndIsCurrentThread() && changingPhrases)
    {
        heardOwnChange = true;
        return;
    }

    postRefresh();
}

void Riffloom2AudioProcessorEditor::phraseButtonClicked (int phraseIndex)
{
    // The processor flags the switch; the timer reloads the view.
    riffloomProcessor.selectPhrase (phraseIndex);
}

void Riffloom2AudioProcessorEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    const auto update = tree == riffloomProcessor.getEditorSettings()
                            ? &Riffloom2AudioProcessorEditor::updateKeyboardView
                            : &Riffloom2AudioProcessorEditor::updateToolButtons;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        (this->*update)();
        return;
    }

    // A host restore on its own thread writes the restored trees there; components are touched
    // on the message thread only.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<Riffloom2AudioProcessorEditor> (this), update]
        {
            if (safe != nullptr)
                (safe.getComponent()->*update)();
        });
}

void Riffloom2AudioProcessorEditor::valueTreeRedirected (juce::ValueTree& tree)
{
    if (&tree != &riffloomProcessor.getPianoRollSettings() && &tree != &riffloomProcessor.getEditorSettings())
    {
        tarnwick::TarnwickEditor::valueTreeRedirected (tree);
        return;
    }

    // A restore may run on the host's thread; the window is changed on the message thread only.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<Riffloom2AudioProcessorEditor> (this)]
        {
            if (safe != nullptr)
                safe->adoptProcessorTrees();
        });
}

void Riffloom2AudioProcessorEditor::adoptProcessorTrees()
{
    // What the window writes back now is what the state holds, no change by the user.
    const Riffloom2AudioProcessor::ScopedSettingsAdoption adoption (riffloomProcessor);

    // Without this the piano roll and the side bar would go on writing into the replaced trees,
    // and the next save would lose what the user changed since the restore.
    pianoRoll.setState (riffloomProcessor.getPianoRollSettings());
    updateToolButtons();
    restoreSidebarState();
    updateKeyboardView();

    const auto size = settings.getWindowSize();

    if (getWidth() == size.getWidth() && getHeight() == size.getHeight())
        layoutContent();
    else
        setSize (size.getWidth(), size.getHeight());

    // The restore may have replaced the rows without a change notice of the phrases.
    refreshFromCurrentPhrase();
}

void Riffloom2AudioProcessorEditor::timerCallback()
{
    auto& pending = riffloomProcessor.editorFlags;

    if (pending.phraseSwitched.exchange (false))
        refreshFromCurrentPhrase();

    // Posted, so a choice the repeat box's menu has just posted is stored first, in its own phrase.
    if (reloadAfterGesture && !isEditGestureUnderWay())
    {
        reloadAfterGesture = false;
        postRefresh();
    }

    if (pending.keyswitchRangeChanged.exchange (false))
    {
        setKeyswitchHighlight (riffloomProcessor.getValueTreeState()
                                   .getRawParameterValue (RiffloomIds::Parameters::keyswitchRange)
                                   ->load());
        updatePhraseButtonTooltips();
    }

    playbackSidebar.dispatchPendingUpdates();

    // The progress bar polls the overlay's value on its own timer.
    if (bulkConverter != nullptr)
        bulkImporterOverlay.progress = bulkConverter->getProgress();

    auto& phrases = riffloomProcessor.getPhraseManager();
    pianoRoll.setPlayheadPosition ((int)phrases.getCurrentLoopPosition());

    updateUndoButtons();
}

void Riffloom2AudioProcessorEditor::updateUndoButtons()
{
    auto& undoManager = riffloomProcessor.getPhraseManager().getUndoManager();
    const auto undoName = undoManager.canUndo() ? undoManager.getUndoDescription() : juce::String();
    const auto redoName = undoManager.canRedo() ? undoManager.getRedoDescription() : juce::String();
    undoButton.setTooltip ("Undo: " + (undoName.isNotEmpty() ? undoName : juce::String ("Nothing to undo")));
    redoButton.setTooltip ("Redo: " + (redoName.isNotEmpty() ? redoName : juce::String ("Nothing to redo")));
    undoButton.setEnabled (undoManager.canUndo());
    redoButton.setEnabled (undoManager.canRedo());
}
