#include "processor/Riffloom2AudioProcessor.h"

#include "RiffloomIds.h"

// Saving and restoring the state tree: phrases, rows, settings trees and version-1 imports.

namespace
{
int clampPhraseIndex (int index) noexcept
{
    return juce::jlimit (0, Riffloom2AudioProcessor::numPhrases - 1, index);
}

/** The notes of a stored phrase as its text was read, kept with its "notes" node until the phrase is
    read: a long phrase's hundreds of thousands of note nodes are never built. */
struct ReadNotes : juce::ReferenceCountedObject
{
    juce::Array<mirel::SequenceNote> notes;
};

// No attribute has this name: the reader refuses names with blanks.
const juce::Identifier readNotesProperty ("read notes");

ReadNotes* getReadNotes (const juce::ValueTree& notesTree)
{
    return dynamic_cast<ReadNotes*> (notesTree.getProperty (readNotesProperty).getObject());
}

/** A phrase's notes written into a host chunk or preset one note node at a time: a long phrase's
    note nodes would take hundreds of megabytes at once. */
struct NotesToWrite : tarnwick::ChildrenWrittenLater
{
    explicit NotesToWrite (juce::Array<mirel::SequenceNote>&& notesToWrite)
        : notes (std::move (notesToWrite))
    {
    }

    int getNumChildren() const override { return notes.size(); }
    juce::ValueTree makeChild (int index) const override { return notes.getReference (index).toValueTree(); }

    const juce::Array<mirel::SequenceNote> notes;
};

/** The phrase's "sequence" tree; for the text writer its notes are made as they are written. */
juce::ValueTree makePhraseTree (const mirel::MidiSequence& phrase, bool notesWrittenLater)
{
    if (!notesWrittenLater || phrase.getNumNotes() == 0)
        return phrase.toValueTree();

    auto withoutNotes = phrase;
    auto notes = std::move (withoutNotes.getNotes());
    withoutNotes.getNotes().clear();
    auto tree = withoutNotes.toValueTree();

    juce::ValueTree notesTree (mirel::ids::notes);
    notesTree.setProperty (tarnwick::ChildrenWrittenLater::property, new NotesToWrite (std::move (notes)),
                           nullptr);
    tree.addChild (notesTree, 0, nullptr);
    return tree;
}

} // namespace

void Riffloom2AudioProcessor::restoreKeySignature (const KeySignature& key)
{
    {
        const juce::SpinLock::ScopedLockType lock (keySignatureLock);

        if (key.root == keySignature.root && key.scale == keySignature.scale)
            return;

        keySignature = key;
    }

    sharedKeySignature.set (key);

    // Notes snapped to the old key would not be released by note-offs snapped to the new one.
    pendingOutputReset = 2;
}

bool Riffloom2AudioProcessor::keepsStatePart (juce::ValueTree& parent, juce::ValueTree& element)
{
    namespace ids = RiffloomIds::State;

    // Their readers take them as they are, and every save writes them anew from the model.
    const auto isReadWhole = [] (const juce::ValueTree& part)
    {
        return part.hasType (RiffloomIds::Rows::riffloomRows)
               || part.hasType (RiffloomIds::Controllers::controllerTypes) || part.hasType (ids::sequences);
    };

    const auto part = getStatePart (parent, element);

    if (part == element)
    {
        if (isReadWhole (part))
            return true;

        // The containers below are made anew: only their children are read.
        if (!part.hasType (ids::playback) && !part.hasType (ids::generation) && !part.hasType (ids::settings))
            return false;

        element.removeAllProperties (nullptr);
        return true;
    }

    if (part != parent)
        // The settings trees hold properties only.
        return !part.hasType (ids::settings);

    // One child per phrase, in phrase order; more are never read.
    if (part.hasType (ids::sequences))
        return parent.getNumChildren() < numPhrases;

    if (isReadWhole (part))
        return true;

    const auto& type = element.getType();
    const auto isKnown =
        part.hasType (ids::playback)     ? type == RiffloomIds::Keys::keySignature || type == ids::swing
        : part.hasType (ids::generation) ? type == ids::generation
                                         : type == ids::pianoRoll || type == ids::editorSettings;

    // The first of each.
    return isKnown && !parent.getChildWithName (type).isValid();
}

bool Riffloom2AudioProcessor::takesStatePartChildren (const juce::ValueTree& element)
{
    const auto phrase = element.getParent();
    const auto sequences = phrase.getParent();
    return element.hasType (mirel::ids::notes) && phrase.hasType (mirel::ids::sequence)
           && sequences.hasType (RiffloomIds::State::sequences)
           && !sequences.getParent().getParent().isValid();
}

void Riffloom2AudioProcessor::takeStatePartChild (juce::ValueTree& element,
                                                  const tarnwick::OutsideXmlReader::TakenChild& child)
{
    auto* read = getReadNotes (element);

    if (read == nullptr)
    {
        read = new ReadNotes();
        element.setProperty (readNotesProperty, read, nullptr);
    }

    // As SequenceNote::fromValueTree reads the note's tree.
    mirel::SequenceNote::Stored stored;

    const auto readAll = [&stored, &child] (int from, bool ofMods)
    {
        for (int i = 0; i < child.getNumAttributes (from); ++i)
            stored.read (child.getAttributeName (from, i), child.getIntAttribute (from, i), ofMods);
    };

    if (child.getType (0) == mirel::ids::note)
    {
        readAll (0, false);

        if (const auto mods = child.findChild (0, mirel::ids::mods); mods >= 0)
        {
            stored.hasMods = true;
            readAll (mods, true);
        }
    }

    read->notes.add (mirel::SequenceNote::fromStored (stored));
}

void Riffloom2AudioProcessor::stripNonPresetState (juce::ValueTree& stateCopy, bool)
{
    for (const auto& type : {RiffloomIds::State::playback, RiffloomIds::State::settings})
        stateCopy.removeChild (stateCopy.getChildWithName (type), nullptr);
}

void Riffloom2AudioProcessor::saveStateToTree (bool, bool)
{
    namespace ids = RiffloomIds::State;

    {
        // The phrases, rows and controller types are read as one: a host save on its own thread
        // must not see a row move or a controller edit of the message thread half done. Lock
        // order: the frame's state lock, then this one.
        const PhraseManager::ScopedWrite write (phraseManager);
        writeSequences();
        putChildAtPath (RowSettings::listToValueTree (phraseManager.getRows()), {});
        putChildAtPath (phraseManager.writeControllerTypes(), {});
    }

    putChildAtPath (getKeySignature().toValueTree(), ids::playback.toString());
    putChildAtPath (pianoRollSettingsSnapshot.get(), ids::settings.toString());
    putChildAtPath (editorSettingsSnapshot.get(), ids::settings.toString());
    putChildAtPath (generationSettingsSnapshot.get(), ids::generation.toString());

    juce::ValueTree swingTree (ids::swing);
    swingTree.setProperty (ids::rate, swing.getRate(), nullptr);
    putChildAtPath (swingTree, ids::playback.toString());
}

void Riffloom2AudioProcessor::rememberGlobalParameters (bool, bool)
{
    for (const auto* id : globalParameterIds)
        globalParameterCache.setValue (id, parameters.getParameter (id)->getValue());
}

void Riffloom2AudioProcessor::stateSaved (bool, bool) {}

void Riffloom2AudioProcessor::loadStateFromTree (bool forPreset, bool)
{
    namespace ids = RiffloomIds::State;

    // A restore on the host's thread is one write of the phrase manager's, so an edit on the
    // message thread never interleaves with it.
    const PhraseManager::ScopedWrite write (phraseManager);

    if (forPreset)
    {
        for (const auto* id : globalParameterIds)
            setLoadedParameterValue (*parameters.getParameter (id),
                                     (float)globalParameterCache.getDoubleValue (id, 0.0));

        globalParameterCache.clear();
    }
    else
    {
        // A ping asked for before the restore (a program the host selected first) is about a
        // project that the restored one replaces.
        hostPingRequested = false;

        auto key = getKeySignature();
        key.fromValueTree (getChildAtPath ("playback > key_signature"));
        restoreKeySignature (key);

        swing.setRate ((int)getChildAtPath ("playback > swing").getProperty (ids::rate, 2));

        // Copies, not the nodes themselves: a later save writes the state tree from the host's
        // thread, which must never touch a tree the editor is writing.
        pianoRollSettings = getChildAtPath ("settings > piano_roll").createCopy();
        editorSettings = getChildAtPath ("settings > editor_settings").createCopy();
    }

    phraseManager.readControllerTypes (getChildAtPath (RiffloomIds::Controllers::controllerTypes.toString()));
    phraseManager.restoreRows (getChildAtPath (RiffloomIds::Rows::riffloomRows.toString()));
    readSequences();
    phraseManager.clearUndoHistory();

    const auto storedGeneration = getChildAtPath ("generation > generation");

    if (storedGeneration.getNumChildren() > 0)
        generationSettings = storedGeneration;
    else
        generationSettings.removeAllChildren (nullptr);

    updateGenerationSettings();

    // The state keeps what the settings became, not the children they were taken from.
    putChildAtPath (generationSettings, ids::generation.toString());
}

juce::ValueTree Riffloom2AudioProcessor::getChildAtPath (const juce::String& path)
{
    if (path.trim().isEmpty())
        return {};

    auto node = getStateTree();

    for (const auto& segment : juce::StringArray::fromTokens (path, ">", {}))
    {
        const juce::Identifier type (segment.trim());
        auto child = node.getChildWithName (type);

        if (!child.isValid())
        {
            child = juce::ValueTree (type);
            node.appendChild (child, nullptr);
        }

        node = child;
    }

    return node;
}

void Riffloom2AudioProcessor::putChildAtPath (const juce::ValueTree& tree, const juce::String& path)
{
    auto parent = path.trim().isEmpty() ? getStateTree() : getChildAtPath (path);
    auto child = parent.getChildWithName (tree.getType());

    if (!child.isValid())
    {
        child = juce::ValueTree (tree.getType());
        parent.appendChild (child, nullptr);
    }

    // After a host restore the settings trees are these very nodes; copying a node onto
    // itself would first remove its children.
    if (child != tree)
        child.copyPropertiesAndChildrenFrom (tree, nullptr);
}

void Riffloom2AudioProcessor::writeSequences()
{
    namespace ids = RiffloomIds::State;

    juce::ValueTree sequences (ids::sequences);
    sequences.setProperty (ids::current, phraseManager.getCurrentIndex(), nullptr);

    const auto defaultTree = phraseManager.createDefaultPhrase().toValueTree();
    const auto defaultControllers = defaultTree.getChildWithName (mirel::ids::controllers);

    for (int i = 0; i < numPhrases; ++i)
    {
        auto tree = makePhraseTree (phraseManager.getSequence (i), savesForTextWriter());

        if (tree.isEquivalentTo (defaultTree))
        {
            sequences.appendChild (juce::ValueTree (mirel::ids::sequence), nullptr);
            continue;
        }

        const auto controllers = tree.getChildWithName (mirel::ids::controllers);

        if (defaultControllers.isValid() && controllers.isEquivalentTo (defaultControllers))
            tree.removeChild (controllers, nullptr);

        sequences.appendChild (tree, nullptr);
    }

    // In place of the stored node rather than copied into it: the largest phrases make hundreds
    // of megabytes of nodes, and a copy of them would be held beside them.
    auto state = getStateTree();
    const auto stored = state.indexOf (state.getChildWithName (ids::sequences));

    if (stored >= 0)
        state.removeChild (stored, nullptr);

    state.addChild (sequences, stored, nullptr);
}

void Riffloom2AudioProcessor::readSequences()
{
    namespace ids = RiffloomIds::State;

    auto sequences = getChildAtPath (ids::sequences.toString());
    const auto defaultPhrase = phraseManager.createDefaultPhrase();
    const auto defaultControllers = defaultPhrase.toValueTree().getChildWithName (mirel::ids::controllers);

    juce::Array<mirel::MidiSequence> phrases;
    auto velocityRange = false, transposeRange = false, octaveRange = false;

    for (auto child : sequences)
    {
        if (!child.hasType (mirel::ids::sequence) || !child.hasProperty (mirel::ids::length))
        {
            phrases.add (defaultPhrase);
            continue;
        }

        if (defaultControllers.isValid() && !child.getChildWithName (mirel::ids::controllers).isValid())
            child.appendChild (defaultControllers.createCopy(), nullptr);

        // Notes and points that exactly repeat others are kept: the Brush paints a second note over
        // one a stroke passes and each copy draws its chance, velocity, transpose and octave for
        // itself; a step drawn at the level before it leaves two equal points.
        auto* read = getReadNotes (child.getChildWithName (mirel::ids::notes));
        phrases.add (read != nullptr ? mirel::MidiSequence::fromValueTree (child, std::move (read->notes))
                                     : mirel::MidiSequence::fromValueTree (child));

        for (const auto& note : phrases.getReference (phrases.size() - 1).getNotes())
        {
            velocityRange = velocityRange || note.velocityMin != note.velocityMax;
            transposeRange = transposeRange || note.transposeMin != note.transposeMax;
            octaveRange = octaveRange || note.octaveMin != note.octaveMax;
        }
    }

    pianoRollSettings.setProperty (ids::velocityRange, velocityRange, nullptr);
    pianoRollSettings.setProperty (ids::transposeRange, transposeRange, nullptr);
    pianoRollSettings.setProperty (ids::octaveRange, octaveRange, nullptr);

    phraseManager.restorePhrases (phrases, nullptr);

    // Every save writes the phrases anew from the model: kept here, the stored ones would only be
    // copied along with the state tree at every save.
    sequences.removeAllChildren (nullptr);

    // Outside input: a stored index beyond the twelve phrases selects the nearest one.
    phraseManager.setCurrentIndex (clampPhraseIndex ((int)sequences.getProperty (ids::current, 0)));
}

void Riffloom2AudioProcessor::updateGenerationSettings()
{
    namespace ids = RiffloomIds::State;

    juce::ValueTree rebuilt (ids::generation);
    const auto defaultPhrase = phraseManager.createDefaultPhrase();

    for (const auto& lane : defaultPhrase.getLanes())
    {
        juce::ValueTree child (RiffloomIds::Generation::ccGenerator);

        if (generationSettings.getNumChildren() > 0)
        {
            child = generationSettings.getChild (0);
            generationSettings.removeChild (0, nullptr);
        }

        child.setProperty (ids::laneName, lane.getDisplayName(), nullptr);
        child.setProperty (ids::laneKind, lane.getType().kind, nullptr);
        rebuilt.appendChild (child, nullptr);
    }

    generationSettings = rebuilt;
}

void Riffloom2AudioProcessor::importVersion1Preset (Version1Preset preset)
{
    if (!preset.valid)
    {
        toasts.showError ("Not a valid Riffloom v1 preset");
        return;
    }

    // Every lane of the file keeps its type, even two lanes of one controller, which
    // creating the types one by one would refuse.
    juce::Array<mirel::ControllerLane::LaneType> types;

    if (!preset.phrases.isEmpty())
        for (const auto& lane : preset.phrases.getReference (0).getLanes())
            types.add (lane.getType());

    phraseManager.setControllerTypes (types);
    phraseManager.restorePhrases (preset.phrases, nullptr);
    phraseManager.setRows (preset.rows);
    parameters.getParameter (RiffloomIds::Parameters::inputFill)
        ->setValueNotifyingHost (preset.fill ? 1.0f : 0.0f);
    pingHost();
}
