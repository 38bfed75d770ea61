/*
 * Edits the phrases, the row list and the controller types, which phrases refer to by index and
 * which therefore have to change together. An undoable edit takes a ScopedWrite, opens one
 * transaction and performs its actions in it, with applyToEveryPhrase adding one action per
 * phrase, so a single undo takes back the whole edit. Setters and restore methods store their data
 * directly, without an undo step. Methods call each other while holding the write, so ScopedWrite
 * has to allow nesting.
 */
#include "phrases/PhraseManager.h"

#include "RiffloomIds.h"
#include "phrases/actions/UndoableChangeController.h"
#include "phrases/actions/UndoableDeleteController.h"
#include "phrases/actions/UndoableDeleteRow.h"
#include "phrases/actions/UndoableMoveRow.h"
#include "phrases/actions/UndoableNewController.h"
#include "phrases/actions/UndoableNewRow.h"
#include "phrases/actions/UndoableUpdateSequence.h"

namespace
{
// The number matters only for controller changes: two pitch bend types on channel 1 match even
// with different numbers. The name is not compared, so a renamed type still finds its lanes.
bool isSameLane (const mirel::ControllerLane::LaneType& a, const mirel::ControllerLane::LaneType& b)
{
    return a.kind == b.kind && a.channel == b.channel
           && (a.kind != mirel::ControllerLane::ControllerChange || a.number == b.number);
}

int indexOfType (const juce::Array<mirel::ControllerLane::LaneType>& types,
                 const mirel::ControllerLane::LaneType& type)
{
    for (int i = 0; i < types.size(); ++i)
        if (isSameLane (types.getReference (i), type))
            return i;

    return -1;
}

/** Gives the phrase an empty lane of a listed type it lacks, before the first lane whose type comes
    later in the list, so the phrase's lanes stay in the order of the controller types. */
void addMissingLane (mirel::MidiSequence& phrase, const juce::Array<mirel::ControllerLane::LaneType>& types,
                     int typeIndex)
{
    const auto& type = types.getReference (typeIndex);

    // A phrase that has the lane already keeps it with its points.
    if (PhraseManager::findLaneOfType (phrase, type) >= 0)
        return;

    auto& lanes = phrase.getLanes();
    int insertAt = lanes.size();

    // Walking backwards, the last hit is the lowest index. With listed types A, B, C and lanes A,
    // C, adding B finds C at lane 1 and inserts there. A lane of an unlisted type gives -1 and is
    // passed over; with no hit the new lane goes to the end.
    for (int i = lanes.size(); --i >= 0;)
        if (indexOfType (types, lanes.getReference (i).getType()) > typeIndex)
            insertAt = i;

    lanes.insert (insertAt, mirel::ControllerLane (type));
}
} // namespace

PhraseManager::PhraseManager (juce::int64 randomSeed)
    : AdvancedSequenceManager (randomSeed)
{
    // Published before the phrases are filled, because createDefaultPhrase builds their lanes from
    // this list.
    controllerTypes.publish (juce::Array<LaneType> (LaneType{mirel::ControllerLane::PitchBend, -1, 1},
                                                    LaneType{mirel::ControllerLane::ControllerChange, 1, 1}));

    for (int i = 0; i < getNumSequences(); ++i)
        setSequence (i, createDefaultPhrase(), this);
}

PhraseManager::~PhraseManager() = default;

// Nine rows in all: pitch rows with the values 0 to 7, then one of type All.
PhraseManager::RowList PhraseManager::createDefaultRows()
{
    RowList defaults;

    for (int value = 0; value < 8; ++value)
    {
        RowSettings row;
        row.type = (int)RowTriggerType::Pitch;
        row.value = value;
        defaults.add (row);
    }

    RowSettings all;
    all.type = (int)RowTriggerType::All;
    defaults.add (all);
    return defaults;
}

//==============================================================================
void PhraseManager::editPhrase (int index, mirel::MidiSequence phrase, void* source)
{
    const ScopedWrite write (*this);
    if (!juce::isPositiveAndBelow (index, getNumSequences()))
        return;

    // Taken before the edit, so the undo title carries the name the phrase had until now.
    const auto title = getPhraseTitle ("Edit phrase", index);
    undoManager.beginNewTransaction();
    undoManager.perform (new UndoableUpdateSequence (*this, index, std::move (phrase), source), title);
}

void PhraseManager::editCurrentPhrase (mirel::MidiSequence phrase, void* source)
{
    editPhrase (getCurrentIndex(), std::move (phrase), source);
}

void PhraseManager::clearPhrase (int index) { editPhrase (index, createDefaultPhrase(), nullptr); }

void PhraseManager::renamePhrase (int index, const juce::String& name)
{
    const ScopedWrite write (*this);
    if (!juce::isPositiveAndBelow (index, getNumSequences()))
        return;

    // The name is part of the sequence, so a rename changes a copy and stores it as a whole phrase
    // update, undone like any other edit.
    auto renamed = getSequence (index);
    renamed.setName (name);

    const auto title = getPhraseTitle ("Rename phrase", index);
    undoManager.beginNewTransaction();
    undoManager.perform (new UndoableUpdateSequence (*this, index, std::move (renamed), this), title);
}

void PhraseManager::movePhraseRight (int index)
{
    const ScopedWrite write (*this);
    // The last phrase has no right neighbour: of 4 phrases, only indices 0 to 2 can move.
    if (!juce::isPositiveAndBelow (index, getNumSequences() - 1))
        return;

    // Both copies are taken before either is stored, so neither phrase is lost.
    auto left = getSequence (index);
    auto right = getSequence (index + 1);

    undoManager.beginNewTransaction();
    undoManager.perform (new UndoableUpdateSequence (*this, index, std::move (right), this));
    // Second action of the same transaction, so one undo puts both phrases back.
    undoManager.perform (new UndoableUpdateSequence (*this, index + 1, std::move (left), this),
                         "Change phrase order");
}

void PhraseManager::movePhraseLeft (int index)
{
    const ScopedWrite write (*this);
    // The same swap seen from the left neighbour. Index 0 has none, and an index past the end is
    // refused by movePhraseRight.
    if (index > 0)
        movePhraseRight (index - 1);
}

juce::String PhraseManager::getPhraseTitle (const juce::String& prefix, int index) const
{
    // Numbers count from 1 here: index 2 named Intro gives "Edit phrase 3 (Intro)", and an unnamed
    // phrase gets no brackets.
    auto title = prefix + " " + juce::String (index + 1);
    const auto name = getSequenceName (index);

    if (name.isNotEmpty())
        title << " (" << name << ")";

    return title;
}

mirel::MidiSequence PhraseManager::createDefaultPhrase() const
{
    mirel::MidiSequence phrase;
    phrase.setLength (mirel::MidiSequence::defaultLength);

    // Appended rather than saved by type, so lane i always belongs to controller type i.
    juce::Array<mirel::ControllerLane> lanes;

    {
        // The inner block ends the read of the published types before the phrase is put together.
        const ScopedControllerTypesRead types (controllerTypes);

        for (const auto& type : *types)
            lanes.add (mirel::ControllerLane (type));
    }

    phrase.appendLanes (lanes);
    phrase.sortAndUpdate();
    return phrase;
}

// Expects the caller to hold the write and to have begun the transaction, since it begins none
// itself. The change gets a copy, and the stored phrase is replaced only through the undo action.
// A given name is set only after an action was performed.
void PhraseManager::applyToEveryPhrase (const std::function<void (mirel::MidiSequence&)>& change,
                                        const juce::String& nameWhenPerformed)
{
    for (int i = 0; i < getNumSequences(); ++i)
    {
        auto phrase = getSequence (i);
        change (phrase);

        if (undoManager.perform (new UndoableUpdateSequence (*this, i, std::move (phrase), this))
            && nameWhenPerformed.isNotEmpty())
            undoManager.setCurrentTransactionName (nameWhenPerformed);
    }
}

//==============================================================================
bool PhraseManager::createRow()
{
    const ScopedWrite write (*this);
    if (getNumRows() >= maxRows)
        return false;

    undoManager.beginNewTransaction ("Create new row");
    return undoManager.perform (new UndoableNewRow (*this, 1));
}

void PhraseManager::createRows (int wanted)
{
    const ScopedWrite write (*this);
    // `wanted` is the total, not the number to add: with 9 rows, asking for 12 adds 3. It is
    // limited to maxRows, and a total at or below the present one removes nothing.
    const auto count = juce::jmin (wanted, maxRows) - getNumRows();

    if (count <= 0)
        return;

    undoManager.beginNewTransaction ("Create multiple rows");
    undoManager.perform (new UndoableNewRow (*this, count));
}

void PhraseManager::deleteRow (int row)
{
    const ScopedWrite write (*this);
    if (!juce::isPositiveAndBelow (row, getNumRows()))
        return;

    undoManager.beginNewTransaction ("Delete row");
    undoManager.perform (new UndoableDeleteRow (*this, row));
    // Every phrase drops the same index within the transaction that removes the row's settings, so
    // undo brings both back together.
    applyToEveryPhrase ([row] (mirel::MidiSequence& phrase) { phrase.deleteRow (row); });
}

void PhraseManager::moveRow (int from, int to)
{
    const ScopedWrite write (*this);
    const auto numRows = getNumRows();

    // Refused before a transaction begins, so a move that changes nothing leaves no undo step.
    if (from == to || !juce::isPositiveAndBelow (from, numRows) || !juce::isPositiveAndBelow (to, numRows))
        return;

    undoManager.beginNewTransaction ("Change row order");
    undoManager.perform (new UndoableMoveRow (*this, from, to));
    applyToEveryPhrase ([from, to] (mirel::MidiSequence& phrase) { phrase.moveRow (from, to); });
}

PhraseManager::RowList PhraseManager::getRows() const { return rows.get(); }

int PhraseManager::getNumRows() const { return readRows()->size(); }

RowSettings PhraseManager::getRow (int row) const
{
    // The range check and the read use the same list, even if a new one is published in between.
    // An index out of range gives default settings.
    const auto current = readRows();
    return juce::isPositiveAndBelow (row, current->size()) ? current->getReference (row) : RowSettings();
}

void PhraseManager::setRow (int row, const RowSettings& settings)
{
    const ScopedWrite write (*this);
    // Changes a copy and publishes it whole. The write is held from copy to publication, so no
    // other writer's change gets lost in between.
    auto list = getRows();

    if (!juce::isPositiveAndBelow (row, list.size()))
        return;

    list.set (row, settings);
    setRows (std::move (list));
}

void PhraseManager::setRows (RowList newRows)
{
    const ScopedWrite write (*this);
    rows.publish (std::move (newRows));
}

void PhraseManager::restoreRows (const juce::ValueTree& rowsTree)
{
    const ScopedWrite write (*this);
    // Starts from the current rows, so whatever listFromValueTree leaves alone stays as it was.
    auto list = getRows();
    RowSettings::listFromValueTree (list, rowsTree);

    // The editors and importers stop at maxRows: more come only from damaged or made-up input.
    if (list.size() > maxRows)
    {
        juce::Logger::writeToLog ("Left out " + juce::String (list.size() - maxRows)
                                  + " stored rows past the " + juce::String (maxRows) + " there can be");
        // The first maxRows rows stay, and the surplus is cut from the end.
        list.removeRange (maxRows, list.size() - maxRows);
    }

    setRows (std::move (list));
}

//==============================================================================
bool PhraseManager::createController (const LaneType& type)
{
    const ScopedWrite write (*this);
    const auto types = getControllerTypes();

    // Phrases may lack lanes of listed types (presets written that way): those get one, while
    // the lanes other phrases hold of the type keep their points.
    if (const auto listed = indexOfType (types, type); listed >= 0)
    {
        undoManager.beginNewTransaction ("Create new controller");
        applyToEveryPhrase ([&types, listed] (mirel::MidiSequence& phrase)
                            { addMissingLane (phrase, types, listed); });
        // False when no phrase update was recorded in the new transaction.
        return undoManager.getNumActionsInCurrentTransaction() > 0;
    }

    undoManager.beginNewTransaction ("Create new controller");

    // Appended, never saved over a lane of the same kind: that would wipe its points.
    applyToEveryPhrase ([&type] (mirel::MidiSequence& phrase)
                        { phrase.appendLanes ({mirel::ControllerLane (type)}); });

    // The type is listed after the phrases have their lanes, in the same transaction; the result
    // is that of this last action alone.
    return undoManager.perform (new UndoableNewController (*this, type));
}

// Searches by what the lane controls, because a phrase may lack lanes and its lane index then
// differs from the type's. The first match wins; -1 means there is none.
int PhraseManager::findLaneOfType (const mirel::MidiSequence& phrase, const LaneType& type)
{
    const auto& lanes = phrase.getLanes();

    for (int i = 0; i < lanes.size(); ++i)
        if (isSameLane (lanes.getReference (i).getType(), type))
            return i;

    return -1;
}

void PhraseManager::renameController (int index, const juce::String& name)
{
    const ScopedWrite write (*this);
    // Begun without a name: applyToEveryPhrase sets it once a phrase update has been performed.
    undoManager.beginNewTransaction();
    applyToEveryPhrase (
        [index, &name] (mirel::MidiSequence& phrase)
        {
            if (juce::isPositiveAndBelow (index, phrase.getLanes().size()))
                phrase.getLanes().getReference (index).setName (name);
        },
        "Rename controller");

    // Starts from the listed type, so its kind, channel and number stay and only the name changes.
    auto renamed = getControllerTypes()[index];
    renamed.name = name;
    undoManager.perform (new UndoableChangeController (*this, index, renamed));
}

bool PhraseManager::deleteController (int index)
{
    const ScopedWrite write (*this);
    undoManager.beginNewTransaction ("Delete controller");
    applyToEveryPhrase (
        [index] (mirel::MidiSequence& phrase)
        {
            // The lane is picked by position, and a phrase with too few lanes keeps what it has.
            if (juce::isPositiveAndBelow (index, phrase.getLanes().size()))
            {
                phrase.getLanes().remove (index);
                phrase.sortAndUpdate();
            }
        });

    return undoManager.perform (new UndoableDeleteController (*this, index));
}

void PhraseManager::changeControllerType (int index, const LaneType& type)
{
    const ScopedWrite write (*this);
    undoManager.beginNewTransaction ("Change controller type");
    // Lanes first, then the listed type, both in one transaction, so undo returns them together.
    applyToEveryPhrase ([index, &type] (mirel::MidiSequence& phrase)
                        { phrase.setControllerType (index, type); });
    undoManager.perform (new UndoableChangeController (*this, index, type));
}

void PhraseManager::setControllerTypes (juce::Array<LaneType> types)
{
    const ScopedWrite write (*this);
    // Published before the callback, so a listener that reads the types finds the new list. The
    // callback runs with the write still held.
    controllerTypes.publish (std::move (types));

    if (onControllerTypesChanged)
        onControllerTypesChanged();
}

juce::ValueTree PhraseManager::writeControllerTypes() const
{
    juce::ValueTree tree (RiffloomIds::Controllers::controllerTypes);
    // Held through the loop, so the whole tree comes from one published list.
    const ScopedControllerTypesRead types (controllerTypes);

    for (const auto& type : *types)
        tree.appendChild (type.toValueTree(), nullptr);

    return tree;
}

void PhraseManager::readControllerTypes (const juce::ValueTree& tree)
{
    const ScopedWrite write (*this);
    juce::Array<LaneType> types;

    // A tree of another type leaves the list empty, and that empty list is still published in
    // place of the old types.
    if (tree.hasType (RiffloomIds::Controllers::controllerTypes))
    {
        for (const auto& child : tree)
        {
            LaneType type;
            type.fromValueTree (child);
            types.add (type);
        }
    }

    // Unlike setControllerTypes, this does not call onControllerTypesChanged.
    controllerTypes.publish (std::move (types));
}

//==============================================================================
void PhraseManager::undo()
{
    const ScopedWrite write (*this);
    // Listeners are told only when the undo manager reports that a step was undone; redo works the
    // same way.
    if (undoManager.undo())
        sendCurrentSequenceChanged();
}

void PhraseManager::redo()
{
    const ScopedWrite write (*this);
    if (undoManager.redo())
        sendCurrentSequenceChanged();
}

bool PhraseManager::canUndo() const { return undoManager.canUndo(); }

bool PhraseManager::canRedo() const { return undoManager.canRedo(); }

void PhraseManager::clearUndoHistory()
{
    const ScopedWrite write (*this);
    undoManager.clearUndoHistory();
}

void PhraseManager::restorePhrases (juce::Array<mirel::MidiSequence>& newPhrases, void* source)
{
    const ScopedWrite write (*this);
    // The recorded steps belong to the phrases about to be replaced, and the new ones are stored
    // without undo actions.
    clearUndoHistory();

    // With 3 phrases given, index 3 and later get a default-constructed sequence, not
    // createDefaultPhrase, so no old phrase survives. Phrases beyond the last index are dropped.
    for (int i = 0; i < getNumSequences(); ++i)
        setSequence (i,
                     i < newPhrases.size() ? std::move (newPhrases.getReference (i)) : mirel::MidiSequence(),
                     source);

    // The stored elements were moved from, so the caller gets an empty array back rather than
    // hollow phrases.
    newPhrases.clear();
}
