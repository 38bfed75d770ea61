/*
 * Builds the editor window, ties its controls to the processor and restores the stored view. The
 * constructor adds and wires the components, restores the keyboard view and the side bar, then
 * sets the window size and loads the current phrase last. Changes from the row editor, the new-row
 * button, undo and redo go through changePhrases. The two view toggles store their flag in the
 * settings, read it back and end in layoutContent, which calls updateSidebar first because the
 * other bounds start at the side bar's edge.
 */
#include "editor/Riffloom2AudioProcessorEditor.h"

#include "RiffloomIds.h"
#include "editor/EditorCommands.h"

#include <BinaryData.h>

namespace
{
// 1000 / 33 gives about 30 timer ticks a second.
constexpr int timerIntervalMs = 33;
constexpr int toolSize = 20;
// Taken off the piano roll's height while the keyboard view is on; given enough room, the margins
// in layoutContent make the keyboard panel exactly this tall.
constexpr int keyboardAreaHeight = 95;

/** The version-1 product kept its user presets by the same folder rule under its own name. */
juce::File getVersion1PresetFolder (const tarnwick::FrameLocations& locations)
{
    return locations.getUserProductFolder ("Riffloom").getChildFile ("Presets");
}
} // namespace

//==============================================================================
Riffloom2AudioProcessorEditor::Riffloom2AudioProcessorEditor (Riffloom2AudioProcessor& p)
    : tarnwick::TarnwickEditor (p)
    , riffloomProcessor (p)
    , rowEditor (p)
    , keyboardPreviewButton (BinaryData::piano_svg, BinaryData::piano_svgSize, 3)
    , sidebarToggleButton (BinaryData::sidebar_svg, BinaryData::sidebar_svgSize, 3)
    , inputKeyboard (p.getInputKeyboardState())
    , outputKeyboard (p.getOutputKeyboardState())
    , newRowButton (BinaryData::plus_svg, BinaryData::plus_svgSize, 5)
    , cursorButton (BinaryData::arrowpointer_svg, BinaryData::arrowpointer_svgSize, 5)
    , brushButton (BinaryData::paintbrush_svg, BinaryData::paintbrush_svgSize, 5)
    , loopButton (BinaryData::syncalt_svg, BinaryData::syncalt_svgSize, 5)
    , pencilButton (BinaryData::pencil_svg, BinaryData::pencil_svgSize, 5)
    , undoButton (BinaryData::undo_svg, BinaryData::undo_svgSize, 5)
    , redoButton (BinaryData::redo_svg, BinaryData::redo_svgSize, 5)
    , generateButton (BinaryData::shuffle_svg, BinaryData::shuffle_svgSize, 5)
    , loadVersion1Button (BinaryData::fileimport_svg, BinaryData::fileimport_svgSize)
    , importMidiButton (BinaryData::sequence_svg, BinaryData::sequence_svgSize)
    , playbackSidebar (p)
    , generationSidebar (
          p, [this] (consts::RegenerationMode mode) { regenerate (mode); }, p.getGenerationSettings())
    , panicButton (BinaryData::exclamation_svg, BinaryData::exclamation_svgSize, 5)
    , settings (p.getEditorSettings())
{
    // Opening the window changes nothing in the project.
    const Riffloom2AudioProcessor::ScopedSettingsAdoption adoption (p);
    auto& phrases = riffloomProcessor.getPhraseManager();

    addAndMakeVisible (phraseButtonPanel);
    addAndMakeVisible (toolPanel);

    rowEditor.setRowRange ({0, juce::jmax (phrases.getNumRows(), 0)});
    // sendLookAndFeelChange makes the roll and its children look up their appearance again and
    // repaint, so a row edit made in the header also shows in the roll.
    rowEditor.onRowChanged = [this] { pianoRoll.sendLookAndFeelChange(); };
    rowEditor.changePhrases = [this] (const std::function<void()>& change) { changePhrases (change); };

    addAndMakeVisible (pianoRoll);
    pianoRoll.setState (riffloomProcessor.getPianoRollSettings());
    pianoRoll.addListener (this);
    pianoRoll.setRowRange ({0, juce::jmax (phrases.getNumRows(), 0)});
    pianoRoll.setRowHeaderComponent (&rowEditor);
    pianoRoll.setWideRowHeader();
    // A ValueTree listener belongs to the ValueTree object it was added to, not to the data that
    // several such objects may share. The destructor therefore removes these two through the same
    // getters.
    riffloomProcessor.getPianoRollSettings().addListener (this);
    riffloomProcessor.getEditorSettings().addListener (this);

    installControllerCallbacks();
    installRowLook();

    addAndMakeVisible (phraseButtons);
    phraseButtons.setOnRightClick ([this] (mirel::BetterTextButton* button) { showPhraseMenu (button); });
    phraseButtons.setOnTextChanged ([this] (mirel::BetterTextButton* button, juce::String text)
                                    { renamePhrase (button->index, text); });
    phraseButtons.addListener (this);
    updatePhraseButtonTooltips();

    phrases.addListener (this);

    addAndMakeVisible (newRowButton);
    newRowButton.onClick = [this]
    { changePhrases ([this] { riffloomProcessor.getPhraseManager().createRow(); }); };
    newRowButton.setTooltip ("New Row: Create a new row in the phrase editor");

    const struct
    {
        mirel::IconButton& button;
        const char* text;
        int mode;
        const char* tooltip;
    } tools[] = {
        {cursorButton, "Cursor", mirel::NoteEditor::Cursor,
         "Cursor: Select notes by clicking or dragging a selection box. Hold shift for multiple selection. "
         "Double click to create notes."},
        {brushButton, "Brush", mirel::NoteEditor::Brush,
         "Brush: Click and drag to create multiple notes based on the grid size."},
        {loopButton, "Loop", mirel::NoteEditor::Loop, "Loop: Edit the loop regions for individual rows."},
        {pencilButton, "Pencil", mirel::NoteEditor::Pencil, "Pencil: Draw notes with variable lengths."},
    };

    for (const auto& tool : tools)
    {
        addAndMakeVisible (tool.button);
        tool.button.setButtonText (tool.text);
        // The mode is captured by value: the table is local to the constructor and gone by the
        // time a button is clicked.
        tool.button.onClick = [this, mode = tool.mode] { selectTool (mode); };
        tool.button.setTooltip (tool.tooltip);
    }

    addAndMakeVisible (undoButton);
    undoButton.setButtonText ("Undo");
    undoButton.onClick = [this] { changePhrases ([this] { riffloomProcessor.getPhraseManager().undo(); }); };
    addAndMakeVisible (redoButton);
    redoButton.setButtonText ("Redo");
    redoButton.onClick = [this] { changePhrases ([this] { riffloomProcessor.getPhraseManager().redo(); }); };
    updateUndoButtons();
    updateToolButtons();

    addAndMakeVisible (keyboardPreviewButton);
    keyboardPreviewButton.setButtonText ("Keyboard Preview");
    keyboardPreviewButton.onClick = [this] { toggleKeyboardView(); };
    keyboardPreviewButton.setTooltip ("Keyboard View: Toggle the keyboard view");
    // Loads showKeyboardView from the settings; the keyboard panel's setVisible call further down
    // depends on it.
    updateKeyboardView();

    addAndMakeVisible (keyboardPanel);

    for (auto* keyboard : {&inputKeyboard, &outputKeyboard})
    {
        addAndMakeVisible (keyboard);
        keyboard->setLowestVisibleKey (23);
        keyboard->setKeyWidth (16.0f);
    }

    // The keyboard panel's visibility is the keyboard view's (set above); adding it made it visible.
    keyboardPanel.setVisible (showKeyboardView);

    addAndMakeVisible (sidebarToggleButton);
    sidebarToggleButton.setButtonText ("Sidebar Toggle");
    sidebarToggleButton.onClick = [this] { toggleSidebar(); };
    sidebarToggleButton.setTooltip ("Sidebar View: Toggle the sidebar");

    const juce::String lengthTip ("Length: Set the sequence loop length in Bars.Beats.Sixteenths");
    addAndMakeVisible (lengthControl);
    lengthControl.addChangeListener (this);
    addAndMakeVisible (lengthLabel);
    lengthLabel.setText ("Length:", juce::dontSendNotification);
    lengthControl.setTooltip (lengthTip);
    lengthLabel.setTooltip (lengthTip);

    const juce::String signatureTip ("Time Signature: Set the sequence time signature");
    addAndMakeVisible (timeSignatureControl);
    timeSignatureControl.addChangeListener (this);
    addAndMakeVisible (timeSignatureLabel);
    timeSignatureLabel.setText ("Time Sig:", juce::dontSendNotification);
    timeSignatureControl.setTooltip (signatureTip);
    timeSignatureLabel.setTooltip (signatureTip);

    const juce::String repeatTip ("Repeat: Set the number of repeats a phrase will play before stopping");
    addAndMakeVisible (repeatBox);
    // Filled before onChange is set, so adding the entries cannot reach repeatBoxChanged.
    EditorCommands::fillRepeatBox (repeatBox);
    repeatBox.onChange = [this] { repeatBoxChanged(); };
    addAndMakeVisible (repeatLabel);
    repeatLabel.setText ("Repeat:", juce::dontSendNotification);
    repeatLabel.setTooltip (repeatTip);
    repeatBox.setTooltip (repeatTip);

    // The keyswitch octave is read now and then whenever the processor flags a change.
    riffloomProcessor.editorFlags.keyswitchRangeChanged = false;
    // The flag is cleared before the value is read. A change that comes in between leaves the flag
    // set and is picked up later; clearing it after the read would lose that change. The parameter
    // must exist under this id, because the returned pointer is used without a check.
    setKeyswitchHighlight (riffloomProcessor.getValueTreeState()
                               .getRawParameterValue (RiffloomIds::Parameters::keyswitchRange)
                               ->load());
    updatePhraseButtonTooltips();

    addAndMakeVisible (loadVersion1Button);
    loadVersion1Button.setChooserSettings (getVersion1PresetFolder (riffloomProcessor.getFrameLocations()),
                                           {".tpre"}, "Please select a v1 preset...");
    loadVersion1Button.setTooltip (
        "Load v1 Preset: Loads a preset from version 1 of Riffloom. You can drag and "
        "drop a file onto this button. Right click for bulk conversion");
    loadVersion1Button.onFileChosen = [this] (juce::String path) { loadVersion1Preset (path); };
    loadVersion1Button.onRightClick = [this] { showBulkConvertMenu(); };

    addAndMakeVisible (importMidiButton);
    importMidiButton.setChooserSettings (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                         {".mid", ".midi"}, "Please select a MIDI file...");
    importMidiButton.setTooltip (
        "Import MIDI Pattern: Loads a MIDI file into the piano roll. You can drag and "
        "drop a file onto this button");
    importMidiButton.onFileChosen = [this] (juce::String path) { createRowsFromMidiFile (path); };

    addAndMakeVisible (importLabel);
    importLabel.setText ("Import", juce::dontSendNotification);
    addAndMakeVisible (viewLabel);
    viewLabel.setText ("View", juce::dontSendNotification);

    addAndMakeVisible (sidebarViewport);

    // A collapse changes the height of the stack, so updateSidebar sizes the content again and
    // stores the new collapse states.
    playbackSidebar.onPanelCollapsed = [this] { updateSidebar(); };
    generationSidebar.onPanelCollapsed = [this] { updateSidebar(); };
    generationSidebar.onControllersChanged = [this] { updateSidebar(); };

    addAndMakeVisible (sidebarHeaderPanel);

    addAndMakeVisible (playbackViewButton);
    playbackViewButton.setButtonText ("Playback");
    playbackViewButton.onClick = [this] { showSidebarView (playbackSidebar); };
    addAndMakeVisible (generationViewButton);
    generationViewButton.setButtonText ("Generation");
    generationViewButton.onClick = [this] { showSidebarView (generationSidebar); };

    // The side bar is restored once its frame exists.
    restoreSidebarState();

    addAndMakeVisible (generateButton);
    generateButton.setButtonText ("Generate");
    generateButton.onClick = [this] { regenerate (consts::RegenerationMode::Phrase); };
    generateButton.setTooltip (
        "Generate: Generate a new sequence using the settings from the generation panel");

    // addChildComponent leaves the overlay hidden, unlike addAndMakeVisible, so the window opens
    // without it.
    addChildComponent (bulkImporterOverlay);
    bulkImporterOverlay.stopButton.onClick = [this]
    {
        if (bulkConverter != nullptr)
            bulkConverter->stop();
    };

    addAndMakeVisible (panicButton);
    panicButton.setTooltip ("Panic: Kill all notes and reset in case of hanging notes");
    // The click only sets a flag on the processor; no note is released in this callback itself.
    panicButton.onClick = [this] { riffloomProcessor.panicRequested = true; };

    // A switch flagged before the window opened needs no handling of its own, since the
    // constructor ends by loading the current phrase. Clearing the flag before the timer starts
    // keeps a stale one from being taken for a new switch.
    riffloomProcessor.editorFlags.phraseSwitched = false;
    startTimer (timerIntervalMs);

    // A size from a host chunk is outside input: it is clamped to the resize limits. The limits
    // hold in the standalone application too: below them the layout overlaps, and a size outside
    // them would not come back at the next start.
    const auto size = settings.getWindowSize();
    // The size was read into a local first, because layoutContent writes the window's current size
    // back to the same settings.
    setSize (size.getWidth(), size.getHeight());
    setResizable (true, true);
    setResizeLimits (EditorSettings::minimumWidth, EditorSettings::minimumHeight,
                     EditorSettings::maximumWidth, EditorSettings::maximumHeight);

    // Loaded once the window has its size, so the notes are built once and fitted to the view.
    refreshFromCurrentPhrase();
}

// The timer stops first, so no tick meets a half-dismantled editor. The phrase manager and the
// settings trees belong to the processor, which outlives the window; a listener left registered
// there would be called on a deleted object. A listener added to either of them in the constructor
// needs its removal here.
Riffloom2AudioProcessorEditor::~Riffloom2AudioProcessorEditor()
{
    stopTimer();
    riffloomProcessor.getPhraseManager().removeListener (this);
    riffloomProcessor.getPianoRollSettings().removeListener (this);
    riffloomProcessor.getEditorSettings().removeListener (this);
    pianoRoll.removeListener (this);
    lengthControl.removeChangeListener (this);
    timeSignatureControl.removeChangeListener (this);
    // The viewport shows a side bar that is a member of this editor, so it is detached before the
    // members are destroyed; false means that the viewport does not delete it.
    sidebarViewport.setViewedComponent (nullptr, false);
}

//==============================================================================
void Riffloom2AudioProcessorEditor::paintContent (juce::Graphics& g)
{
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    // jmax keeps the height from going negative while the window is less than 52 pixels tall.
    g.fillRect (0, 52, getWidth(), juce::jmax (0, getHeight() - 52));
}

void Riffloom2AudioProcessorEditor::layoutContent()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto bottomBar = tooltipBar.getHeight();

    // Each layout stores the size, so the last one before the window closes is what getWindowSize
    // offers the next editor, clamped to the limits.
    settings.setWindowSize (width, height);

    const auto sidebar = updateSidebar();
    // updateSidebar returns the full side bar width even when the bar is hidden, so the flag
    // decides here whether the rest of the window starts beside the bar or at 0.
    const auto left = showSidebar ? sidebar : 0;

    phraseButtonPanel.setBounds (left, 38, width - left, 60);
    const auto margin = 20;
    const auto contentTop = phraseButtonPanel.getContentTop();
    phraseButtons.setBounds (phraseButtonPanel.getX() + margin, phraseButtonPanel.getY() + contentTop,
                             phraseButtonPanel.getWidth() - 2 * margin, 20);

    toolPanel.setBounds (left, phraseButtonPanel.getBottom(), width - left, 30);

    // The 20-pixel controls sit 5 pixels inside the 30-pixel tool panel, which leaves 5 pixels
    // below them. The phrase panel ends at 38 + 60 = 98, so y1 is 103.
    const auto y1 = phraseButtonPanel.getBottom() + 5;
    const auto x1 = left + 5;
    generateButton.setBounds (x1, y1, toolSize, toolSize);
    panicButton.setBounds (x1 + 30, y1, toolSize, toolSize);

    // The editing tools begin past the row header, in line with the note area. The four tools
    // touch each other, and a 20-pixel gap sets undo and redo apart.
    const auto xt = x1 + pianoRoll.getRowHeaderWidth();
    cursorButton.setBounds (xt, y1, toolSize, toolSize);
    pencilButton.setBounds (xt + 20, y1, toolSize, toolSize);
    brushButton.setBounds (xt + 40, y1, toolSize, toolSize);
    loopButton.setBounds (xt + 60, y1, toolSize, toolSize);
    undoButton.setBounds (xt + 100, y1, toolSize, toolSize);
    redoButton.setBounds (xt + 120, y1, toolSize, toolSize);

    // These controls are placed from right to left, each measured from the one before it, so the
    // order of the lines matters. In a window 1244 wide the time signature starts at 1174, its
    // label at 1119, the length at 1014, its label at 959, the repeat box at 874 and its label at
    // 819.
    timeSignatureControl.setBounds (toolPanel.getRight() - 70, y1, 50, 20);
    timeSignatureLabel.setBounds (timeSignatureControl.getX() - 55, y1, 50, 20);
    lengthControl.setBounds (timeSignatureLabel.getX() - 105, y1, 80, 20);
    lengthLabel.setBounds (lengthControl.getX() - 55, y1, 50, 20);
    repeatBox.setBounds (lengthLabel.getX() - 85, y1, 70, 20);
    repeatLabel.setBounds (repeatBox.getX() - 55, y1, 50, 20);

    const auto y2 = y1 + 30;
    const auto available = height - bottomBar - 5;
    // In a window too short to reach y2, top falls back to the available height and rest becomes
    // 0, so the roll gets no height instead of a negative one.
    const auto top = juce::jmin (available, y2);
    const auto rest = available - top;
    const auto wide = width - left - 10;

    inputKeyboard.setVisible (showKeyboardView);
    outputKeyboard.setVisible (showKeyboardView);

    if (showKeyboardView)
    {
        pianoRoll.setBounds (x1, top, wide, juce::jmax (rest - keyboardAreaHeight, 0));
        // With 900 pixels above the bottom bar, available is 895, top 133 and rest 762. The roll
        // is then 667 tall and ends at 800, and this panel starts at 805 and fills the remaining
        // 95.
        keyboardPanel.setBounds (toolPanel.getX(), juce::jmin (pianoRoll.getBottom() + 5, height - bottomBar),
                                 toolPanel.getWidth(),
                                 juce::jmax (height - bottomBar - pianoRoll.getBottom() - 5, 0));

        // A panel 95 high leaves 75 inside its margins, and half is 37. Each keyboard gets 75 - 37
        // - 5 = 33 pixels; the output keyboard starts 42 below the input one and ends exactly at
        // the inner edge, with 9 pixels between the two.
        const auto inner = keyboardPanel.getBounds().reduced (10);
        const auto ix = inner.getX(), iy = inner.getY();
        const auto iw = juce::jmax (0, keyboardPanel.getWidth() - 20);
        const auto ih = juce::jmax (0, keyboardPanel.getHeight() - 20);
        const auto half = ih / 2;
        inputKeyboard.setBounds (ix, iy, iw, juce::jmax (ih - half - 5, 0));
        outputKeyboard.setBounds (ix, iy + half + 5, iw, juce::jmax (ih - half - 5, 0));
    }
    else
    {
        pianoRoll.setBounds (x1, top, wide, rest);
    }

    // These labels and buttons lie over the lower left corner of the roll and are measured from
    // its bottom edge, so they move up with it when the keyboard view opens. Their offsets must
    // stay within the row header, or they would cover notes.
    const auto px = pianoRoll.getX();
    const auto pb = pianoRoll.getBottom();
    importLabel.setBounds (px, pb - 90, 80, 20);
    loadVersion1Button.setBounds (px, pb - 70, toolSize, toolSize);
    importMidiButton.setBounds (px + 20, pb - 70, toolSize, toolSize);
    viewLabel.setBounds (px, pb - 40, 80, 20);
    sidebarToggleButton.setBounds (px, pb - 20, toolSize, toolSize);
    keyboardPreviewButton.setBounds (px + 20, pb - 20, toolSize, toolSize);

    newRowButton.setBounds (x1, y2, toolSize, toolSize);

    // A layout keeps the notes and the selection; only the view is fitted to the new size.
    fitViewToPhrase();

    bulkImporterOverlay.setBounds (0, 0, width, height);
}

//==============================================================================
void Riffloom2AudioProcessorEditor::restoreSidebarState()
{
    showSidebar = settings.getShowSidebar();
    sidebarToggleButton.setToggleState (showSidebar, juce::dontSendNotification);
    playbackSidebar.setVisible (showSidebar);

    // The cast gives both branches the common type PanelStack, so the reference binds to the
    // chosen member itself.
    PanelStack& chosen =
        settings.isGenerationViewSelected() ? static_cast<PanelStack&> (generationSidebar) : playbackSidebar;
    // The stored states must reach both stacks before showSidebarView runs. That call ends in
    // updateSidebar, which writes the states of both stacks back to the settings; in the other
    // order the panels' initial states would overwrite the stored ones.
    playbackSidebar.setCollapsedStates (settings.getPlaybackCollapseStates());
    generationSidebar.setCollapsedStates (settings.getGenerationCollapseStates());
    showSidebarView (chosen);
}

void Riffloom2AudioProcessorEditor::showSidebarView (PanelStack& sidebar)
{
    // The stack is recognised by its address, so callers must pass one of the two members.
    const auto isGeneration = &sidebar == &generationSidebar;
    settings.setGenerationViewSelected (isGeneration);

    // Set before updateSidebar is called, which uses this pointer without a null check while the
    // side bar is shown.
    currentSidebar = &sidebar;
    playbackViewButton.setToggleState (!isGeneration, juce::dontSendNotification);
    generationViewButton.setToggleState (isGeneration, juce::dontSendNotification);

    // false leaves ownership with the editor: switching views swaps the shown stack without
    // deleting the other one.
    sidebarViewport.setViewedComponent (currentSidebar, false);
    updateSidebar();
}

int Riffloom2AudioProcessorEditor::updateSidebar()
{
    for (auto* part : std::initializer_list<juce::Component*>{&sidebarViewport, &sidebarHeaderPanel,
                                                              &playbackViewButton, &generationViewButton})
        part->setVisible (showSidebar);

    if (showSidebar)
    {
        const auto topBarHeight = topBar.getHeight();
        const auto bottomBarHeight = tooltipBar.getHeight();

        // The 40 pixels under the top bar belong to the header with the two view buttons; the
        // viewport takes what is left above the bottom bar.
        sidebarViewport.setBounds (0, topBarHeight + 40, sidebarWidth,
                                   juce::jmax (getHeight() - bottomBarHeight - topBarHeight - 40, 0));
        sidebarHeaderPanel.setBounds (0, topBarHeight, sidebarWidth, 40);

        juce::FlexBox buttons;
        buttons.items.add (juce::FlexItem (playbackViewButton).withFlex (1.0f).withMargin ({0, 10, 0, 0}));
        buttons.items.add (juce::FlexItem (generationViewButton).withFlex (1.0f));
        const auto header = sidebarHeaderPanel.getBounds();
        buttons.performLayout (juce::Rectangle<int> (header.getX() + 10, header.getY() + 10,
                                                     juce::jmax (0, header.getWidth() - 20),
                                                     juce::jmax (0, header.getHeight() - 20)));

        const auto viewportHeight = sidebarViewport.getHeight();
        // The content is at least as tall as the viewport and gives up the scroll bar's width only
        // when it is taller. In a viewport of 600, panels totalling 500 get a height of 600 and
        // the full width; panels totalling 700 keep 700 and become narrower.
        const auto contentHeight = juce::jmax (currentSidebar->getTotalHeight(), viewportHeight);
        const auto contentWidth =
            sidebarWidth - (contentHeight > viewportHeight ? sidebarViewport.getScrollBarThickness() : 0);
        currentSidebar->setSize (contentWidth, contentHeight);
        currentSidebar->resized(); // also when a collapse left the size as it was
    }

    // Runs for a hidden side bar too, and for both stacks, so the stored states match the panels
    // after each call.
    settings.setCollapseStates (playbackSidebar.getCollapsedStates(), generationSidebar.getCollapsedStates());
    return sidebarWidth;
}

void Riffloom2AudioProcessorEditor::toggleSidebar()
{
    showSidebar = !showSidebar;
    settings.setShowSidebar (showSidebar);
    riffloomProcessor.pingHost();
    // restoreSidebarState reads the flag back from the settings, so it has to be stored first;
    // otherwise the old value would return and undo the toggle.
    restoreSidebarState();
    // The phrase panel, the tool panel and the roll start at the side bar's edge, so they must be
    // placed again.
    layoutContent();
}

void Riffloom2AudioProcessorEditor::toggleKeyboardView()
{
    showKeyboardView = !showKeyboardView;
    // Stored before updateKeyboardView, which replaces the member with the value in the settings.
    settings.setShowKeyboardView (showKeyboardView);
    riffloomProcessor.pingHost();
    updateKeyboardView();
    layoutContent();
}

void Riffloom2AudioProcessorEditor::updateKeyboardView()
{
    showKeyboardView = settings.getShowKeyboardView();
    keyboardPreviewButton.setToggleState (showKeyboardView, juce::dontSendNotification);
    // This covers the panel behind the keyboards; the two keyboards themselves are shown or hidden
    // in layoutContent, so a change of view needs both calls.
    keyboardPanel.setVisible (showKeyboardView);
}
