#pragma once

#include "editor/EditorSettings.h"
#include "editor/PhraseButtons.h"
#include "editor/RiffloomKeyboard.h"
#include "editor/import/BulkImporterOverlay.h"
#include "editor/rows/RiffloomRowEditor.h"
#include "editor/sidebar/GenerationSidebar.h"
#include "editor/sidebar/PlaybackSidebar.h"
#include "generator/PhraseGenerator.h"
#include "import/Version1BulkConverter.h"
#include "processor/Riffloom2AudioProcessor.h"

#include <mirel_lib/mirel_lib.h>
#include <tarnwick_module/tarnwick_module.h>

/**
    The product's plug-in window: the phrase buttons, the tool row, the piano roll with the row
    column, the two keyboards and the side bar, inside the frame's top bar and tooltip bar.

    The editor owns no model data. Phrase edits, row creation and controller-lane changes go to
    the processor's phrase manager as undoable transactions; the editor's own settings live in the
    processor's "editor_settings" tree and the piano roll's in its "piano_roll" tree.

    Keeping in step. Changes of the phrase model reach the editor on the message thread and post a
    reload of the view (skipped for the editor's own piano-roll edits). What changes on the audio
    thread (a keyswitch that switches the phrase, automation of "keyswitch_range", the play
    position) the processor only publishes as atomics; the editor's 33 ms timer reads them, so no
    call from the audio thread ever reaches a component. An edit is stored only while the shown
    phrase is still the one the window loaded; one made on a copy that something else has stored
    over since (a host restore on its thread) is dropped, and the window reloads. What the window
    itself changes (undo, redo, regeneration, renames, row and lane commands) it shows at once,
    so no gesture is made on the copy from before it. A drag or a menu keeps to the phrase it
    started on: another phrase is shown once its button is up or its choice is made, and the same
    phrase shown again meanwhile leaves it alone. Every
    posted message and menu callback holds a safe pointer, so closing the window while one is
    pending is harmless.

    Message thread only. Built by the processor's createEditor; the host deletes it.
*/
class Riffloom2AudioProcessorEditor : public tarnwick::TarnwickEditor,
                                      public juce::Timer,
                                      public mirel::PianoRoll::Listener,
                                      public mirel::AdvancedSequenceManager::Listener,
                                      public PhraseButtons::Listener
{
public:
    explicit Riffloom2AudioProcessorEditor (Riffloom2AudioProcessor& processor);
    ~Riffloom2AudioProcessorEditor() override;

    static constexpr int sidebarWidth = 220;

    //==============================================================================
    // Frame hooks
    void handleChangeBroadcast (juce::ChangeBroadcaster* source) override;
    void layoutContent() override;
    void paintContent (juce::Graphics& g) override;

    //==============================================================================
    // Side bar and keyboards

    /** Applies "show_sidebar", "sidebar_view" and both collapse-state strings. */
    void restoreSidebarState();

    /** Lays out the side bar and stores both collapse-state strings; returns the side-bar width. */
    int updateSidebar();

    /** Makes one of the two side bars the shown one. */
    void showSidebarView (PanelStack& sidebar);

    void toggleSidebar();
    void toggleKeyboardView();

    /** Reads "show_keyboard_view" and shows or hides the keyboard panel; the keyboards follow at
        the next layout. */
    void updateKeyboardView();

    //==============================================================================
    // Commands

    /** Selects a note-editor tool (1 Cursor, 2 Pencil, 3 Loop, 4 Brush) and stores it. */
    void selectTool (int cursorMode);

    /** The tool buttons' toggle states from the note editor's tool. */
    void updateToolButtons();

    /** Regenerates the shown phrase (or one aspect of it) on the unlocked rows of the row list;
        one undo step, no source. */
    void regenerate (consts::RegenerationMode mode);

    /** Opens the phrase menu of a phrase button asynchronously. */
    void showPhraseMenu (mirel::BetterTextButton* button);

    /** What a phrase-menu item does for phrase index (the ids of EditorCommands). */
    void handlePhraseMenuResult (int phraseIndex, int itemId);

    /** Names the phrase the rename field was opened for, unless the text is what its button
        already showed. The phrases may have been reordered under the open field (an undo, a host
        restore): the name then goes where that phrase is now, or nowhere when none is. */
    void renamePhrase (int phraseIndex, const juce::String& newName);

    /** The repeat box changed: stores the chosen loop count as an edit of the shown phrase. */
    void repeatBoxChanged();

    //==============================================================================
    // Imports

    /** Makes a MIDI file the current phrase with a row per pitch; an unreadable file shows an
        error and changes nothing. */
    void createRowsFromMidiFile (const juce::String& path);

    /** Applies a version-1 preset file to the plug-in; an invalid file shows an error and
        changes nothing. */
    void loadVersion1Preset (const juce::String& path);

    /** The "Load v1 Preset" button's right-click menu with its one item, "Bulk Convert". */
    void showBulkConvertMenu();
    void handleBulkConvertMenuResult (int itemId);

    /** Asks for the folder of version-1 presets to convert. */
    void chooseBulkConvertFolder();

    /** Converts every version-1 preset below folder into the "v1" user preset folder, on the
        converter's thread under the overlay, until its end or "Stop"; a path that is no folder
        starts nothing. */
    void startBulkConvert (const juce::File& folder);

    /** Where converted presets go: "v1" below the user preset folder. */
    juce::File getVersion1TargetFolder() const;

    //==============================================================================
    // Refresh

    /** Shows the current phrase in the piano roll, the length controls and the phrase buttons.
        An open row pop-up or phrase rename field stays open with what is typed, unless its row or
        phrase is gone; then it closes and stores nothing. While an edit gesture is under way the
        piano roll is not reloaded: another phrase than the loaded one (or its rows changed) is
        shown once the gesture has ended (the timer looks), the loaded one as it is never. */
    void refreshFromCurrentPhrase();

    /** The length, time-signature and repeat controls from the piano roll's phrase. */
    void updateLengthAndTimeSignature();

    /** Each phrase button's tooltip names its keyswitch note. */
    void updatePhraseButtonTooltips();

    /** Undo and Redo name what they would do and are enabled only when there is something. */
    void updateUndoButtons();

    /** Tints the keyswitch octave (the rounded choice index of "keyswitch_range") on the input keyboard. */
    void setKeyswitchHighlight (float keyswitchRange);

    //==============================================================================
    // Listeners
    void sequenceChanged (mirel::PianoRoll*) override;
    void sendMidiMessage (juce::MidiMessage message) override;
    void sequenceManagerChanged (int index, void* source) override;
    void phraseButtonClicked (int phraseIndex) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** A host restore points the processor's "piano_roll" and "editor_settings" trees at the
        restored ones; the window then follows them (later, on the message thread). */
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void adoptProcessorTrees();
    void timerCallback() override;

    //==============================================================================
    // The controls, reachable for the side panels and for tests; the editor lays them out.
    PhraseButtons phraseButtons;
    Riffloom2AudioProcessor& riffloomProcessor;
    mirel::PianoRoll pianoRoll;
    RiffloomRowEditor rowEditor;
    mirel::IconButton keyboardPreviewButton;
    mirel::IconButton sidebarToggleButton;
    RiffloomKeyboard inputKeyboard;
    RiffloomKeyboard outputKeyboard;
    bool showKeyboardView = true;
    bool showSidebar = true;
    mirel::IconButton newRowButton;
    juce::Label timeSignatureLabel, lengthLabel, repeatLabel;
    mirel::SequenceLengthComponent lengthControl;
    mirel::TimeSignatureComponent timeSignatureControl;
    juce::ComboBox repeatBox;
    mirel::IconButton cursorButton, brushButton, loopButton, pencilButton, undoButton, redoButton;
    mirel::IconButton generateButton;
    mirel::Panel phraseButtonPanel, toolPanel, keyboardPanel;
    juce::Label importLabel, viewLabel;
    mirel::FileChooserIconButton loadVersion1Button;
    mirel::FileChooserIconButton importMidiButton;
    mirel::Panel sidebarHeaderPanel;
    juce::TextButton playbackViewButton, generationViewButton;
    BulkImporterOverlay bulkImporterOverlay;
    juce::Viewport sidebarViewport;
    PlaybackSidebar playbackSidebar;
    GenerationSidebar generationSidebar;
    PanelStack* currentSidebar = &playbackSidebar;
    PhraseGenerator phraseGenerator;
    mirel::IconButton panicButton;

    /** The running bulk conversion; closing the editor stops it after the file under way. */
    std::unique_ptr<Version1BulkConverter> bulkConverter;

private:
    EditorSettings settings;

    /** The phrase the piano roll was loaded from: every edit of the window is stored there. The
        player's current phrase may already be another one (a keyswitch on the audio thread) until
        the next timer tick reloads the window. */
    int shownPhraseIndex = 0;

    /** The stored phrase the piano roll's copy was made from (or last stored by this window).
        Held, so no other phrase can take its address. */
    mirel::AdvancedSequenceManager::SharedPhrase loadedPhrase;

    /** Stores the piano roll's phrase as an edit of the shown phrase, unless something else has
        stored that phrase since the window loaded it (a host restore the window has not shown yet):
        the edit was then made on an old copy, so it is dropped and the window reloads. Returns
        whether it was stored. */
    bool storeShownPhrase (void* source);

    /** The phrase as it was when its rename field opened; invalid while no rename is open. */
    juce::ValueTree renamedPhrase;

    /** Where the phrase being renamed lies now: phraseIndex while it is still there, -1 when no
        phrase is that one any more. */
    int findRenamedPhrase (int phraseIndex) const;

    /** Set while a reload waits for the edit gesture under way to end. */
    bool reloadAfterGesture = false;

    /** A button held on the piano roll, the length or the time-signature control, the repeat
        box's menu or one of the piano roll's open (or its choice not yet carried out): each stores
        into the shown phrase when it moves or ends. */
    bool isEditGestureUnderWay() const;

    /** Makes a change of the phrases that the window itself asks for (undo, redo, regeneration, a
        rename, a row or lane command, a phrase-menu item): the piano roll shows what it stored
        before the next event is handled, so a gesture queued behind the command works on the new
        phrase and is stored. Only a change from elsewhere waits for a posted reload. */
    void changePhrases (const std::function<void()>& change);

    /** While changePhrases runs, and whether the phrases told of a change meanwhile. */
    bool changingPhrases = false, heardOwnChange = false;

    void postRefresh();

    /** Loads phrase index into the piano roll and the length controls. */
    void loadPhrase (int index);
    void refreshRowsAndCaptions();

    /** Horizontal zoom 1 and the view fitted to the rows in use; the notes stay as they are. */
    void fitViewToPhrase();
    void refreshPhraseButtons();
    void installControllerCallbacks();
    void installRowLook();
    void finishBulkConvert (const Version1BulkConverter::Summary& summary);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Riffloom2AudioProcessorEditor)
};
