// The editor menu and the note menu.

namespace mirel
{
// The ids added here come back to handleEditorMenuResult. It takes 100 to 199 for note length ids
// before it looks at the commands, so a command id in that range would change the grid instead.
juce::PopupMenu NoteEditor::createEditorMenu() const
{
    juce::PopupMenu loopOptions;
    loopOptions.addItem (resetLoopRegionId, "Reset loop region");

    juce::PopupMenu menu;
    menu.addSubMenu ("Grid Size", NoteLength::createMenu (getGridLength().getId(),
                                                          NoteLength::Straight | NoteLength::Triplet));
    menu.addSubMenu ("Loop Options", loopOptions);
    menu.addSeparator();
    menu.addItem (selectAllId, "Select All");
    menu.addSeparator();
    menu.addItem (invertId, "Invert");
    menu.addItem (reverseId, "Reverse");
    menu.addItem (halfSpeedId, "Half Speed");
    menu.addItem (doubleSpeedId, "Double Speed");
    menu.addItem (legatoId, "Legato");
    return menu;
}

// Only the loop reset uses the row. A dismissed menu gives 0 and changes nothing.
void NoteEditor::handleEditorMenuResult (int result, int row)
{
    if (result >= 100 && result <= 199)
    {
        // The length is set before the listeners run, so that one asking for the grid length gets
        // the new one.
        setGridLength (NoteLength::fromId (result));
        listeners.call ([this] (Listener& l) { l.gridSizeChanged (this); });
        background.repaint();
        return;
    }

    switch (result)
    {
        case resetLoopRegionId:
            resetLoopRegion (row);
            break;
        case selectAllId:
            selectAll();
            break;
        case invertId:
            invertAll();
            break;
        case reverseId:
            reverseAll();
            break;
        // Half speed, double speed and legato are left to the callbacks; with none set, the item
        // does nothing.
        case halfSpeedId:
            if (onHalfSpeed)
                onHalfSpeed();
            break;
        case doubleSpeedId:
            if (onDoubleSpeed)
                onDoubleSpeed();
            break;
        case legatoId:
            if (onLegato)
                onLegato();
            break;
        default:
            break;
    }
}

// Only flattening uses the note itself; the other commands act on the whole selection.
void NoteEditor::handleNoteMenuResult (int result, Note* note)
{
    // The note may have been removed while the menu was open (a rebuild, an undo).
    if (result == 0 || note == nullptr || !notes.contains (note))
        return;

    // The equal repeats below arrive as repeatEqualBaseId plus the count. The range 202 to 216
    // fits the counts 2 to 16 of createNoteMenu only while that base is 200: 205 is then five
    // repeats.
    if (result >= 100 && result <= 199)
        setNoteRepeatOfSelection (NoteRepeat (NoteRepeat::Sync, result));
    else if (result == repeatOffId)
        setNoteRepeatOfSelection (NoteRepeat());
    else if (result >= 202 && result <= 216)
        setNoteRepeatOfSelection (NoteRepeat (NoteRepeat::Equal, result - repeatEqualBaseId));
    else if (result == deleteNotesId)
        deleteSelectedNotes();
    else if (result == invertSelectionId)
        invertSelection();
    else if (result == reverseSelectionId)
        reverseSelection();
    else if (result == duplicateSelectionId)
        duplicateSelection();
    else if (result == flattenRepeatsId)
        flattenRepeats (*note);
}

void NoteEditor::showEditorMenu()
{
    // The result arrives later, when the editor may be gone, hence the safe pointer. The row is
    // copied now because another right-click would overwrite menuRow.
    showPopupMenu (createEditorMenu(),
                   [safe = juce::Component::SafePointer<NoteEditor> (this), row = menuRow] (int result)
                   {
                       if (safe != nullptr)
                           safe->handleEditorMenuResult (result, row);
                   });
}

void NoteEditor::showPopupMenu (juce::PopupMenu menu, std::function<void (int)> callback)
{
    // withMousePosition has to come last: withTargetComponent sets the target area to the whole
    // editor, and the menu would open beside that instead of at the pointer.
    menus.show (
        menu,
        juce::PopupMenu::Options().withMinimumWidth (140).withTargetComponent (this).withMousePosition(),
        std::move (callback));
}
} // namespace mirel
