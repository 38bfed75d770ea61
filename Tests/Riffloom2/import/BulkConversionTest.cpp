#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "editor/Riffloom2AudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

namespace
{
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

    /** Runs the started conversion to its end, one file per step as its timer would. */
    void runConversion()
    {
        while (editor->bulkConverter != nullptr && editor->bulkConverter->convertNext())
        {
        }
        pumpMessages();
    }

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

    ASSERT_TRUE (h.editor->bulkConverter->convertNext());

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

    // Not a version-1 file: left out, not written as a default preset. The link back up is not
    // walked a second time.
    EXPECT_FALSE (target.getChildFile ("Current.tpre").exists());
    EXPECT_FALSE (target.getChildFile ("Sub/loop").exists());
    EXPECT_FALSE (target.getChildFile ("notes.tpre").exists());
    EXPECT_EQ (h.lastToast(), "Converted 3 v1 presets, skipped 1 invalid files");

    juce::StringArray names;
    for (const auto& record : h.processor.getPresetManager().getPresetList())
        names.add (record.name);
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
    ASSERT_TRUE (h.editor->bulkConverter->convertNext());
    h.editor.reset();
    pumpMessages();
    juce::Thread::sleep (20);
    pumpMessages();

    EXPECT_FALSE (h.processor.getPresetManager().getFolders().user.getChildFile ("v1/Sub/B.tpre").exists());
}
