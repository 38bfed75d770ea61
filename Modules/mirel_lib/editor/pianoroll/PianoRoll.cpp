/*
 * Joins the note grid, ruler, keyboard, value lanes and controller curves into one editor around a
 * single phrase, held in sequence. Edits in the children come back through listener calls, are
 * written into sequence and passed on by notifySequenceChanged; setSequence runs the other way and
 * hands a phrase down to them. Lane commands go from a menu through the onController callbacks to
 * lanesChanged. A controller button's index is its lane's index, so the buttons are rebuilt
 * whenever the lanes change. activeEditor names the lane on show, and the state tree keeps the
 * view settings.
 */
#include "BinaryData.h"

namespace mirel
{
namespace
{
    // A lane's name for activeEditor is this prefix and its index, as in "controller_2".
    const juce::String controllerPrefix{"controller_"};
    // Below 1000, where the menu ids for controller types begin, so the two can't be confused.
    constexpr int deleteLaneId = 5;
    // Stands in the place of a controller number in menu ids: above the real numbers 0 to 127, and
    // below 1000 so that it does not spill into the channel part.
    constexpr int pitchBendNumber = 200;

    /** The lane index a "controller_<k>" name stands for, -1 for any other name. */
    int controllerIndexOf (const juce::String& laneName)
    {
        if (!laneName.startsWith (controllerPrefix))
            return -1;

        // Text without digits after the underscore reads as 0, not as -1.
        return laneName.fromFirstOccurrenceOf ("_", false, false).getIntValue();
    }

    // The number counts for controller changes alone, so two pitch bend lanes on one channel match
    // whatever their numbers are.
    bool sameKindAndChannel (const ControllerLane::LaneType& a, int kind, int number, int channel)
    {
        return a.kind == kind && a.channel == channel
               && (kind != ControllerLane::ControllerChange || a.number == number);
    }
} // namespace

PianoRoll::PianoRoll()
    : newControllerButton (BinaryData::plus_svg, BinaryData::plus_svgSize, 5)
    , zoomInHorizontalButton (BinaryData::plus_svg, BinaryData::plus_svgSize, 5)
    , zoomOutHorizontalButton (BinaryData::minus_svg, BinaryData::minus_svgSize, 5)
    , zoomInVerticalButton (BinaryData::plus_svg, BinaryData::plus_svgSize, 5)
    , zoomOutVerticalButton (BinaryData::minus_svg, BinaryData::minus_svgSize, 5)
    , zoomToFitButton (BinaryData::expand_svg, BinaryData::expand_svgSize, 5)
    , sliderCursorButton (BinaryData::arrowpointer_svg, BinaryData::arrowpointer_svgSize, 5)
    , sliderPencilButton (BinaryData::pencil_svg, BinaryData::pencil_svgSize, 5)
    , sliderLineButton (BinaryData::plus_svg, BinaryData::plus_svgSize, 5)
    , curveCursorButton (BinaryData::arrowpointer_svg, BinaryData::arrowpointer_svgSize, 5)
    , curvePencilButton (BinaryData::pencil_svg, BinaryData::pencil_svgSize, 5)
    , curveStepsButton (BinaryData::steps_svg, BinaryData::steps_svgSize, 5)
{
    // The menu and rename handlers call these callbacks without testing them, so they have to be
    // filled before a button or menu can be used.
    installDefaultControllerCallbacks();

    velocityEditor.setNoteEditor (&noteEditorView.noteEditor);
    // Remembers the range switch of each value in the state tree, where showValueLane reads it
    // back. Chance has no key, so its mode is not stored.
    velocityEditor.onRangeModeChanged = [this] (bool rangeMode, VelocityEditor::Mode mode)
    {
        const juce::Identifier* key = nullptr;

        if (mode == VelocityEditor::Velocity)
            key = &pianoRollIds::velocityRange;
        else if (mode == VelocityEditor::Transpose)
            key = &pianoRollIds::transposeRange;
        else if (mode == VelocityEditor::Octave)
            key = &pianoRollIds::octaveRange;

        if (key != nullptr)
            state.setProperty (*key, rangeMode ? 1 : 0, nullptr);
    };

    horizontalScrollBar.setAutoHide (false);
    verticalScrollBar.setAutoHide (false);

    const std::pair<juce::Button*, const char*> tooltips[] = {
        {&zoomInHorizontalButton, "Zoom In: Zoom in horizontally"},
        {&zoomOutHorizontalButton, "Zoom Out: Zoom out horizontally"},
        {&zoomInVerticalButton, "Zoom In: Zoom in vertically"},
        {&zoomOutVerticalButton, "Zoom Out: Zoom out vertically"},
        {&zoomToFitButton, "Zoom to Fit: Zoom and pan to show the whole sequence"},
        {&sliderCursorButton, "Cursor: Select and drag note sliders"},
        {&sliderPencilButton, "Pencil: Draw multiple values with a drag"},
        {&sliderLineButton, "Line: Draw values in a straight line"},
        {&curveCursorButton, "Cursor: Select and drag note curve node"},
        {&curvePencilButton, "Pencil: Draw curves in the editor"},
        {&curveStepsButton, "Steps: Draw shapes in steps"},
        {&velocityButton, "Velocity: Show the note velocity editor"},
        {&chanceButton, "Chance: Show the note chance editor"},
        {&transposeButton, "Transpose: Show the note transpose editor"},
        {&octaveButton, "Octave: Show the note octave editor"},
        {&newControllerButton, "New Controller: Create a new controller lane"},
    };

    for (const auto& [button, tooltip] : tooltips)
    {
        // The buttons leave the keyboard focus where it is, so a click on a tool does not take key
        // presses away from the editor in use. Their clicks all arrive in buttonClicked.
        button->setTooltip (tooltip);
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
        button->addListener (this);
    }

    horizontalScrollBar.addListener (this);
    verticalScrollBar.addListener (this);
    noteEditorView.addListener (this);
    noteEditorView.noteEditor.addListener (this);
    curveEditor.addListener (this);

    addAndMakeVisible (noteEditorView);
    addAndMakeVisible (timelineSection);
    addAndMakeVisible (rowHeaderSection);
    addAndMakeVisible (valueScale);
    addAndMakeVisible (resizableBar);
    addAndMakeVisible (horizontalScrollBar);
    addAndMakeVisible (verticalScrollBar);

    for (auto* button : {&zoomInHorizontalButton, &zoomOutHorizontalButton, &zoomInVerticalButton,
                         &zoomOutVerticalButton, &zoomToFitButton})
        addAndMakeVisible (button);

    for (auto* button : getToolButtons (false))
        addAndMakeVisible (button);

    for (auto* button : getToolButtons (true))
        addAndMakeVisible (button);

    addAndMakeVisible (sliderSection);

    for (auto* button : {&velocityButton, &chanceButton, &transposeButton, &octaveButton})
        addAndMakeVisible (button);

    addAndMakeVisible (newControllerButton);
    addAndMakeVisible (toolsLabel);
    // Added hidden, because the value lane is shown first and both lanes take up the same area.
    addChildComponent (curveSection);

    // This ends in resized, which returns at once while the component still has no height, so no
    // layout runs before the sections have their content.
    setVisibleParts (visibleParts);

    timelineSection.setContent (&timeline);
    curveSection.setContent (&curveEditor);
    sliderSection.setContent (&velocityEditor);
    rowHeaderSection.setContent (&verticalPiano);

    // Also sets activeEditor and the lane buttons, so that name, buttons and visible lane agree
    // from the start.
    showSliderEditor (0);
    installNoteEditorCommands();
}

PianoRoll::~PianoRoll()
{
    // A rename field that closes while its button goes away must not call back into a half-gone roll.
    for (auto* buttons : {&controllerButtons, &retiredButtons})
        for (auto* button : *buttons)
        {
            button->onTextChanged = nullptr;
            button->onRightClick = nullptr;
            button->removeListener (this);
        }

    // These are the roll's own members, but they are destroyed after this body has run and should
    // not call a listener that is already going away.
    noteEditorView.noteEditor.removeListener (this);
    noteEditorView.removeListener (this);
    horizontalScrollBar.removeListener (this);
    verticalScrollBar.removeListener (this);
}

// The three callbacks that take a lane index check it against the current lanes, because a menu
// can stay open while the phrase below it is replaced. All four end in lanesChanged when they have
// changed something.
void PianoRoll::installDefaultControllerCallbacks()
{
    onControllerRenamed = [this] (int laneIndex, juce::String name)
    {
        if (!juce::isPositiveAndBelow (laneIndex, sequence.getLanes().size()))
            return;

        sequence.getLanes().getReference (laneIndex).setName (name);
        lanesChanged();
    };

    onControllerDeleted = [this] (int laneIndex)
    {
        if (!juce::isPositiveAndBelow (laneIndex, sequence.getLanes().size()))
            return;

        // The lanes behind the removed one move down by one. If activeEditor then names an index
        // past the end, as "controller_2" does with two lanes left, restoreActiveEditor turns to
        // the first lane.
        sequence.getLanes().remove (laneIndex);
        lanesChanged();
    };

    onControllerAdded = [this] (LaneType type)
    {
        // Storing an empty lane over an existing one of the same type would wipe its points.
        if (hasLaneOfType (type))
            return;

        sequence.saveControllerLane (ControllerLane (type));
        lanesChanged();
    };

    onControllerTypeChanged = [this] (int laneIndex, LaneType type)
    {
        if (!juce::isPositiveAndBelow (laneIndex, sequence.getLanes().size()))
            return;

        sequence.getLanes().getReference (laneIndex).setType (type);
        lanesChanged();
    };
}

void PianoRoll::installNoteEditorCommands()
{
    auto& editor = noteEditorView.noteEditor;

    editor.onDoubleSpeed = [this]
    {
        // Twice the speed takes half the time, hence 0.5 here and 2 for half speed.
        sequence.scaleTime (0.5f);
        applyOwnEdit();
    };

    editor.onHalfSpeed = [this]
    {
        sequence.scaleTime (2.0f);
        applyOwnEdit();
    };

    editor.onLegato = [this]
    {
        sequence.makeLegato();
        applyOwnEdit();
    };
}

// For edits made directly on sequence rather than in a child editor. The children are reloaded
// from it first, so a listener that looks at them finds the edited phrase.
void PianoRoll::applyOwnEdit()
{
    sequence.sortAndUpdate();
    setSequence (sequence);
    notifySequenceChanged();
}

void PianoRoll::lanesChanged()
{
    sequence.sortAndUpdate();
    notifySequenceChanged();

    // Buttons always match the lanes, so no click can reach a lane that is gone.
    rebuildControllerButtons();
    // The number of buttons decides how many rows they need. The layout also ends in
    // restoreActiveEditor, which loads the shown curve again from the changed lanes.
    resized();
}

bool PianoRoll::hasLaneOfType (const LaneType& type) const
{
    for (const auto& lane : sequence.getLanes())
        if (sameKindAndChannel (lane.getType(), type.kind, type.number, type.channel))
            return true;

    return false;
}

// Gives the slider tools for false and the curve tools for true, in the order resized places them
// from left to right.
juce::Array<juce::Button*> PianoRoll::getToolButtons (bool curveTools)
{
    if (curveTools)
        return {&curveCursorButton, &curvePencilButton, &curveStepsButton};

    return {&sliderCursorButton, &sliderPencilButton, &sliderLineButton};
}

//==============================================================================
void PianoRoll::setState (juce::ValueTree newState)
{
    jassert (newState.isValid());

    // An invalid tree is not taken over; the settings below are then read from the tree already
    // held.
    if (newState.isValid())
        state = newState;

    // This sets the name and the buttons but does not switch lanes. The lane itself appears when
    // the next setSequence or resized calls restoreActiveEditor.
    setActiveEditor (state.getProperty (pianoRollIds::activeEditor, "velocity").toString());

    noteEditorView.noteEditor.setCursorMode ((int)state.getProperty (pianoRollIds::cursorMode, 1));
    cursorModeChanged();

    setSliderCursorMode ((int)state.getProperty (pianoRollIds::sliderCursorMode, 1));
    setControllerCursorMode ((int)state.getProperty (pianoRollIds::controllerCursorMode, 1));

    // The three editors share one grid length, so notes, curve points and value bars are worked on
    // at the same spacing.
    const auto grid = NoteLength::fromId ((int)state.getProperty (pianoRollIds::gridSize, -1));
    noteEditorView.noteEditor.setGridLength (grid);
    curveEditor.setGridLength (grid);
    velocityEditor.setGridLength (grid);
}

// The order matters: restoreActiveEditor reads the new lanes, updateLengths asks the note editor
// for a length it has only after its own setSequence, and resized needs the new number of
// controller buttons. Listeners are not notified from here, so an owner can load a phrase without
// getting it back as an edit.
void PianoRoll::setSequence (const MidiSequence& newSequence)
{
    sequence = newSequence;
    restoreActiveEditor();
    noteEditorView.noteEditor.setSequence (sequence);
    updateLengths();
    rebuildControllerButtons();
    resized();
}

// Takes the shown length from the note editor and hands it to the ruler and the curve, so a tick
// lies at the same place in all three. Call it after the note editor has its new phrase, or the
// old length is spread again.
void PianoRoll::updateLengths()
{
    const auto shown = noteEditorView.noteEditor.getLengthInTicks();
    timeline.setTimeSignatureAndLengths (sequence.getTimeSignature(), sequence.getLength(), shown);
    timeline.repaint();
    curveEditor.setLength (shown);
    curveEditor.repaint();
}

void PianoRoll::setLength (int ticks)
{
    // Setting the length it already has skips the sort and the reload of the notes.
    if (ticks == sequence.getLength())
        return;

    sequence.setLength (ticks);
    sequence.sortAndUpdate();
    noteEditorView.noteEditor.setSequence (sequence);

    // The curve keeps the note grid's scale: both span the shown length, which is whole bars.
    updateLengths();
}

void PianoRoll::setTimeSignature (TimeSignature newTimeSignature)
{
    sequence.setTimeSignature (newTimeSignature);
    sequence.sortAndUpdate();
    noteEditorView.noteEditor.setSequence (sequence);
    // The curve keeps its own copy of the signature, which would otherwise change only when a
    // controller lane is shown again.
    curveEditor.setTimeSignature (newTimeSignature);

    // Bars change width with the signature, so the ruler follows at once.
    updateLengths();
}

void PianoRoll::setRowRange (juce::Range<int> newRowRange)
{
    // Every reload of the window asks again; the same rows need no new layout nor paint of every note.
    if (newRowRange == noteEditorView.noteEditor.getRowRange() && newRowRange == verticalPiano.getRowRange())
        return;

    noteEditorView.noteEditor.setRowRange (newRowRange);
    verticalPiano.setRowRange (newRowRange);
    // Called by hand, because the framework calls resized for a change of size and here the rows
    // change while the size stays.
    noteEditorView.noteEditor.resized();
    noteEditorView.noteEditor.repaint();
    verticalPiano.repaint();
}

// Swaps only what the section shows. The built-in keyboard stays a member and goes on following
// setRowRange. Null is refused and leaves the present header in place.
void PianoRoll::setRowHeaderComponent (juce::Component* newRowHeader)
{
    jassert (newRowHeader != nullptr);

    if (newRowHeader == nullptr)
        return;

    rowHeaderSection.setContent (newRowHeader);
}

void PianoRoll::setCursorMode (int mode)
{
    noteEditorView.noteEditor.setCursorMode (mode);
    // Stores the mode by reading it back from the note editor, so the state holds what the editor
    // reports rather than what was asked for.
    cursorModeChanged();
}

int PianoRoll::getCursorMode() const { return noteEditorView.noteEditor.getCursorMode(); }

void PianoRoll::setPlayheadPosition (int tick)
{
    noteEditorView.noteEditor.setPlayheadPosition (tick);

    if (velocityEditor.isEnabled())
        velocityEditor.setPlayheadPosition (tick);

    curveSection.setPlayheadPosition (tick);
}

// The parts are bits: 1 is the ruler and 2 the lane area with its bar, scale and buttons, so 3
// shows both and 0 leaves the note grid without either.
void PianoRoll::setVisibleParts (int parts)
{
    visibleParts = parts;
    const auto lanesShown = (parts & 2) != 0;

    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&sliderSection, &resizableBar, &valueScale, &velocityButton,
                                                 &chanceButton, &transposeButton, &octaveButton})
        c->setVisible (lanesShown);

    // The curve is hidden here but never shown here. When lanes are on, the loop above has made
    // the value lane visible, and the resized below picks the right one of the two through
    // restoreActiveEditor.
    if (!lanesShown)
        curveSection.setVisible (false);

    timelineSection.setVisible ((parts & 1) != 0);
    resized();
}

// The header's width is where the main column begins, so the whole layout has to run again.
void PianoRoll::setWideRowHeader()
{
    rowHeaderWidth = 100;
    resized();
}

void PianoRoll::notifySequenceChanged()
{
    listeners.call ([this] (Listener& l) { l.sequenceChanged (this); });
}

void PianoRoll::addListener (Listener* l) { listeners.add (l); }

void PianoRoll::removeListener (Listener* l) { listeners.remove (l); }

//==============================================================================
void PianoRoll::setActiveEditor (const juce::String& laneName)
{
    // Records the name and sets the buttons to match, without changing which lane is visible;
    // showValueLane and showControllerLane do that.
    activeEditor = laneName;

    velocityButton.setToggleState (laneName == "velocity", juce::dontSendNotification);
    chanceButton.setToggleState (laneName == "chance", juce::dontSendNotification);
    transposeButton.setToggleState (laneName == "transpose", juce::dontSendNotification);
    octaveButton.setToggleState (laneName == "octave", juce::dontSendNotification);

    // For the four value lanes this is -1, which matches no button, so the controller buttons all
    // go off.
    const auto k = controllerIndexOf (laneName);

    for (int i = 0; i < controllerButtons.size(); ++i)
        controllerButtons[i]->setToggleState (i == k, juce::dontSendNotification);

    state.setProperty (pianoRollIds::activeEditor, laneName, nullptr);
    updateLaneToolButtons();
}

// Both sets of tools sit in the same place, so each follows the visibility of its own lane. Call
// this after the sections have been switched, or the tools of the previous lane stay.
void PianoRoll::updateLaneToolButtons()
{
    for (auto* button : getToolButtons (false))
        button->setVisible (sliderSection.isVisible());

    for (auto* button : getToolButtons (true))
        button->setVisible (curveSection.isVisible());
}

// Modes 0 to 3 index the names below. Any other mode still brings up the value lane but leaves
// activeEditor as it was.
void PianoRoll::showSliderEditor (int mode)
{
    showValueLane (mode);

    static constexpr const char* names[] = {"velocity", "chance", "transpose", "octave"};

    if (juce::isPositiveAndBelow (mode, (int)std::size (names)))
        setActiveEditor (names[mode]);
}

// Shows a value lane without touching activeEditor. restoreActiveEditor relies on this to show
// velocity while a missing controller lane stays the chosen one.
void PianoRoll::showValueLane (int mode)
{
    // With the lane area switched off neither lane is shown.
    const auto lanesShown = (visibleParts & 2) != 0;
    sliderSection.setVisible (lanesShown);
    curveSection.setVisible (false);

    // A key that was never stored reads as false, which means single values.
    const auto rangeFlag = [this] (const juce::Identifier& key)
    { return (bool)state.getProperty (key, false); };

    switch (mode)
    {
        case 0:
            velocityEditor.setSliderRangeMode (VelocityEditor::Velocity,
                                               rangeFlag (pianoRollIds::velocityRange));
            break;
        case 1:
            velocityEditor.setSliderRangeMode (VelocityEditor::Chance, false);
            break;
        case 2:
            velocityEditor.setSliderRangeMode (VelocityEditor::Transpose,
                                               rangeFlag (pianoRollIds::transposeRange));
            break;
        case 3:
            velocityEditor.setSliderRangeMode (VelocityEditor::Octave, rangeFlag (pianoRollIds::octaveRange));
            break;
        default:
            break;
    }

    // Read after the switch above, so the scale does not keep the range of the mode before.
    valueScale.valueRange = velocityEditor.getRowRange();
    valueScale.repaint();
    updateLaneToolButtons();
}

// The curve editor works on its own copy of the lane. Edits return through curveChanged, which
// finds the place to store them by the index in activeEditor, so the index given here must be the
// lane's place in the sequence.
void PianoRoll::showControllerLane (ControllerLane lane, int laneIndex)
{
    sliderSection.setVisible (false);
    curveSection.setVisible ((visibleParts & 2) != 0);

    curveEditor.setLane (std::move (lane));
    curveEditor.setTimeSignature (sequence.getTimeSignature());
    valueScale.valueRange = curveEditor.getRowRange();
    valueScale.repaint();

    // Comes last because it also updates the tool buttons, which go by the visibility set above.
    setActiveEditor (controllerPrefix + juce::String (laneIndex));
}

// Makes the visible lane match activeEditor again, reading controller lanes afresh from sequence.
// It runs at the end of each layout and on each new phrase, and so also decides which lane is
// visible after setVisibleParts.
void PianoRoll::restoreActiveEditor()
{
    if (activeEditor == "velocity")
        showSliderEditor (0);
    else if (activeEditor == "chance")
        showSliderEditor (1);
    else if (activeEditor == "transpose")
        showSliderEditor (2);
    else if (activeEditor == "octave")
        showSliderEditor (3);

    if (!activeEditor.startsWith (controllerPrefix))
        return;

    const auto& lanes = sequence.getLanes();
    const auto k = controllerIndexOf (activeEditor);

    // With two lanes, "controller_1" shows the second, while "controller_3" is past the end and
    // falls back to the first, which also renames activeEditor to "controller_0".
    if (juce::isPositiveAndBelow (k, lanes.size()))
        showControllerLane (lanes[k], k);
    else if (!lanes.isEmpty() && k >= lanes.size())
        showControllerLane (lanes[0], 0);
    else if (lanes.isEmpty())
    {
        // A curve of a lane that is gone would take edits that go nowhere, so the velocity lane
        // stands in; the chosen lane stays named, as the window opens on a phrase without lanes
        // and the one it then loads has the lane again.
        showValueLane (0);
        // Set by hand, because showValueLane leaves the lane buttons alone.
        velocityButton.setToggleState (true, juce::dontSendNotification);
    }
}

// Mode 1 is the cursor, 2 the pencil and 3 the line. Another value is still passed on and stored,
// but lights none of the three buttons.
void PianoRoll::setSliderCursorMode (int mode)
{
    velocityEditor.setCursorMode (mode);
    state.setProperty (pianoRollIds::sliderCursorMode, mode, nullptr);
    sliderCursorButton.setToggleState (mode == 1, juce::dontSendNotification);
    sliderPencilButton.setToggleState (mode == 2, juce::dontSendNotification);
    sliderLineButton.setToggleState (mode == 3, juce::dontSendNotification);
}

// Numbered like the slider modes, except that 3 draws steps.
void PianoRoll::setControllerCursorMode (int mode)
{
    curveEditor.setDrawMode (mode);
    state.setProperty (pianoRollIds::controllerCursorMode, mode, nullptr);
    curveCursorButton.setToggleState (mode == 1, juce::dontSendNotification);
    curvePencilButton.setToggleState (mode == 2, juce::dontSendNotification);
    curveStepsButton.setToggleState (mode == 3, juce::dontSendNotification);
}

//==============================================================================
void PianoRoll::retireControllerButtons()
{
    // A button may be the one whose rename or menu led here: it is taken out of the view now and
    // deleted once its callback has returned.
    for (auto* button : controllerButtons)
    {
        button->removeListener (this);
        removeChildComponent (button);
    }

    // removeAndReturn gives up the button without deleting it, so ownership passes to
    // retiredButtons and the object outlives the callback it may be running. Taking from the end
    // avoids shifting the rest.
    while (!controllerButtons.isEmpty())
        retiredButtons.add (controllerButtons.removeAndReturn (controllerButtons.size() - 1));

    // The message thread gets to this after the present callback has returned. The safe pointer is
    // null if the roll has been deleted by then, in which case its own arrays have already freed
    // the buttons.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<PianoRoll> (this)]
        {
            if (safe != nullptr)
                safe->retiredButtons.clear();
        });
}

// Makes one button for each lane in lane order, which is what lets a button's index be used as a
// lane index elsewhere. Callers follow it with resized, since new buttons have no bounds yet.
void PianoRoll::rebuildControllerButtons()
{
    retireControllerButtons();

    for (const auto& lane : sequence.getLanes())
    {
        auto* button = controllerButtons.add (new BetterTextButton());
        addAndMakeVisible (button);
        button->setButtonText (lane.getDisplayName());
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
        button->addListener (this);
        button->setTooltip (
            "Controller Editor: Show the controller curve editor. Right click for more options.");
        // Handlers get the button and look up its index when they run, so none of them holds an
        // index from the time the button was made.
        button->onRightClick = [this] (BetterTextButton* b) { showControllerMenu (b); };
        button->onTextChanged = [this] (BetterTextButton* b, juce::String text)
        { handleControllerRenamed (b, text); };
    }

    // The new buttons start switched off, so the one for the active lane is lit again here.
    const auto k = controllerIndexOf (activeEditor);

    for (int i = 0; i < controllerButtons.size(); ++i)
        controllerButtons[i]->setToggleState (i == k, juce::dontSendNotification);
}

// Controller 7 reads "7: Volume", with the table's "(coarse)" cut off; controller 3 has no name
// there and reads "3: -".
juce::String PianoRoll::getControllerItemText (int controllerNumber)
{
    // Unnamed controllers have no name at all in the framework's table.
    const auto* standard = juce::MidiMessage::getControllerName (controllerNumber);
    auto name = juce::String (standard != nullptr ? standard : "").replace (" (coarse)", "");

    if (name.isEmpty())
        name = "-";

    return juce::String (controllerNumber) + ": " + name;
}

// Builds the tree of channels and controllers for a new lane (null type) or for changing an
// existing one. Types that already have a lane are greyed out, except the current one, which is
// ticked and stays enabled.
juce::PopupMenu PianoRoll::createControllerTypeMenu (const LaneType* currentType) const
{
    juce::Array<LaneType> used;

    for (const auto& lane : sequence.getLanes())
        used.add (lane.getType());

    const auto isCurrent = [currentType] (int kind, int number, int channel)
    { return currentType != nullptr && sameKindAndChannel (*currentType, kind, number, channel); };

    const auto isUsed = [&used] (int kind, int number, int channel)
    {
        for (const auto& type : used)
            if (sameKindAndChannel (type, kind, number, channel))
                return true;

        return false;
    };

    const auto addTypeItem =
        [&] (juce::PopupMenu& menu, int kind, int number, int channel, const juce::String& text)
    {
        const auto ticked = isCurrent (kind, number, channel);
        // Packs channel and number into one id for decodeControllerTypeId to take apart:
        // controller 7 on channel 2 is 2007, and pitch bend on channel 2 is 2200.
        const auto id = channel * 1000 + (kind == ControllerLane::PitchBend ? pitchBendNumber : number);
        menu.addItem (id, text, ticked || !isUsed (kind, number, channel), ticked);
    };

    juce::PopupMenu menu;

    for (int channel = 1; channel <= 16; ++channel)
    {
        juce::PopupMenu channelMenu;
        addTypeItem (channelMenu, ControllerLane::PitchBend, 0, channel, "Pitch Bend");

        // Four submenus of 32 controllers each, from "0-31" to "96-127".
        for (int first = 0; first < 128; first += 32)
        {
            juce::PopupMenu block;

            for (int number = first; number < first + 32; ++number)
                addTypeItem (block, ControllerLane::ControllerChange, number, channel,
                             getControllerItemText (number));

            channelMenu.addSubMenu (juce::String (first) + "-" + juce::String (first + 31), block, true);
        }

        menu.addSubMenu ("Channel " + juce::String (channel), channelMenu);
    }

    return menu;
}

// Delete and the type items come back as ids to handleControllerMenuResult, while Rename, Send
// MIDI Learn and Copy To carry their own actions. An index without a lane gives an empty menu.
juce::PopupMenu PianoRoll::createControllerMenu (int laneIndex)
{
    juce::PopupMenu menu;
    const auto& lanes = sequence.getLanes();

    if (!juce::isPositiveAndBelow (laneIndex, lanes.size()))
        return menu;

    const auto type = lanes[laneIndex].getType();
    // The actions run after this method has returned, when the roll may be gone. They also hold
    // lane indices instead of buttons, because buttons are replaced on each rebuild.
    const juce::Component::SafePointer<PianoRoll> safe (this);

    menu.addSubMenu ("Set Controller", createControllerTypeMenu (&type));
    menu.addItem (deleteLaneId, "Delete");
    menu.addItem ("Rename",
                  [safe, laneIndex]
                  {
                      if (safe != nullptr
                          && juce::isPositiveAndBelow (laneIndex, safe->controllerButtons.size()))
                          safe->controllerButtons[laneIndex]->showEditor();
                  });

    // A lane of another kind, such as pitch bend, ends its menu here: the learn message and the
    // copy targets below are for controller changes.
    if (type.kind != ControllerLane::ControllerChange)
        return menu;

    menu.addItem ("Send MIDI Learn",
                  [safe, laneIndex]
                  {
                      if (safe != nullptr)
                          safe->sendMidiLearn (laneIndex);
                  });

    juce::PopupMenu copyTo;

    // Offers the other controller change lanes as targets, under the titles on their buttons where
    // there is one.
    for (int j = 0; j < lanes.size(); ++j)
    {
        if (j == laneIndex || lanes[j].getType().kind != ControllerLane::ControllerChange)
            continue;

        const auto text = juce::isPositiveAndBelow (j, controllerButtons.size())
                              ? controllerButtons[j]->getButtonText()
                              : lanes[j].getDisplayName();
        copyTo.addItem (text,
                        [safe, laneIndex, j]
                        {
                            if (safe != nullptr)
                                safe->copyControllerPoints (laneIndex, j);
                        });
    }

    // Counted before the submenu is moved away on the next line. Without targets the entry is
    // shown greyed out.
    const auto hasTargets = copyTo.getNumItems() > 0;
    menu.addSubMenu ("Copy To", std::move (copyTo), hasTargets);
    return menu;
}

// Each of these editors can have a menu of its own open, so all of them are asked besides the
// roll's.
bool PianoRoll::isMenuUnderWay() const
{
    return menus.isMenuUnderWay() || noteEditorView.noteEditor.isMenuUnderWay()
           || curveEditor.isMenuUnderWay() || velocityEditor.isMenuUnderWay();
}

void PianoRoll::showControllerMenu (BetterTextButton* button)
{
    // The index is fixed when the menu opens. A rebuild during that time retires the button, so
    // the result handler gets the index, not the button, and checks it again.
    const auto laneIndex = controllerButtons.indexOf (button);

    if (laneIndex < 0)
        return;

    menus.show (createControllerMenu (laneIndex),
                juce::PopupMenu::Options().withTargetComponent (button).withParentComponent (this),
                [safe = juce::Component::SafePointer<PianoRoll> (this), laneIndex] (int result)
                {
                    if (safe != nullptr)
                        safe->handleControllerMenuResult (laneIndex, result);
                });
}

// Reverses the packing of createControllerTypeMenu: 2007 is controller 7 on channel 2, and 2200
// its pitch bend. A dismissed menu (0) and the delete id (5, channel 0) are refused, as are
// numbers from 128 up other than the pitch bend one; type is then left untouched.
bool PianoRoll::decodeControllerTypeId (int menuId, LaneType& type)
{
    const auto channel = menuId / 1000;
    const auto number = menuId % 1000;

    if (menuId <= 0 || channel < 1 || channel > 16 || (number > 127 && number != pitchBendNumber))
        return false;

    if (number == pitchBendNumber)
        type = LaneType (ControllerLane::PitchBend, 0, channel);
    else
        type = LaneType (ControllerLane::ControllerChange, number, channel);

    return true;
}

void PianoRoll::handleNewControllerChoice (int menuId)
{
    LaneType type;

    if (!decodeControllerTypeId (menuId, type))
        return;

    // Names the index just past the last lane, where the new one is expected: "controller_2" when
    // there are two. This has to come before the callback, whose lanesChanged lays out the roll
    // and shows whatever lane activeEditor names.
    setActiveEditor (controllerPrefix + juce::String (sequence.getLanes().size()));
    onControllerAdded (type);
}

// Zero means the menu was dismissed. The lane index is checked again because the lanes may have
// changed while the menu was open.
void PianoRoll::handleControllerMenuResult (int laneIndex, int menuId)
{
    if (menuId <= 0 || !juce::isPositiveAndBelow (laneIndex, sequence.getLanes().size()))
        return;

    if (menuId == deleteLaneId)
    {
        onControllerDeleted (laneIndex);
        return;
    }

    LaneType type;

    if (!decodeControllerTypeId (menuId, type))
        return;

    // The lane's own (ticked) type changes nothing: the decoded type has no name to keep.
    const auto& current = sequence.getLanes().getReference (laneIndex).getType();

    if (sameKindAndChannel (current, type.kind, type.number, type.channel))
        return;

    onControllerTypeChanged (laneIndex, type);
}

void PianoRoll::handleControllerRenamed (BetterTextButton* button, juce::String name)
{
    // A retired button is no longer in the array and gives -1, so a rename that finishes after a
    // rebuild is dropped instead of landing on another lane.
    const auto laneIndex = controllerButtons.indexOf (button);

    if (!juce::isPositiveAndBelow (laneIndex, sequence.getLanes().size()))
        return;

    // The field starts with the shown title, which for generated names and channels above 1 is not
    // the stored name: reporting it back unchanged (Escape, or Return without typing) would store
    // the title as the name and double its channel suffix.
    if (name == sequence.getLanes().getReference (laneIndex).getDisplayName())
    {
        // Nothing is stored on this path, so no rebuild takes the field away; it is closed here if
        // it is still open.
        if (button->getRenameLabel().isVisible())
            button->endRename (false, true);

        return;
    }

    onControllerRenamed (laneIndex, name);
}

// Sends one controller message to the listeners so that a receiver in learn mode can pick up the
// lane's controller.
void PianoRoll::sendMidiLearn (int laneIndex)
{
    if (!juce::isPositiveAndBelow (laneIndex, sequence.getLanes().size()))
        return;

    const auto type = sequence.getLanes().getReference (laneIndex).getType();

    if (type.kind != ControllerLane::ControllerChange)
        return;

    // The status byte carries channels as 0 to 15, one less than the lane's: channel 2 with
    // controller 7 gives the bytes 0xb1, 7 and 64. The limit and the mask keep the channel and the
    // number within their bits.
    const juce::MidiMessage message (0xb0 + juce::jlimit (0, 15, type.channel - 1), type.number & 0x7f, 64);
    listeners.call ([&message] (Listener& l) { l.sendMidiMessage (message); });
}

void PianoRoll::copyControllerPoints (int sourceLane, int destinationLane)
{
    sequence.copyLanePoints (sourceLane, destinationLane);
    notifySequenceChanged();
    // Loads the shown lane again, as it may be the one that has just received the points.
    restoreActiveEditor();
}

//==============================================================================
void PianoRoll::paint (juce::Graphics& g)
{
    // Each area is filled one pixel beyond its component, which leaves a thin rim of the panel
    // colour around the grid and the lane. The curve needs no fill of its own, having the same
    // bounds as the value lane.
    g.setColour (findColour (ThemeColourIds::panelColourId));
    g.fillRect (noteEditorView.getBounds().expanded (1));
    g.fillRect (sliderSection.getBounds().expanded (1));
}

void PianoRoll::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    if (height == 0)
        return;

    // Four buttons to a row, counting the one for a new controller: three lanes fit in one row,
    // and the fourth lane starts a second.
    const auto rows = controllerButtons.size() / 4 + 1;
    const auto lanesShown = (visibleParts & 2) != 0;

    // At height 600 the bar may move between 100 and 430. The inner maximum keeps the upper limit
    // from dropping below the lower one when the height is under 270.
    resizableBar.setLimits (100, juce::jmax (height - 170, 100));

    // A drag moves only the bar: the lane keeps its bottom edge and its top follows the bar.
    const auto laneHeight =
        resizableBar.getHeight() == 0 ? 130 : sliderSection.getBottom() - resizableBar.getBottom() - 1;

    // The main column lies right of the row header and leaves 20 pixels for the vertical scroll
    // bar. With a header of 100, a width of 800 and a height of 600, one row of controller buttons
    // leaves it 680 by 570.
    const juce::Rectangle<int> column (rowHeaderWidth, 0,
                                       juce::jmax (0, juce::jmax (0, width - rowHeaderWidth) - 20),
                                       juce::jmax (0, height - (rows * 20 + 10)));

    juce::FlexBox zoomRow;
    zoomRow.flexDirection = juce::FlexBox::Direction::row;
    zoomRow.items.add (juce::FlexItem (horizontalScrollBar).withFlex (1.0f));
    zoomRow.items.add (juce::FlexItem (zoomOutHorizontalButton).withWidth (20.0f));
    zoomRow.items.add (juce::FlexItem (zoomInHorizontalButton).withWidth (20.0f));

    juce::FlexBox laneRow;
    laneRow.flexDirection = juce::FlexBox::Direction::row;

    for (auto* button : {&velocityButton, &chanceButton, &transposeButton, &octaveButton})
        laneRow.items.add (juce::FlexItem (*button).withFlex (1.0f));

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.items.add (juce::FlexItem (timelineSection).withHeight (30.0f).withMargin ({0.0f, 1.0f, 0.0f, 1.0f}));
    box.items.add (juce::FlexItem (noteEditorView).withFlex (1.0f).withMargin (1.0f));

    // Without lanes their two items are left out, and the note grid, the column's one flexible
    // item, takes the space.
    if (lanesShown)
        box.items.add (juce::FlexItem (sliderSection)
                           .withHeight ((float)laneHeight)
                           .withMargin ({5.0f, 1.0f, 0.0f, 1.0f}));

    box.items.add (juce::FlexItem (zoomRow).withHeight (20.0f).withMargin ({1.0f, 0.0f, 5.0f, 0.0f}));

    if (lanesShown)
        box.items.add (juce::FlexItem (laneRow).withHeight (20.0f));

    box.performLayout (column);

    juce::Grid grid;
    grid.templateColumns = {
        juce::Grid::TrackInfo (juce::Grid::Fr (1)), juce::Grid::TrackInfo (juce::Grid::Fr (1)),
        juce::Grid::TrackInfo (juce::Grid::Fr (1)), juce::Grid::TrackInfo (juce::Grid::Fr (1))};

    for (int i = 0; i < rows; ++i)
        grid.templateRows.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));

    for (auto* button : controllerButtons)
        grid.items.add (juce::GridItem (*button));

    grid.items.add (juce::GridItem (newControllerButton));
    // The button rows begin 10 pixels below the column and fill exactly the height that was kept
    // free for them.
    grid.performLayout ({rowHeaderWidth, column.getHeight() + 10, column.getWidth(), rows * 20});
    // The grid stretches each item over a quarter of the width; this one is cut back to a small
    // square button.
    newControllerButton.setSize (20, newControllerButton.getHeight());

    const auto view = noteEditorView.getBounds();
    // Takes its top and height from the note view, so that the keys stay level with the rows they
    // belong to.
    rowHeaderSection.setBounds (0, view.getY(), juce::jmax (0, rowHeaderWidth), view.getHeight());

    const auto lane = sliderSection.getBounds();
    valueScale.setBounds (0, lane.getY() - 1, juce::jmax (0, rowHeaderWidth),
                          juce::jmax (0, lane.getHeight() + 2));
    toolsLabel.setBounds (0, lane.getY(), 80, 20);

    // Both sets get the same positions, as updateLaneToolButtons shows the set that belongs to the
    // visible lane.
    for (auto curveTools : {false, true})
    {
        int x = 0;

        for (auto* button : getToolButtons (curveTools))
        {
            button->setBounds (x, lane.getY() + 20, 20, 20);
            x += 20;
        }
    }

    juce::FlexBox side;
    side.flexDirection = juce::FlexBox::Direction::column;
    side.items.add (juce::FlexItem (verticalScrollBar).withFlex (1.0f));

    for (auto* button : {&zoomOutVerticalButton, &zoomInVerticalButton, &zoomToFitButton})
        side.items.add (juce::FlexItem (*button).withHeight (20.0f));

    // Reaches down to the lower edge of the horizontal scroll bar, beyond the note view's own
    // bottom.
    side.performLayout (juce::Rectangle<int> (view.getRight() + 1, view.getY(), 20,
                                              horizontalScrollBar.getBottom() - view.getY()));

    // With the view's margin of 1 and the lane's of 5, the lane starts one pixel below this bar.
    // That is the 1 subtracted in the lane height above, so a layout without a drag leaves the
    // height as it was.
    resizableBar.setBounds (view.getX(), view.getBottom(), view.getWidth(), 5);
    curveSection.setBounds (lane);

    // Has to follow the layout: the first call refreshes the buttons for the name held, and the
    // second shows the lane itself, which may change that name if its index has no lane.
    setActiveEditor (activeEditor);
    restoreActiveEditor();
}

//==============================================================================
void PianoRoll::noteEditorChanged (NoteEditor*, int)
{
    // Every noteEditorChanged follows a commit, which has synced the note editor's phrase; the
    // lanes are the piano roll's own (the note editor's may be older).
    auto edited = noteEditorView.noteEditor.getCommittedSequence();
    // After the swap the edited copy has the roll's lanes and sequence the note editor's older
    // ones, so sequence is not fit for use until it is replaced two lines below.
    edited.getLanes().swapWith (sequence.getLanes());
    edited.sortAndUpdate();
    sequence = std::move (edited);
    notifySequenceChanged();
    updateLengths();
}

// The note editor is where the grid is chosen; the other two editors follow it here. The id is
// stored so that setState can rebuild the length with NoteLength::fromId.
void PianoRoll::gridSizeChanged (NoteEditor*)
{
    const auto grid = noteEditorView.noteEditor.getGridLength();
    state.setProperty (pianoRollIds::gridSize, grid.getId(), nullptr);
    curveEditor.setGridLength (grid);
    velocityEditor.setGridLength (grid);
    curveEditor.repaint();
    velocityEditor.repaint();
}

void PianoRoll::cursorModeChanged (NoteEditor*) { cursorModeChanged(); }

void PianoRoll::cursorModeChanged()
{
    state.setProperty (pianoRollIds::cursorMode, noteEditorView.noteEditor.getCursorMode(), nullptr);
}

// Passes a drag of the roll's bars on to the view's own bars, notifying at once so that the view
// scrolls along. The opposite direction is viewChanged, which updates silently and so ends the
// loop between the two.
void PianoRoll::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    if (bar == &horizontalScrollBar)
        noteEditorView.getHorizontalScrollBar().setCurrentRangeStart (newRangeStart,
                                                                      juce::sendNotificationSync);
    else if (bar == &verticalScrollBar)
        noteEditorView.getVerticalScrollBar().setCurrentRangeStart (newRangeStart,
                                                                    juce::sendNotificationSync);
}

void PianoRoll::viewChanged (ScrollableNoteEditor*)
{
    const auto mirror = [] (juce::ScrollBar& own, juce::ScrollBar& viewBar)
    {
        // The limits go first, because a scroll bar fits its current range into them; with old
        // limits a range further out would be cut.
        if (own.getRangeLimit() != viewBar.getRangeLimit())
            own.setRangeLimits (viewBar.getRangeLimit(), juce::dontSendNotification);

        own.setCurrentRange (viewBar.getCurrentRange(), juce::dontSendNotification);
    };

    mirror (horizontalScrollBar, noteEditorView.getHorizontalScrollBar());
    mirror (verticalScrollBar, noteEditorView.getVerticalScrollBar());
}

// Finds the action by comparing addresses with the fixed buttons. Controller buttons come last, as
// they are made at run time and can be known only by their place in the array.
void PianoRoll::buttonClicked (juce::Button* button)
{
    auto& view = noteEditorView;

    if (button == &velocityButton)
        showSliderEditor (0);
    else if (button == &chanceButton)
        showSliderEditor (1);
    else if (button == &transposeButton)
        showSliderEditor (2);
    else if (button == &octaveButton)
        showSliderEditor (3);
    else if (button == &zoomInHorizontalButton)
        view.zoomInHorizontally();
    else if (button == &zoomOutHorizontalButton)
        view.zoomOutHorizontally();
    else if (button == &zoomInVerticalButton)
        view.zoomInVertically();
    else if (button == &zoomOutVerticalButton)
        view.zoomOutVertically();
    else if (button == &zoomToFitButton)
        view.resetZoomAndFit();
    else if (button == &sliderCursorButton)
        setSliderCursorMode (1);
    else if (button == &sliderPencilButton)
        setSliderCursorMode (2);
    else if (button == &sliderLineButton)
        setSliderCursorMode (3);
    else if (button == &curveCursorButton)
        setControllerCursorMode (1);
    else if (button == &curvePencilButton)
        setControllerCursorMode (2);
    else if (button == &curveStepsButton)
        setControllerCursorMode (3);
    else if (button == &newControllerButton)
        menus.show (
            createControllerTypeMenu (nullptr),
            juce::PopupMenu::Options().withTargetComponent (&newControllerButton).withParentComponent (this),
            [safe = juce::Component::SafePointer<PianoRoll> (this)] (int result)
            {
                // A dismissed menu arrives here as 0, which decodeControllerTypeId refuses.
                if (safe != nullptr)
                    safe->handleNewControllerChoice (result);
            });
    else if (auto* controllerButton = dynamic_cast<BetterTextButton*> (button))
    {
        const auto laneIndex = controllerButtons.indexOf (controllerButton);

        // Checked against the lanes as well as the buttons, so a button that is not in the array
        // (-1) shows nothing.
        if (juce::isPositiveAndBelow (laneIndex, sequence.getLanes().size()))
            showControllerLane (sequence.getLanes()[laneIndex], laneIndex);
    }
}

void PianoRoll::curveChanged (CurveEditor*)
{
    const auto lane = curveEditor.getLane();
    const auto& type = lane.getType();
    auto& lanes = sequence.getLanes();
    const auto k = controllerIndexOf (activeEditor);

    // The shown lane is stored by its own index, as two lanes may share one type; a curve left
    // over from a lane that is gone adds nothing.
    if (!juce::isPositiveAndBelow (k, lanes.size())
        || !sameKindAndChannel (lanes[k].getType(), type.kind, type.number, type.channel))
        return;

    // Stores the lane as a whole, with all its points, since the curve editor has been working on
    // a copy.
    lanes.set (k, lane);
    sequence.sortAndUpdate();

    // The grid counts the lanes in its shown length, which the value lane, the ruler and the
    // curve follow: a point past the last bar lengthens them all.
    auto& grid = noteEditorView.noteEditor;
    // Taken before setLanes, which may lengthen the grid; afterwards the old length could no
    // longer be compared.
    const auto shownBefore = grid.getLengthInTicks();
    grid.setLanes (lanes);

    // The value lane's own size has not changed, so it is told by hand to place its contents for
    // the new length.
    if (grid.getLengthInTicks() != shownBefore)
        velocityEditor.resized();

    notifySequenceChanged();
    updateLengths();
}
} // namespace mirel
