/*
 * Checks the side bars inside a real editor window: scrolling, stored collapse states, the
 * regenerate buttons, the timer and the painted themes. The harness opens an editor on its own
 * processor and can open another on the same one, which shows what the settings carry from window
 * to window. Clicks sent with triggerClick need a pump before their effect can be checked. The
 * timer test stops the editor's timer and calls its callback by hand, so the moment of the update
 * is fixed.
 */
#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "RiffloomIds.h"
#include "editor/Riffloom2AudioProcessorEditor.h"

#include <gtest/gtest.h>
#include <thread>

using namespace riffloom::test;

namespace
{
/** A processor on temporary folders with its editor open at the default size. */
struct SidebarEditorHarness : ProcessorHarness
{
    SidebarEditorHarness() { open(); }

    // Can be called again for a second window. Reset the old editor first, because the assignment
    // builds the new one before it destroys the old.
    void open()
    {
        editor = std::make_unique<Riffloom2AudioProcessorEditor> (processor);
        pumpMessages();
    }

    juce::String setting (const juce::Identifier& key)
    {
        return processor.getEditorSettings()[key].toString();
    }

    // Lives in the derived part, so it is destroyed before the processor in the base class that it
    // refers to.
    std::unique_ptr<Riffloom2AudioProcessorEditor> editor;
};

namespace ids = RiffloomIds::EditorSettings;
} // namespace

TEST (SidebarInEditor, TheViewportShowsTheStackAtItsHeightAndStoresItsCollapseStates)
{
    SidebarEditorHarness h;
    auto& e = *h.editor;
    auto& stack = e.playbackSidebar;

    EXPECT_EQ (e.sidebarViewport.getViewedComponent(), &stack);
    EXPECT_EQ (stack.getHeight(), 900) << "taller than the viewport: it scrolls";
    // The scroll bar takes its thickness from the 220 pixels, so nothing in the stack lies beneath
    // it.
    EXPECT_EQ (stack.getWidth(), 220 - e.sidebarViewport.getScrollBarThickness());
    // One digit for each panel from top to bottom, 0 for expanded and 1 for collapsed. Collapsing
    // the second panel gives "0100".
    EXPECT_EQ (h.setting (ids::playbackCollapseStates), "0000");
    EXPECT_EQ (h.setting (ids::generationCollapseStates), "0000");

    auto& input = stack.inputPanel;
    click (input, 30, 10);
    EXPECT_EQ (h.setting (ids::playbackCollapseStates), "0100");
    EXPECT_EQ (stack.getHeight(), e.sidebarViewport.getHeight()) << "750 wanted, the viewport is taller";
    EXPECT_EQ (input.getHeight(), 50);
    // 190 for the panel above plus the 50-pixel header of the collapsed one.
    EXPECT_EQ (stack.outputPanel.getY(), 240);
    EXPECT_EQ (stack.passthroughPanel.getBottom(), stack.getHeight()) << "the last panel fills the rest";

    e.generationViewButton.triggerClick();
    pumpMessages();
    click (e.generationSidebar.regenerationPanel, 30, 10);
    EXPECT_EQ (h.setting (ids::generationCollapseStates), "0001");

    // The next window applies what this one stored.
    h.editor.reset();
    h.open();
    // The side bar in view is restored too: the first window was closed while showing the
    // generation side.
    EXPECT_EQ (h.editor->currentSidebar, &h.editor->generationSidebar);
    EXPECT_EQ (h.editor->playbackSidebar.getCollapsedStates(),
               juce::Array<bool> ({false, true, false, false}));
    EXPECT_TRUE (h.editor->generationSidebar.regenerationPanel.collapsed);
    EXPECT_EQ (h.editor->generationSidebar.regenerationPanel.getHeight(), 50);
}

TEST (SidebarInEditor, RegenerationButtonsRunTheEditorsRegenerate)
{
    SidebarEditorHarness h;
    auto& phrases = h.processor.getPhraseManager();
    h.setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Pitch, 1)});
    h.set (RiffloomIds::Parameters::generationNoteDensity, 100.0f);
    // Empties the history after the setup, so an undo step found below can only come from the
    // button.
    phrases.clearUndoHistory();

    h.editor->generationSidebar.regenerationPanel.phraseButton.triggerClick();
    pumpMessages();
    // Asserted because the description below has a meaning only if there is a step to undo.
    ASSERT_TRUE (phrases.canUndo());
    EXPECT_EQ (phrases.getUndoManager().getUndoDescription(), "Edit phrase 1");
    EXPECT_FALSE (phrases.getSequence (0).getNotes().isEmpty());
}

TEST (SidebarInEditor, TheTimerBringsAutomationFromOtherThreadsToThePanels)
{
    SidebarEditorHarness h;
    auto& output = h.editor->playbackSidebar.outputPanel;
    auto& toKeyLock = h.editor->playbackSidebar.passthroughPanel.toKeyLockToggle;

    // Only the call below may bring the values: on a slow run the running timer could fire
    // while the messages are pumped.
    h.editor->stopTimer();

    std::thread automation (
        [&]
        {
            h.set (RiffloomIds::Parameters::lockToKey, 1.0f);
            h.set (RiffloomIds::Parameters::notePassthrough, 1.0f);
        });
    automation.join();
    // Delivers anything the automation thread posted, which shows that messages alone do not
    // enable the controls.
    pumpMessages();
    EXPECT_FALSE (output.rootBox.isEnabled());
    EXPECT_FALSE (toKeyLock.isEnabled());

    h.editor->timerCallback();
    EXPECT_TRUE (output.rootBox.isEnabled());
    EXPECT_TRUE (toKeyLock.isEnabled());
}

TEST (SidebarInEditor, ANewControllerLaneMakesTheGenerationStackTaller)
{
    SidebarEditorHarness h;
    auto& e = *h.editor;
    e.generationViewButton.triggerClick();
    pumpMessages();
    auto& stack = e.generationSidebar;
    // Heights and rows are noted first, so the test checks growth and does not depend on how many
    // rows the panel starts with.
    const auto wanted = stack.getTotalHeight();
    const auto rows = stack.controllerGenerationPanel.getNumRows();

    for (int number : {74, 71, 20})
        ASSERT_TRUE (h.processor.getPhraseManager().createController (
            {mirel::ControllerLane::ControllerChange, number, 1}));
    h.processor.updateGenerationSettings();

    EXPECT_EQ (stack.controllerGenerationPanel.getNumRows(), rows + 3);
    // Three new rows make the stack 240 pixels taller, which is 80 for each row with its gap.
    EXPECT_EQ (stack.getTotalHeight(), wanted + 240);
    // The stack is never shorter than its viewport. Any spare height goes to the last panel, whose
    // bottom is therefore the stack's bottom.
    EXPECT_EQ (stack.getHeight(), juce::jmax (wanted + 240, e.sidebarViewport.getHeight()));
    EXPECT_EQ (stack.regenerationPanel.getBottom(), stack.getHeight());
}

TEST (SidebarInEditor, ScreenshotOfTheWindowWithTheGenerationSideBarInEveryTheme)
{
    SidebarEditorHarness h;
    h.editor->generationViewButton.triggerClick();
    click (h.editor->generationSidebar.modifierGenerationPanel, 30, 10);
    pumpMessages();
    h.editor->timerCallback();

    // Toasts could cover the pixels sampled below. Removing index 0 until none are left works
    // because each removal moves the others up.
    while (h.editor->toasts->getNumToasts() > 0)
        h.editor->toasts->removeToast (0);

    for (const char* theme : {"Default", "Ice", "Night", "TwentyTwenty"})
    {
        // The theme goes through the settings and the editor reads it from there, so both steps
        // are covered.
        h.processor.getSettingsFile().setTheme (theme);
        h.editor->applyThemeFromSettings();
        pumpMessages();
        const auto file = renderToPng (*h.editor, juce::String ("ProductEditor-generation-sidebar-") + theme);
        EXPECT_TRUE (file.existsAsFile()) << theme;

        // The header and every panel of the side bar are painted in this theme's panel colour.
        auto& e = *h.editor;
        const auto image = renderToImage (e);
        const auto panel = e.getTarnwickLookAndFeel().findColour (mirel::Panel::panelColourId);
        // A point 3 pixels from the corner shows the bare face of the header.
        EXPECT_EQ (pixelOf (image, e, e.sidebarHeaderPanel, {3, 3}), panel) << theme;

        for (int i = 0; i < e.generationSidebar.getNumPanels(); ++i)
        {
            auto& stacked = *e.generationSidebar.getPanel (i);

            // A panel scrolled out of the viewport has no pixel of its own in the image. Its
            // sample point is converted to editor coordinates, and the panel is skipped if the
            // point lies outside.
            if (e.sidebarViewport.getBounds().contains (e.getLocalPoint (&stacked, juce::Point<int> (5, 5))))
            {
                EXPECT_EQ (pixelOf (image, e, stacked, {5, 5}), panel) << theme << ": panel " << i;
            }
        }
    }
}
