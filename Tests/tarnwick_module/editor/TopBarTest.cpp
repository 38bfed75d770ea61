/*
 * Checks the bar at the top of the window: stepping through and choosing presets, its layout, the
 * theme change by clicks on the product name, and the buttons for the manual, the product page,
 * the browser and bypass. Most tests press a button by calling buttonClicked on the bar, which
 * runs the handler within the call. The preset manager holds the current preset, and the bar's
 * selector and step buttons follow it whether the load came from the bar, from other code or from
 * a host restoring its state. Launches go to a replaced runner or opener, so no real viewer
 * starts.
 */
#include "EditorTestSupport.h"
#include "ScopedDesktopOpener.h"
#include "ScreenCapture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace riffloom::test;

TEST (TopBar, StepButtonsFollowTheCurrentPreset)
{
    {
        // No preset files: "Initial Patch" alone.
        EditorFixture fixture ({}, "topbar-alone");
        FrameTestEditor editor (*fixture.processor);
        // The built-in patch counts as a preset at index 0, so the list is not empty even without
        // files.
        ASSERT_EQ (fixture.processor->getPresetManager().getNumPresets(), 1);
        EXPECT_FALSE (editor.topBar.previousPresetButton.isEnabled());
        EXPECT_FALSE (editor.topBar.nextPresetButton.isEnabled());
    }

    EditorFixture fixture ({"Alpha", "Beta"}, "topbar-steps");
    FrameTestEditor editor (*fixture.processor);
    auto& bar = editor.topBar;
    auto& presets = fixture.processor->getPresetManager();
    // "Initial Patch" at index 0, then Alpha and Beta.
    ASSERT_EQ (presets.getNumPresets(), 3);

    EXPECT_FALSE (bar.previousPresetButton.isEnabled());
    EXPECT_TRUE (bar.nextPresetButton.isEnabled());
    // Selector ids are the preset index plus one, because a JUCE combo box keeps id 0 for "nothing
    // selected".
    EXPECT_EQ (bar.presetSelector.getSelectedId(), 1);

    // Two steps go from index 0 to 2, the last preset. Stepping doesn't wrap around, so the next
    // button is then disabled.
    bar.buttonClicked (&bar.nextPresetButton);
    bar.buttonClicked (&bar.nextPresetButton);
    EXPECT_EQ (presets.getCurrentPresetIndex(), 2);
    EXPECT_TRUE (bar.previousPresetButton.isEnabled());
    EXPECT_FALSE (bar.nextPresetButton.isEnabled());
    EXPECT_EQ (bar.presetSelector.getSelectedId(), 3);

    // The selector loads and then shows its choice.
    bar.presetSelector.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (presets.getCurrentPresetIndex(), 1);
    EXPECT_EQ (bar.presetSelector.getSelectedId(), 2);
    EXPECT_TRUE (bar.previousPresetButton.isEnabled());
    EXPECT_TRUE (bar.nextPresetButton.isEnabled());

    // A load from elsewhere reaches the bar through the preset manager.
    presets.loadPreset (0);
    EXPECT_EQ (bar.presetSelector.getSelectedId(), 1);
}

TEST (TopBar, AHostRestoreWithTheWindowOpenShowsTheRestoredPreset)
{
    EditorFixture fixture ({"Alpha", "Beta", "Gamma"}, "topbar-restore");
    FrameTestEditor editor (*fixture.processor);
    auto& bar = editor.topBar;
    auto& presets = fixture.processor->getPresetManager();

    // Index 3 is Gamma. Its state is kept as the block that a host would hand back later.
    presets.loadPreset (3);
    juce::MemoryBlock gamma;
    fixture.processor->getStateInformation (gamma);

    // On the message thread, and on a host thread of its own.
    for (const bool onHostThread : {false, true})
    {
        SCOPED_TRACE (onHostThread ? "host thread" : "message thread");
        // Moves to Alpha in each turn; otherwise the second restore would find Gamma already shown
        // and prove nothing.
        presets.loadPreset (1);
        ASSERT_EQ (bar.presetSelector.getSelectedId(), 2);

        const auto restore = [&]
        { fixture.processor->setStateInformation (gamma.getData(), (int)gamma.getSize()); };

        // The join makes sure the restore has finished before anything is read, so the two threads
        // don't overlap here.
        if (onHostThread)
            std::thread (restore).join();
        else
            restore();

        // The bar's components may be changed on the message thread, so a restore made elsewhere
        // shows once its message is handled.
        pumpMessages();
        EXPECT_EQ (presets.getCurrentPreset().name, "Gamma");
        // Gamma is at index 3, so its id is 4. It is also the last preset, which disables the next
        // button.
        EXPECT_EQ (bar.presetSelector.getSelectedId(), 4);
        EXPECT_EQ (bar.presetSelector.getText(), "Gamma");
        EXPECT_TRUE (bar.previousPresetButton.isEnabled());
        EXPECT_FALSE (bar.nextPresetButton.isEnabled());
    }
}

TEST (TopBar, APresetThatCannotBeReadIsNamedAndLeavesTheSelectorAndTheBrowser)
{
    EditorFixture fixture ({"Alpha", "Beta", "Gamma", "Delta"}, "topbar-broken");
    FrameTestEditor editor (*fixture.processor);
    editor.setSize (1000, 600);
    auto& bar = editor.topBar;
    auto& presets = fixture.processor->getPresetManager();
    auto& toasts = fixture.processor->getToastManager();
    const auto folder = fixture.locations.getCommonProductFolder().getChildFile ("Presets");

    // Walks the menu with its submenus and skips entries without an id, such as separators and
    // headings.
    const auto selectorItems = [&bar]
    {
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (*bar.presetSelector.getRootMenu(), true); it.next();)
            if (it.getItem().itemID > 0)
                items.add (it.getItem().text);
        return items;
    };
    const auto browserRows = [&editor]
    {
        juce::StringArray names;
        for (const auto& record : editor.presetBrowser.presetTable.getDisplayedPresets())
            names.add (record.name);
        return names;
    };
    const auto toastTexts = [&toasts]
    {
        juce::StringArray texts;
        for (int i = 0; i < toasts.getNumToasts(); ++i)
            texts.add (toasts.getToast (i)->getText());
        return texts;
    };

    // Sorted: Alpha 1, Beta 2, Delta 3, Gamma 4. After the scan Beta vanishes and Delta breaks.
    ASSERT_EQ (presets.getPresetByIndex (3).name, "Delta");
    presets.loadPreset (1);
    // Opened before the files change, so the test shows that a list already on screen is brought
    // up to date.
    editor.togglePresetBrowser();
    ASSERT_EQ (browserRows(), juce::StringArray ({"Initial Patch", "Alpha", "Beta", "Delta", "Gamma"}));
    // Changed after the scan, so both presets are still listed and the failure comes when they are
    // loaded.
    folder.getChildFile ("Beta.tpre").deleteFile();
    folder.getChildFile ("Delta.tpre").replaceWithText ("not a preset");

    while (toasts.getNumToasts() > 0)
        toasts.removeToast (0);

    // One click: Beta is missing and Delta can't be parsed, so the step goes on until Gamma loads.
    // The errors appear in the order the presets were tried.
    bar.buttonClicked (&bar.nextPresetButton);
    EXPECT_EQ (presets.getCurrentPreset().name, "Gamma");
    EXPECT_EQ (toastTexts(),
               juce::StringArray ({"ERROR: Beta could not be read: the file is missing",
                                   "ERROR: Delta could not be read: the file is not a valid preset"}));

    // Both presets that couldn't be read are gone from the lists, which close up without a gap.
    const juce::StringArray left{"Initial Patch", "Alpha", "Gamma"};
    EXPECT_EQ (selectorItems(), left);
    EXPECT_EQ (bar.presetSelector.getText(), "Gamma");
    EXPECT_FALSE (bar.nextPresetButton.isEnabled());
    EXPECT_EQ (browserRows(), left);
    // Table rows count from zero: "Initial Patch" is 0, Alpha 1 and Gamma 2.
    EXPECT_EQ (editor.presetBrowser.presetTable.getTable().getSelectedRow(), 2);

    // Stepping back over the gap meets nothing more to report.
    bar.buttonClicked (&bar.previousPresetButton);
    EXPECT_EQ (presets.getCurrentPreset().name, "Alpha");
    EXPECT_EQ (toasts.getNumToasts(), 2);

    // The selector reports and drops a preset gone since, too.
    folder.getChildFile ("Gamma.tpre").deleteFile();
    // The ids have moved up: Gamma is now at index 2 and so has id 3, where it had id 5 before.
    bar.presetSelector.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (toastTexts()[2], "ERROR: Gamma could not be read: the file is missing");
    EXPECT_EQ (selectorItems(), juce::StringArray ({"Initial Patch", "Alpha"}));
    // The selector had already switched to Gamma, so it must be set back to the preset that is
    // still loaded.
    EXPECT_EQ (bar.presetSelector.getText(), "Alpha");
    EXPECT_EQ (browserRows(), juce::StringArray ({"Initial Patch", "Alpha"}));
}

TEST (TopBar, RowLayoutAndSelectorWidth)
{
    EditorFixture fixture;
    FrameTestEditor editor (*fixture.processor);
    auto& bar = editor.topBar;

    // The selector's width changes at 700, so the two widths test both sides of that limit.
    for (const auto& [width, selector] : {std::pair{699, 150}, std::pair{700, 183}})
    {
        // The bar is sized directly, without the editor, because its row depends on its own width.
        bar.setBounds (0, 0, width, 38);
        SCOPED_TRACE (width);
        EXPECT_EQ (bar.presetSelector.getWidth(), selector);
        EXPECT_EQ (bar.presetSelector.getX(), bar.presetBrowserButton.getRight() + 5);
        EXPECT_EQ (bar.previousPresetButton.getX(), bar.presetSelector.getRight() + 11);
        EXPECT_EQ (bar.nextPresetButton.getX(), bar.previousPresetButton.getRight() + 1);
        EXPECT_EQ (bar.savePresetButton.getX(), bar.nextPresetButton.getRight() + 1);
        EXPECT_EQ (bar.manualButton.getX(), bar.savePresetButton.getRight() + 12);
        EXPECT_EQ (bar.settingsButton.getX(), bar.updateButton.getRight() + 1 + 11);
        // A button 20 high at y 9 is centred in the bar: 9 + 20 + 9 = 38.
        EXPECT_EQ (bar.nextPresetButton.getY(), 9);
        // Tied to the right edge and not part of the centred row: it is 25 wide and starts at
        // width - 40, which leaves 15 free.
        EXPECT_EQ (bar.bypassButton.getBounds(), juce::Rectangle<int> (width - 40, 9, 25, 20));
        EXPECT_EQ (bar.productNameLabel.getBounds(), juce::Rectangle<int> (20, 0, 136, 38));

        // The row is centred.
        const auto left = bar.presetBrowserButton.getX();
        const auto right = width - bar.settingsButton.getRight();
        // An odd amount of free space can't be halved evenly, so one side may have a pixel more.
        EXPECT_LE (std::abs (left - right), 1);
    }
}

TEST (TopBar, ThemeCyclesOnEveryTenthClickOrAShiftClick)
{
    EditorFixture fixture;
    FrameTestEditor editor (*fixture.processor);
    auto& bar = editor.topBar;
    auto& settings = fixture.processor->getSettingsFile();
    // Calls the bar's handler with an event that comes from the name label, as if the label had
    // been pressed.
    const auto clickName = [&] (juce::ModifierKeys mods)
    { bar.mouseDown (makeMouseEvent (bar.productNameLabel, 10, 10, mods)); };

    EXPECT_EQ (editor.getTarnwickLookAndFeel().getThemeName(), "Default");

    // Nine plain clicks are counted but leave the theme as it is.
    for (int i = 0; i < 9; ++i)
        clickName (juce::ModifierKeys::leftButtonModifier);

    EXPECT_EQ (settings.getTheme(), "Default");
    clickName (juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (settings.getTheme(), "Ice");
    // The count starts again at zero, so the next change takes another ten clicks.
    EXPECT_EQ (bar.getThemeClickCount(), 0);
    EXPECT_EQ (editor.getTarnwickLookAndFeel().getThemeName(), "Ice");

    // Saved at once, not after the file's own delay.
    EXPECT_TRUE (fixture.locations.getSettingsFile().loadFileAsString().contains ("Ice"));

    clickName (juce::ModifierKeys::leftButtonModifier);
    // A shift click changes the theme whatever the count is, and also clears the one plain click
    // counted just before it.
    clickName (
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (settings.getTheme(), "Night");
    EXPECT_EQ (bar.getThemeClickCount(), 0);

    // The last theme leads back to the first. A name that isn't known gives "Default", and upper
    // and lower case matter: "ice" is not "Ice".
    const std::pair<const char*, const char*> cycle[] = {
        {"Default", "Ice"},          {"Ice", "Night"},       {"Night", "TwentyTwenty"},
        {"TwentyTwenty", "Default"}, {"Unknown", "Default"}, {"ice", "Default"},
    };

    for (const auto& [from, to] : cycle)
        EXPECT_EQ (tarnwick::TopBar::getNextThemeName (from), to) << from;
}

TEST (TopBar, MissingManualGivesAnErrorAndThePathLookedFor)
{
    EditorFixture fixture ({"Alpha"}, "topbar-manual");
    FrameTestEditor editor (*fixture.processor);
    juce::StringArray launched;
    // Notes the arguments instead of starting a program, so the test can tell whether a launch was
    // tried and with what.
    tarnwick::SystemLauncher::ScopedRunner runner (
        [&] (const juce::StringArray& args)
        {
            launched = args;
            return true;
        });

    editor.topBar.buttonClicked (&editor.topBar.manualButton);

    auto& toasts = fixture.processor->getToastManager();
    const auto manual = tarnwick::TopBar::getManualFile (fixture.locations);
    // Fatal on a wrong count, since both toasts are dereferenced below.
    ASSERT_EQ (toasts.getNumToasts(), 2);
    EXPECT_EQ (toasts.getToast (0)->getText(),
               "ERROR: Sorry, we can't find the manual. Please reinstall the plugin.");
    EXPECT_EQ (toasts.getToast (1)->getText(), manual.getFullPathName());
    // The path comes as a plain message, separate from the error above it.
    EXPECT_EQ (toasts.getToast (1)->getLevel(), tarnwick::ToastLevel::message);
    EXPECT_EQ (manual.getFileName(), "Riffloom 2 Manual 2.0.2.pdf");
    EXPECT_TRUE (launched.isEmpty());

    // Present, it is handed to the desktop as one argument, never through a shell.
    manual.getParentDirectory().createDirectory();
    manual.replaceWithText ("%PDF");
    editor.topBar.buttonClicked (&editor.topBar.manualButton);
    // The file name contains blanks; as a single list element the path reaches the opener unsplit.
    EXPECT_EQ (launched, juce::StringArray ("xdg-open", manual.getFullPathName()));
    // Still the two toasts from the first click: a launch that works adds none.
    EXPECT_EQ (toasts.getNumToasts(), 2);
}

// Where no program opens PDF files the desktop's opener fails: the bar says so and names the
// manual's path, once the opener has exited (the message thread is not held meanwhile).
TEST (TopBar, AManualNoProgramOpensGivesAnErrorAndItsPath)
{
    EditorFixture fixture ({"Alpha"}, "topbar-manual-no-viewer");
    FrameTestEditor editor (*fixture.processor);
    const auto manual = tarnwick::TopBar::getManualFile (fixture.locations);
    manual.getParentDirectory().createDirectory();
    manual.replaceWithText ("%PDF");
    auto& toasts = fixture.processor->getToastManager();

    // Success comes first, then a failing exit code, through the same steps.
    for (const auto exitCode : {0, 3})
    {
        SCOPED_TRACE (exitCode);
        ScopedDesktopOpener opener (exitCode);
        while (toasts.getNumToasts() > 0)
            toasts.removeToast (0);

        editor.topBar.buttonClicked (&editor.topBar.manualButton);
        // The click returns before the opener's exit code is known, so there can't be an error
        // yet.
        EXPECT_EQ (toasts.getNumToasts(), 0) << "told before the opener has answered";

        // Waits up to 1500 ms in steps of 50 and stops at the first toast. With exit code 0 the
        // full time passes, because only waiting can show that no error follows.
        for (int waited = 0; waited < 1500 && toasts.getNumToasts() == 0; waited += 50)
            runMessageLoopFor (50);

        if (exitCode == 0)
        {
            EXPECT_EQ (toasts.getNumToasts(), 0);
            continue;
        }

        ASSERT_EQ (toasts.getNumToasts(), 2);
        EXPECT_EQ (toasts.getToast (0)->getText(),
                   "ERROR: Sorry, no program could open the manual. Please open it with a PDF viewer.");
        EXPECT_EQ (toasts.getToast (1)->getText(), manual.getFullPathName());
        EXPECT_EQ (toasts.getToast (1)->getLevel(), tarnwick::ToastLevel::message);
    }

    // An opener that cannot even be started is reported at once.
    tarnwick::SystemLauncher::ScopedRunner runner ([] (const juce::StringArray&) { return false; });
    while (toasts.getNumToasts() > 0)
        toasts.removeToast (0);
    editor.topBar.buttonClicked (&editor.topBar.manualButton);
    EXPECT_EQ (toasts.getNumToasts(), 2);
}

TEST (TopBar, UpdateLinkNeedsAWebSiteRoot)
{
    EditorFixture fixture;
    FrameTestEditor editor (*fixture.processor);

    EXPECT_TRUE (tarnwick::TopBar::getWebsiteRoot().isEmpty());
    EXPECT_FALSE (editor.topBar.updateButton.isEnabled());
    EXPECT_TRUE (tarnwick::TopBar::getProductPageUrl ({}).isEmpty());
    // The whole root is put in lower case, its closing slash isn't doubled, and the version
    // follows as a parameter. Passing true to toString includes that parameter in the text.
    EXPECT_EQ (tarnwick::TopBar::getProductPageUrl ("https://Maker.test/Products/").toString (true),
               "https://maker.test/products/riffloom?pluginversion=2.0.2");

    // Without a root nothing is opened, even when asked directly.
    juce::StringArray launched;
    tarnwick::SystemLauncher::ScopedRunner runner (
        [&] (const juce::StringArray& args)
        {
            launched = args;
            return true;
        });
    editor.topBar.openProductPage();
    EXPECT_TRUE (launched.isEmpty());
}

TEST (TopBar, BrowserButtonTogglesAndOtherButtonsCloseTheBrowser)
{
    EditorFixture fixture ({"Alpha", "Beta"}, "topbar-browser");
    FrameTestEditor editor (*fixture.processor);
    editor.setSize (1000, 700);
    auto& bar = editor.topBar;

    bar.buttonClicked (&bar.presetBrowserButton);
    EXPECT_TRUE (editor.isPresetBrowserVisible());
    EXPECT_TRUE (bar.presetBrowserButton.getToggleState());

    // Stepping through presets leaves the browser open, so the user can watch the selection move.
    bar.buttonClicked (&bar.nextPresetButton);
    EXPECT_EQ (fixture.processor->getPresetManager().getCurrentPresetIndex(), 1);
    EXPECT_TRUE (editor.isPresetBrowserVisible());

    bar.buttonClicked (&bar.settingsButton);
    EXPECT_FALSE (editor.isPresetBrowserVisible());
    // The button's state follows the browser even when another button closed it; otherwise it
    // would stay lit.
    EXPECT_FALSE (bar.presetBrowserButton.getToggleState());
    EXPECT_TRUE (editor.settingsWindow.isVisible());

    // Opened and closed again by the same button, this time with the settings window having been
    // opened before.
    bar.buttonClicked (&bar.presetBrowserButton);
    bar.buttonClicked (&bar.presetBrowserButton);
    EXPECT_FALSE (editor.isPresetBrowserVisible());

    bar.buttonClicked (&bar.savePresetButton);
    EXPECT_TRUE (editor.savePresetWindow.isVisible());
}

TEST (TopBar, BypassButtonFollowsEnable)
{
    EditorFixture fixture;
    FrameTestEditor editor (*fixture.processor);
    auto& bypass = editor.topBar.bypassButton;
    auto* enable = fixture.processor->getValueTreeState().getParameter ("enable");

    // The button is lit while "enable" is on, so a lit button means that the product is working,
    // not that it is bypassed.
    EXPECT_TRUE (bypass.getToggleState());

    // With a synchronous notification the parameter changes within this call and can be read on
    // the next line.
    bypass.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (fixture.processor->getBoolParameter ("enable"));

    // The other direction, as when a host automates the parameter. The value is in the 0 to 1
    // range, where 1 is on, and messages are pumped because the update may reach the button that
    // way.
    enable->setValueNotifyingHost (1.0f);
    pumpMessages();
    EXPECT_TRUE (bypass.getToggleState());
}
