#pragma once

#include "phrases/RowSettings.h"

#include <juce_data_structures/juce_data_structures.h>
#include <mirel_lib/mirel_lib.h>

#include <functional>

/**
    The product's phrase store: the twelve phrases and their players (the base), the row list of the
    phrase editor, the controller types (one lane of every phrase per type, in lane order) and the undo
    history through which every structural edit is made as one named transaction.

    Phrase edits, renames and moves, row creation, deletion and moves and controller-type edits are
    undoable; a row's own settings are written straight into the row list with setRow, without undo.
    An edit that changes nothing leaves no trace in the history.

    Threads. Everything here runs on the message thread (or the one thread that owns a temporary
    instance), and so do the listener calls it causes. The audio thread reads the row list only
    through readRows(), an immutable snapshot that no edit changes under it; see also the lock order
    of mirel::AdvancedSequenceManager.
*/
class PhraseManager : public mirel::AdvancedSequenceManager
{
public:
    using RowList = juce::Array<RowSettings>;
    using LaneType = mirel::ControllerLane::LaneType;
    using ScopedRowRead = mirel::SharedSnapshot<RowList>::ScopedRead;

    /** Twelve default phrases (one empty lane per default controller type), the default rows and the
        default controller types. The seed feeds the renderings' random draws. */
    explicit PhraseManager (juce::int64 randomSeed = juce::Time::currentTimeMillis());
    ~PhraseManager() override;

    //==============================================================================
    /** Transaction "Edit phrase n" (with " (name)" when the stored phrase has a name). */
    void editPhrase (int index, mirel::MidiSequence phrase, void* source);
    void editCurrentPhrase (mirel::MidiSequence phrase, void* source);

    /** editPhrase with createDefaultPhrase and no source. */
    void clearPhrase (int index);

    /** Transaction "Rename phrase n (old name)". */
    void renamePhrase (int index, const juce::String& name);

    /** Swap a phrase with its neighbour; transaction "Change phrase order". Refused at the ends. */
    void movePhraseRight (int index);
    void movePhraseLeft (int index);

    /** prefix, a blank and index + 1, then " (name)" when the stored phrase has a name. */
    juce::String getPhraseTitle (const juce::String& prefix, int index) const;

    /** An empty phrase of 3840 ticks with one empty lane per controller type, in list order. Any
        thread but the audio thread. */
    mirel::MidiSequence createDefaultPhrase() const;

    //==============================================================================
    /** The most rows there can be: a phrase renders rows 0 to 126 (row 127 never sounds), so a row
        beyond those could hold notes but never play them. */
    static constexpr int maxRows = mirel::MidiSequence::numRows - 1;

    /** Transaction "Create new row". Returns whether a row was added; refused at maxRows. */
    bool createRow();

    /** Adds rows until there are wanted ones (at most maxRows); transaction "Create multiple rows".
        Nothing when there are already enough. */
    void createRows (int wanted);

    /** Removes the row and renumbers the notes above it in every phrase; transaction "Delete row".
        A row outside the list is ignored. */
    void deleteRow (int row);

    /** Moves row from to position to and renumbers the notes of every phrase the same way;
        transaction "Change row order". Ignored when they are equal or outside the list. */
    void moveRow (int from, int to);

    RowList getRows() const;
    int getNumRows() const;

    /** The row's settings; a default row for a number beyond the list. */
    RowSettings getRow (int row) const;

    /** Writes one row's settings, without undo and without telling the listeners (the row settings
        pop-up). A row outside the list is ignored. */
    void setRow (int row, const RowSettings& settings);

    /** Replaces the whole row list, without undo (state load, version-1 import). */
    void setRows (RowList newRows);

    /** Replaces the row list from a "riffloom_rows" tree, without undo; an invalid tree changes nothing.
        Rows past maxRows are left out, with a log line. */
    void restoreRows (const juce::ValueTree& rowsTree);

    /** Pins the current row list for the audio thread: lock-free, no allocation; keep it only for
        the block. */
    ScopedRowRead readRows() const { return ScopedRowRead (rows); }

    //==============================================================================
    /** Adds an empty lane of the type to every phrase; transaction "Create new controller". A type
        whose kind, channel and (for controllers) number is already in the list is not listed twice:
        only the phrases without a lane of it get an empty one, placed in the order of the controller
        types, and no existing lane or point is touched. Returns whether anything was added. */
    bool createController (const LaneType& type);

    /** The index of the phrase's lane of that kind, channel and (for controllers) number; -1 when
        it has none. Names do not count. */
    static int findLaneOfType (const mirel::MidiSequence& phrase, const LaneType& type);

    /** Names lane index of every phrase and the controller type; transaction "Rename controller". */
    void renameController (int index, const juce::String& name);

    /** Removes lane index from every phrase and the controller type; transaction "Delete controller".
        Returns whether the type was removed. */
    bool deleteController (int index);

    /** Gives lane index of every phrase (values converted between controller and pitch bend) and the
        controller type a new type; transaction "Change controller type". */
    void changeControllerType (int index, const LaneType& type);

    /** A copy of the controller types. Published as one immutable list, so a host save on its own
        thread reads them (writeControllerTypes, createDefaultPhrase) while the message thread
        edits them. */
    juce::Array<LaneType> getControllerTypes() const { return controllerTypes.get(); }

    /** Replaces the controller types without undo and calls onControllerTypesChanged. The version-1
        import uses it (before restorePhrases) so that every lane of the file keeps its type, even
        two lanes of one controller. */
    void setControllerTypes (juce::Array<LaneType> types);

    /** The "controller_types" tree. Any thread. */
    juce::ValueTree writeControllerTypes() const;

    /** Replaces the controller types from a "controller_types" tree; a tree of another type leaves
        the list empty. Does not call onControllerTypesChanged. */
    void readControllerTypes (const juce::ValueTree& tree);

    /** Called after the controller types changed by an edit, its undo or setControllerTypes. */
    std::function<void()> onControllerTypesChanged;

    //==============================================================================
    /** Undo or redo one transaction; the listeners then hear the current index with no source. */
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    void clearUndoHistory();
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    /** Clears the history and stores the twelve phrases (a plain new phrase for every missing
        entry) with source; empties the array. State loads use it. */
    void restorePhrases (juce::Array<mirel::MidiSequence>& newPhrases, void* source);

private:
    static RowList createDefaultRows();
    void applyToEveryPhrase (const std::function<void (mirel::MidiSequence&)>& change,
                             const juce::String& nameWhenPerformed = {});

    mirel::SharedSnapshot<RowList> rows{createDefaultRows()};
    juce::UndoManager undoManager{30000, 30};
    using ScopedControllerTypesRead = mirel::SharedSnapshot<juce::Array<LaneType>>::ScopedRead;
    mirel::SharedSnapshot<juce::Array<LaneType>> controllerTypes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhraseManager)
};
