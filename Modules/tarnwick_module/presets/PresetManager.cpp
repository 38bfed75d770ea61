/*
 * Keeps the presets found in the factory and user folders as a tree and a flat list, and loads and
 * saves them through the owning processor. A scan builds a new tree, takes each file's listing
 * from the process-wide index, sorts and numbers the presets, then swaps tree and list in together
 * under listLock. A load runs under the processor's state lock; telling the host and dropping an
 * unreadable preset wait until that lock is released. A save fixes its text first, asks for a
 * file, writes it and rescans, so the new file gets a number. scanLock is taken before listLock.
 */
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <sys/stat.h>
#endif

namespace tarnwick
{
namespace
{
    // Makes a node type out of a folder name: "Bass Pads" gives "f_bass_pads". The scan and
    // getPresetMenu() both find folder nodes by this type, so both must build it here.
    juce::Identifier folderNodeType (const juce::String& folderName)
    {
        return "f_" + folderName.replace (" ", "_").toLowerCase();
    }

    /** Presets before folders, "Initial Patch" before everything; names by code point. */
    struct PresetNodeComparator
    {
        // A negative result puts a first. The tests run from the strongest rule to the weakest,
        // each reached only when the one before it sees no difference.
        static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
        {
            const auto aIsInitial = a[ids::name].toString() == texts::initialPatch;
            const auto bIsInitial = b[ids::name].toString() == texts::initialPatch;

            if (aIsInitial != bIsInitial)
                return aIsInitial ? -1 : 1;

            const auto aIsPreset = a.hasType (ids::preset);
            const auto bIsPreset = b.hasType (ids::preset);

            if (aIsPreset != bIsPreset)
                return aIsPreset ? -1 : 1;

            // Both nodes are of the same kind by now, so a's kind picks the property for the two
            // of them.
            const auto& key = aIsPreset ? ids::name : ids::folderName;
            return a[key].toString().compare (b[key].toString());
        }
    };

    // No path is set: applyPreset() takes a record with an empty path for the default state and
    // opens no file for it.
    juce::ValueTree makeInitialPatchNode()
    {
        juce::ValueTree node (ids::preset);
        node.setProperty (ids::name, texts::initialPatch, nullptr);
        node.setProperty (ids::author, product::maker, nullptr);
        node.setProperty (ids::factory, true, nullptr);
        node.setProperty (ids::description, texts::initialPatchDescription, nullptr);
        node.setProperty (ids::categories, texts::initialPatchCategories, nullptr);
        return node;
    }

    /** Whether a file may be opened: a regular file (a link to one is fine) of a sane size. A FIFO
        or a device would block the read or never end. */
    bool isReadablePresetFile (const juce::File& file, const juce::String& what)
    {
        // A missing file gives no reason and passes; loading it then yields an empty text, which
        // the caller has to cope with.
        const auto reason = PresetIndex::findReasonNotToOpen (file, what);

        if (reason.isNotEmpty())
            juce::Logger::writeToLog (reason);

        return reason.isEmpty();
    }

    /** Why a listed preset's file gave no preset now, worded for the user. */
    juce::String describeUnreadablePreset (const juce::File& file)
    {
        // The file is looked at afresh, after the read has failed, so the answer describes it as
        // it is now. The tests go from missing to unopenable to too large; what is left is a file
        // that opens but holds no usable state.
        if (!file.exists())
            return "the file is missing";

        if (file.isDirectory() || !file.hasReadAccess())
            return "the file cannot be opened";

        if (file.getSize() > PresetManager::maxPresetFileSize)
            return "the file is larger than " + PresetManager::describeMaxPresetFileSize();

        return "the file is not a valid preset";
    }

    /** Takes the preset node with that path out of the tree; its folder stays, as in a scan. */
    bool removePresetNode (juce::ValueTree node, const juce::String& path)
    {
        // A ValueTree is a handle to shared data, so removing a child here changes the caller's
        // tree although the node is passed by value.
        for (auto child : node)
        {
            if (!child.hasType (ids::preset))
            {
                if (removePresetNode (child, path))
                    return true;
            }
            else if (child[ids::path].toString() == path)
            {
                // The loop must end here, since the child list it walks has just changed.
                node.removeChild (child, nullptr);
                return true;
            }
        }

        return false;
    }

    /** What tells two folders apart even across file systems: device and inode. */
    std::pair<juce::uint64, juce::uint64> getFolderIdentity (const juce::File& folder)
    {
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
        // stat() follows links, so a link and the folder it points to give the same pair. That is
        // what lets the walk notice a cycle.
        struct stat info;

        if (::stat (folder.getFullPathName().toRawUTF8(), &info) == 0)
            return {static_cast<juce::uint64> (info.st_dev), static_cast<juce::uint64> (info.st_ino)};

        // The pair {0, 0} stands for "not known"; collectPresetFiles() skips its check for it.
        return {0, 0};
#else
        // There is no device number here, so the file identifier alone tells the folders apart.
        return {0, folder.getFileIdentifier()};
#endif
    }
} // namespace

juce::String PresetManager::describeMaxPresetFileSize()
{
    // Whole megabytes by integer division: a limit of 10485760 bytes would read "10 MB", and a
    // remainder is dropped.
    return juce::String (maxPresetFileSize / (1024 * 1024)) + " MB";
}

// Gives an invalid tree when the file is refused, so callers test isValid() before they use the
// result. The type of the root is not checked here; applyPreset() does that.
juce::ValueTree PresetManager::readPresetTree (const juce::File& file)
{
    if (!isReadablePresetFile (file, "preset"))
        return {};

    return processor.readStateTree (file.loadFileAsString());
}

PresetManager::PresetManager (TarnwickProcessor& owner, std::function<void (juce::ValueTree&)>& hook,
                              ToastManager* toastManager, const FrameLocations& locations)
    : folders (getPresetFolders (product::name, locations))
    , stateType (getStateTreeType (product::name))
    , processor (owner)
    , parameters (owner.getValueTreeState())
    , toasts (toastManager)
    , stateHook (hook)
    , presets (ids::presets)
    , saveFileChooser ([this] (const juce::File& start, std::function<void (const juce::File&)> completion)
                       { launchSaveDialog (start, std::move (completion)); })
{
    // Without a scan the list stays empty, and getFirstPreset() below hands back the current
    // preset unchanged. After a scan it is program 0, "Initial Patch".
    if (!locations.temporaryProcessor)
        rescanPresets();

    setCurrentPreset (getFirstPreset());
}

PresetManager::~PresetManager() = default;

PresetFolders PresetManager::getPresetFolders (const juce::String& productName,
                                               const FrameLocations& locations)
{
    return {locations.getUserProductFolder (productName).getChildFile (files::presetsFolder),
            locations.getCommonProductFolder (productName).getChildFile (files::presetsFolder)};
}

//==============================================================================
void PresetManager::rescanPresets()
{
    // Held from the first folder read to the publishing, so two scans, or a scan and
    // dropUnreadablePreset(), cannot overwrite each other's tree with an older one.
    const juce::ScopedLock scanning (scanLock);

    // The files are read without the list lock, so the host's program calls never wait for a scan.
    juce::ValueTree newTree (ids::presets);
    // The factory root goes in first because numbers are given in tree order: its "Initial Patch"
    // thereby becomes program 0 and user presets follow the factory ones.
    newTree.appendChild (scanPresetFolder (folders.factory, texts::factoryRoot), nullptr);
    newTree.appendChild (scanPresetFolder (folders.user, texts::userRoot), nullptr);
    publishPresets (newTree);
}

// Callers hold scanLock. The new tree is complete and numbered before the lock is taken, so
// readers see either the old tree and list or the new ones, not a mix.
void PresetManager::publishPresets (const juce::ValueTree& newTree)
{
    juce::Array<PresetRecord> newList;
    // This writes the numbers into the nodes, which is why it comes before the tree is shared.
    indexPresetNodes (newTree, newList);

    const juce::ScopedLock sl (listLock);
    presets = newTree;
    // The old list ends up in newList, which was declared before the lock and so is freed after
    // the lock is released.
    presetList.swapWith (newList);

    // The numbering may have moved: the current preset keeps its file, not its old number.
    PresetRecord relocated;

    // The search takes listLock a second time, which a juce::CriticalSection allows on the same
    // thread. A path that is no longer listed leaves the current record as it was, number
    // included.
    if (findPresetByPath (currentPreset.path, relocated))
        currentPreset = relocated;
}

// Called after the state lock has been released, since it takes scanLock and tells the host. It
// removes one preset without a folder scan.
void PresetManager::dropUnreadablePreset (const PresetRecord& record)
{
    const auto reason = describeUnreadablePreset (juce::File (record.path));
    juce::Logger::writeToLog ("Could not read preset " + record.path + ": " + reason);

    if (toasts != nullptr)
        toasts->showError (record.name + " could not be read: " + reason);

    // Left in the list it would fail again at every step over it; a scan would not list it.
    {
        const juce::ScopedLock scanning (scanLock);
        // The published tree may be in use by whoever called getPresetsTree(), so the node is
        // taken out of a deep copy, which then replaces it. Publishing numbers the rest anew: if 3
        // is dropped from 0 to 5, the old 4 becomes 3 and the old 5 becomes 4.
        auto tree = getPresetsTree().createCopy();
        removePresetNode (tree, record.path);
        publishPresets (tree);
    }

    // Both locks are free again at this point.
    processor.updateHostDisplayFromAnyThread();

    if (listenersHearNow (listChangedNoticeDue))
        listeners.call ([] (Listener& l) { l.presetListChanged(); });
}

// On the message thread the caller may call the listeners itself. On any other thread the flag is
// set instead, and handOverListenerNotices() makes the call later.
bool PresetManager::listenersHearNow (std::atomic<bool>& noticeDue)
{
    // The listeners are the window's components.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return true;

    // A flag, not a queue: several notices before the next hand-over become one call.
    noticeDue = true;
    return false;
}

void PresetManager::handOverListenerNotices()
{
    // Each flag is cleared by the exchange before its listeners run, so a notice raised meanwhile
    // is kept for the next hand-over. The list change is told first, so that listeners know the
    // new list before they hear which preset was loaded.
    JUCE_ASSERT_MESSAGE_THREAD

    if (listChangedNoticeDue.exchange (false))
        listeners.call ([] (Listener& l) { l.presetListChanged(); });

    if (loadedNoticeDue.exchange (false))
    {
        // Read now, not when the flag was set: after several loads in a row the listeners hear of
        // the preset that is current at this moment.
        const auto loaded = getCurrentPreset();
        listeners.call ([&loaded] (Listener& l) { l.presetLoaded (loaded); });
    }
}

// Adds matching files below the folder to found, going down into each subfolder as it meets it.
// walkedFolders is shared by the whole walk. A folder with an unknown identity is walked
// unchecked, because all such folders would look like one and the same.
void PresetManager::collectPresetFiles (const juce::File& folder, std::set<FolderIdentity>& walkedFolders,
                                        juce::Array<juce::File>& found)
{
    // A folder reached a second time (through a link) would start a cycle. Inode numbers
    // repeat on other file systems, so the device is part of the identity.
    if (const auto identity = getFolderIdentity (folder);
        identity != FolderIdentity{0, 0} && !walkedFolders.insert (identity).second)
        return;

    // Hidden files are left-overs such as the temporary file of an interrupted save.
    for (const auto& entry : juce::RangedDirectoryIterator (
             folder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
    {
        const auto file = entry.getFile();

        // The folder test comes first, so a folder whose name matches the preset pattern is
        // entered and not added as a file.
        if (entry.isDirectory())
            collectPresetFiles (file, walkedFolders, found);
        else if (file.getFileName().matchesWildcard (files::presetPattern,
                                                     !juce::File::areFileNamesCaseSensitive()))
            found.add (file);
    }
}

// Builds one root node in three steps: collect the files, create their folder nodes and detached
// preset nodes, then attach those presets whose listing shows a state of this product. A folder
// node stays even when none of its files is accepted.
juce::ValueTree PresetManager::scanPresetFolder (const juce::File& root, const juce::String& rootName)
{
    juce::ValueTree rootNode (folderNodeType (rootName));
    rootNode.setProperty (ids::folderName, rootName, nullptr);

    // Hosts and the top bar expect program 0 to be "Initial Patch", with or without
    // factory content installed.
    if (root == folders.factory)
        rootNode.appendChild (makeInitialPatchNode(), nullptr);

    // A missing folder still gives its root node, so the factory root keeps "Initial Patch" and
    // getPresetMenu() finds both roots.
    if (!root.isDirectory())
        return rootNode;

    const auto isFactoryRoot = rootName == texts::factoryRoot;

    juce::Array<juce::File> found;
    // A fresh set for each root, so a folder that can be reached from both roots is listed under
    // both.
    std::set<FolderIdentity> walkedFolders;
    collectPresetFiles (root, walkedFolders, found);

    // The folders first, then every file's listing at once: the index reads only the files it
    // does not know, several at a time.
    std::vector<std::pair<juce::ValueTree, juce::ValueTree>> presetsInFolders;

    for (const auto& file : found)
    {
        // The path below the root, cut at the separators: "Bass/Deep/Sub.tpre" gives "Bass",
        // "Deep" and "Sub.tpre".
        auto parts = juce::StringArray::fromTokens (file.getRelativePathFrom (root),
                                                    juce::File::getSeparatorString(), {});
        parts.removeEmptyStrings();

        auto current = rootNode;
        auto folder = root;

        // The last part is the file itself, so the loop stops before it. In the example it steps
        // through "Bass" and then "Deep", and current ends as the node for "Deep".
        for (int i = 0; i < parts.size() - 1; ++i)
        {
            folder = folder.getChildFile (parts[i]);
            const auto type = folderNodeType (parts[i]);
            // Files of the same folder share one node: the first of them creates it and the later
            // ones find it here.
            auto child = current.getChildWithName (type);

            if (!child.isValid())
            {
                child = juce::ValueTree (type);
                current.appendChild (child, nullptr);
            }

            child.setProperty (ids::folderName, parts[i], nullptr);

            const auto descriptionFile = folder.getChildFile (files::folderDescription);

            if (descriptionFile.existsAsFile()
                && isReadablePresetFile (descriptionFile, "folder description"))
                child.setProperty (ids::description, descriptionFile.loadFileAsString(), nullptr);

            current = child;
        }

        // The node stays out of the tree until its listing is known. A file that is rejected later
        // then needs no removal.
        juce::ValueTree presetNode (ids::preset);
        presetNode.setProperty (ids::path, file.getFullPathName(), nullptr);
        presetNode.setProperty (ids::name, file.getFileNameWithoutExtension(), nullptr);
        presetNode.setProperty (ids::factory, isFactoryRoot, nullptr);

        // Set for a matching file found under the factory root, before it is known whether that
        // file is readable.
        if (isFactoryRoot)
            factoryPresetsFound = true;

        // One pair for each file, in the order of found. The loop over the listings relies on the
        // same position meaning the same file.
        presetsInFolders.emplace_back (current, presetNode);
    }

    // One call for the whole root: the index may read several files at once, and it drops its
    // entries for files below this root that are no longer found.
    const auto listings = PresetIndex::getShared().list (root, found);

    for (size_t i = 0; i < listings.size(); ++i)
    {
        const auto& listing = listings[i];
        auto& [folderNode, presetNode] = presetsInFolders[i];

        if (listing.skipped.isNotEmpty())
            juce::Logger::writeToLog (listing.skipped);

        // The preset node is simply let go, so an unreadable file takes no program number.
        if (!listing.readable)
            continue;

        presetNode.setProperty (ids::author, listing.author, nullptr);
        presetNode.setProperty (ids::categories, listing.categories, nullptr);
        presetNode.setProperty (ids::description, listing.description, nullptr);

        // Readable XML with another root tag, such as a different product's state, is left out as
        // well.
        if (listing.rootTag == stateType)
            folderNode.appendChild (presetNode, nullptr);
    }

    // Sorted before publishPresets() numbers the nodes, since the numbers follow this order.
    sortPresetTree (rootNode);
    return rootNode;
}

void PresetManager::sortPresetTree (juce::ValueTree node)
{
    PresetNodeComparator comparator;
    // The last argument lets nodes that compare equal end up in either order. No undo manager is
    // passed, as the tree is still private to the scan.
    node.sort (comparator, nullptr, false);

    for (auto child : node)
        sortPresetTree (child);
}

// Walks depth first and numbers on across folders, since the list is shared by the whole
// recursion. With "Initial Patch" and "A" in the factory root, "B" in its folder "Bass" and "C" in
// the user root, the numbers are 0, 1, 2 and 3.
void PresetManager::indexPresetNodes (const juce::ValueTree& node, juce::Array<PresetRecord>& list)
{
    for (auto child : node)
    {
        if (child.hasType (ids::preset))
        {
            // The list's size before the add is the place the record will take, so number and
            // position agree. It has to be set first because the record is made from this node.
            child.setProperty (ids::presetIndex, list.size(), nullptr);
            list.add (PresetRecord (child));
        }
        else
        {
            indexPresetNodes (child, list);
        }
    }
}

// Returns a handle to the shared tree, not a copy. Readers can go on using it without the lock
// because a later scan puts another tree in its place; they must not change it.
juce::ValueTree PresetManager::getPresetsTree() const
{
    const juce::ScopedLock sl (listLock);
    return presets;
}

int PresetManager::getNumPresets() const
{
    const juce::ScopedLock sl (listLock);
    return presetList.size();
}

// A copy, so the caller can loop over it without holding the lock.
juce::Array<PresetRecord> PresetManager::getPresetList() const
{
    const juce::ScopedLock sl (listLock);
    return presetList;
}

// Factory presets and folders are at the top level, the user's under one submenu. If no scan has
// run, the root nodes are invalid and the levels stay empty.
juce::PopupMenu PresetManager::getPresetMenu() const
{
    const auto tree = getPresetsTree();
    juce::PopupMenu menu;
    addMenuLevel (menu, tree.getChildWithName (folderNodeType (texts::factoryRoot)));
    menu.addSeparator();

    juce::PopupMenu userMenu;
    addMenuLevel (userMenu, tree.getChildWithName (folderNodeType (texts::userRoot)));
    menu.addSubMenu (texts::userRoot, userMenu);
    return menu;
}

void PresetManager::addMenuLevel (juce::PopupMenu& menu, const juce::ValueTree& folderNode)
{
    for (const auto& child : folderNode)
    {
        if (child.hasType (ids::preset))
        {
            // PopupMenu reports 0 when nothing was chosen, so program 0 gets item 1. Whoever
            // handles the result must take 1 off to get the preset's number.
            menu.addItem (static_cast<int> (child[ids::presetIndex]) + 1, child[ids::name].toString());
        }
        else
        {
            juce::PopupMenu subMenu;
            addMenuLevel (subMenu, child);
            menu.addSubMenu (child[ids::folderName].toString(), subMenu);
        }
    }
}

juce::StringArray PresetManager::getAllCategories() const
{
    juce::StringArray all;

    for (const auto& record : getPresetList())
    {
        all.addArray (record.categories);
        // Upper and lower case count as the same, and the spelling met first is kept: "Bass"
        // followed by "bass" leaves "Bass".
        all.removeDuplicates (true);
    }

    return all;
}

// True means that the folder exists, not that it can be written to. A folder without write access
// brings up a message and still gives true.
bool PresetManager::ensureUserPresetFolder()
{
    const auto folder = folders.user;

    if (folder.isDirectory() && !folder.hasWriteAccess() && toasts != nullptr)
        toasts->showError ("Unable to write to user preset folder: " + folder.getFullPathName());

    if (folder.isDirectory())
        return true;

    juce::Logger::writeToLog ("Creating user preset folder: " + folder.getFullPathName());
    const auto result = folder.createDirectory();

    if (result.wasOk())
        return true;

    if (toasts != nullptr)
    {
        toasts->showError ("Unable to create user preset folder: " + result.getErrorMessage());

        // createDirectory() makes missing parents too, so the obstacle may lie further up. The two
        // levels above are tested to tell the user which one refuses.
        const auto productFolder = folder.getParentDirectory();
        const auto makerFolder = productFolder.getParentDirectory();

        if (!makerFolder.hasWriteAccess())
            toasts->showError ("No permission to write to top-level presets folder: "
                               + makerFolder.getFullPathName());

        if (productFolder.isDirectory() && !productFolder.hasWriteAccess())
            toasts->showError ("No permission to write to exisitng Tarnwick preset folder: "
                               + productFolder.getFullPathName());
    }

    return false;
}

//==============================================================================
bool PresetManager::loadPreset (int index)
{
    // The number is fixed by the caller; it still goes through the same locked path as a request
    // from another thread.
    return loadPresetTakenUnderStateLock ([index] { return std::optional<int> (index); });
}

// A request holds a preset number, or a negative value when there is none. False is returned both
// for no request and for a failed load.
bool PresetManager::loadRequestedPreset (std::atomic<int>& request)
{
    return loadPresetTakenUnderStateLock (
        [&request]
        {
            // Reading and clearing are one step, so a request is loaded once. As this runs with
            // the state lock held, a newer number stored while waiting for the lock is the one
            // that gets loaded.
            const auto index = request.exchange (-1);
            return index >= 0 ? std::optional<int> (index) : std::nullopt;
        });
}

// The shared path of both load calls. applyPreset() reports through valuesHeldBack and unreadable
// what is left to do, and that is done once the inner block has released the state lock.
bool PresetManager::loadPresetTakenUnderStateLock (const std::function<std::optional<int>()>& takeIndex)
{
    PresetRecord unreadable;
    bool applied = false, valuesHeldBack = false;

    {
        // A host save or restore on another thread waits until the preset is in.
        const juce::ScopedLock stateLock (processor.getStateLock());
        const auto index = takeIndex();

        if (!index.has_value())
            return false;

        applied = applyPreset (*index, valuesHeldBack, unreadable);
    }

    // Outside the state lock: telling the host may wait for the message thread, which
    // may itself be waiting for that lock. Values held back are the host's next call's to tell.
    if (applied && !valuesHeldBack)
        processor.announceLoadedPreset();
    else if (unreadable.path.isNotEmpty())
        dropUnreadablePreset (unreadable);

    return applied;
}

// Needs the state lock. True means the preset's tree has replaced the parameter state. On false,
// unreadable is filled in only if a listed file gave no tree, which tells the caller to drop that
// preset and not merely report a failure.
bool PresetManager::applyPreset (int index, bool& valuesHeldBack, PresetRecord& unreadable)
{
    processor.rememberGlobalParameters (true, index == 0);

    PresetRecord record;

    // A number outside the list ends here with unreadable still empty, so nothing is dropped.
    if (!findPresetByIndex (index, record))
        return false;

    juce::ValueTree tree;

    // Only the synthetic first record stands for the default state; it has no file.
    if (record.path.isEmpty())
    {
        // Program 0 becomes current even if no default state has been captured; the tree then
        // stays invalid and the method returns false further down.
        setCurrentPreset (record);

        // The product's own state, of its known parts only.
        if (defaultState != nullptr)
            tree = juce::ValueTree::fromXml (*defaultState);
    }
    else
    {
        tree = readPresetTree (juce::File (record.path));

        // Telling the user a preset is loaded when its file could not be read would be a lie.
        if (!tree.isValid())
        {
            // Only noted here. Dropping it takes scanLock and tells the host, which must wait
            // until the state lock is free. The current preset has not been changed yet.
            unreadable = record;
            return false;
        }

        setCurrentPreset (record);
    }

    if (!tree.isValid())
        return false;

    // A file can have changed since the scan accepted its root tag, so the type is tested again.
    // With a captured default state that state is loaded in its place; without one the load ends
    // here.
    if (!tree.hasType (stateType))
    {
        if (toasts != nullptr)
            toasts->showError ("Invalid preset");

        if (defaultState == nullptr)
            return false;

        tree = juce::ValueTree::fromXml (*defaultState);
    }

    // The hook gets the tree by reference and may alter it. It runs before the values are checked
    // and taken over, so its changes go through the same steps.
    if (stateHook)
        stateHook (tree);

    // Hosts must read the changed values again (a host program change included).
    const auto valuesBefore = processor.getParameterValues();
    // Non-finite values must be gone before the next two calls hand the tree's values on.
    // replaceState() comes last because it makes this tree the live one.
    TarnwickProcessor::replaceNonFiniteParameterValues (tree, parameters);
    valuesHeldBack = processor.takeLoadedParameterValues (tree);
    parameters.replaceState (tree);

    // Copied out first, so listLock is not held while listeners run; they may call back into this
    // class.
    const auto loaded = getCurrentPreset();

    if (listenersHearNow (loadedNoticeDue))
        listeners.call ([&loaded] (Listener& l) { l.presetLoaded (loaded); });

    processor.loadStateFromTree (true, index == 0);

    // Exactly one of the two follows. The values read before replaceState() serve the second
    // branch, as the old values can no longer be read from the parameters by now.
    if (valuesHeldBack)
        processor.finishLoadedParameterValues();
    else
        processor.queueParameterAnnouncements (valuesBefore);

    return true;
}

// Does not wrap round: from program 0 it asks for -1, which is not found, and the search ends with
// false at the next range test.
bool PresetManager::loadPreviousPreset() { return loadFirstReadablePreset (getCurrentPresetIndex() - 1, -1); }

bool PresetManager::loadNextPreset() { return loadFirstReadablePreset (getCurrentPresetIndex() + 1, 1); }

// Steps on until a preset loads or an end of the list is reached. Each turn either moves the index
// or follows a removal that shortened the list, so the loop ends.
bool PresetManager::loadFirstReadablePreset (int index, int step)
{
    for (;;)
    {
        // A smaller count after the load tells that the failed preset was dropped. Going up from
        // 2, a failure at 3 turns the old 4 into the new 3, so index stays at 3. Going down, a
        // failure at 3 leaves 2 where it was, so index still has to move.
        const auto countBefore = getNumPresets();

        if (loadPreset (index))
            return true;

        // A preset that failed has left the list: those after it moved down one place.
        if (getNumPresets() == countBefore || step < 0)
            index += step;

        // This also ends the search when the drop removed the last preset of the list and index
        // now equals the count.
        if (!juce::isPositiveAndBelow (index, getNumPresets()))
            return false;
    }
}

bool PresetManager::loadRandomPreset (juce::Random& random)
{
    const auto count = getNumPresets();

    // nextInt() needs a range above zero.
    if (count == 0)
        return false;

    // Gives 0 to count - 1, the current preset included. A failed load is not followed by another
    // draw.
    return loadPreset (random.nextInt (count));
}

PresetRecord PresetManager::getCurrentPreset() const
{
    const juce::ScopedLock sl (listLock);
    return currentPreset;
}

int PresetManager::getCurrentPresetIndex() const
{
    const juce::ScopedLock sl (listLock);
    return currentPreset.index;
}

void PresetManager::setCurrentPreset (const PresetRecord& record)
{
    const juce::ScopedLock sl (listLock);
    currentPreset = record;
}

PresetRecord PresetManager::getFirstPreset() const
{
    const juce::ScopedLock sl (listLock);
    // With an empty list, as in a temporary processor, the current preset is returned, so setting
    // it as current changes nothing.
    return presetList.isEmpty() ? currentPreset : presetList.getFirst();
}

// Compares the stored numbers and does not use index as a position, so a negative or too large
// number is simply not found. result is then left untouched.
bool PresetManager::findPresetByIndex (int index, PresetRecord& result) const
{
    const juce::ScopedLock sl (listLock);

    for (const auto& record : presetList)
    {
        if (record.index == index)
        {
            result = record;
            return true;
        }
    }

    return false;
}

PresetRecord PresetManager::getPresetByIndex (int index) const
{
    // Program 0 is answered even when the list is empty, without an error message.
    if (index == 0)
        return getFirstPreset();

    if (PresetRecord record; findPresetByIndex (index, record))
        return record;

    if (toasts != nullptr)
        toasts->showError ("Invalid preset index: " + juce::String (index));
    else
        juce::Logger::writeToLog ("ERROR: Invalid preset to get by index: " + juce::String (index));

    // An empty record tells the caller that the number was not found, after the user or the log
    // has been told.
    return {};
}

// The first match wins. An empty path finds the record without a file, which is how "Initial
// Patch" stays current across a rescan.
bool PresetManager::findPresetByPath (const juce::String& path, PresetRecord& result) const
{
    const juce::ScopedLock sl (listLock);

    for (const auto& record : presetList)
    {
        if (record.path == path)
        {
            result = record;
            return true;
        }
    }

    return false;
}

void PresetManager::setCurrentPresetByPath (const juce::String& path)
{
    // Held over both the search and the assignment, so the list cannot be exchanged between them;
    // the inner lock on the same thread is allowed. An unknown path selects the first preset, and
    // with an empty list the current one stays.
    const juce::ScopedLock sl (listLock);
    PresetRecord found;

    if (findPresetByPath (path, found))
        currentPreset = found;
    else if (!presetList.isEmpty())
        currentPreset = presetList.getReference (0);
}

// factoryFilter below zero looks at all presets, 1 at factory ones and 0 at the user's. Upper and
// lower case count as the same.
bool PresetManager::findPresetByName (const juce::String& name, int factoryFilter) const
{
    const auto wanted = name.toLowerCase();
    const juce::ScopedLock sl (listLock);

    for (const auto& record : presetList)
        if ((factoryFilter < 0 || record.isFactory == (factoryFilter == 1))
            && record.name.toLowerCase() == wanted)
            return true;

    return false;
}

bool PresetManager::presetNameExists (const juce::String& name) const { return findPresetByName (name, -1); }

bool PresetManager::factoryPresetNameExists (const juce::String& name) const
{
    return findPresetByName (name, 1);
}

bool PresetManager::userPresetNameExists (const juce::String& name) const
{
    return findPresetByName (name, 0);
}

//==============================================================================
juce::ValueTree PresetManager::createPresetTree (const juce::String& description,
                                                 const juce::String& categories, const juce::String& author,
                                                 bool forTextWriter)
{
    auto tree = processor.createSavedState (true, false, forTextWriter);
    // A preset file must not carry the path of the preset that was current when it was saved.
    tree.removeProperty (ids::presetPath, nullptr);
    tree.setProperty (ids::author, author, nullptr);
    tree.setProperty (ids::description, description, nullptr);
    tree.setProperty (ids::categories, categories, nullptr);
    return tree;
}

// The first argument is unused: a preset's name comes from its file name, not from its content.
std::unique_ptr<juce::XmlElement> PresetManager::createPresetXml (juce::String, juce::String description,
                                                                  juce::String categories,
                                                                  juce::String author)
{
    return createPresetTree (description, categories, author, false).createXml();
}

void PresetManager::captureDefaultState()
{
    // Kept as XML, so each load of the default state builds a new tree that the hook and the
    // parameters can change without touching the original.
    defaultState = processor.createSavedState (true, true, false).createXml();
    processor.stateSaved (true, true);
}

// Text and listing are made before the dialog opens, so changes to the sound while it is open do
// not get into the file.
void PresetManager::savePreset (juce::String name, juce::String description, juce::String categories,
                                juce::String author)
{
    juce::String presetText;
    PresetIndex::Listing listing;

    // Written straight from the tree, which goes before the file is written: the largest
    // state's tree takes hundreds of megabytes, and its XML element would take gigabytes.
    {
        const auto tree = createPresetTree (description, categories, author, true);
        presetText = XmlTextWriter::toString (tree);
        listing = PresetIndex::listingOf (tree);
    }

    // Offered with the extension, so the dialog's overwrite warning sees an existing preset.
    const auto startingFile =
        name.isEmpty() ? folders.user : folders.user.getChildFile (name + presetExtension);

    // The chooser may answer long after this method has returned, so text and listing are captured
    // by value.
    saveFileChooser (startingFile, [this, presetText, listing] (const juce::File& chosen)
                     { completeSave (chosen, presetText, listing); });
}

// "Pad" becomes "Pad.tpre", "Pad.TPRE" becomes "Pad.tpre", and "Pad.v2" becomes "Pad.v2.tpre".
juce::File PresetManager::withPresetExtension (const juce::File& chosenFile)
{
    const auto extension = chosenFile.getFileExtension();

    if (extension == presetExtension)
        return chosenFile;

    // Neither the native dialogs nor the framework's browser add it, and the scan lists
    // only "*.tpre"; a different case of it is corrected rather than doubled.
    if (extension.equalsIgnoreCase (presetExtension))
        return chosenFile.withFileExtension (presetExtension);

    // Added to the full path and not exchanged, so that a dot within a preset's name does not cost
    // it its ending.
    return juce::File (chosenFile.getFullPathName() + presetExtension);
}

namespace
{
    /** The text as UTF-8, every line feed that does not already follow a carriage return
        written as CR LF. One pass over the bytes: a replace over the whole text rebuilds it
        once per line, which froze the save of a long phrase for minutes. */
    std::string withCrLfLineEnds (const juce::String& text)
    {
        const auto* bytes = text.toRawUTF8();
        std::string converted;
        // Room for the text as it is; the string grows by itself for the carriage returns added.
        converted.reserve (text.getNumBytesAsUTF8());
        char previous = 0;

        for (auto* c = bytes; *c != 0; ++c)
        {
            // "a\nb\r\nc" becomes "a\r\nb\r\nc": the first line feed gets a carriage return, the
            // second has one. Going byte by byte is right for UTF-8, where no byte of a longer
            // character equals a line feed.
            if (*c == '\n' && previous != '\r')
                converted += '\r';

            converted += *c;
            previous = *c;
        }

        return converted;
    }

    // Stops at the first line feed without a carriage return before it. One at the very start
    // counts, since previous begins as 0.
    bool hasLoneLineFeed (const juce::String& text)
    {
        char previous = 0;

        for (const auto* c = text.toRawUTF8(); *c != 0; previous = *c++)
            if (*c == '\n' && previous != '\r')
                return true;

        return false;
    }
} // namespace

juce::Result PresetManager::writePresetText (const juce::File& file, const juce::String& text) const
{
    // The writer's own text has CR LF throughout: a converted copy of a large preset would only
    // cost memory.
    const auto converted = hasLoneLineFeed (text) ? withCrLfLineEnds (text) : std::string();
    // An empty string marks "not converted": a text that has a lone line feed cannot convert to
    // nothing. The data points into text or converted, so both must live until the write is done.
    const auto* data = converted.empty() ? text.toRawUTF8() : converted.data();
    const auto numBytes = converted.empty() ? text.getNumBytesAsUTF8() : converted.size();

    // Measured after the conversion, which can add bytes. The same limit applies when a preset is
    // opened, so a larger file could be written but not loaded again.
    if ((juce::int64)numBytes > maxPresetFileSize)
        return juce::Result::fail ("the preset is larger than " + describeMaxPresetFileSize());

    return fileWriter.write (file, data, numBytes);
}

void PresetManager::setFileWriter (SafeFileWriter writer) { fileWriter = std::move (writer); }

void PresetManager::setSaveFileChooser (SaveFileChooser chooser) { saveFileChooser = std::move (chooser); }

// With an empty function, completeSave() replaces an existing file without this extra question.
void PresetManager::setReplaceConfirmation (ReplaceConfirmation confirmation)
{
    replaceConfirmation = std::move (confirmation);
}

void PresetManager::askToReplace (const juce::File& existingFile, std::function<void (bool)> completion)
{
    const auto options =
        juce::MessageBoxOptions()
            .withIconType (juce::MessageBoxIconType::WarningIcon)
            .withTitle ("Replace preset?")
            .withMessage ("\"" + existingFile.getFileName() + "\" already exists. Do you want to replace it?")
            .withButton ("Replace")
            .withButton ("Cancel");

    // The first button, "Replace", reports 1; any other answer counts as no.
    juce::AlertWindow::showAsync (options, [completion = std::move (completion)] (int button)
                                  { completion (button == 1); });
}

void PresetManager::launchSaveDialog (const juce::File& startingFile,
                                      std::function<void (const juce::File&)> completion)
{
    // launchAsync() returns at once, so the chooser has to be a member to outlive this call. A new
    // save replaces the previous chooser.
    saveChooser = std::make_unique<juce::FileChooser> ("Choose the location to save...", startingFile,
                                                       files::presetPattern);

    // A cancelled dialog gives an empty file, which completeSave() recognises.
    saveChooser->launchAsync (juce::FileBrowserComponent::saveMode
                                  | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [completion = std::move (completion)] (const juce::FileChooser& chooser)
                              { completion (chooser.getResult()); });
}

void PresetManager::completeSave (const juce::File& chosen, const juce::String& presetText,
                                  const PresetIndex::Listing& listing)
{
    // The dialog was cancelled.
    if (chosen.getFullPathName().isEmpty())
        return;

    const auto presetFile = withPresetExtension (chosen);

    // The dialog warned only about the name as typed; with the extension added it may name
    // another preset that exists.
    if (presetFile != chosen && presetFile.existsAsFile() && replaceConfirmation != nullptr)
    {
        // The box may still be open when the plug-in is removed; its answer then finds no owner.
        replaceConfirmation (presetFile,
                             [owner = juce::WeakReference<PresetManager> (this), presetFile, presetText,
                              listing] (bool replace)
                             {
                                 // The captured text and listing keep what was to be saved when
                                 // the dialog was opened, however late the answer comes.
                                 if (replace && owner != nullptr)
                                     owner->writeChosenPreset (presetFile, presetText, listing);
                             });
        // Nothing is written yet; the answer to the question decides.
        return;
    }

    writeChosenPreset (presetFile, presetText, listing);
}

void PresetManager::writeChosenPreset (const juce::File& chosenFile, const juce::String& presetText,
                                       const PresetIndex::Listing& listing)
{
    // A failed write leaves the old preset as it was; the user must not be told it saved.
    if (const auto result = writePresetText (chosenFile, presetText); result.failed())
    {
        juce::Logger::writeToLog ("Could not save preset " + chosenFile.getFullPathName() + ": "
                                  + result.getErrorMessage());

        if (toasts != nullptr)
            toasts->showError ("Couldn't save preset! " + result.getErrorMessage());

        return;
    }

    // Reached only after a successful write, so a failed save is not reported to the processor as
    // saved.
    processor.stateSaved (true, false);
    processor.updateHostDisplayFromAnyThread();

    // The rescan need not read back what was just written.
    PresetIndex::getShared().remember (chosenFile, listing);
    // Runs to its end before returning, so the new file can be looked up by path right below.
    rescanPresets();

    PresetRecord saved;

    // A file saved outside the scanned folders is not listed; the current preset then stays the
    // one it was.
    if (findPresetByPath (chosenFile.getFullPathName(), saved))
        setCurrentPreset (saved);

    // Told again, because the rescan may have moved the numbers and the current preset may be
    // another one now.
    processor.updateHostDisplayFromAnyThread();

    if (toasts != nullptr)
        toasts->showToast ("Preset saved", ToastLevel::success, true);

    // This is the saved preset if the scan listed it, otherwise the one that stayed current.
    const auto current = getCurrentPreset();
    listeners.call ([&current] (Listener& l) { l.presetSaved (current); });
}

void PresetManager::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void PresetManager::removeListener (Listener* listener) { listeners.remove (listener); }
} // namespace tarnwick
