/*
 * Converts the .tpre presets under a source folder on a background thread and writes each to the
 * matching place under a target folder. The thread lists the files, converts them one by one and
 * counts the outcomes in a summary, then triggers an async update that hands the summary to
 * onFinished on the message thread. A stop request takes effect between two files, and the
 * callback still follows with the counts so far. onFinished must be set by then.
 */
#include "import/Version1BulkConverter.h"

#include "import/Version1PresetReader.h"
#include "processor/Riffloom2AudioProcessor.h"

#include <filesystem>
#include <set>

Version1BulkConverter::Version1BulkConverter (juce::File sourceFolder, juce::File targetFolder,
                                              juce::String presetAuthor,
                                              tarnwick::FrameLocations frameLocations)
    : juce::Thread ("Version-1 conversion")
    , source (std::move (sourceFolder))
    , target (std::move (targetFolder))
    , author (std::move (presetAuthor))
    , locations (std::move (frameLocations))
{
}

Version1BulkConverter::~Version1BulkConverter()
{
    // A file under way is written whole first: no preset is left cut.
    stopThread (-1);
    // Only after the thread has ended: run triggers the update as its last step, so cancelling
    // earlier could leave one pending for a deleted object.
    cancelPendingUpdate();
}

void Version1BulkConverter::start() { startThread(); }

void Version1BulkConverter::stop() { signalThreadShouldExit(); }

void Version1BulkConverter::run()
{
    const auto files = findPresetFiles (source);

    for (int i = 0; i < files.size() && !threadShouldExit(); ++i)
    {
        const auto& file = files.getReference (i);
        // The path below the source folder is kept: Bass/Deep.tpre in the source becomes
        // Bass/Deep.tpre in the target.
        const auto result =
            convertFile (file, target.getChildFile (file.getRelativePathFrom (source)), author, locations);

        if (result == Result::converted)
            ++summary.converted;
        else if (result == Result::invalid)
            ++summary.skipped;
        else
            ++summary.failed;

        // Skipped and failed files count as well, so a full run ends at 1; after 2 of 8 files this
        // is 0.25. An empty list never gets here, so the divisor is not zero.
        progress = (double)(i + 1) / (double)files.size();
    }

    triggerAsyncUpdate();
}

void Version1BulkConverter::handleAsyncUpdate()
{
    // The thread has nothing left but to return; after it, its summary is this thread's to read.
    waitForThreadToExit (-1);

    // The owner may delete this converter from its callback: nothing of it is used afterwards.
    auto finished = onFinished;
    finished (summary);
}

// Walks the tree breadth-first from a queue, listing one folder at a time instead of recursively,
// so that each folder can be checked before it is entered.
juce::Array<juce::File> Version1BulkConverter::findPresetFiles (const juce::File& folder)
{
    juce::Array<juce::File> found;
    std::set<std::string> walked;
    juce::Array<juce::File> pending{folder};

    while (!pending.isEmpty())
    {
        const auto current = pending.removeAndReturn (0);
        std::error_code error;
        const auto real = std::filesystem::canonical (current.getFullPathName().toStdString(), error);

        // The canonical path has its symbolic links resolved, so a link back to a parent, or a
        // second link to the same folder, is already in `walked` and cannot cause an endless walk
        // or duplicate files. A folder that cannot be resolved is passed over.
        if (error || !walked.insert (real.string()).second)
            continue;

        juce::Array<juce::File> subFolders;

        for (const auto& entry :
             juce::RangedDirectoryIterator (current, false, "*", juce::File::findFilesAndDirectories))
        {
            const auto& child = entry.getFile();

            if (entry.isDirectory())
                subFolders.add (child);
            else if (child.hasFileExtension (".tpre"))
                found.add (child);
        }

        // A stable order, whatever the file system lists first.
        juce::File::NaturalFileComparator order (false);
        subFolders.sort (order);
        pending.addArray (subFolders);
    }

    juce::File::NaturalFileComparator order (false);
    found.sort (order);
    return found;
}

Version1BulkConverter::Result
Version1BulkConverter::convertFile (const juce::File& sourceFile, const juce::File& targetFile,
                                    const juce::String& presetAuthor,
                                    const tarnwick::FrameLocations& frameLocations)
{
    Version1PresetReader reader;
    auto preset = reader.read (sourceFile.loadFileAsString());

    // An invalid file would become a preset of the default state; it is left out instead.
    if (!preset.valid)
    {
        juce::Logger::writeToLog ("Skipping a file that is not a Riffloom v1 preset: "
                                  + sourceFile.getFullPathName());
        return Result::invalid;
    }

    // Each file gets a new processor, so no state of one preset carries over into the next.
    auto processor = std::make_unique<Riffloom2AudioProcessor> (frameLocations.forTemporaryProcessor());
    processor->importVersion1Preset (std::move (preset));

    const auto xml = processor->getPresetManager().createPresetXml (targetFile.getFileNameWithoutExtension(),
                                                                    "A user preset imported from version 1",
                                                                    "v1", presetAuthor);
    processor.reset();

    const auto folder = targetFile.getParentDirectory();

    // createDirectory also makes missing parents and succeeds for a folder that exists. A null xml
    // counts as a failed write, and is ruled out before it is dereferenced.
    if (!folder.createDirectory() || xml == nullptr
        || !targetFile.replaceWithText (tarnwick::XmlTextWriter::toString (*xml), false, false, "\r\n"))
    {
        juce::Logger::writeToLog ("ERROR: Couldn't write the converted preset "
                                  + targetFile.getFullPathName());
        return Result::writeFailed;
    }

    // What a scan lists of the file, so the rescan at the end of the run need not read it back.
    juce::ValueTree listed (xml->getTagName());

    for (const auto& attribute : {tarnwick::ids::author, tarnwick::ids::description, tarnwick::ids::categories})
        listed.setProperty (attribute, xml->getStringAttribute (attribute), nullptr);

    // Reached only after a successful write, so the index is not told of a preset that never got
    // to disk.
    tarnwick::PresetIndex::getShared().remember (targetFile, tarnwick::PresetIndex::listingOf (listed));
    return Result::converted;
}
