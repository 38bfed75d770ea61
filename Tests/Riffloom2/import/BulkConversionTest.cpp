#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "editor/Riffloom2AudioProcessorEditor.h"
#include "standalone/ProductWindow.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
/** Runs the message loop until the editor's conversion has ended (a minute at most). */
void runUntilConverted (Riffloom2AudioProcessorEditor& editor)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    while (editor.bulkConverter != nullptr && juce::Time::getMillisecondCounter() < deadline)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);

    pumpMessages();
}

/** Waits, without running the message loop, until the editor's conversion has done a file. */
void waitForAFileConverted (Riffloom2AudioProcessorEditor& editor)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    while (editor.bulkConverter->getProgress() == 0.0 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
}

juce::File version1Fixture()
{
    return juce::File (RIFFLOOM_TEST_DATA_DIR)
        .getChildFile ("version1")
        .getChildFile ("arpeggio-speed5-steps16.tpre");
}

struct BulkHarness : ProcessorHarness
{
    BulkHarness()
    {
        editor = std::make_unique<Riffloom2AudioProcessorEditor> (processor);
        pumpMessages();
        while (editor->toasts->getNumToasts() > 0)
            editor->toasts->removeToast (0);

        // A.tpre, Sub/B.tpre, Bass.Line.tpre, a current-format preset, a text file and a link
        // from Sub back to the top.
        source = root.getChildFile ("v1 presets");
        for (auto path : {"A.tpre", "Sub/B.tpre", "Bass.Line.tpre"})
        {
            source.getChildFile (path).getParentDirectory().createDirectory();
            version1Fixture().copyFileTo (source.getChildFile (path));
        }
        source.getChildFile ("Current.tpre").replaceWithText ("<?xml version=\"1.0\"?><riffloom2/>");
        source.getChildFile ("notes.txt").replaceWithText ("not a preset");
        source.createSymbolicLink (source.getChildFile ("Sub/loop"), true);
    }

    /** Runs the message loop until the started conversion has ended. */
    void runConversion() { runUntilConverted (*editor); }

    juce::String lastToast()
    {
        const auto n = editor->toasts->getNumToasts();
        return n > 0 ? editor->toasts->getToast (n - 1)->getText() : juce::String();
    }

    std::unique_ptr<Riffloom2AudioProcessorEditor> editor;
    juce::File source;
};
} // namespace

TEST (BulkConversion, ConvertsAFolderTreeIntoTheV1UserPresetFolderAndSkipsInvalidFiles)
{
    BulkHarness h;
    const auto target = h.editor->getVersion1TargetFolder();
    EXPECT_TRUE (target.getFullPathName().endsWith ("/v1"));

    h.editor->startBulkConvert (h.source);
    ASSERT_NE (h.editor->bulkConverter, nullptr);
    EXPECT_TRUE (h.editor->bulkImporterOverlay.isVisible());

    // The overlay stays up until the message loop hears of the end.
    waitForAFileConverted (*h.editor);
    h.editor->timerCallback();

    for (const char* theme : {"Default", "Ice", "Night", "TwentyTwenty"})
    {
        h.processor.getSettingsFile().setTheme (theme);
        h.editor->applyThemeFromSettings();
        EXPECT_TRUE (renderToPng (*h.editor, juce::String ("BulkImporterOverlay-") + theme).existsAsFile());
    }

    EXPECT_GT (h.editor->bulkImporterOverlay.progress, 0.0);
    h.runConversion();

    EXPECT_EQ (h.editor->bulkConverter, nullptr);
    EXPECT_FALSE (h.editor->bulkImporterOverlay.isVisible());
    EXPECT_EQ (h.editor->bulkImporterOverlay.progress, 0.0);

    for (auto path : {"A.tpre", "Sub/B.tpre", "Bass.Line.tpre"})
    {
        const auto xml = juce::parseXML (target.getChildFile (path));
        ASSERT_NE (xml, nullptr) << path;
        EXPECT_EQ (xml->getStringAttribute ("categories"), "v1");
        EXPECT_EQ (xml->getStringAttribute ("description"), "A user preset imported from version 1");
    }

    // The converter's thread writes what a conversion on the message thread writes, byte for byte.
    const auto onMessageThread = h.root.getChildFile ("A.tpre");
    ASSERT_EQ (Version1BulkConverter::convertFile (h.source.getChildFile ("A.tpre"), onMessageThread, {},
                                                   h.processor.getFrameLocations()),
               Version1BulkConverter::Result::converted);
    EXPECT_EQ (onMessageThread.loadFileAsString(), target.getChildFile ("A.tpre").loadFileAsString());

    // Not a version-1 file: left out, not written as a default preset. The link back up is not
    // walked a second time.
    EXPECT_FALSE (target.getChildFile ("Current.tpre").exists());
    EXPECT_FALSE (target.getChildFile ("Sub/loop").exists());
    EXPECT_FALSE (target.getChildFile ("notes.tpre").exists());
    EXPECT_EQ (h.lastToast(), "Converted 3 v1 presets, skipped 1 invalid files");

    // The rescan lists what the files hold (the run told the preset index, so it need not read them).
    juce::StringArray names;
    for (const auto& record : h.processor.getPresetManager().getPresetList())
    {
        names.add (record.name);

        if (record.path.startsWith (target.getFullPathName()))
        {
            EXPECT_EQ (record.categories, juce::StringArray ("v1")) << record.name;
            EXPECT_EQ (record.description, "A user preset imported from version 1") << record.name;
        }
    }
    EXPECT_TRUE (names.contains ("Bass.Line")) << names.joinIntoString (", ");
    EXPECT_TRUE (names.contains ("B"));
}

TEST (BulkConversion, AFailedWriteIsReportedAndTheRestGoesOn)
{
    BulkHarness h;
    // A folder in the preset's place, with something in it, cannot be replaced by a file.
    h.editor->getVersion1TargetFolder().getChildFile ("A.tpre/keep").create();

    h.editor->startBulkConvert (h.source);
    h.runConversion();

    EXPECT_TRUE (h.editor->getVersion1TargetFolder().getChildFile ("Sub/B.tpre").existsAsFile());
    EXPECT_EQ (h.lastToast(), "ERROR: Converted 2 v1 presets, skipped 1 invalid files, couldn't write 1");
}

TEST (BulkConversion, NoFolderStartsNothingAndClosingTheEditorStopsARun)
{
    BulkHarness h;
    h.editor->startBulkConvert (h.root.getChildFile ("missing"));
    EXPECT_EQ (h.editor->bulkConverter, nullptr);
    EXPECT_FALSE (h.editor->bulkImporterOverlay.isVisible());

    h.editor->startBulkConvert (h.source);
    ASSERT_NE (h.editor->bulkConverter, nullptr);
    h.editor.reset();
    pumpMessages();
    juce::Thread::sleep (20);
    pumpMessages();

    EXPECT_FALSE (h.processor.getPresetManager().getFolders().user.getChildFile ("v1/Sub/B.tpre").exists());
}

namespace
{
/** The standalone window over a user preset library of 1,500 presets, and the conversion of a
    folder of 300 version-1 presets started. */
struct LibraryRun
{
    LibraryRun()
    {
        const auto user =
            tarnwick::PresetManager::getPresetFolders ("Riffloom 2", window.processor().getFrameLocations()).user;
        const auto preset = tarnwick::XmlTextWriter::toString (
            *window.processor().getPresetManager().createPresetXml ("", "", "", ""));

        user.getChildFile ("Library").createDirectory();
        source.createDirectory();

        for (int i = 0; i < 1500; ++i)
            user.getChildFile ("Library/Preset " + juce::String (i) + ".tpre").replaceWithText (preset);

        for (int i = 0; i < numFiles; ++i)
            version1Fixture().copyFileTo (source.getChildFile ("V1 " + juce::String (i) + ".tpre"));

        editor().startBulkConvert (source);
    }

    Riffloom2AudioProcessorEditor& editor()
    {
        return dynamic_cast<Riffloom2AudioProcessorEditor&> (window.editor());
    }

    /** The converted presets; each must be whole. */
    juce::Array<juce::File> convertedPresets() const
    {
        auto found = target.findChildFiles (juce::File::findFiles, true, "*");

        for (const auto& file : found)
        {
            const auto xml = juce::parseXML (file);
            EXPECT_TRUE (xml != nullptr && xml->hasTagName ("riffloom2")
                         && xml->getStringAttribute ("categories") == "v1")
                << file.getFullPathName();
        }

        return found;
    }

    static constexpr int numFiles = 300;
    ProductWindow window;
    juce::File source = window.root.getChildFile ("v1 presets");
    juce::File target = editor().getVersion1TargetFolder();
};
} // namespace

// The message thread stays free for the window (the host's, in a plug-in) while the files are
// converted; a "Stop" ends the run after the file under way.
TEST (BulkConversion, TheWindowAnswersThroughoutARunAndStopEndsItWithinAFile)
{
    LibraryRun run;
    auto& editor = run.editor();
    auto& overlay = editor.bulkImporterOverlay;
    ASSERT_NE (editor.bulkConverter, nullptr);

    // What was done when the click came.
    double doneAtStop = -1.0;
    overlay.stopButton.onClick = [&editor, &doneAtStop, stop = overlay.stopButton.onClick]
    {
        doneAtStop = editor.bulkConverter->getProgress() * LibraryRun::numFiles;
        stop();
    };

    double longestTurnMs = 0.0;
    bool clicked = false;
    juce::SortedSet<double> progressShown;
    const auto deadline = juce::Time::getMillisecondCounter() + 120000;

    while (editor.bulkConverter != nullptr && juce::Time::getMillisecondCounter() < deadline)
    {
        const auto turnStart = juce::Time::getMillisecondCounterHiRes();
        const auto dispatched = juce::dispatchNextMessageOnSystemQueue (true);

        // The last turn hides the overlay and rescans the presets: the run itself is over.
        if (editor.bulkConverter != nullptr)
            longestTurnMs = juce::jmax (longestTurnMs, juce::Time::getMillisecondCounterHiRes() - turnStart);

        if (!dispatched)
            juce::Thread::sleep (1);

        progressShown.add (overlay.progress);

        if (!clicked && overlay.progress >= 0.1)
        {
            overlay.stopButton.triggerClick();
            clicked = true;
        }
    }

    ASSERT_EQ (editor.bulkConverter, nullptr);
    EXPECT_LT (longestTurnMs, 50.0);
    EXPECT_GE (progressShown.size(), 3) << "the progress bar moves";

    const auto converted = run.convertedPresets().size();
    ASSERT_GE (doneAtStop, 0.0);
    EXPECT_LE (converted, juce::roundToInt (doneAtStop) + 1);
    EXPECT_LT (converted, LibraryRun::numFiles);
    EXPECT_FALSE (overlay.isVisible());

    auto& toasts = run.window.processor().getToastManager();
    ASSERT_GT (toasts.getNumToasts(), 0);
    EXPECT_EQ (toasts.getToast (toasts.getNumToasts() - 1)->getText(),
               "Converted " + juce::String (converted) + " v1 presets, skipped 0 invalid files");
}

// Quitting the application mid-run: the window goes, the run ends with the file under way, and
// every preset written is whole.
TEST (BulkConversion, QuittingTheApplicationMidRunLeavesOnlyWholePresets)
{
    LibraryRun run;
    ASSERT_NE (run.editor().bulkConverter, nullptr);
    waitForAFileConverted (run.editor());

    run.window.window = nullptr;
    const auto converted = run.convertedPresets().size();
    EXPECT_GE (converted, 1);
    EXPECT_LT (converted, LibraryRun::numFiles);

    pumpMessages();
    juce::Thread::sleep (100);
    pumpMessages();
    EXPECT_EQ (run.convertedPresets().size(), converted) << "nothing is written after the window closed";
}
