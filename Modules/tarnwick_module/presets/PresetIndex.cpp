/*
 * Remembers what presets say about themselves, keyed by path, so that unchanged files are not
 * parsed again. list takes each file's identity, uses the entries that still match, sends the
 * others through readAll to read, then stores the results and drops entries of files that are
 * gone. remember adds an entry without parsing, from a listing the caller already has. The lock
 * guards entries and is not held while files are identified or read.
 */
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <sys/stat.h>
#endif

namespace tarnwick
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
    juce::int64 nanoseconds (const struct timespec& time)
    {
        // The seconds are widened before the multiplication, which would overflow a 32-bit time_t.
        return (juce::int64)time.tv_sec * 1000000000 + (juce::int64)time.tv_nsec;
    }
#endif
} // namespace

bool PresetIndex::Identity::operator== (const Identity& other) const noexcept
{
    // A file swapped in with the same size and modification time can still be told apart by its
    // change time or inode.
    return isRegular == other.isRegular && size == other.size && modifiedNs == other.modifiedNs
           && changedNs == other.changedNs && device == other.device && inode == other.inode;
}

juce::int64 PresetIndex::Identity::getLastChangeMs() const noexcept
{
    // Takes the later of the two, since a rename or a change of permissions may move only the
    // change time.
    return juce::jmax (modifiedNs, changedNs) / 1000000;
}

PresetIndex& PresetIndex::getShared()
{
    static PresetIndex index;
    return index;
}

bool PresetIndex::identify (const juce::File& file, Identity& identity)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    struct stat info;

    // stat follows symbolic links, so a link is judged by the file it leads to.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    identity.isRegular = S_ISREG (info.st_mode);
    identity.size = (juce::int64)info.st_size;
    identity.device = (juce::uint64)info.st_dev;
    identity.inode = (juce::uint64)info.st_ino;
#if JUCE_MAC
    identity.modifiedNs = (juce::int64)info.st_mtimespec.tv_sec * 1000000000 + info.st_mtimespec.tv_nsec;
    identity.changedNs = (juce::int64)info.st_ctimespec.tv_sec * 1000000000 + info.st_ctimespec.tv_nsec;
#else
    identity.modifiedNs = nanoseconds (info.st_mtim);
    identity.changedNs = nanoseconds (info.st_ctim);
#endif
    return true;
#else
    if (!file.exists())
        return false;

    identity.isRegular = file.existsAsFile();
    identity.size = file.getSize();
    // There is no separate change time here: both fields get the modification time, scaled from
    // milliseconds to nanoseconds.
    identity.modifiedNs = identity.changedNs = file.getLastModificationTime().toMilliseconds() * 1000000;
    identity.inode = file.getFileIdentifier();
    return true;
#endif
}

// Has to give what read would find in the file written from this tree, or a remembered listing
// would differ from a later scan.
PresetIndex::Listing PresetIndex::listingOf (const juce::ValueTree& tree)
{
    // The writer leaves out characters XML cannot hold; a reading would not see them.
    const auto asRead = [] (const juce::var& value) -> juce::var
    {
        // A missing property stays void, just as read leaves the value alone for a missing
        // attribute.
        if (value.isVoid())
            return {};

        const auto text = value.toString();
        std::u32string kept;

        for (const auto c : text)
            if (XmlTextWriter::isXmlCharacter (c))
                kept.push_back ((char32_t)c);

        // Equal lengths mean nothing was dropped, so the text is used as it is. "A", code 1, "B"
        // keeps 2 of 3 characters and becomes "AB".
        if ((int)kept.size() == text.length())
            return text;

        return juce::String (juce::CharPointer_UTF32 ((const juce::juce_wchar*)kept.c_str()));
    };

    Listing listing;
    listing.readable = true;
    listing.rootTag = tree.getType().toString();
    listing.author = asRead (tree.getProperty (ids::author));
    listing.categories = asRead (tree.getProperty (ids::categories));
    listing.description = asRead (tree.getProperty (ids::description));
    return listing;
}

// The identity is taken at this moment, so the listing must describe what the file holds now. A
// file that list would skip is not stored.
void PresetIndex::remember (const juce::File& file, const Listing& listing)
{
    Identity identity;

    if (!identify (file, identity) || describeReasonNotToOpen (file, identity, {}).isNotEmpty())
        return;

    const std::lock_guard<std::mutex> locked (lock);
    entries[file.getFullPathName()] = {identity, listing};
}

// An empty result means the file may be opened. The kind is checked before the size, which says
// little for a pipe or a folder; a size exactly at the limit still passes.
juce::String PresetIndex::describeReasonNotToOpen (const juce::File& file, const Identity& identity,
                                                   const juce::String& what)
{
    if (!identity.isRegular)
        return "Skipping " + what + " that is not a regular file: " + file.getFullPathName();

    if (identity.size > PresetManager::maxPresetFileSize)
        return "Skipping " + what + " larger than " + PresetManager::describeMaxPresetFileSize() + ": "
               + file.getFullPathName();

    return {};
}

juce::String PresetIndex::findReasonNotToOpen (const juce::File& file, const juce::String& what)
{
    Identity identity;

    // A missing file says nothing here: reading it fails.
    if (!identify (file, identity))
        return {};

    return describeReasonNotToOpen (file, identity, what);
}

PresetIndex::Reading PresetIndex::read (const juce::File& file)
{
    Reading reading;
    // Taken before loading, so that list measures the file's age from the earliest moment its
    // content could have been read.
    reading.startedMs = juce::Time::currentTimeMillis();

    // Checked whole, but only the root is built: the listing reads three of its attributes.
    const auto xml = OutsideXmlReader::parseRoot (file.loadFileAsString());

    // A file that does not parse returns without being marked readable. list can store that too,
    // so a broken file is not parsed again until it changes.
    if (xml == nullptr)
        return reading;

    auto& listing = reading.listing;
    listing.readable = true;
    listing.rootTag = xml->getTagName();

    // An absent attribute leaves its value untouched, which keeps it distinct from one that is
    // present but empty.
    for (auto [id, value] :
         {std::pair{&ids::author, &listing.author}, std::pair{&ids::categories, &listing.categories},
          std::pair{&ids::description, &listing.description}})
        if (xml->hasAttribute (id->toString()))
            *value = xml->getStringAttribute (id->toString());

    return reading;
}

// sizes runs parallel to files, and the readings come back in the same order. Small files are
// shared among threads; large ones follow one at a time, so one call never loads two of them
// together.
std::vector<PresetIndex::Reading> PresetIndex::readAll (const juce::Array<juce::File>& files,
                                                        const std::vector<juce::int64>& sizes)
{
    std::vector<Reading> readings ((size_t)files.size());
    std::vector<int> small, large;

    for (int i = 0; i < files.size(); ++i)
        (sizes[(size_t)i] > maxParallelFileSize ? large : small).push_back (i);

    // Each reader takes the next file; every slot of readings is written by one reader only.
    std::atomic<size_t> next{0};
    const auto readSmallFiles = [&]
    {
        // next++ hands each index to exactly one thread, so the slots need no lock.
        for (auto i = next++; i < small.size(); i = next++)
            readings[(size_t)small[i]] = read (files.getReference (small[i]));
    };

    // The calling thread reads as well, hence the minus one: 3 small files start at most 2
    // helpers, and with none the loop below does not run.
    const auto numHelpers = juce::jmin ((int)small.size(), maxReaders, juce::SystemStats::getNumCpus()) - 1;
    std::vector<std::thread> helpers;

    // Without a thread to spare, this one reads them all.
    try
    {
        for (int i = 0; i < numHelpers; ++i)
            helpers.emplace_back (readSmallFiles);
    }
    catch (const std::system_error&)
    {
    }

    readSmallFiles();

    // The helpers use next, small and readings by reference, so they must end before this method
    // returns.
    for (auto& helper : helpers)
        helper.join();

    for (const auto i : large)
        readings[(size_t)i] = read (files.getReference (i));

    return readings;
}

std::vector<PresetIndex::Listing> PresetIndex::list (const juce::File& root,
                                                     const juce::Array<juce::File>& files)
{
    const auto numFiles = (size_t)files.size();
    std::vector<Listing> listings (numFiles);
    std::vector<Identity> identities (numFiles);
    std::vector<bool> mayOpen (numFiles, false);

    // The file system is asked without the lock: another processor's scan need not wait for it.
    for (size_t i = 0; i < numFiles; ++i)
    {
        const auto& file = files.getReference ((int)i);

        // A file that cannot be identified keeps its default listing and is neither looked up nor
        // read.
        if (!identify (file, identities[i]))
            continue;

        listings[i].skipped = describeReasonNotToOpen (file, identities[i], "preset");
        mayOpen[i] = listings[i].skipped.isEmpty();
    }

    std::vector<size_t> unknown;

    {
        const std::lock_guard<std::mutex> locked (lock);

        for (size_t i = 0; i < numFiles; ++i)
        {
            if (!mayOpen[i])
                continue;

            const auto known = entries.find (files.getReference ((int)i).getFullPathName());

            if (known != entries.end() && known->second.identity == identities[i])
                listings[i] = known->second.listing;
            else
                unknown.push_back (i);
        }
    }

    juce::Array<juce::File> toRead;
    std::vector<juce::int64> sizes;

    for (const auto i : unknown)
    {
        toRead.add (files.getReference ((int)i));
        sizes.push_back (identities[i].size);
    }

    // The identities were taken before this reading. If a file changes in between, its entry
    // carries the old identity and the next scan reads it again.
    const auto readings = readAll (toRead, sizes);
    const std::lock_guard<std::mutex> locked (lock);

    for (size_t k = 0; k < unknown.size(); ++k)
    {
        const auto i = unknown[k];
        const auto path = files.getReference ((int)i).getFullPathName();
        // The listing is returned in either case; only keeping it depends on age. If
        // racyIntervalMs were 2000, a file changed at 10000 and read from 11500 would not be kept,
        // while one read from 12000 would.
        listings[i] = readings[k].listing;

        // Changed within a coarse tick of its reading, it could change again and look the same.
        if (readings[k].startedMs - identities[i].getLastChangeMs() >= racyIntervalMs)
            entries[path] = {identities[i], listings[i]};
        else
            entries.erase (path);
    }

    // Files that left the folder leave the index.
    std::set<juce::String> found;

    for (const auto& file : files)
        found.insert (file.getFullPathName());

    // The trailing separator keeps a folder "Presets" from matching "Presets2". Entries under
    // other roots stay.
    const auto prefix = root.getFullPathName() + juce::File::getSeparatorString();

    for (auto entry = entries.begin(); entry != entries.end();)
    {
        // erase returns the next entry, so only the other branch advances.
        if (entry->first.startsWith (prefix) && found.count (entry->first) == 0)
            entry = entries.erase (entry);
        else
            ++entry;
    }

    return listings;
}
} // namespace tarnwick
