#pragma once

namespace mirel
{
/** The grid on which one phrase's notes are shown and edited.

    x is time in ticks (960 per quarter note), y the rows of the row range counted from the
    bottom; a note's row is its note number. The editor keeps its own copy of the phrase and one
    child component per note (Note), one loop region, loop-end shade and playhead line per row,
    a shade over the shown length beyond the phrase's end, a background and a marquee.

    Every edit changes the editor's copy first and is then committed (commitChanges): overlaps
    are resolved in favour of the selected notes, the loop regions are written into the copy,
    the children are laid out again and the listeners are told, with the kind of change.

    Four tools (setCursorMode): Cursor selects, moves and resizes notes and drags a marquee
    (a double-click on empty grid adds a note); Pencil draws one note per drag; Loop hands the
    mouse to the loop regions; Brush paints one-cell notes along the drag. Right-clicks open the
    editor menu or a note's menu; keys move, delete, duplicate and select notes.

    Each note component holds its own note data, so components stay valid however the phrase's
    notes are sorted; getSequence and every commit gather the notes from the components. Components
    that an edit removes are hidden at once and deleted after the current event has returned, so
    a note's own mouse handler may delete it. Message thread only. */
class NoteEditor : public MusicGridBase
{
public:
    class Note;
    class LoopRegion;

    /** Tools; the piano roll's "cursor_mode" setting uses the same values. */
    enum CursorMode
    {
        NoMode = 0, ///< nothing reacts to the mouse
        Cursor = 1,
        Pencil = 2,
        Loop = 3,
        Brush = 4
    };

    /** Kinds of change passed to Listener::noteEditorChanged. */
    enum ChangeKind
    {
        valuesChanged = 1, ///< per-note values changed in the value lane
        loopChanged = 2,   ///< a loop region was changed or reset
        notesChanged = 3   ///< notes were added, deleted, moved, resized or transformed
    };

    /** Menu item ids of the editor menu and the note menu (grid and repeat rates use the
        NoteLength ids 100 .. 199). */
    enum MenuIds
    {
        repeatOffId = 200,
        repeatEqualBaseId = 200, ///< Equal repeat of count n is 200 + n (202 .. 216)
        resetLoopRegionId = 301,
        deleteNotesId = 301,
        invertSelectionId = 400,
        reverseSelectionId = 401,
        selectAllId = 401,
        duplicateSelectionId = 402,
        flattenRepeatsId = 410,
        invertId = 500,
        reverseId = 501,
        halfSpeedId = 502,
        doubleSpeedId = 503,
        legatoId = 504
    };

    /** Told of commits, selection, hovering and drags. Not owned; removing a listener during a
        notification is safe. */
    struct Listener
    {
        virtual ~Listener() = default;

        /** After every commit, after deleteSelectedNotes and after a repeat was set from the note menu. */
        virtual void noteEditorChanged (NoteEditor* editor, int changeKind) = 0;

        /** The selection changed (setSelection, selectAll, or the notes under a marquee drag). */
        virtual void selectionChanged (NoteEditor*) {}

        /** The mouse entered or left a note. */
        virtual void noteHoverChanged (NoteEditor*) {}

        /** After every step of a note move or resize. */
        virtual void notesDragged (NoteEditor*) {}

        /** A grid size was picked in the editor menu. */
        virtual void gridSizeChanged (NoteEditor*) {}

        /** Never sent by the editor: whoever changes the tool for the user sends it. */
        virtual void cursorModeChanged (NoteEditor*) {}

        /** At the end of setSequence. */
        virtual void sequenceLoaded (NoteEditor*) {}
    };

    NoteEditor();
    ~NoteEditor() override;

    //==============================================================================
    /** Base colour of a row's notes; the look-and-feel's primary theme colour until replaced. */
    std::function<juce::Colour (int row)> noteColourForRow;

    /** Which rows the background shades; the black keys of a piano (row mod 12 is 1, 3, 6, 8 or 10)
        until replaced. */
    std::function<bool (int row)> isShadedRow;

    /** Commands of the editor menu, run only when set. */
    std::function<void()> onDoubleSpeed, onHalfSpeed, onLegato;

    //==============================================================================
    /** Shows the phrase: a note component showing a note exactly as the phrase has it stays,
        the others are made anew; loop regions, shades and playhead lines are made for the row
        range in force now when it has another number of rows. The selection is cleared without
        telling listeners; the cursor mode is applied again; listeners get sequenceLoaded. */
    void setSequence (const MidiSequence& newSequence);

    /** Takes the phrase's controller lanes, which count towards the shown length, without
        rebuilding the notes; lays the grid out again when the shown length changed. */
    void setLanes (const juce::Array<ControllerLane>& lanes);

    /** A copy of the editor's phrase with the notes as the components now hold them. */
    MidiSequence getSequence() const;

    /** The editor's phrase as its last commit or load left it: what getSequence gives right after
        a commit, without gathering and sorting the notes again. Listeners of noteEditorChanged
        read it. */
    const MidiSequence& getCommittedSequence() const noexcept { return sequence; }

    /** The lowest and highest row of the notes as the components now hold them (-1, -1 without
        notes): what getSequence().getRowRange() gives, without copying the phrase. */
    std::pair<int, int> getUsedRowRange() const;

    /** Stores the tool; Loop and Brush clear the selection; loop regions are opaque in Loop mode
        and faint otherwise. Listeners are not told. */
    void setCursorMode (int newMode);
    int getCursorMode() const { return cursorMode; }

    /** Moves each row's playhead line: a looped row shows the tick wrapped into its loop, any
        other row (also one whose loop has no span) the tick itself. */
    void setPlayheadPosition (int tick);

    /** The per-row playhead ticks of the last setPlayheadPosition (128 entries, or none before). */
    const juce::Array<float>& getPlayheadTicks() const { return playheadTicks; }

    /** The larger of the phrase's length and its content end, rounded up to the next bar start;
        at least one bar. */
    int getLengthInTicks() const override;

    /** Resolves overlaps in favour of the selected notes, clips the loop regions to the phrase,
        writes them into the phrase, lays out and tells listeners noteEditorChanged (kind). */
    void commitChanges (int changeKind);

    //==============================================================================
    /** With add and a note, appends the note to the selection; otherwise the selection becomes
        just the note (or nothing). Listeners hear of a change. */
    void setSelection (Note* note, bool addToSelection);
    void selectAll();
    const juce::Array<Note*>& getSelectedNotes() const { return selectedNotes; }

    /** Removes the selected notes; listeners get noteEditorChanged (notesChanged). */
    void deleteSelectedNotes();

    /** Copies the selection right after its own end, without repeats, selects the copies and commits.
        Copies that would start at or past the phrase's end are not made; when none is left, nothing
        changes. */
    void duplicateSelection();

    /** Gives every selected note the repeat; listeners get noteEditorChanged (notesChanged). */
    void setNoteRepeatOfSelection (NoteRepeat repeat);

    /** Turns one note's repeat into separate notes, then commits. */
    void flattenRepeats (Note& note);

    /** Mirrors the rows of the selected notes (invertAll: of every note) between the lowest and
        the highest of them, then commits. */
    void invertSelection();
    void invertAll();

    /** Mirrors the selected notes (reverseAll: every note) in time within their span, then commits. */
    void reverseSelection();
    void reverseAll();

    /** Adds a note to the phrase and a component for it; select (in Cursor and Pencil modes) makes
        it the only selected note; commit commits (notesChanged). */
    Note* addNote (SequenceNote data, bool select, bool commit);

    /** A copy of the note's data with the given start and length, added without selecting or committing. */
    Note* addNoteCopy (Note& note, int start, int length);

    /** Clears a row's loop and commits (loopChanged). */
    void resetLoopRegion (int row);

    //==============================================================================
    /** Called by a note on a press: selects it (shift adds), records the drag origins of the
        selection; with releasing, a selected note is dropped from the selection instead. */
    void noteMouseDown (const juce::MouseEvent& event, Note* note, bool releasing);

    /** Called by a note on a drag: moves or resizes every selected note by the grabbed one's edge. */
    void dragSelectedNotes (const juce::MouseEvent& event, Note* grabbed);

    //==============================================================================
    /** The editor menu: "Grid Size", "Loop Options", "Select All", then the whole-phrase commands. */
    juce::PopupMenu createEditorMenu() const;

    /** Carries out an editor-menu result for the row that was right-clicked; 0 does nothing. */
    void handleEditorMenuResult (int result, int row);

    /** Carries out a note-menu result opened on a note; dropped when that note has gone since. */
    void handleNoteMenuResult (int result, Note* note);

    /** Shows a menu of this editor or of one of its notes asynchronously at the mouse, at least
        140 pixels wide, with this editor as target; the callback gets the chosen id (0 when
        dismissed). The callbacks given by the editor and its notes hold safe pointers. */
    virtual void showPopupMenu (juce::PopupMenu menu, std::function<void (int)> callback);

    /** Whether a menu of this editor or of a note is open or its choice not yet carried out. */
    bool isMenuUnderWay() const noexcept { return menus.isMenuUnderWay(); }

    //==============================================================================
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    /** The note components, in the phrase's note order after each commit. */
    const juce::OwnedArray<Note>& getNoteComponents() const { return notes; }

    /** The per-row children (index = row); null for rows that have none. */
    LoopRegion* getLoopRegion (int row) const { return loopRegions[row]; }
    BlackBox* getLoopEndShade (int row) const { return loopEndShades[row]; }
    PlayheadLine* getPlayheadLine (int row) const { return playheadLines[row]; }

    const BlackBox& getOverhangBox() const { return overhangBox; }
    const MarqueeComponent& getMarquee() const { return marquee; }

    /** The note being drawn with the pencil, between the press and the release. */
    Note* getPencilNote() const { return pencilNote.get(); }

    /** The row of the last right-click on the grid, -1 before. */
    int getMenuRow() const { return menuRow; }

    /** Velocity of notes painted with the brush or added by a double-click (default 100). */
    void setNewNoteVelocity (juce::uint8 velocity) { newNoteVelocity = velocity; }
    juce::uint8 getNewNoteVelocity() const { return newNoteVelocity; }

    /** The phrase's length in ticks (not rounded to bars). */
    int getPhraseLength() const { return sequence.getLength(); }

    /** The row's loop in the editor's phrase. */
    RowLoop getRowLoop (int row) const { return sequence.getRowLoop (row); }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void focusLost (FocusChangeType) override;

private:
    MenuTracker menus;

    struct BrushedCell
    {
        int row, start, end;
        bool operator== (const BrushedCell& other) const
        {
            return row == other.row && start == other.start && end == other.end;
        }
    };

    void layout();
    void placePlayheadLines();
    void updateMarquee();
    /** Moves every selected note by the deltas and commits, or moves none when one would leave
        the phrase or the rows 0 .. 127. */
    bool moveSelection (int tickDelta, int rowDelta);
    void updateMouseCursor();
    void updateSelectionMarks();
    void syncSequenceNotes();
    void removeSelectedNotes();
    void retire (juce::Component* component);
    /** Deletes a component that is no longer a child once the current event has returned. */
    void deleteLater (juce::Component* component);
    /** Gives each of the phrase's notes a component, in the phrase's order, and retires the rest. */
    void adoptPhraseNotes();

    /** Replaces the loop region, loop-end shade and playhead line of every row. */
    void makeRowChildren (int rowCount);
    /** Compares each selected note with the notes of its row: cuts the unselected ones it overlaps
        and returns those it covers, and all but one of selected notes with one span. */
    std::vector<Note*> resolveOverlaps();
    /** Takes the notes out of the notes, the selection, the marquee's hits and the children, and
        deletes them later. */
    void retireNotes (const std::vector<Note*>& doomed);
    /** Moves the selected notes in front of the other children, in the order of selecting. */
    void bringSelectionToFront();
    void showEditorMenu();
    /** The place among the children right behind the loop regions (the end when there are none). */
    int getIndexBehindLoopRegions() const;
    /** A visible child showing the note, at that place among the children. */
    Note* createNoteComponent (const SequenceNote& data, int zOrder);
    SequenceNote makeNewNote (int row, int start, int length, int velocity) const;
    /** A grid cell's end, cut at the phrase's end (or, past it, at the shown end). */
    int clipCellEnd (int cellStart, int cellEnd) const;

    /** What the background's image shows besides the grid size, which repaints it itself. */
    struct BackgroundGrid
    {
        juce::Range<int> rows;
        int shownTicks = 0;
        TimeSignature signature;

        bool operator!= (const BackgroundGrid& other) const
        {
            return rows != other.rows || shownTicks != other.shownTicks || signature != other.signature;
        }
    };

    MidiSequence sequence;
    NoteEditorBackground background{*this};
    BackgroundGrid backgroundGrid;
    juce::OwnedArray<Note> notes;
    RoundedBoxImages noteBodies;
    juce::OwnedArray<LoopRegion> loopRegions;
    juce::OwnedArray<BlackBox> loopEndShades;
    juce::OwnedArray<PlayheadLine> playheadLines;
    BlackBox overhangBox;
    int cursorMode = Cursor;
    juce::Array<Note*> selectedNotes;
    juce::Array<Note*> marqueeHits;
    juce::Rectangle<int> marqueeRect;
    std::unique_ptr<Note> pencilNote;
    juce::Array<BrushedCell> brushedCells;
    int menuRow = -1;
    MarqueeComponent marquee;
    juce::ListenerList<Listener> listeners;
    juce::Array<float> playheadTicks;
    juce::uint8 newNoteVelocity = 100;
    int dragMode = 0;
    std::unique_ptr<juce::Drawable> pencilCursor, brushCursor;
    const juce::Drawable* currentCursorImage = nullptr;

    // Removed components wait here until the event that removed them has returned.
    juce::OwnedArray<juce::Component> retired;
    bool purgeScheduled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteEditor)
};
} // namespace mirel
