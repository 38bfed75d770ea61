/*
 * Turns the user's actions on controls and menus into edits of the stored phrases, by two routes.
 * Commands that work on the phrase manager run inside changePhrases, which reloads the piano
 * roll's copy once the change has been heard. Length, time signature and loop count are first set
 * on the piano roll's copy, which storeShownPhrase then writes back or drops if the phrase was
 * replaced meanwhile. A rename spans two calls: the menu records the phrase's content in
 * renamedPhrase, and renamePhrase uses it to find the phrase again and then clears it.
 */
#include "editor/EditorCommands.h"
#include "editor/Riffloom2AudioProcessorEditor.h"
#include "editor/RowColour.h"

// The commands behind the editor's controls: tools, regeneration, the phrase menu, renames, the
// repeat box, the length controls and the piano roll's controller-lane callbacks.

void Riffloom2AudioProcessorEditor::installControllerCallbacks()
{
    // The callbacks below keep this reference after the function has returned, so it must refer to
    // the processor's own manager and not to a local copy.
    auto& phrases = riffloomProcessor.getPhraseManager();

    pianoRoll.onControllerRenamed = [this, &phrases] (int lane, juce::String name)
    {
        // The generation settings are updated within the same change, so they already match the
        // new lanes when changePhrases reloads the piano roll.
        changePhrases (
            [&]
            {
                phrases.renameController (lane, name);
                riffloomProcessor.updateGenerationSettings();
            });
    };
    pianoRoll.onControllerDeleted = [this, &phrases] (int lane)
    {
        changePhrases (
            [&]
            {
                phrases.deleteController (lane);
                riffloomProcessor.updateGenerationSettings();
            });
    };
    pianoRoll.onControllerAdded = [this, &phrases] (mirel::ControllerLane::LaneType type)
    {
        // The lane is made the active editor only after changePhrases has returned, since the
        // reload inside it brings the new lane into the piano roll. Lane index 2 gives the id
        // "controller_2"; a negative index leaves the active editor as it was.
        changePhrases (
            [&]
            {
                phrases.createController (type);
                riffloomProcessor.updateGenerationSettings();
            });

        // A lane that fills a gap takes the place of its type, which need not be the last.
        if (const auto lane =
                PhraseManager::findLaneOfType (phrases.getSequence (phrases.getCurrentIndex()), type);
            lane >= 0)
            pianoRoll.setActiveEditor ("controller_" + juce::String (lane));
    };
    pianoRoll.onControllerTypeChanged = [this, &phrases] (int lane, mirel::ControllerLane::LaneType type)
    {
        changePhrases (
            [&]
            {
                phrases.changeControllerType (lane, type);
                riffloomProcessor.updateGenerationSettings();
            });
    };
}

void Riffloom2AudioProcessorEditor::installRowLook()
{
    auto& noteEditor = pianoRoll.getNoteEditor();

    noteEditor.noteColourForRow = [this] (int row)
    {
        // Looked up on each call, so a changed theme colour or row shows at the next paint without
        // installing the callback again.
        const auto primary =
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (ThemeColourIds::primaryColourId);
        return getRowColour (primary, riffloomProcessor.getPhraseManager().getRow (row));
    };
    // Rows 1, 3, 5 and so on are shaded; row 0 and negative rows are not.
    noteEditor.isShadedRow = [] (int row) { return row >= 0 && row % 2 == 1; };
}

//==============================================================================
void Riffloom2AudioProcessorEditor::selectTool (int cursorMode)
{
    pianoRoll.getNoteEditor().setCursorMode (cursorMode);
    pianoRoll.cursorModeChanged();
    // Comes last because the buttons read the mode back from the piano roll instead of taking the
    // argument.
    updateToolButtons();
}

void Riffloom2AudioProcessorEditor::updateToolButtons()
{
    const auto mode = pianoRoll.getCursorMode();
    pencilButton.setToggleState (mode == mirel::NoteEditor::Pencil, juce::dontSendNotification);
    brushButton.setToggleState (mode == mirel::NoteEditor::Brush, juce::dontSendNotification);
    loopButton.setToggleState (mode == mirel::NoteEditor::Loop, juce::dontSendNotification);
    cursorButton.setToggleState (mode == mirel::NoteEditor::Cursor, juce::dontSendNotification);
}

void Riffloom2AudioProcessorEditor::regenerate (consts::RegenerationMode mode)
{
    auto& phrases = riffloomProcessor.getPhraseManager();
    // The phrase on screen, not the player's current one, which a keyswitch may already have
    // changed. Input and result use the same index.
    const auto index = shownPhraseIndex;

    // The row list says which rows exist and which are locked, whether or not the row column
    // has been laid out.
    auto result = phraseGenerator.generate (
        phrases.getSequence (index), riffloomProcessor.getValueTreeState(),
        EditorCommands::getUnlockedRows (phrases.getRows()), mode, riffloomProcessor.getGenerationSettings());
    // With a null source the change notice is not taken for the editor's own piano-roll edit, so
    // the new notes are loaded into the view.
    changePhrases ([&] { phrases.editPhrase (index, std::move (result), nullptr); });
}

void Riffloom2AudioProcessorEditor::showPhraseMenu (mirel::BetterTextButton* button)
{
    if (button == nullptr)
        return;

    // Copied now because the menu answers later; the callback then needs no access to the button.
    const auto index = button->index;
    auto menu = EditorCommands::createPhraseMenu (riffloomProcessor.getPhraseManager(), index);
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (button).withParentComponent (this),
        [safe = juce::Component::SafePointer<Riffloom2AudioProcessorEditor> (this), index] (int id)
        {
            if (safe != nullptr)
                safe->handlePhraseMenuResult (index, id);
        });
}

void Riffloom2AudioProcessorEditor::handlePhraseMenuResult (int phraseIndex, int itemId)
{
    auto& phrases = riffloomProcessor.getPhraseManager();

    if (!juce::isPositiveAndBelow (phraseIndex, phrases.getNumSequences()))
        return;

    switch (itemId)
    {
        case EditorCommands::renameItem:
            if (auto* button = phraseButtons.getButton (phraseIndex))
            {
                // Taken before the field opens: findRenamedPhrase later recognises the phrase by
                // this content, not by its position.
                renamedPhrase = phrases.getSequence (phraseIndex).toValueTree();
                button->showEditor();
            }
            break;
        case EditorCommands::moveLeftItem:
            changePhrases ([&] { phrases.movePhraseLeft (phraseIndex); });
            break;
        case EditorCommands::moveRightItem:
            changePhrases ([&] { phrases.movePhraseRight (phraseIndex); });
            break;
        case EditorCommands::deleteItem:
            changePhrases ([&] { phrases.clearPhrase (phraseIndex); });
            break;
        default:
        {
            // Copy items are numbered upwards from copyToFirstItem, so copyToFirstItem + 3 means
            // phrase 3. A smaller id gives a negative target and does nothing, as does copying a
            // phrase onto itself.
            const auto target = itemId - EditorCommands::copyToFirstItem;

            if (juce::isPositiveAndBelow (target, phrases.getNumSequences()) && target != phraseIndex)
            {
                changePhrases ([&] { EditorCommands::copyPhrase (phrases, phraseIndex, target); });
                phraseButtons.clickButton (target);
            }
            break;
        }
    }
}

// Compares whole phrase contents. The original position is tried first, so among identical phrases
// the one the field was opened on wins; otherwise the lowest matching index does. If phrase 2 has
// moved to 3, the result is 3. With no recorded phrase the index comes back unchanged.
int Riffloom2AudioProcessorEditor::findRenamedPhrase (int phraseIndex) const
{
    if (!renamedPhrase.isValid())
        return phraseIndex;

    auto& phrases = riffloomProcessor.getPhraseManager();
    const auto isRenamed = [&] (int i)
    { return phrases.getSequence (i).toValueTree().isEquivalentTo (renamedPhrase); };

    if (isRenamed (phraseIndex))
        return phraseIndex;

    for (int i = 0; i < phrases.getNumSequences(); ++i)
        if (isRenamed (i))
            return i;

    return -1;
}

void Riffloom2AudioProcessorEditor::renamePhrase (int phraseIndex, const juce::String& newName)
{
    // Must run before the record is cleared, or the search would simply return phraseIndex even
    // for a phrase that has moved or gone.
    const auto target = findRenamedPhrase (phraseIndex);
    renamedPhrase = {};

    // Escape gives back the old caption, which for an unnamed phrase is its number: no rename.
    if (target >= 0 && newName != riffloomProcessor.getPhraseDisplayName (target))
        changePhrases ([&] { riffloomProcessor.getPhraseManager().renamePhrase (target, newName); });

    // The rename field is still closing; the captions come back afterwards.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<Riffloom2AudioProcessorEditor> (this)]
        {
            if (safe != nullptr)
                safe->refreshPhraseButtons();
        });
}

void Riffloom2AudioProcessorEditor::repeatBoxChanged()
{
    const auto id = repeatBox.getSelectedId();

    // Choosing the count already set stores nothing, so it adds no undo step.
    if (id == EditorCommands::repeatIdForLoopCount (pianoRoll.sequence.getLoopCount()))
        return;

    pianoRoll.sequence.setLoopCount (EditorCommands::loopCountForRepeatId (id));
    // The note editor gets the new count before the notice goes out, because sequenceChanged
    // stores the piano roll's phrase straight away.
    pianoRoll.getNoteEditor().setSequence (pianoRoll.sequence);
    pianoRoll.notifySequenceChanged();
}

// Runs outside changePhrases, so the reload is posted. If the control is still held by then, the
// stored phrase is found to be the loaded one and only rows and captions are rebuilt, leaving the
// drag undisturbed.
void Riffloom2AudioProcessorEditor::handleChangeBroadcast (juce::ChangeBroadcaster* source)
{
    // The piano roll is named as the source, so the change notice reloads the view.
    if (source == &lengthControl)
    {
        const auto newLength = lengthControl.getLength();

        if (newLength != pianoRoll.getLength())
            pianoRoll.setLength (newLength);

        storeShownPhrase (&pianoRoll);
    }
    else if (source == &timeSignatureControl)
    {
        pianoRoll.setTimeSignature (timeSignatureControl.getTimeSignature());
        storeShownPhrase (&pianoRoll);
    }
}
