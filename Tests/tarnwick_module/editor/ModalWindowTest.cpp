/*
 * Checks the settings and save-preset windows: their layout and closing, the filtering of typed
 * text, saving presets, and keeping the scale in step between the window, the settings in memory
 * and the file on disk. The file chooser, the replace question, the file writer and the process
 * launcher are replaced by lambdas where a test needs a fixed answer. A scale choice is written to
 * disk during the call, but the window's transform follows by message, so those checks come after
 * pumpMessages. Changes made on disk are picked up by calling the watcher's checkFile directly
 * instead of waiting for it to look by itself.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace riffloom::test;

namespace
{
// Enters text the way a user would: insertTextAtCaret passes through the editor's input filter,
// which setText does not. Clearing first means that a length limit counts from zero.
void type (juce::TextEditor& editor, const juce::String& text)
{
    editor.clear();
    editor.insertTextAtCaret (text);
}

/** Rewrites the settings file on disk as another instance would, with a new time stamp. */
void writeSettingsOnDisk (const juce::File& file, const juce::String& scale)
{
    // Read before the write, so the new time is exactly five seconds later and differs even where
    // file times are whole seconds. For a missing file JUCE gives time zero, so the result is
    // still not zero.
    const auto before = file.getLastModificationTime();
    // The folder may not exist yet if nothing has been saved.
    file.getParentDirectory().createDirectory();
    // The file then holds the scale and no other setting.
    file.replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"scale\" val=\"" + scale
        + "\"/>\n</PROPERTIES>\n");
    file.setLastModificationTime (before + juce::RelativeTime::seconds (5));
}

/** How many children of this process still run, and how many have exited without being reaped. */
std::pair<int, int> countChildren()
{
    // Every process in /proc is looked at, and those whose parent is this process are counted.
    int running = 0, zombies = 0;

    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // "pid (name) state ppid ...": the name may hold blanks, so read from its closing bracket.
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        // After the bracket the first field is the state and the second the parent's id: "12 (a b)
        // Z 7" gives "Z" and "7". Splitting the whole line at blanks would shift both fields for
        // the name "a b".
        const auto fields =
            juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");

        // A process that ended between the listing and the read gives empty text, as do folders
        // without such a file. Both have too few fields and are skipped.
        if (fields.size() > 1 && fields[1].getIntValue() == (int)getpid())
            ++(fields[0] == "Z" ? zombies : running);
    }

    return {running, zombies};
}
} // namespace

TEST (ModalWindows, PanelsAreCentredAndFitSmallWindows)
{
    EditorFixture fixture;
    FrameTestEditor editor (*fixture.processor);
    editor.setSize (1244, 935);

    EXPECT_EQ (editor.settingsWindow.getBounds(), editor.getLocalBounds());
    // Centred across: (1244 - 380) / 2 = 432. The top is at 100 as long as the panel fits below
    // it.
    EXPECT_EQ (editor.settingsWindow.getPanelBounds(), juce::Rectangle<int> (432, 100, 380, 145));
    EXPECT_EQ (editor.savePresetWindow.getPanelBounds(), juce::Rectangle<int> (432, 100, 380, 270));
    // The content is inset by 20 at the sides and the bottom and by 70 at the top: 380 - 40 = 340
    // wide and 270 - 70 - 20 = 180 high.
    EXPECT_EQ (editor.savePresetWindow.getContentBounds(), juce::Rectangle<int> (452, 170, 340, 180));
    // The box ends at the content's right edge: 642 + 150 = 452 + 340 = 792.
    EXPECT_EQ (editor.settingsWindow.scaleBox.getBounds(), juce::Rectangle<int> (642, 170, 150, 20));
    // The button is centred in the window: 547 + 75 = 622, half of 1244.
    EXPECT_EQ (editor.settingsWindow.showLogButton.getBounds(), juce::Rectangle<int> (547, 210, 150, 20));

    editor.setSize (1244, 300);
    // From 100 the panel would reach 370 in a window 300 high, so it is centred down the window
    // instead: (300 - 270) / 2 = 15.
    EXPECT_EQ (editor.savePresetWindow.getPanelBounds().getY(), 15);
    EXPECT_EQ (editor.settingsWindow.getPanelBounds().getY(), 100); // 245 still fits
}

TEST (ModalWindows, OutsideClicksCloseSettingsButOnlyBeepForSavePreset)
{
    EditorFixture fixture;
    FrameTestEditor editor (*fixture.processor);
    editor.setSize (1244, 935);

    // Cast to the common base, because a braced list needs elements of one type.
    for (auto* window :
         {(tarnwick::ModalWindow*)&editor.settingsWindow, (tarnwick::ModalWindow*)&editor.savePresetWindow})
    {
        window->setVisible (true);
        click (*window, 500, 150); // inside the panel
        EXPECT_TRUE (window->isVisible());
        // JUCE rectangles leave out their right edge: the panel covers x from 432 to 811, so 812
        // is the first point outside.
        click (*window, 432 + 380, 150); // the right edge is outside
        // The settings window is now hidden, while the save window stays open with whatever was
        // typed.
        EXPECT_EQ (window->isVisible(), window == &editor.savePresetWindow);
    }
}

TEST (ModalWindows, SavePresetFieldsFilterTheirInput)
{
    EditorFixture fixture;
    FrameTestEditor editor (*fixture.processor);
    auto& window = editor.savePresetWindow;

    type (window.nameEditor, "My Preset #1");
    // The name drops "#" but keeps blanks and digits.
    EXPECT_EQ (window.nameEditor.getText(), "My Preset 1");

    type (window.categoriesEditor, "Bass, Lead 2");
    // Categories keep letters and commas and drop blanks and digits, so the text can be split at
    // the commas without trimming.
    EXPECT_EQ (window.categoriesEditor.getText(), "Bass,Lead");

    type (window.nameEditor, juce::String::repeatedString ("a", 45));
    // Text that is too long is cut to 40 characters rather than refused.
    EXPECT_EQ (window.nameEditor.getText().length(), 40);

    type (window.authorEditor, "Ann (2024)_x!");
    // The author field also takes brackets and underscores; the "!" is dropped.
    EXPECT_EQ (window.authorEditor.getText(), "Ann (2024)_x");

    type (window.descriptionEditor, "Anything #1, goes!");
    // The description takes the characters that the other fields drop.
    EXPECT_EQ (window.descriptionEditor.getText(), "Anything #1, goes!");
}

TEST (ModalWindows, SavePresetOpensWithTheCurrentPresetAndClosesOnceSaved)
{
    EditorFixture fixture ({}, "modal-save");
    auto& presets = fixture.processor->getPresetManager();
    juce::StringPairArray attributes;
    attributes.set ("categories", "Dark, Bass");
    attributes.set ("description", "Low and round");
    // Written after the processor was built, so the manager learns of it through the rescan on the
    // next line.
    writePresetFile (presets.getFolders().user.getChildFile ("Bass One.tpre"), "riffloom2", attributes);
    presets.rescanPresets();

    FrameTestEditor editor (*fixture.processor);
    editor.setSize (1244, 935);
    auto& window = editor.savePresetWindow;
    // Set before the window opens, to show that opening refills the other fields but keeps the
    // author.
    window.authorEditor.setText ("Ann");

    window.setVisible (true);
    // The current preset is still "Initial Patch", which gives no name and no categories to start
    // from.
    EXPECT_TRUE (window.nameEditor.isEmpty());
    EXPECT_TRUE (window.categoriesEditor.isEmpty());
    EXPECT_EQ (window.authorEditor.getText(), "Ann");
    window.setVisible (false);

    ASSERT_TRUE (presets.loadPreset (1));
    window.setVisible (true);
    EXPECT_EQ (window.nameEditor.getText(), "Bass One");
    // The file says "Dark, Bass"; the window shows the categories sorted and without the blank.
    EXPECT_EQ (window.categoriesEditor.getText(), "Bass,Dark");
    EXPECT_EQ (window.descriptionEditor.getText(), "Low and round");

    // Cancelling the file chooser keeps the window; a written preset closes it.
    juce::File answer;
    // Answers at once instead of opening a dialog. The answer is captured by reference, so
    // assigning to it later changes what the next save gets; an empty File means that the user
    // cancelled.
    presets.setSaveFileChooser ([&answer] (const juce::File&, std::function<void (const juce::File&)> done)
                                { done (answer); });
    // Calling the handler directly runs the save within this call, so no messages need pumping.
    window.buttonClicked (&window.saveButton);
    EXPECT_TRUE (window.isVisible());

    answer = presets.getFolders().user.getChildFile ("Bass Two.tpre");
    window.buttonClicked (&window.saveButton);
    EXPECT_TRUE (answer.existsAsFile());
    EXPECT_FALSE (window.isVisible());
}

TEST (ModalWindows, SavePresetClosesWhenTheUserFolderCannotBeMade)
{
    EditorFixture fixture ({}, "modal-nofolder");
    auto& presets = fixture.processor->getPresetManager();
    presets.getFolders().user.deleteRecursively();
    // A plain file of the same name keeps the folder from being created, whatever rights the test
    // runs with.
    presets.getFolders().user.replaceWithText ("a file where the folder should be");

    FrameTestEditor editor (*fixture.processor);
    editor.setSize (1244, 935);
    // Goes through the top bar, as a user would. After the click the window must not be left open,
    // and a toast tells why.
    editor.topBar.buttonClicked (&editor.topBar.savePresetButton);

    EXPECT_FALSE (editor.savePresetWindow.isVisible());
    EXPECT_GT (fixture.processor->getToastManager().getNumToasts(), 0);
}

// The dialog's own warning knows only the name as typed; the extension is added afterwards.
TEST (ModalWindows, SavingANameWithoutTheExtensionAsksBeforeReplacingThatPreset)
{
    EditorFixture fixture;
    auto& presets = fixture.processor->getPresetManager();
    FrameTestEditor editor (*fixture.processor);
    editor.setSize (1244, 935);
    auto& window = editor.savePresetWindow;
    window.setVisible (true);

    const auto user = fixture.locations.getUserProductFolder().getChildFile ("Presets");
    const auto existing = user.getChildFile ("My Lead.tpre");
    // Plain text that no real save would write, so comparing the content shows whether the preset
    // was replaced.
    ASSERT_TRUE (existing.replaceWithText ("old preset"));

    juce::File typed;
    // Returns whatever name was "typed", without an extension if none was given, as a dialog can.
    presets.setSaveFileChooser (
        [&typed] (const juce::File&, std::function<void (const juce::File&)> completion)
        { completion (typed); });
    juce::Array<juce::File> asked;
    bool replace = false;
    // Notes which file the question is about and gives the answer currently held in replace.
    presets.setReplaceConfirmation (
        [&] (const juce::File& file, std::function<void (bool)> completion)
        {
            asked.add (file);
            completion (replace);
        });

    // The chooser's answer and the name field get the same text. triggerClick posts its click as a
    // message, so the save runs inside pumpMessages.
    const auto save = [&] (const juce::String& name)
    {
        typed = user.getChildFile (name);
        window.nameEditor.setText (name);
        window.saveButton.triggerClick();
        pumpMessages();
    };

    save ("My Lead");
    // The question names "My Lead.tpre", the file that would really be overwritten, not the "My
    // Lead" that was typed.
    EXPECT_EQ (asked, juce::Array<juce::File> (existing));
    EXPECT_EQ (existing.loadFileAsString(), "old preset");
    EXPECT_TRUE (window.isVisible()) << "declined: nothing was saved";

    replace = true;
    save ("My Lead");
    // Asked a second time: the earlier "no" is not remembered, and neither would a "yes" be.
    EXPECT_EQ (asked.size(), 2);
    EXPECT_NE (existing.loadFileAsString(), "old preset");
    EXPECT_FALSE (window.isVisible());

    // A new name, and the full name the dialog already warned about, are not asked again.
    window.setVisible (true);
    // "Fresh.tpre" doesn't exist, so there is nothing to ask about.
    save ("Fresh");
    window.setVisible (true);
    save ("My Lead.tpre");
    EXPECT_EQ (asked.size(), 2);
    EXPECT_TRUE (user.getChildFile ("Fresh.tpre").existsAsFile());
}

TEST (ModalWindows, GuiScaleIsWrittenAtOnceAndRescalesTheWindow)
{
    EditorFixture fixture;
    auto& settings = fixture.processor->getSettingsFile();
    // Saved before the editor is made, so the box has to pick its first item from the file's
    // value.
    settings.setScale (0.75);
    settings.saveNow();

    FrameTestEditor editor (*fixture.processor);
    auto& box = editor.settingsWindow.scaleBox;
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_FLOAT_EQ (editor.getTransform().mat00, 0.75f);

    box.setSelectedId (3, juce::sendNotificationSync);
    // Read before any messages are pumped, which shows that the choice is written within the call
    // itself.
    EXPECT_TRUE (fixture.locations.getSettingsFile().loadFileAsString().contains ("val=\"1.0\""));

    box.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (settings.getScale(), 1.25);
    EXPECT_TRUE (fixture.locations.getSettingsFile().loadFileAsString().contains ("1.25"));
    // The setting and the file have changed already; the transform waits for the change message.
    pumpMessages();
    EXPECT_FLOAT_EQ (editor.getTransform().mat00, 1.25f);
    EXPECT_FLOAT_EQ (editor.getTransform().mat11, 1.25f);

    // The last pair is the case without a selection: id 0 counts as scale 1.0.
    const std::pair<int, double> items[] = {{1, 0.5}, {2, 0.75}, {3, 1.0}, {4, 1.25},
                                            {5, 1.5}, {6, 2.0},  {0, 1.0}};

    for (const auto& [id, scale] : items)
        EXPECT_DOUBLE_EQ (tarnwick::SettingsModal::getScaleForItem (id), scale) << id;

    // A scale that no item has gives 0, which a JUCE combo box takes as "nothing selected".
    EXPECT_EQ (tarnwick::SettingsModal::getItemForScale (1.3), 0);
}

TEST (ModalWindows, AnotherWindowFollowsEveryScaleChangeWithinOneSecond)
{
    EditorFixture fixture;
    FrameTestEditor editor (*fixture.processor);
    // A second processor on the same locations: two settings objects in memory over one file, as
    // with two plugin instances.
    FrameTestProcessor otherProcessor (fixture.locations);
    FrameTestEditor other (otherProcessor);
    const auto file = fixture.locations.getSettingsFile();
    auto& box = editor.settingsWindow.scaleBox;

    box.setSelectedId (3, juce::sendNotificationSync);
    // This time is put back after each write below, so it can't tell one write from the next.
    const auto sameSecond = file.getLastModificationTime();
    // Brings the second window level with the file first, so that each step below is a single
    // change.
    other.settingsWindow.getFileWatcher().checkFile();
    pumpMessages();

    // File times here may be whole seconds: quick changes all carry the same one.
    for (const int id : {4, 2, 5, 6, 1, 3})
    {
        box.setSelectedId (id, juce::sendNotificationSync);
        file.setLastModificationTime (sameSecond);
        other.settingsWindow.getFileWatcher().checkFile();
        pumpMessages();
        EXPECT_EQ (other.settingsWindow.scaleBox.getSelectedId(), id);
        // The box alone is not enough: the second window must also be rescaled.
        EXPECT_FLOAT_EQ (other.getTransform().mat00, (float)tarnwick::SettingsModal::getScaleForItem (id));
    }
}

TEST (ModalWindows, ShowLogFileShowsOnlyALogFileThatExistsAndReapsTheViewer)
{
    EditorFixture fixture;
    FrameTestEditor editor (*fixture.processor);
    auto& button = editor.settingsWindow.showLogButton;
    const auto logFile = fixture.locations.getLogFile();

    {
        juce::StringArray launched;
        // Takes the place of starting a process while this block lasts. It ends with the block,
        // because the second half of the test needs a real launch.
        tarnwick::SystemLauncher::ScopedRunner runner (
            [&] (const juce::StringArray& args)
            {
                launched = args;
                return true;
            });
        auto& toasts = fixture.processor->getToastManager();
        // Starts the count at zero, so the toasts below come from this click.
        while (toasts.getNumToasts() > 0)
            toasts.removeToast (0);

        logFile.deleteFile();
        button.onClick();
        EXPECT_TRUE (launched.isEmpty()) << "no log file: nothing to show";

        // The user hears of it, and where the file should be.
        ASSERT_EQ (toasts.getNumToasts(), 2);
        EXPECT_EQ (toasts.getToast (0)->getText(), "ERROR: Sorry, we can't find the log file.");
        EXPECT_EQ (toasts.getToast (1)->getText(), logFile.getFullPathName());
        // The higher index goes first, so the other toast keeps its index.
        toasts.removeToast (1);
        toasts.removeToast (0);
    }

    // A stand-in for the desktop's opener, found first on the search path, that notes its arguments.
    const auto bin = makeTemporaryFolder ("opener");
    const auto noted = bin.getChildFile ("arguments.txt");
    const auto opener = bin.getChildFile ("xdg-open");
    // Writes each argument on its own line, so more than one argument would show up in the
    // comparison below.
    opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + noted.getFullPathName() + "'\n", false,
                            false, "\n");
    // Without the execute permission the search path would pass over this script.
    opener.setExecutePermission (true);
    // Copied before setenv, which may make the pointer from getenv invalid.
    const juce::String path (std::getenv ("PATH"));
    setenv ("PATH", (bin.getFullPathName() + ":" + path).toRawUTF8(), 1);

    // The button launches something only when the log file exists.
    ASSERT_TRUE (logFile.create().wasOk());
    // Other children may already be there, so the test compares with this count instead of
    // expecting zero.
    const auto before = countChildren();
    button.onClick();

    // Done once the opener has run, exited and been collected.
    auto children = before;
    // Waits at least five seconds in all, 250 turns of 20 ms, but stops as soon as the opener is
    // done.
    for (int i = 0; i < 250; ++i)
    {
        pumpMessages();
        children = countChildren();

        // Both are needed: the noted file appears while the script still runs, and equal counts
        // alone don't show that it ran.
        if (noted.existsAsFile() && children == before)
            break;

        juce::Thread::sleep (20);
    }

    // Put back before the checks, so later tests search the usual path.
    setenv ("PATH", path.toRawUTF8(), 1);
    // The folder that holds the log file is opened, not the file itself.
    EXPECT_EQ (noted.loadFileAsString().trim(), logFile.getParentDirectory().getFullPathName());
    EXPECT_EQ (children.second, before.second) << "the finished opener was reaped";
}

TEST (ModalWindows, AFailedSettingsSaveKeepsTheNewScaleInForce)
{
    EditorFixture fixture;
    auto& settings = fixture.processor->getSettingsFile();
    settings.setScale (0.75); // the file on disk holds the old value
    ASSERT_TRUE (settings.saveNow());
    FrameTestEditor editor (*fixture.processor);
    // Handles messages left from opening the window, so they can't add a toast after the list is
    // cleared.
    pumpMessages();

    auto& toasts = fixture.processor->getToastManager();
    while (toasts.getNumToasts() > 0)
        toasts.removeToast (0);

    // This writer gets no output stream for any file, so every save fails until the writer is
    // replaced.
    settings.setFileWriter (tarnwick::SafeFileWriter ([] (const juce::File&) { return nullptr; }));
    editor.settingsWindow.scaleBox.setSelectedId (4, juce::sendNotificationSync); // "Big"
    pumpMessages();

    // The box, the setting and the transform all keep the new value; a failed save doesn't roll
    // them back to 0.75.
    EXPECT_EQ (editor.settingsWindow.scaleBox.getSelectedId(), 4);
    EXPECT_DOUBLE_EQ (settings.getScale(), 1.25);
    EXPECT_FLOAT_EQ (editor.getTransform().mat00, 1.25f);
    // Exactly one toast: the failure is reported once, not again when the messages are handled.
    ASSERT_EQ (toasts.getNumToasts(), 1);
    // Just the start is compared, because the rest depends on the file and the cause.
    EXPECT_TRUE (toasts.getToast (0)->getText().startsWith ("ERROR: Unable to save the settings: "));

    // The next save that works writes the value that was kept.
    settings.setFileWriter (tarnwick::SafeFileWriter());
    EXPECT_TRUE (settings.saveNow());
    EXPECT_TRUE (fixture.locations.getSettingsFile().loadFileAsString().contains ("1.25"));
}

TEST (ModalWindows, SettingsWatcherFollowsTheFileOnDisk)
{
    EditorFixture fixture;
    FrameTestEditor editor (*fixture.processor);
    auto& window = editor.settingsWindow;
    const auto file = fixture.locations.getSettingsFile();

    // Another instance writes a scale no item has: no selection, still applied.
    writeSettingsOnDisk (file, "1.3");
    // Called directly, so the test doesn't depend on when the watcher would look next.
    window.getFileWatcher().checkFile();
    pumpMessages();
    EXPECT_EQ (window.scaleBox.getSelectedId(), 0);
    // Compared with a small tolerance, since 1.3 has no exact binary form and passes from text
    // through double to float.
    EXPECT_NEAR (editor.getTransform().mat00, 1.3f, 1.0e-6f);

    // This write is five seconds newer than the last one, so it counts as another change.
    writeSettingsOnDisk (file, "1.5");
    window.getFileWatcher().checkFile();
    pumpMessages();
    EXPECT_EQ (window.scaleBox.getSelectedId(), 5);
    EXPECT_FLOAT_EQ (editor.getTransform().mat00, 1.5f);

    // Nothing changed on disk: no message.
    struct Counter : public juce::ChangeListener
    {
        // Counts delivered messages; they arrive through the message loop, so it is read after
        // pumpMessages.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;
    window.getFileWatcher().addChangeListener (&counter);
    window.getFileWatcher().checkFile();
    pumpMessages();
    EXPECT_EQ (counter.count, 0);

    // A deleted file is reported; the values in memory stay.
    file.deleteFile();
    window.getFileWatcher().checkFile();
    // Zero stands for "no file", so a file that appears later differs from it and is noticed.
    EXPECT_EQ (window.getFileWatcher().getLastModified(), 0);
    pumpMessages();
    EXPECT_EQ (counter.count, 1);
    // A missing file is not read as default settings: the scale stays 1.5 instead of falling back
    // to 1.
    EXPECT_FLOAT_EQ (editor.getTransform().mat00, 1.5f);
    // The counter is destroyed before the editor, so the watcher must not keep a pointer to it.
    window.getFileWatcher().removeChangeListener (&counter);
}
