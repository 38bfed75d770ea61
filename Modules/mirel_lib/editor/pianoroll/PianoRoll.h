#pragma once

namespace mirel
{
/** The phrase editor: note grid with ruler and row column, zoom and scroll controls, one lane
    area showing either a per-note value lane (velocity, chance, transpose, octave) or the curve
    of one controller lane, the lane selector and tool buttons, and one button per controller
    lane with its menus.

    It edits its own copy of the phrase and reports every edit through
    Listener::sequenceChanged; the host reads getSequence and commits it. Adding, deleting,
    renaming and retyping controller lanes go through the four on... callbacks, which the host may
    replace with undoable edits; their defaults edit the piano roll's own copy. Its settings live
    in a "piano_roll" tree handed in with setState and written without undo.

    Host order: construct, setState, addListener, replace the callbacks, then setSequence
    whenever the phrase to show changes. Message thread only. */
class PianoRoll : public juce::Component,
                  public NoteEditor::Listener,
                  public juce::ScrollBar::Listener,
                  public ScrollableNoteEditor::Listener,
                  public juce::Button::Listener,
                  public CurveEditor::Listener
{
public:
    /** Shared by the note grid family; a theme fills them. */
    enum ColourIds
    {
        rowStripeColourId = 0x2000060,  ///< rows that are not shaded
        backgroundColourId = 0x2000061, ///< grid background and shaded rows
        lineColourId = 0x2000062        ///< lines, scale text, the resizable bar's grip
    };

    struct Listener
    {
        virtual ~Listener() = default;

        /** Called after every edit of the piano roll's phrase. */
        virtual void sequenceChanged (PianoRoll*) = 0;

        /** The piano roll wants a message sent (a controller lane's "Send MIDI Learn"). */
        virtual void sendMidiMessage (juce::MidiMessage) {}
    };

    using LaneType = ControllerLane::LaneType;

    PianoRoll();
    ~PianoRoll() override;

    //==============================================================================
    /** Asked to rename, delete, add or retype a controller lane. The defaults change the piano
        roll's own phrase, report it and rebuild the lane buttons; a replacement must be callable
        and is expected to come back with the new lanes through setSequence. */
    std::function<void (int laneIndex, juce::String name)> onControllerRenamed;
    std::function<void (int laneIndex)> onControllerDeleted;
    std::function<void (LaneType type)> onControllerAdded;
    std::function<void (int laneIndex, LaneType type)> onControllerTypeChanged;

    //==============================================================================
    /** Adopts a "piano_roll" tree (shared, not copied) and restores the lane name, tools and
        grid from it; missing keys take their defaults and are written back. */
    void setState (juce::ValueTree newState);
    juce::ValueTree getState() const { return state; }

    /** Shows a phrase; does not report it as an edit. */
    void setSequence (const MidiSequence& newSequence);
    MidiSequence getSequence() const { return sequence; }

    /** Changes the phrase's length or time signature without reporting an edit. */
    void setLength (int ticks);
    int getLength() const noexcept { return sequence.getLength(); }
    void setTimeSignature (TimeSignature newTimeSignature);
    TimeSignature getTimeSignature() const noexcept { return sequence.getTimeSignature(); }

    /** The rows the note grid and the row column show, {0, row count}. */
    void setRowRange (juce::Range<int> newRowRange);

    /** Replaces what the row column shows; a null component is refused. The previous one stays
        a child but is no longer laid out. */
    void setRowHeaderComponent (juce::Component* newRowHeader);

    /** The note grid's tool (1 Cursor, 2 Pencil, 3 Loop, 4 Brush), written to "cursor_mode". */
    void setCursorMode (int mode);
    int getCursorMode() const;

    /** Moves the per-row playheads and the lane area's playhead line. */
    void setPlayheadPosition (int tick);

    /** Bit 0: the ruler; bit 1: the lane area, its bar, value scale and lane selector row. */
    void setVisibleParts (int parts);
    int getVisibleParts() const noexcept { return visibleParts; }

    /** Widens the row column and the tool column from 30 to 100 pixels. */
    void setWideRowHeader();
    int getRowHeaderWidth() const noexcept { return rowHeaderWidth; }

    ScrollableNoteEditor& getNoteEditorView() noexcept { return noteEditorView; }
    NoteEditor& getNoteEditor() noexcept { return noteEditorView.noteEditor; }
    int getNoteEditorViewWidth() const { return noteEditorView.getWidth(); }

    /** Calls sequenceChanged on every listener. */
    void notifySequenceChanged();

    void addListener (Listener*);
    void removeListener (Listener*);

    //==============================================================================
    // Lanes: "velocity", "chance", "transpose", "octave" or "controller_<lane index>".

    /** Records the lane name, updates the lane buttons and writes "active_editor"; the lane area
        follows at the next restoreActiveEditor or show call. */
    void setActiveEditor (const juce::String& laneName);
    juce::String getActiveEditor() const { return activeEditor; }

    /** Shows a value lane: 0 velocity, 1 chance, 2 transpose, 3 octave. */
    void showSliderEditor (int mode);

    /** Shows a controller lane's curve. */
    void showControllerLane (ControllerLane lane, int laneIndex);

    /** Shows the lane that the active lane name stands for. A controller lane's name in a phrase
        without lanes shows the velocity lane and stays the active name. */
    void restoreActiveEditor();

    /** Value-lane tool 1 Cursor, 2 Pencil, 3 Line; curve tool 1 Cursor, 2 Pencil, 3 Steps. */
    void setSliderCursorMode (int mode);
    void setControllerCursorMode (int mode);

    //==============================================================================
    // Controller lanes. Type menu ids: channel x 1000 + controller number, or + 200 for pitch bend.

    /** One button per controller lane of the phrase, in lane order. */
    void rebuildControllerButtons();
    int getNumControllerButtons() const noexcept { return controllerButtons.size(); }
    BetterTextButton* getControllerButton (int index) const noexcept { return controllerButtons[index]; }

    /** 16 channel submenus with pitch bend and the 128 controllers. The current type is ticked;
        types that already have a lane are disabled. */
    juce::PopupMenu createControllerTypeMenu (const LaneType* currentType) const;

    /** The menu of a controller lane: "Set Controller", "Delete", "Rename", and for controller
        lanes "Send MIDI Learn" and "Copy To". Empty for an index that has no lane. */
    juce::PopupMenu createControllerMenu (int laneIndex);

    /** Opens the controller lane menu of a right-clicked lane button. */
    void showControllerMenu (BetterTextButton* button);

    /** Whether a menu of the piano roll (its lane buttons, the grid, a note, the lanes) is open or
        its choice not yet carried out: the choice acts on the phrase shown now. */
    bool isMenuUnderWay() const;

    /** The new-controller menu's result: 0 does nothing, else a lane of that type is added. */
    void handleNewControllerChoice (int menuId);

    /** The lane menu's result: 0 or below does nothing, 5 deletes, a type id retypes. */
    void handleControllerMenuResult (int laneIndex, int menuId);

    /** A lane button's rename ended with this text. */
    void handleControllerRenamed (BetterTextButton* button, juce::String name);

    /** Sends the learn message of a controller lane to the listeners. */
    void sendMidiLearn (int laneIndex);

    /** Copies one lane's points over another's, reports the edit and shows the active lane again. */
    void copyControllerPoints (int sourceLane, int destinationLane);

    /** The type a menu id stands for; false for ids no menu gives. */
    static bool decodeControllerTypeId (int menuId, LaneType& type);

    /** The menu text of a controller: "1: Modulation Wheel", "3: -". */
    static juce::String getControllerItemText (int controllerNumber);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    void noteEditorChanged (NoteEditor*, int changeKind) override;
    void gridSizeChanged (NoteEditor*) override;
    void cursorModeChanged (NoteEditor*) override;

    /** Writes the note editor's tool to "cursor_mode" (for hosts that set it directly). */
    void cursorModeChanged();

    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    void viewChanged (ScrollableNoteEditor*) override;
    void buttonClicked (juce::Button*) override;
    void curveChanged (CurveEditor*) override;

    //==============================================================================
    // The parts, for the host to configure and for tests to inspect; the piano roll lays them out.
    MidiSequence sequence;
    ScrollableNoteEditor noteEditorView;
    ScrollableSection timelineSection{noteEditorView, false};
    ScrollableSection rowHeaderSection{noteEditorView, true};
    ScrollableSection curveSection{noteEditorView, false};
    ScrollableSection sliderSection{noteEditorView, false};
    ResizableBar resizableBar{*this};
    NoteEditorTimeline timeline;
    VerticalPianoComponent verticalPiano;
    CurveEditor curveEditor;
    VelocityEditor velocityEditor;
    VelocityEditorScale valueScale;
    juce::TextButton velocityButton{"Velocity"}, chanceButton{"Chance"}, transposeButton{"Transpose"},
        octaveButton{"Octave"};

private:
    MenuTracker menus;
    juce::OwnedArray<BetterTextButton> controllerButtons;

    /** Buttons replaced while one of them may still be inside its own callback. */
    juce::OwnedArray<BetterTextButton> retiredButtons;

public:
    IconButton newControllerButton;
    juce::ScrollBar horizontalScrollBar{false}, verticalScrollBar{true};
    IconButton zoomInHorizontalButton, zoomOutHorizontalButton, zoomInVerticalButton, zoomOutVerticalButton,
        zoomToFitButton;
    juce::Label toolsLabel{{}, "Tools"};
    IconButton sliderCursorButton, sliderPencilButton, sliderLineButton;
    IconButton curveCursorButton, curvePencilButton, curveStepsButton;

private:
    juce::ListenerList<Listener> listeners;
    int visibleParts = 2147483647;
    int rowHeaderWidth = 30;
    juce::String activeEditor{"velocity"};
    juce::ValueTree state{pianoRollIds::pianoRoll};

    /** Shows a value lane without naming it the active one. */
    void showValueLane (int mode);

    /** Only the tools of the shown lane are visible. */
    void updateLaneToolButtons();

    void installDefaultControllerCallbacks();
    void installNoteEditorCommands();
    void applyOwnEdit();
    void lanesChanged();
    void updateLengths();
    void retireControllerButtons();
    bool hasLaneOfType (const LaneType& type) const;
    juce::Array<juce::Button*> getToolButtons (bool curveTools);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRoll)
};
} // namespace mirel
