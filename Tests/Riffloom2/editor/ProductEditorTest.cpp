/*
 * Runs the whole product window against a real processor and checks what each gesture, menu
 * choice, keyswitch or host restore leaves in the stored phrases and on screen. State flows both
 * ways: the window writes its edits to the phrase manager and settings trees, and it takes changes
 * back through posted messages and a timer tick. The tests control that second path themselves, by
 * pumping messages and calling the timer callback, so they can place an edit exactly between a
 * change and the reload it causes. Tables of edits, drags, menus and commands send many gestures
 * through the same timing. Audio and host work runs on short-lived threads that are joined before
 * anything is checked.
 */
#include "../../mirel_lib/editor/notegrid/NoteGridTestSupport.h"
#include "GuiTestSupport.h"
#include "ProcessorTestSupport.h"
#include "RiffloomIds.h"
#include "editor/EditorCommands.h"
#include "editor/HeadlessWindow.h"
#include "OpenMenus.h"
#include "editor/Riffloom2AudioProcessorEditor.h"
#include "editor/RowColour.h"
#include "editor/rows/RiffloomRowPopup.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

using namespace riffloom::test;
namespace ids = RiffloomIds::Parameters;

namespace
{
using Rect = juce::Rectangle<int>;

/** A processor on temporary folders with its editor open at the stored (default) size. */
struct EditorHarness : ProcessorHarness
{
    // The window opens before the test body runs. A test that needs the state in place first calls
    // close(), changes the processor and then calls open().
    EditorHarness() { open(); }

    void open() { editor = std::make_unique<Riffloom2AudioProcessorEditor> (processor); }
    void close() { editor.reset(); }

    /** Delivers the posted reloads, then one timer tick, as the message loop would. */
    void settle()
    {
        // The order counts: the first pump delivers change messages already posted, the tick then
        // picks up what the window polls, such as a keyswitch or an automated parameter, and the
        // second pump delivers whatever the tick itself posted. Without the last one a test could
        // look at a half-finished refresh.
        pumpMessages();
        editor->timerCallback();
        pumpMessages();
    }

    PhraseManager& phrases() { return processor.getPhraseManager(); }
    juce::ValueTree& editorSettings() { return processor.getEditorSettings(); }

    // Being a member of the derived struct, the editor is destroyed before the processor in the
    // base, which it refers to. The pointer is null between close() and open(), and settle() needs
    // an open editor.
    std::unique_ptr<Riffloom2AudioProcessorEditor> editor;
};
} // namespace

//==============================================================================
TEST (ProductEditor, CreateEditorOpensTheProductWindowAtTheDefaultSize)
{
    ProcessorHarness h;
    // createEditor hands over a raw pointer that the caller owns. The cast below proves that the
    // host gets the product's own window class and not a generic editor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (h.processor.createEditor());
    auto* product = dynamic_cast<Riffloom2AudioProcessorEditor*> (editor.get());
    ASSERT_NE (product, nullptr);
    EXPECT_EQ (product->getBounds(), Rect (0, 0, 1244, 935));
    EXPECT_TRUE (product->isResizable());
    ASSERT_NE (product->getConstrainer(), nullptr);
    EXPECT_EQ (product->getConstrainer()->getMinimumWidth(), 1000);
    EXPECT_EQ (product->getConstrainer()->getMaximumHeight(), 1500);
}

TEST (ProductEditor, DefaultLayoutPlacesEveryPart)
{
    EditorHarness h;
    auto& e = *h.editor;

    // At the default width of 1244 the side bar takes 220 pixels and a margin of 20 lies on both
    // sides of the strip: 220 + 20 = 240 for its left edge and 1244 - 220 - 40 = 984 for its
    // width. The same 220 returns in the test that hides the side bar.
    EXPECT_EQ (e.phraseButtons.getBounds(), Rect (240, 58, 984, 20));
    const std::pair<juce::Component*, int> tools[] = {
        {&e.generateButton, 225}, {&e.panicButton, 255}, {&e.cursorButton, 325}, {&e.pencilButton, 345},
        {&e.brushButton, 365},    {&e.loopButton, 385},  {&e.undoButton, 425},   {&e.redoButton, 445},
    };
    for (const auto& [tool, x] : tools)
        EXPECT_EQ (tool->getBounds(), Rect (x, 103, 20, 20)) << x;

    // These controls are placed from the right: the time signature ends at 1174 + 50 = 1224, which
    // is 20 short of the window's edge. Each label starts 55 pixels left of its control, as 1174 -
    // 55 = 1119, 1014 - 55 = 959 and 874 - 55 = 819.
    EXPECT_EQ (e.timeSignatureControl.getBounds(), Rect (1174, 103, 50, 20));
    EXPECT_EQ (e.timeSignatureLabel.getX(), 1119);
    EXPECT_EQ (e.lengthControl.getBounds(), Rect (1014, 103, 80, 20));
    EXPECT_EQ (e.lengthLabel.getX(), 959);
    EXPECT_EQ (e.repeatBox.getBounds(), Rect (874, 103, 70, 20));
    EXPECT_EQ (e.repeatLabel.getX(), 819);

    // Read from top to bottom, the roll ends at 133 + 672 = 805, a gap of 5 follows, and the
    // keyboard panel runs from 810 to 905. The remaining 30 pixels of the 935 belong to the
    // tooltip bar.
    EXPECT_EQ (e.pianoRoll.getBounds(), Rect (225, 133, 1014, 672));
    EXPECT_EQ (e.newRowButton.getBounds(), Rect (225, 133, 20, 20));
    EXPECT_EQ (e.keyboardPanel.getBounds(), Rect (220, 810, 1024, 95));
    EXPECT_EQ (e.inputKeyboard.getBounds(), Rect (230, 820, 1004, 33));
    EXPECT_EQ (e.outputKeyboard.getBounds(), Rect (230, 862, 1004, 33));
    EXPECT_TRUE (e.keyboardPanel.isVisible() && e.inputKeyboard.isVisible() && e.outputKeyboard.isVisible());

    // The import and view buttons sit over the piano roll's bottom-left corner.
    EXPECT_EQ (e.loadVersion1Button.getBounds(), Rect (225, 735, 20, 20));
    EXPECT_EQ (e.importMidiButton.getBounds(), Rect (245, 735, 20, 20));
    EXPECT_EQ (e.sidebarToggleButton.getBounds(), Rect (225, 785, 20, 20));
    EXPECT_EQ (e.keyboardPreviewButton.getBounds(), Rect (245, 785, 20, 20));

    // The side bar: shown, in the playback view.
    EXPECT_TRUE (e.sidebarViewport.isVisible());
    EXPECT_EQ (e.sidebarHeaderPanel.getBounds(), Rect (0, 38, 220, 40));
    // The header ends at 38 + 40 = 78, where the viewport begins, and the viewport runs to 78 +
    // 827 = 905, level with the bottom of the keyboard panel.
    EXPECT_EQ (e.sidebarViewport.getBounds(), Rect (0, 78, 220, 827));
    EXPECT_EQ (e.currentSidebar, &e.playbackSidebar);
    EXPECT_EQ (e.sidebarViewport.getViewedComponent(), &e.playbackSidebar);
    EXPECT_TRUE (e.playbackViewButton.getToggleState());
    EXPECT_FALSE (e.generationViewButton.getToggleState());
    EXPECT_EQ (e.playbackViewButton.getBounds(), Rect (10, 48, 95, 20));
    EXPECT_EQ (e.generationViewButton.getBounds(), Rect (115, 48, 95, 20));
}

TEST (ProductEditor, HidingTheSideBarAndKeyboardsGivesTheirRoomToThePianoRoll)
{
    EditorHarness h;
    auto& e = *h.editor;
    // Editor settings are no parameters, so changing them alone would not mark the host's project
    // as changed. The value of this parameter is remembered to see that the toggle moves it.
    const auto internalBefore = h.get (ids::internal);

    e.sidebarToggleButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (h.editorSettings()["show_sidebar"], juce::var (false));
    EXPECT_FALSE (e.sidebarViewport.isVisible() || e.sidebarHeaderPanel.isVisible());
    // The strip and the roll both gain the side bar's 220 pixels: 984 + 220 = 1204 and 1014 + 220
    // = 1234. Their left edges move by the same amount, from 240 to 20 and from 225 to 5.
    EXPECT_EQ (e.phraseButtons.getBounds(), Rect (20, 58, 1204, 20));
    EXPECT_EQ (e.pianoRoll.getBounds(), Rect (5, 133, 1234, 672));
    EXPECT_NE (h.get (ids::internal), internalBefore) << "the host is told the project changed";

    e.keyboardPreviewButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (h.editorSettings()["show_keyboard_view"], juce::var (false));
    EXPECT_FALSE (e.keyboardPanel.isVisible() || e.inputKeyboard.isVisible() || e.outputKeyboard.isVisible());
    EXPECT_EQ (e.pianoRoll.getBottom(), 935 - 30 - 5) << "down to 5 pixels above the tooltip bar";
    EXPECT_FALSE (e.keyboardPreviewButton.getToggleState());

    // The next window opens the same way.
    h.close();
    h.open();
    EXPECT_FALSE (h.editor->showSidebar || h.editor->showKeyboardView);
    // With the keyboards hidden the roll reaches down to 900, so its height is 900 - 133 = 767 in
    // place of 672. The new window has to arrive at this from the stored settings alone, since no
    // button is clicked after opening.
    EXPECT_EQ (h.editor->pianoRoll.getBounds(), Rect (5, 133, 1234, 767));
}

TEST (ProductEditor, EditorSettingsKeepTheSizeAndViewAcrossOpenings)
{
    EditorHarness h;
    h.editor->generationViewButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (h.editorSettings()["sidebar_view"].toString(), "generation");
    EXPECT_EQ (h.editor->sidebarViewport.getViewedComponent(), &h.editor->generationSidebar);

    h.editor->setSize (1400, 1000);
    // Resizing writes the size at once, with no message pumped in between. A host may close the
    // window right after a resize, and the size must be stored by then.
    EXPECT_EQ ((int)h.editorSettings()["editor_window_width"], 1400);
    EXPECT_EQ ((int)h.editorSettings()["editor_window_height"], 1000);
    EXPECT_TRUE (h.editorSettings().hasProperty ("playback_collapse_states"));
    EXPECT_TRUE (h.editorSettings().hasProperty ("generation_collapse_states"));

    // A host resize goes through the limits; what was accepted is stored.
    h.editor->setBoundsConstrained ({0, 0, 600, 3000});
    // The width of 600 is raised to the minimum of 1000 and the height of 3000 cut to the maximum
    // of 1500, each on its own.
    EXPECT_EQ (h.editor->getBounds(), Rect (0, 0, 1000, 1500));
    h.editor->setBoundsConstrained ({0, 0, 1400, 1000});
    EXPECT_EQ ((int)h.editorSettings()["editor_window_width"], 1400);

    h.close();
    h.open();
    EXPECT_EQ (h.editor->getBounds(), Rect (0, 0, 1400, 1000));
    EXPECT_EQ (h.editor->currentSidebar, &h.editor->generationSidebar);
    EXPECT_TRUE (h.editor->generationViewButton.getToggleState());

    // A restored chunk with an impossible size opens inside the limits.
    h.close();
    // The values go straight into the tree, past the window's limits, as a saved project could
    // bring them. Opening has to clamp them again: 40000 becomes 2000 and 3 becomes 800.
    h.editorSettings().setProperty ("editor_window_width", 40000, nullptr);
    h.editorSettings().setProperty ("editor_window_height", 3, nullptr);
    h.editorSettings().setProperty ("sidebar_view", "Generation", nullptr);
    h.open();
    EXPECT_EQ (h.editor->getBounds(), Rect (0, 0, 2000, 800));
    EXPECT_EQ (h.editor->currentSidebar, &h.editor->playbackSidebar) << "only \"generation\" picks it";
}

TEST (ProductEditor, AfterAHostRestoreTheWindowWritesIntoTheRestoredTrees)
{
    EditorHarness h;
    h.editor->selectTool (mirel::NoteEditor::Pencil);
    h.editor->toggleKeyboardView();
    juce::MemoryBlock chunk;
    // The chunk holds the Pencil and a hidden keyboard view. The lines after it change both back,
    // so the checks that follow the restore can pass only if the open window takes over the saved
    // values.
    h.processor.getStateInformation (chunk);

    // Back to the defaults, then the project is loaded again while the window stays open.
    h.editor->selectTool (mirel::NoteEditor::Cursor);
    h.editor->toggleKeyboardView();
    h.processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    h.settle();

    EXPECT_TRUE (h.editor->pencilButton.getToggleState()) << "the restored tool";
    EXPECT_FALSE (h.editor->showKeyboardView) << "the restored keyboard view";

    // A restore may put new trees in place of those the window opened with. These two changes are
    // made after it and are then read through the processor's getters, so a window still writing
    // into its old trees would leave them without effect.
    h.editor->selectTool (mirel::NoteEditor::Brush);
    h.editor->toggleSidebar();
    EXPECT_EQ ((int)h.processor.getPianoRollSettings()["cursor_mode"], 4);
    EXPECT_EQ (h.processor.getEditorSettings()["show_sidebar"], juce::var (false));

    // What the next save writes holds both changes.
    h.processor.getStateInformation (chunk);
    // A second processor reads the chunk, so what it shows comes from the saved bytes and not from
    // anything the first one still has in memory.
    ProcessorHarness other;
    other.processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    EXPECT_EQ ((int)other.processor.getPianoRollSettings()["cursor_mode"], 4);
    EXPECT_EQ (other.processor.getEditorSettings()["show_sidebar"], juce::var (false));
}

namespace
{
/** Counts the values of "internal" the host is handed: each is a ping, the host marking its
    project as changed. What changes while the host sets the state is no ping: the framework's
    wrapper drops it. */
struct PingCounter final : juce::AudioProcessorListener
{
    explicit PingCounter (Riffloom2AudioProcessor& p)
        : processor (p)
        , internalIndex (p.getValueTreeState().getParameter (ids::internal)->getParameterIndex())
    {
        processor.addListener (this);
    }

    ~PingCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        // A change of another parameter adds 0, and so does a change of this one while restore()
        // is running. What remains are the values a host would take as a sign that its project was
        // changed.
        pings += index == internalIndex && !inSetState ? 1 : 0;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void restore (const juce::MemoryBlock& chunk)
    {
        // The flag covers the call itself and nothing later. A value the window sends afterwards,
        // when the posted reload reaches it, is counted, and that is the kind of ping these tests
        // look for.
        inSetState = true;
        processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
        inSetState = false;
    }

    Riffloom2AudioProcessor& processor;
    const int internalIndex;
    bool inSetState = false;
    int pings = 0;
};
} // namespace

// The window taking over what a restore or the saved state holds is no change by the user: the
// host hears no ping when the window opens or when a project is restored while it is open, be it
// another project or the same one again; a change the user makes pings once.
TEST (ProductEditor, TheWindowTakingOverTheStateTellsTheHostNothing)
{
    juce::MemoryBlock otherProject;

    {
        EditorHarness other;
        // This project differs from a new one in its active lane, its tool and its keyboard view,
        // so a window that takes it over has three settings to adopt, each of which could be
        // written back as if the user had made the change.
        other.editor->pianoRoll.setActiveEditor ("chance");
        other.editor->selectTool (mirel::NoteEditor::Pencil);
        other.editor->toggleKeyboardView();
        other.processor.getStateInformation (otherProject);
    }

    {
        // A plain processor is used here because EditorHarness opens its window in the
        // constructor, before a counter could listen.
        ProcessorHarness fresh;
        PingCounter counter (fresh.processor);
        Riffloom2AudioProcessorEditor editor (fresh.processor);
        pumpMessages();
        editor.timerCallback();
        pumpMessages();
        EXPECT_EQ (counter.pings, 0) << "opening the window of a new instance";
    }

    EditorHarness h;
    h.close();
    PingCounter counter (h.processor);

    h.open();
    h.settle();
    EXPECT_EQ (counter.pings, 0) << "opening the window again";

    juce::MemoryBlock sameProject;
    h.processor.getStateInformation (sameProject);

    // The same project comes twice in a row, so the last restore finds the window already showing
    // what it brings. Neither a real difference nor the lack of one may lead to a ping.
    for (const auto* chunk : {&otherProject, &sameProject, &sameProject})
    {
        counter.restore (*chunk);
        h.settle();
        EXPECT_EQ (counter.pings, 0) << "a restore of " << (chunk == &otherProject ? "another" : "the same")
                                     << " project";
    }

    // The last step shows that the counter does hear the window: one change by the user gives
    // exactly 1, so the zeros above are not the result of a listener that hears nothing.
    h.editor->pianoRoll.setActiveEditor ("octave");
    h.settle();
    EXPECT_EQ (counter.pings, 1) << "the user's change";
}

// With the window open, the message thread loads a program the host selected on its audio thread,
// as the window's components hear of the load; a host restore before that cancels it: the
// restore wins.
TEST (ProductEditor, AHostRestoreWinsOverAProgramTheAudioThreadAskedForBefore)
{
    EditorHarness h;
    addSparklePreset (h.processor);
    auto& p = h.processor;
    // Joining at once means that the call is over before the test goes on. The tests get the
    // effect of another thread without any doubt about the order of events.
    const auto onAnotherThread = [] (const std::function<void()>& call)
    {
        std::thread thread (call);
        thread.join();
    };
    const auto askOnTheAudioThread = [&] (int program)
    {
        onAnotherThread (
            [&]
            {
                // A block is processed on the very thread that then asks for the program, so the
                // request comes from a thread that has just run audio, as it would when a host
                // changes programs during playback.
                h.process();
                p.setCurrentProgram (program);
            });
    };

    askOnTheAudioThread (1);
    juce::Thread::sleep (20); // the program load thread comes by every few milliseconds
    EXPECT_EQ (p.getCurrentProgram(), 0) << "loaded by the message thread only";
    // The test does by hand what the message loop would do for a request left by the audio thread.
    // Until this call the program stays at 0, however long the wait above lasts.
    p.handleDeferredRequests();
    EXPECT_EQ (p.getCurrentProgram(), 1);
    EXPECT_EQ (h.get (ids::randomVelocity), 12.0f);
    // The selector's ids start at 1, since a combo box keeps 0 for no selection, so program 1 is
    // shown under id 2.
    EXPECT_EQ (h.editor->topBar.presetSelector.getSelectedId(), 2) << "the window shows it";

    // The value 64 is unlike the 12 that the preset brings, so after the restore it shows that the
    // chunk's own value is in force and that program 1 was not simply loaded again.
    h.set (ids::randomVelocity, 64.0f);
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    // Program 0 is asked for first and the restore comes second, with nothing handled in between.
    // If the old request survived the restore, the call below would load program 0 over the
    // restored project.
    askOnTheAudioThread (0);
    onAnotherThread ([&] { p.setStateInformation (chunk.getData(), (int)chunk.getSize()); });
    p.handleDeferredRequests();
    h.settle();

    EXPECT_EQ (p.getCurrentProgram(), 1) << "the restored project's";
    EXPECT_EQ (h.get (ids::randomVelocity), 64.0f);
}

namespace
{
/** Watches every component of a window (as it stands when the check starts) for the changes a
    component listener hears, and counts those made off the message thread. */
struct ComponentThreadCheck final : juce::ComponentListener
{
    explicit ComponentThreadCheck (juce::Component& root) { watch (root); }

    ~ComponentThreadCheck() override
    {
        // The watched list holds weak pointers that turn null when their component is deleted, so
        // the check may outlive the window: those that are gone are passed over, the others lose
        // their listener.
        for (auto& component : watched)
            if (component != nullptr)
                component->removeComponentListener (this);
    }

    // Goes down the tree recursively, listening to the component first and then to its children.
    // Components added later are not watched themselves, but their arrival is heard as a change of
    // the parent's children.
    void watch (juce::Component& component)
    {
        component.addComponentListener (this);
        watched.add (&component);

        for (auto* child : component.getChildren())
            watch (*child);
    }

    // The condition picks one of the two counters and the increment applies to that one. Both are
    // atomic because a faulty change would arrive on a second thread while the test thread reads
    // them.
    void hear() { ++(juce::MessageManager::existsAndIsCurrentThread() ? onMessageThread : offMessageThread); }

    void componentMovedOrResized (juce::Component&, bool, bool) override { hear(); }
    void componentVisibilityChanged (juce::Component&) override { hear(); }
    void componentChildrenChanged (juce::Component&) override { hear(); }
    void componentNameChanged (juce::Component&) override { hear(); }
    void componentEnablementChanged (juce::Component&) override { hear(); }

    juce::Array<juce::Component::SafePointer<juce::Component>> watched;
    std::atomic<int> onMessageThread{0}, offMessageThread{0};
};
} // namespace

// The program load thread loads what the audio thread asked for while no window is open; a window
// opened while it is halfway waits until the load is in, and its components change on the message
// thread only: the top bar shows the program once the message thread hears of the load.
TEST (ProductEditor, AWindowOpenedWhileAProgramLoadsIsChangedOnTheMessageThreadOnly)
{
    const auto root = ProcessorHarness::makeFactoryFolder();
    HeldLoadsProcessor p (tarnwick::FrameLocations{root.getChildFile ("user"), root.getChildFile ("common")},
                          1000);
    addSparklePreset (p);
    p.prepareToPlay (ProcessorHarness::sampleRate, ProcessorHarness::blockSize);

    // The program is asked for on a thread that has just processed a block, while no window
    // exists, so the load is left to the program load thread. Joining here ends the request, not
    // the load.
    std::thread audio (
        [&p]
        {
            juce::AudioBuffer<float> buffer (2, ProcessorHarness::blockSize);
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
            p.setCurrentProgram (1);
        });
    audio.join();
    // Waits up to ten seconds for the load to reach the point where this processor holds it.
    // Without the wait the window could open before the load began or after it was over, and the
    // test would say nothing.
    ASSERT_TRUE (p.loadHeld.wait (10000)) << "the program load thread loads";

    auto editor = std::make_unique<Riffloom2AudioProcessorEditor> (p);
    // The check starts after the window is built, so it does not count the window's own
    // construction, which runs on this thread anyway.
    ComponentThreadCheck check (*editor);

    // A mark the top bar's refresh after a load wipes out.
    editor->topBar.previousPresetButton.setEnabled (false);

    {
        // Taking the state lock and giving it back at once is a way to wait: the lock cannot be
        // had until the load has let go of it, so after this block the program is in.
        const juce::ScopedLock loaded (p.getStateLock());
    }

    EXPECT_EQ (check.offMessageThread.load(), 0);
    EXPECT_FALSE (editor->topBar.previousPresetButton.isEnabled()) << "refreshed off the message thread";

    // From here on the refresh is allowed. Now the disabled button must come back, which proves
    // that the load did cause a refresh and that it had merely been put off until the message
    // thread took its turn.
    p.handleDeferredRequests();
    pumpMessages();
    EXPECT_EQ (check.offMessageThread.load(), 0);
    EXPECT_TRUE (editor->topBar.previousPresetButton.isEnabled()) << "refreshed on the message thread";
    EXPECT_EQ (editor->topBar.presetSelector.getSelectedId(), 2) << "the window shows the program";
    // Destroys the window while the check still exists. The check's weak pointers become null, and
    // its destructor then has nothing left to detach from.
    editor.reset();
}

TEST (ProductEditor, AHostRestoreOnItsOwnThreadTouchesNoComponentThere)
{
    EditorHarness h;
    juce::MemoryBlock chunk;
    h.processor.getStateInformation (chunk);

    // Without its range flags the restore writes them into the restored piano-roll tree, which
    // the window listens to.
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
    ASSERT_NE (xml, nullptr);
    auto* settings = xml->getChildByName ("settings");
    ASSERT_NE (settings, nullptr);
    auto* pianoRoll = settings->getChildByName ("piano_roll");
    ASSERT_NE (pianoRoll, nullptr);
    pianoRoll->removeAttribute ("velocity_range");
    juce::AudioProcessor::copyXmlToBinary (*xml, chunk);

    // A mark the tool buttons' refresh would wipe out.
    h.editor->cursorButton.setToggleState (false, juce::dontSendNotification);
    std::thread host ([&] { h.processor.setStateInformation (chunk.getData(), (int)chunk.getSize()); });
    host.join();
    EXPECT_FALSE (h.editor->cursorButton.getToggleState()) << "refreshed on the host's thread";

    h.settle();
    EXPECT_TRUE (h.editor->cursorButton.getToggleState()) << "refreshed on the message thread";
}

TEST (ProductEditor, QuickRegenerationsAllDiffer)
{
    EditorHarness h;
    h.setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Pitch, 1),
                makeRow (RowTriggerType::Pitch, 2), makeRow (RowTriggerType::Pitch, 3)});
    std::set<juce::String> phrases;

    // Far quicker than a millisecond apart each: a clock-seeded run would repeat the one before.
    for (int i = 0; i < 20; ++i)
    {
        // The handler is called directly because triggerClick would post a message, and the runs
        // would then be spread over the turns of the message loop and not follow each other at
        // once.
        h.editor->generateButton.onClick();
        // The whole phrase is turned into text and put into a set, which drops repeats. Twenty
        // entries at the end therefore mean that no two of the twenty runs gave the same phrase.
        phrases.insert (h.phrases().getSequence (0).toValueTree().toXmlString());
    }

    EXPECT_EQ (phrases.size(), 20u);
}

TEST (ProductEditor, AWindowTooLowForThePianoRollGivesItNoHeight)
{
    EditorHarness h;
    // Plain setBounds does not go through the constrainer, so the window really becomes 120 pixels
    // high. The piano roll starts at y 133, below the window's bottom edge, and a simple
    // subtraction would give it a negative height.
    h.editor->setBounds (0, 0, 1000, 120); // what a host without limits might do
    EXPECT_EQ (h.editor->pianoRoll.getHeight(), 0);
    EXPECT_GE (h.editor->keyboardPanel.getHeight(), 0);
}

//==============================================================================
TEST (ProductEditor, ToolButtonsAndTheNoteEditorsOwnMenuAgree)
{
    EditorHarness h;
    auto& e = *h.editor;
    EXPECT_TRUE (e.cursorButton.getToggleState());
    EXPECT_EQ (e.cursorButton.getButtonText(), "Cursor");

    // The Cursor is active at the start, so it stands last: by its turn another tool is selected
    // and the click has something to change. The numbers are the modes stored in the piano-roll
    // settings.
    const std::pair<mirel::IconButton*, int> tools[] = {
        {&e.pencilButton, 2}, {&e.loopButton, 3}, {&e.brushButton, 4}, {&e.cursorButton, 1}};
    for (const auto& [button, mode] : tools)
    {
        button->triggerClick();
        pumpMessages();
        EXPECT_EQ ((int)h.processor.getPianoRollSettings()["cursor_mode"], mode);
        // Each pass looks at all four buttons, so it finds a button that failed to switch off as
        // well as one that failed to switch on.
        for (const auto& [other, otherMode] : tools)
            EXPECT_EQ (other->getToggleState(), otherMode == mode) << mode << " " << otherMode;
    }

    // A mode chosen inside the piano roll reaches the buttons through the "piano_roll" tree.
    e.pianoRoll.setCursorMode (3);
    EXPECT_TRUE (e.loopButton.getToggleState());
    EXPECT_FALSE (e.cursorButton.getToggleState());
}

TEST (ProductEditor, UndoAndRedoTooltipsNameTheirTransactions)
{
    EditorHarness h;
    auto& e = *h.editor;
    EXPECT_EQ (e.undoButton.getTooltip(), "Undo: Nothing to undo") << "from the first moment";
    EXPECT_EQ (e.redoButton.getTooltip(), "Redo: Nothing to redo");
    EXPECT_FALSE (e.undoButton.isEnabled() || e.redoButton.isEnabled());

    // Setting the sequence and then sending the notification stands for an edit inside the roll.
    // The notification is what makes the window store the phrase; the assignment alone would
    // change nothing outside the roll.
    e.pianoRoll.sequence = phraseWithNotes ({0});
    e.pianoRoll.notifySequenceChanged();
    h.settle();
    EXPECT_EQ (e.undoButton.getTooltip(), "Undo: Edit phrase 1");
    EXPECT_TRUE (e.undoButton.isEnabled());

    e.undoButton.triggerClick();
    // The click is a posted message and the tooltips follow the change that the undo makes, so
    // both need the pump and the tick before they can be read.
    h.settle();
    EXPECT_EQ (e.undoButton.getTooltip(), "Undo: Nothing to undo");
    EXPECT_EQ (e.redoButton.getTooltip(), "Redo: Edit phrase 1");
    EXPECT_TRUE (e.redoButton.isEnabled());
    EXPECT_EQ (e.pianoRoll.getSequence().getNumNotes(), 0) << "undo reloads the piano roll";
}

TEST (ProductEditor, APianoRollEditIsStoredOnceWithoutAReload)
{
    EditorHarness h;
    auto& e = *h.editor;
    h.settle();
    // Opening and settling must not count as edits in what follows, so the history is emptied. A
    // single undo later on can then use it up, which is how the test counts transactions.
    h.phrases().clearUndoHistory();

    auto& view = e.pianoRoll.getNoteEditorView();
    // The zoom serves as a probe: nothing in the stored phrase depends on it, yet a reload resets
    // it. If it is still 3 after the edit, the roll was not reloaded with its own change.
    view.horizontalZoom = 3.0f; // a reload would set it back to 1

    e.pianoRoll.sequence = phraseWithNotes ({0, 1});
    e.pianoRoll.notifySequenceChanged();
    h.settle();

    EXPECT_EQ (h.phrases().getSequence (0).getNumNotes(), 2);
    EXPECT_EQ (view.horizontalZoom, 3.0f);
    EXPECT_TRUE (h.phrases().canUndo());
    h.phrases().undo();
    EXPECT_FALSE (h.phrases().canUndo()) << "one transaction";
    h.settle();
    EXPECT_EQ (view.horizontalZoom, 1.0f) << "undo has no source and reloads";
}

TEST (ProductEditor, ALayoutKeepsTheNotesTheirSlidersAndTheSelection)
{
    EditorHarness h;
    auto& e = *h.editor;
    h.setRows ({makeRow (RowTriggerType::Pitch, 0), makeRow (RowTriggerType::Pitch, 1),
                makeRow (RowTriggerType::Pitch, 2)});
    h.phrases().setSequence (0, phraseWithNotes ({0, 1, 2}), nullptr);
    h.settle();

    auto& noteEditor = e.pianoRoll.getNoteEditor();
    // The pointers are copied into an array of their own, because the editor's list could change
    // during the layouts. Comparing pointers later shows that the very same components are still
    // there; components rebuilt alike would fail.
    const auto notes = juce::Array<mirel::NoteEditor::Note*> (noteEditor.getNoteComponents().begin(),
                                                              noteEditor.getNoteComponents().size());
    const auto& lane = e.pianoRoll.velocityEditor;
    const auto sliders =
        juce::Array<mirel::NoteSlider*> (lane.getSliders().begin(), lane.getSliders().size());
    ASSERT_EQ (notes.size(), 3);
    ASSERT_EQ (sliders.size(), 3);
    // The selection belongs to one note component, so it is lost if the notes are rebuilt. The
    // middle note is taken so that a selection falling back to the first or last note is noticed.
    noteEditor.setSelection (notes[1], false);

    // A host resize, a resize step back, and the two view toggles each lay the window out again.
    e.setSize (1400, 1000);
    e.setSize (1244, 935);
    e.toggleSidebar();
    e.toggleKeyboardView();
    h.settle();

    EXPECT_EQ (juce::Array<mirel::NoteEditor::Note*> (noteEditor.getNoteComponents().begin(),
                                                      noteEditor.getNoteComponents().size()),
               notes);
    EXPECT_EQ (juce::Array<mirel::NoteSlider*> (lane.getSliders().begin(), lane.getSliders().size()),
               sliders);
    ASSERT_EQ (noteEditor.getSelectedNotes().size(), 1);
    EXPECT_EQ (noteEditor.getSelectedNotes()[0], notes[1]);

    // A row's new colour reaches the kept sliders through the look-and-feel change that the row
    // column sends.
    auto red = makeRow (RowTriggerType::Pitch, 0);
    red.colour = 2;
    h.setRows ({red, makeRow (RowTriggerType::Pitch, 1), makeRow (RowTriggerType::Pitch, 2)});
    e.pianoRoll.sendLookAndFeelChange();
    // The slider keeps its colour as hexadecimal text in a property, so the note's colour is
    // turned into the same form before the two are compared. Row 0 has the new colour and row 2
    // the default one, so the check below proves that the colours did part.
    EXPECT_EQ (sliders[0]->getProperties()["mirel_velocity_slider_colour"].toString(),
               juce::String::toHexString (notes[0]->getColour().getARGB()));
    EXPECT_NE (notes[0]->getColour(), notes[2]->getColour());

    // The kept notes lie where a full reload at the new size puts them.
    juce::Array<Rect> laidOut;
    // The bounds are copied as values because the full reload below may replace the note
    // components. After it the components are asked for again by index and the old pointers are
    // left alone.
    for (auto* note : notes)
        laidOut.add (note->getBounds());
    e.refreshFromCurrentPhrase();
    for (int i = 0; i < notes.size(); ++i)
        EXPECT_EQ (noteEditor.getNoteComponents()[i]->getBounds(), laidOut[i]) << i;
}

TEST (ProductEditor, RepeatBoxStoresTheLoopCountAsOneEdit)
{
    EditorHarness h;
    auto& e = *h.editor;
    h.settle();
    h.phrases().clearUndoHistory();
    EXPECT_EQ (e.repeatBox.getSelectedId(), 1) << "a fresh phrase repeats forever";

    // In these three pairs the stored count is the item's id less 2: 7 gives 5, 3 gives 1, and 1
    // gives -1, the count of a phrase that repeats forever. The last pair returns the box to its
    // starting item, so that item is tested as a real choice too.
    const std::pair<int, int> choices[] = {{7, 5}, {3, 1}, {1, -1}};
    for (const auto& [id, loopCount] : choices)
    {
        e.repeatBox.setSelectedId (id);
        h.settle();
        EXPECT_EQ (h.phrases().getSequence (0).getLoopCount(), loopCount) << id;
    }

    h.phrases().clearUndoHistory();
    // The handler runs although the selection is the same as before. It must notice that the count
    // would not change and store nothing, or the user would find an undo step without an effect.
    e.repeatBoxChanged(); // the item that is already selected
    EXPECT_FALSE (h.phrases().canUndo());
}

TEST (ProductEditor, LengthAndTimeSignatureControlsEditTheCurrentPhrase)
{
    EditorHarness h;
    auto& e = *h.editor;
    h.settle();
    h.phrases().clearUndoHistory();

    // In 4/4 a bar has 3840 ticks and a beat 960, so two bars and one beat are 2 * 3840 + 960 =
    // 8640 ticks.
    e.lengthControl.setBarsBeatsSixteenths (2, 1, 0);
    e.lengthControl.sendChangeMessage();
    h.settle();
    EXPECT_EQ (h.phrases().getSequence (0).getLength(), 2 * 3840 + 960);
    EXPECT_EQ (e.pianoRoll.getLength(), 2 * 3840 + 960);
    EXPECT_EQ (h.phrases().getUndoManager().getUndoDescription(), "Edit phrase 1");

    // The length in ticks stays at 8640 while the measure changes. A bar of 3/4 has 3 * 960 = 2880
    // ticks, and 8640 / 2880 is exactly 3, which is why the control shows three bars below.
    e.timeSignatureControl.setTimeSignature ({3, 4});
    e.timeSignatureControl.sendChangeMessage();
    h.settle();
    EXPECT_EQ (h.phrases().getSequence (0).getTimeSignature().numerator, 3);
    EXPECT_EQ (e.lengthControl.getTimeSignature().numerator, 3) << "the reload measures the length in 3/4";
    EXPECT_EQ (e.lengthControl.getBars(), 3);

    // Sending the unchanged length again stores nothing.
    h.phrases().clearUndoHistory();
    e.lengthControl.sendChangeMessage();
    h.settle();
    EXPECT_FALSE (h.phrases().canUndo());
}

TEST (ProductEditor, ControllerLaneChangesAreUndoableEditsOfEveryPhrase)
{
    EditorHarness h;
    auto& e = *h.editor;
    h.settle();
    h.phrases().clearUndoHistory();
    const auto lanesBefore = h.phrases().getControllerTypes().size();

    // Calls the hook that the piano roll uses to report a new lane, with controller 74 on channel
    // 1. The roll does not keep the lane by itself: it is stored for all phrases and comes back
    // with the reload.
    e.pianoRoll.onControllerAdded (
        mirel::ControllerLane::LaneType (mirel::ControllerLane::ControllerChange, 74, 1));
    h.settle();
    EXPECT_EQ (h.phrases().getControllerTypes().size(), lanesBefore + 1);
    // Phrase 8 is not the one on screen, so its new lane shows that the edit reached the phrases
    // beyond the current one. The generation settings also gain a child, keeping one entry for
    // each lane.
    EXPECT_EQ (h.phrases().getSequence (7).getLanes().size(), lanesBefore + 1);
    EXPECT_EQ (e.pianoRoll.getSequence().getLanes().size(), lanesBefore + 1) << "the lanes come back";
    EXPECT_EQ (h.processor.getGenerationSettings().getNumChildren(), lanesBefore + 1);
    EXPECT_EQ (h.phrases().getUndoManager().getUndoDescription(), "Create new controller");

    // Counting starts at 0, so the number of lanes before the addition is also the index of the
    // lane just added. The rename and the deletion both act on that lane, and the count returns to
    // where it began.
    e.pianoRoll.onControllerRenamed (lanesBefore, "Cutoff");
    EXPECT_EQ (h.phrases().getUndoManager().getUndoDescription(), "Rename controller");
    e.pianoRoll.onControllerDeleted (lanesBefore);
    h.settle();
    EXPECT_EQ (h.phrases().getUndoManager().getUndoDescription(), "Delete controller");
    EXPECT_EQ (e.pianoRoll.getSequence().getLanes().size(), lanesBefore);
}

namespace
{
/** Every phrase's lanes as "kind number/channel: point count", one text per phrase. */
juce::StringArray lanesOfEveryPhrase (PhraseManager& phrases)
{
    juce::StringArray all;

    for (int i = 0; i < phrases.getNumSequences(); ++i)
    {
        juce::StringArray lanes;
        const auto phrase = phrases.getSequence (i); // a copy: it must outlive the loop

        for (const auto& lane : phrase.getLanes())
        {
            const auto type = lane.getType();
            // A Pitch Bend lane has no controller number to show, so it is written as "PB" alone,
            // while a controller gives text such as "CC74/1: 0". One comparison of two such lists
            // covers kind, channel, order and number of points in all phrases.
            lanes.add (
                (type.kind == mirel::ControllerLane::PitchBend ? "PB" : "CC" + juce::String (type.number))
                + "/" + juce::String (type.channel) + ": " + juce::String (lane.getPoints().size()));
        }

        all.add (lanes.joinIntoString (", "));
    }

    return all;
}
} // namespace

// As in a preset whose first phrase alone has lanes while the controller types list Pitch Bend
// and CC 1: the menu offers both on the other phrases, and either choice must give them a lane.
TEST (ProductEditor, AddingALaneOfAListedTypeFillsThePhrasesWithoutItAndKeepsEveryCurve)
{
    // A menu id is the channel times 1000 plus the controller number, so 1 * 1000 + 1 is the
    // modulation wheel on channel 1. Pitch Bend has no controller number and uses 200 in that
    // place.
    constexpr int pitchBend = 1200, modWheel = 1001; // "Channel 1" > "Pitch Bend" / "1: Mod Wheel"

    // The menu ids in the order chosen, and the lane shown after each: the new one, in its place.
    const std::pair<std::array<int, 2>, juce::StringArray> orders[] = {
        {{pitchBend, modWheel}, {"controller_0", "controller_1"}},
        {{modWheel, pitchBend}, {"controller_0", "controller_0"}},
    };

    for (const auto& [order, shownLanes] : orders)
    {
        SCOPED_TRACE (order[0] == pitchBend ? "pitch bend first" : "CC 1 first");
        EditorHarness h;
        auto& roll = h.editor->pianoRoll;

        juce::Array<mirel::MidiSequence> phrases;
        auto first = h.phrases().createDefaultPhrase();
        // One point on Pitch Bend and two on CC 1 make the first phrase's text "PB/1: 1, CC1/1:
        // 2". The unequal numbers would reveal curves that were swapped between the lanes, and any
        // loss shows as a smaller count.
        first.getLanes().getReference (0).getPoints().add ({0, 4000, 0.5f, 0});
        first.getLanes().getReference (1).getPoints().add ({960, 64, 0.5f, 0});
        first.getLanes().getReference (1).getPoints().add ({1920, 10, 0.5f, 0});
        phrases.add (first);

        for (int i = 1; i < 12; ++i)
        {
            auto bare = h.phrases().createDefaultPhrase();
            bare.getLanes().clear();
            phrases.add (bare);
        }

        h.phrases().restorePhrases (phrases, nullptr);
        // Phrase 2 is one of the bare ones. It is made current so that the menu choices start from
        // a phrase without lanes, although the list of types already holds both.
        h.phrases().setCurrentIndex (1);
        h.settle();
        ASSERT_TRUE (roll.getSequence().getLanes().isEmpty());
        const auto typesBefore = h.phrases().getControllerTypes();
        const auto before = lanesOfEveryPhrase (h.phrases());
        ASSERT_EQ (before[0], "PB/1: 1, CC1/1: 2");

        for (int k = 0; k < 2; ++k)
        {
            roll.handleNewControllerChoice (order[(size_t)k]);
            h.settle();
            EXPECT_EQ (h.phrases().getUndoManager().getUndoDescription(), "Create new controller") << k;
            EXPECT_EQ (roll.getActiveEditor(), shownLanes[k]) << k;
        }

        // Phrase 1 keeps the text it had before, with its points. The other eleven get both lanes,
        // empty, whichever was chosen first.
        auto expected = before;
        for (int i = 1; i < 12; ++i)
            expected.set (i, "PB/1: 0, CC1/1: 0"); // in the order of the controller types

        EXPECT_EQ (lanesOfEveryPhrase (h.phrases()), expected);
        EXPECT_EQ (h.phrases().getControllerTypes(), typesBefore) << "each type is listed once";
        EXPECT_EQ (roll.getSequence().getLanes().size(), 2) << "the shown phrase has its lanes back";

        // Each menu choice was one undo step, so two steps back must bring all twelve phrases to
        // the earlier texts, the bare ones included.
        h.phrases().undo();
        h.phrases().undo();
        EXPECT_EQ (lanesOfEveryPhrase (h.phrases()), before);
    }
}

TEST (ProductEditor, DeletingTheShownLaneShowsWhatIsLeft)
{
    EditorHarness h;
    auto& roll = h.editor->pianoRoll;
    h.settle();
    ASSERT_EQ (h.phrases().getControllerTypes().size(), 2) << "pitch bend and CC 1";

    // Lane 1 is brought into view first, so the deletion hits the lane on screen. Menu result 5 is
    // the one that deletes.
    roll.buttonClicked (roll.getControllerButton (1));
    roll.handleControllerMenuResult (1, 5);
    h.settle();
    // Of the two lanes Pitch Bend alone is left, at index 0, so the window has to fall back to it.
    // The lane's kind is checked too, because the name "controller_0" would not show that the
    // curve editor still held the deleted lane.
    EXPECT_EQ (roll.getActiveEditor(), "controller_0");
    EXPECT_EQ (roll.curveEditor.getLane().getType().kind, mirel::ControllerLane::PitchBend);

    // Now the last lane goes and there is no curve left to fall back to. The velocity lane takes
    // the space, but the name of the chosen lane is kept, which lets a lane added or restored
    // later be shown again without another click.
    roll.handleControllerMenuResult (0, 5);
    h.settle();
    EXPECT_TRUE (h.phrases().getSequence (0).getLanes().isEmpty());
    EXPECT_FALSE (roll.curveSection.isVisible()) << "no curve of a lane that is gone";
    EXPECT_TRUE (roll.velocityButton.getToggleState()) << "the velocity lane stands in";
    EXPECT_EQ (roll.getActiveEditor(), "controller_0") << "the chosen lane stays named";

    roll.handleNewControllerChoice (1074);
    h.settle();
    EXPECT_EQ (roll.getActiveEditor(), "controller_0") << "a new lane is shown";
    EXPECT_TRUE (roll.curveSection.isVisible());

    // The first undo takes back the lane just added and the second the deletion before it. Pitch
    // Bend therefore returns alone, which gives the count of 1.
    h.phrases().undo();
    h.phrases().undo();
    h.settle();
    EXPECT_EQ (roll.getSequence().getLanes().size(), 1) << "the deletion is undoable";
    EXPECT_TRUE (roll.curveSection.isVisible()) << "and its lane is shown again";
}

TEST (ProductEditor, SetControllerWithTheLanesOwnTypeKeepsItsName)
{
    EditorHarness h;
    auto& roll = h.editor->pianoRoll;
    h.settle();

    roll.onControllerRenamed (1, "Cutoff");
    h.settle();
    ASSERT_EQ (h.phrases().getControllerTypes()[1].name, "Cutoff");

    // The id is 1 * 1000 + 1, the type the lane already has. Treating this as a change would build
    // a new type without the user's name, so the choice must leave the lane alone, and the last
    // entry in the history is still the rename.
    roll.handleControllerMenuResult (1, 1001); // the ticked item: CC 1 on channel 1
    h.settle();
    EXPECT_EQ (h.phrases().getSequence (0).getLanes()[1].getType().name, "Cutoff");
    EXPECT_EQ (h.phrases().getControllerTypes()[1].name, "Cutoff");
    EXPECT_EQ (roll.getControllerButton (1)->getButtonText(), "Cutoff");
    EXPECT_EQ (h.phrases().getUndoManager().getUndoDescription(), "Rename controller") << "no edit";
}

TEST (ProductEditor, TheLengthControlFollowsThePhraseUnlessAButtonIsHeldOnIt)
{
    EditorHarness h;
    auto& e = *h.editor;
    // Phrase 2 is three bars long and phrase 1 keeps its single bar, so the number in the bars
    // field tells which of the two lengths the control shows.
    h.setPhrase (1, phraseWithNotes ({0}, 3 * 3840));
    h.settle();

    while (e.toasts->getNumToasts() > 0) // the temporary folders hold no factory presets
        e.toasts->removeToast (0);

    auto& length = e.lengthControl;
    // The control's own margin left of the fields: a pointer there sets no mouse cursor, which a
    // window without a native one could not show.
    const juce::Point<int> margin (2, length.getHeight() / 2);
    HeadlessWindow window (e);

    // No button is held in this event, so the pointer merely hovers. Hovering and pressing are
    // different cases here: the first must let the control refresh and the second must stop it.
    window.pointAt (length, margin, {});
    ASSERT_TRUE (length.isMouseOverOrDragging (true)) << "the pointer rests on the control";
    e.phraseButtonClicked (1);
    h.settle();
    EXPECT_EQ (length.barsField.getValue(), 3.0) << "a resting pointer does not keep the old length shown";
    EXPECT_EQ (length.getLength(), 3 * 3840);

    // One sixteenth is 240 ticks, so three bars become 3 * 3840 + 240 = 11760. Had the control
    // still held phrase 1's single bar, this step would have cut phrase 2 to 3840 + 240 = 4080
    // ticks.
    length.sixteenthsField.setValue (1.0, juce::sendNotificationSync);
    h.settle();
    EXPECT_EQ (h.phrases().getSequence (1).getLength(), 3 * 3840 + 240) << "the step builds on 3 bars";

    // While a button is held on the control, the refresh leaves the fields alone.
    window.pointAt (length, margin, juce::ModifierKeys::leftButtonModifier);
    ASSERT_TRUE (length.isMouseButtonDown (true));
    // The switch to phrase 1 happens while the button is down, so the field goes on showing the
    // three bars of phrase 2. A refresh at this moment would change the numbers under a drag in
    // progress.
    e.phraseButtonClicked (0);
    h.settle();
    EXPECT_EQ (length.barsField.getValue(), 3.0);
    window.pointAt (length, margin, {});
    // Releasing the button does not refresh the control in this test, so the phrase is chosen
    // again to cause it. The last check makes sure that phrase 1 was never given the three bars
    // shown meanwhile.
    e.phraseButtonClicked (0);
    h.settle();
    EXPECT_EQ (length.barsField.getValue(), 1.0) << "after the release the next refresh shows it";
    EXPECT_EQ (h.phrases().getSequence (0).getLength(), 3840);
}

TEST (ProductEditor, NotesTakeTheirRowColourAndOddRowsAreShaded)
{
    EditorHarness h;
    auto row = makeRow (RowTriggerType::Pitch, 1);
    row.colour = 2;
    // The third row is a copy of the second apart from its mute flag, so the lack of colour can
    // come from the muting alone. Saturation 0 means grey, whatever hue the row was given.
    auto muted = row;
    muted.muted = true;
    h.setRows ({makeRow (RowTriggerType::Pitch, 0), row, muted});

    auto& noteEditor = h.editor->pianoRoll.getNoteEditor();
    const auto primary =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (ThemeColourIds::primaryColourId);
    // Expected colours are worked out from the primary colour of the look-and-feel in use, so the
    // test does not depend on the theme's actual values.
    EXPECT_EQ (noteEditor.noteColourForRow (0), getRowColour (primary, RowSettings()));
    EXPECT_EQ (noteEditor.noteColourForRow (1), getRowColour (primary, row));
    EXPECT_EQ (noteEditor.noteColourForRow (2).getSaturation(), 0.0f);
    EXPECT_EQ (noteEditor.noteColourForRow (40), noteEditor.noteColourForRow (0))
        << "beyond the list: a default row";

    // Shading goes by odd row numbers from 0 up. The -1 stands for a place above the first row:
    // its remainder on division by 2 is not zero either, so a test of the remainder alone could
    // shade it.
    for (const auto& [rowNumber, shaded] :
         {std::pair{0, false}, {1, true}, {2, false}, {7, true}, {-1, false}})
        EXPECT_EQ (noteEditor.isShadedRow (rowNumber), shaded) << rowNumber;
}

//==============================================================================
TEST (ProductEditor, PhraseMenuRenamesMovesCopiesAndDeletes)
{
    EditorHarness h;
    auto& e = *h.editor;
    auto second = phraseWithNotes ({0, 1, 2}, 7680);
    second.setName ("Verse");
    h.setPhrase (1, second);
    auto fifth = phraseWithNotes ({3});
    fifth.setName ("Fill");
    h.setPhrase (4, fifth);
    h.settle();
    EXPECT_EQ (e.phraseButtons.getButton (1)->getButtonText(), "Verse");

    e.handlePhraseMenuResult (1, EditorCommands::renameItem);
    EXPECT_TRUE (e.phraseButtons.getButton (1)->getRenameLabel().isVisible());
    // The label's text is set silently and the rename is then ended as accepted, which takes the
    // place of typing and pressing Return. The name reaches the phrase through the window's text
    // callback.
    e.phraseButtons.getButton (1)->getRenameLabel().setText ("Chorus", juce::dontSendNotification);
    e.phraseButtons.getButton (1)->endRename (true, false);
    h.settle();
    EXPECT_EQ (h.phrases().getSequence (1).getName(), "Chorus");
    EXPECT_EQ (e.phraseButtons.getButton (1)->getButtonText(), "Chorus");
    EXPECT_FALSE (e.phraseButtons.getButton (1)->getRenameLabel().isVisible());

    // Escape on an unnamed phrase gives back its number, which does not become its name.
    e.renamePhrase (2, "3");
    h.settle();
    EXPECT_EQ (h.phrases().getSequence (2).getName(), "");

    // Targets have consecutive ids, so the first id plus 4 is the phrase at index 4. Notes and
    // length come from the source, as the 3 notes and 7680 ticks show, while the target keeps its
    // own name "Fill".
    e.handlePhraseMenuResult (1, EditorCommands::copyToFirstItem + 4);
    h.settle();
    EXPECT_EQ (h.phrases().getSequence (4).getName(), "Fill");
    EXPECT_EQ (h.phrases().getSequence (4).getNumNotes(), 3);
    EXPECT_EQ (h.phrases().getSequence (4).getLength(), 7680);
    EXPECT_EQ (h.phrases().getCurrentIndex(), 4) << "the copy's target becomes current";
    EXPECT_TRUE (e.phraseButtons.getButton (4)->getToggleState());
    EXPECT_EQ (e.pianoRoll.getSequence().getNumNotes(), 3);

    // Moving right exchanges the phrase with its neighbour, so "Chorus" goes from index 1 to index
    // 2. The deletion below must therefore use 2, the new place.
    e.handlePhraseMenuResult (1, EditorCommands::moveRightItem);
    h.settle();
    EXPECT_EQ (h.phrases().getSequence (2).getName(), "Chorus");
    EXPECT_EQ (h.phrases().getUndoManager().getUndoDescription(), "Change phrase order");

    e.handlePhraseMenuResult (2, EditorCommands::deleteItem);
    h.settle();
    // Deleting leaves an empty phrase of one bar in the slot, so the number of phrases stays the
    // same. The undo text names the phrase as it was before, with number and name, although the
    // button is back to showing just the number.
    EXPECT_EQ (h.phrases().getSequence (2).getNumNotes(), 0);
    EXPECT_EQ (h.phrases().getSequence (2).getLength(), 3840);
    EXPECT_EQ (h.phrases().getUndoManager().getUndoDescription(), "Edit phrase 3 (Chorus)");
    EXPECT_EQ (e.phraseButtons.getButton (2)->getButtonText(), "3");
}

// A name field takes no character the saved state cannot hold (control characters, U+FFFE): a
// pasted name shows without them, so the name shown is the name stored and read back.
TEST (ProductEditor, NameFieldsTakeOnlyCharactersTheStateCanHold)
{
    EditorHarness h;
    // The window is closed while rows and phrase are set up and opens afterwards on the finished
    // state. That way it has exactly one lane button from the start, belonging to the lane added
    // here.
    h.close();
    h.setRows ({RowSettings(), RowSettings()});
    auto phrase = phraseWithNotes ({0});
    phrase.getLanes().add (mirel::ControllerLane ({mirel::ControllerLane::ControllerChange, 74, 1}));
    h.setPhrase (0, phrase);
    h.open();
    h.settle();
    auto& e = *h.editor;
    ASSERT_EQ (e.pianoRoll.getNumControllerButtons(), 1);

    // The forbidden characters stand inside the word and next to the space, so a filter that
    // merely trimmed the ends would leave them in. With all three removed the text reads "Bass 2".
    const auto pasted = "Ba" + juce::String::charToString (0x1) + "ss" + juce::String::charToString (0x1b)
                        + juce::String::charToString (0xfffe) + " 2";
    const auto renameField = [] (mirel::BetterTextButton& button)
    {
        button.showEditor();
        return button.getRenameLabel().getCurrentTextEditor();
    };

    // Each entry opens its field when called, not when the table is built, because the editors for
    // phrase, lane and row exist only once a rename or pop-up has begun.
    const std::pair<const char*, std::function<juce::TextEditor*()>> fields[] = {
        {"phrase", [&] { return renameField (*e.phraseButtons.getButton (0)); }},
        {"lane", [&] { return renameField (*e.pianoRoll.getControllerButton (0)); }},
        {"row",
         [&]
         {
             click (*e.rowEditor.getRow (0), 10, 5, juce::ModifierKeys::rightButtonModifier);
             return &e.rowEditor.getRow (0)->getPopup()->nameEditor;
         }},
        {"preset description", [&] { return &e.savePresetWindow.descriptionEditor; }},
    };

    for (const auto& [what, open] : fields)
    {
        SCOPED_TRACE (what);
        auto* field = open();
        ASSERT_NE (field, nullptr);
        field->selectAll();
        // Inserting at the caret goes through the field's input filter, as pasting does, while
        // setText would get round it. Everything is selected beforehand, so the insertion replaces
        // the old text and the result can be compared whole.
        field->insertTextAtCaret (pasted);
        EXPECT_EQ (field->getText(), "Bass 2");
    }

    // Stored as shown, and read back so.
    e.renamePhrase (0, e.phraseButtons.getButton (0)->getRenameLabel().getCurrentTextEditor()->getText());
    e.rowEditor.getRow (0)->getPopup()->commitName();
    juce::MemoryBlock chunk;
    h.processor.getStateInformation (chunk);
    // The round trip through the saved bytes is the real aim: a name that the fields let through
    // but the state could not hold would come back different here.
    ProcessorHarness restored;
    restored.processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    EXPECT_EQ (restored.processor.getPhraseManager().getSequence (0).getName(), "Bass 2");
    EXPECT_EQ (restored.processor.getPhraseManager().getRow (0).name, "Bass 2");
}

TEST (ProductEditor, ClickingAPhraseButtonMakesItCurrent)
{
    EditorHarness h;
    // The length of 11520 ticks is three bars of 3840, and with its two notes it lets the last
    // lines tell phrase 7 from the phrase shown at first.
    h.setPhrase (6, phraseWithNotes ({0, 1}, 11520));
    h.editor->phraseButtons.getButton (6)->triggerClick();
    h.settle();
    EXPECT_EQ (h.phrases().getCurrentIndex(), 6);
    EXPECT_EQ (h.editor->pianoRoll.getSequence().getNumNotes(), 2);
    EXPECT_EQ (h.editor->lengthControl.getBars(), 3);
}

TEST (ProductEditor, ClosingWithPendingReloadsAndAnOpenMenuIsSafe)
{
    EditorHarness h;
    // Neither this change nor the edit below is followed by a pump, so their messages are still
    // waiting when the menu opens and are delivered around it.
    h.phrases().clearPhrase (0); // posts a reload
    h.phrases().editPhrase (3, phraseWithNotes ({1}), nullptr);
    // The menu opens inside the window (its parent), as in a host.
    h.editor->setVisible (true);
    h.editor->showPhraseMenu (h.editor->phraseButtons.getButton (2));
    pumpMessages();
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), true) << "the menu is open";
    h.editor->showPhraseMenu (h.editor->phraseButtons.getButton (2));
    // The second menu is still open when its window is destroyed. Messages and menu results
    // delivered afterwards must not reach the deleted editor; the test passes if both pumps run
    // through without a crash.
    h.close();
    pumpMessages();
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
    SUCCEED();
}

//==============================================================================
TEST (ProductEditor, KeyswitchRangeMovesTheHighlightAndTheTooltipNotes)
{
    EditorHarness h;
    auto& e = *h.editor;
    h.settle();
    // The end of the range is not included, so 24 to 36 covers twelve keys, one for each phrase.
    // The output keyboard has the empty range from -1 to -1 and so highlights nothing.
    EXPECT_EQ (e.inputKeyboard.getHighlightRange(), juce::Range<int> (24, 36)) << "default range C0 : B0";
    EXPECT_EQ (e.outputKeyboard.getHighlightRange(), juce::Range<int> (-1, -1));
    EXPECT_TRUE (e.phraseButtons.getButton (0)->getTooltip().startsWith ("Phrase 1 (C0): Click to switch"));

    // Automation arrives on the audio thread; the editor sees it at its next tick.
    std::thread audio ([&] { h.set (ids::keyswitchRange, 0.0f); });
    audio.join();
    h.settle();
    // Value 0 puts the range at keys 0 to 11 and value 1 at 12 to 23, an octave of 12 keys further
    // for each step. The tooltips of the first and last button must both follow.
    EXPECT_EQ (e.inputKeyboard.getHighlightRange(), juce::Range<int> (0, 12));
    EXPECT_TRUE (e.phraseButtons.getButton (0)->getTooltip().startsWith ("Phrase 1 (C-2): "));
    EXPECT_TRUE (e.phraseButtons.getButton (11)->getTooltip().startsWith ("Phrase 12 (B-2): "));

    h.set (ids::keyswitchRange, 1.0f);
    h.settle();
    EXPECT_EQ (e.inputKeyboard.getHighlightRange(), juce::Range<int> (12, 24));
    EXPECT_TRUE (e.phraseButtons.getButton (0)->getTooltip().startsWith ("Phrase 1 (C-1): "));
}

TEST (ProductEditor, AKeyswitchDuringPlaybackShowsTheNewPhrase)
{
    EditorHarness h;
    h.setPhrase (1, phraseWithNotes ({0, 1, 2, 3}, 7680));
    h.settle();
    h.playHead.play();

    // With the default range starting at key 24, key 25 is the second one and selects the phrase
    // at index 1. The key is pressed and let go within one block, so the switch must outlast the
    // note.
    std::thread audio ([&] { h.process (makeBuffer ({{10, on (1, 25, 100)}, {20, off (1, 25)}})); });
    audio.join();
    // The processor has already changed phrases, but the window must not be touched from the audio
    // thread. It still shows the old phrase, without notes, until the tick.
    EXPECT_EQ (h.editor->pianoRoll.getSequence().getNumNotes(), 0) << "nothing reached the window yet";

    h.settle();
    EXPECT_EQ (h.editor->pianoRoll.getSequence().getNumNotes(), 4);
    EXPECT_TRUE (h.editor->phraseButtons.getButton (1)->getToggleState());
    EXPECT_FALSE (h.editor->phraseButtons.getButton (0)->getToggleState());
    EXPECT_EQ (h.editor->lengthControl.getBars(), 2);
}

/** The whole stored phrase as one line of text. */
juce::String contentOf (const mirel::MidiSequence& phrase)
{
    // A single line keeps the message of a failed comparison readable. As the text covers the
    // whole tree of the phrase, any stored difference counts, not just one in the notes.
    return phrase.toValueTree().toXmlString (juce::XmlElement::TextFormat().singleLine());
}

namespace
{
/** One edit of the window that stores the piano roll's phrase: what is set up first (before a
    keyswitch or a restore arrives), then the gesture itself, which posts and waits for nothing. */
struct WindowEdit
{
    const char* name;
    // The two steps are kept apart because the keyswitch or restore comes between them. Whatever
    // needs the message loop has to happen in prepare, as make must finish before the window can
    // hear of the change.
    std::function<void (Riffloom2AudioProcessorEditor&)> prepare, make;
};

std::vector<WindowEdit> windowEdits()
{
    const auto nothing = [] (Riffloom2AudioProcessorEditor&) {};
    const auto noteOnRow = [] (mirel::NoteEditor& grid, int row) -> mirel::NoteEditor::Note&
    {
        // Looks for the note by its row, since the order of the components need not follow the
        // rows. If no note lies on that row the first one is returned, so the grid must hold at
        // least one.
        for (auto* note : grid.getNoteComponents())
            if (note->note->number == row)
                return *note;
        return *grid.getNoteComponents()[0];
    };

    return {
        {"double-click on an empty cell", nothing,
         [] (Riffloom2AudioProcessorEditor& e)
         {
             auto& grid = e.pianoRoll.getNoteEditor();
             // Tick 1920 + 120 lies in the second half of the first bar, and row 6 has no note in
             // the phrases these tests use, so the double-click meets an empty cell and adds a
             // note.
             const juce::Point<float> cell ((float)grid.tickToX (1920 + 120),
                                            (float)grid.getRowBounds (6).getCentreY());
             Gesture (grid, grid, cell, leftButton, 2).release();
         }},
        {"arrow key on a selected note",
         [noteOnRow] (Riffloom2AudioProcessorEditor& e)
         {
             auto& grid = e.pianoRoll.getNoteEditor();
             grid.setSelection (&noteOnRow (grid, 1), false);
         },
         [] (Riffloom2AudioProcessorEditor& e)
         { e.pianoRoll.getNoteEditor().keyPressed (juce::KeyPress (juce::KeyPress::rightKey)); }},
        {"mouse-up of a note drag", nothing,
         [noteOnRow] (Riffloom2AudioProcessorEditor& e)
         {
             auto& grid = e.pianoRoll.getNoteEditor();
             auto& note = noteOnRow (grid, 1);
             const auto from = note.getBounds().getCentre().toFloat();
             Gesture gesture (note, grid, from);
             // The distance is the difference between two positions, so any offset of tick 0 from
             // the grid's left edge cancels out. It moves the note by 480 ticks, half a quarter
             // note.
             gesture.to (from + juce::Point<float> ((float)(grid.tickToX (480) - grid.tickToX (0)), 0.0f));
             gesture.release();
         }},
        {"length control", nothing,
         [] (Riffloom2AudioProcessorEditor& e)
         {
             e.lengthControl.setBarsBeatsSixteenths (2, 0, 0);
             // The message is sent synchronously so that the window stores the edit inside this
             // call. Posted, it would arrive together with the reload that the edit is supposed to
             // come before.
             e.lengthControl.sendSynchronousChangeMessage();
         }},
        {"time signature control", nothing,
         [] (Riffloom2AudioProcessorEditor& e)
         {
             e.timeSignatureControl.setTimeSignature ({3, 4});
             e.timeSignatureControl.sendSynchronousChangeMessage();
         }},
        {"repeat box", nothing,
         [] (Riffloom2AudioProcessorEditor& e)
         { e.repeatBox.setSelectedId (7, juce::sendNotificationSync); }},
        {"curve lane point",
         [] (Riffloom2AudioProcessorEditor& e)
         {
             // The click that brings the lane into view is posted, so it is pumped here, in the
             // preparation. The gesture itself can then start on a curve that is already visible.
             e.pianoRoll.getControllerButton (0)->triggerClick();
             pumpMessages();
         },
         [] (Riffloom2AudioProcessorEditor& e)
         {
             auto& curve = e.pianoRoll.curveEditor;
             Gesture (curve, curve, {(float)curve.getWidth() / 2.0f, (float)curve.getHeight() / 2.0f})
                 .release();
         }},
    };
}

/** A phrase with the default controller lanes, so the curve lane has a lane to show. */
mirel::MidiSequence withDefaultLanes (PhraseManager& phrases, mirel::MidiSequence phrase)
{
    // The phrase is taken by value, changed and returned, so the caller's stays as it was. The
    // default lanes replace the phrase's own, and sortAndUpdate brings its derived data in line
    // with the change.
    phrase.getLanes() = phrases.createDefaultPhrase().getLanes();
    phrase.sortAndUpdate();
    return phrase;
}
} // namespace

TEST (ProductEditor, AnEditRightAfterAKeyswitchIsStoredInThePhraseItWasMadeIn)
{
    for (const auto& edit : windowEdits())
    {
        // Each edit gets a new processor and window, so an edit stored in the wrong phrase cannot
        // spoil the next case.
        EditorHarness h;
        auto& e = *h.editor;
        e.stopTimer(); // the window reloads only when the test says so
        // The phrases differ in their number of notes, 2 against 4, and in their rows and length.
        // A mix-up therefore shows in the stored text, and the note count alone tells which phrase
        // is on screen.
        h.setPhrase (0, withDefaultLanes (h.phrases(), phraseWithNotes ({0, 1})));
        h.setPhrase (1, withDefaultLanes (h.phrases(), phraseWithNotes ({2, 3, 4, 5}, 7680)));
        const auto first = contentOf (h.phrases().getSequence (0));
        const auto second = contentOf (h.phrases().getSequence (1));
        h.settle();
        h.playHead.play();
        edit.prepare (e);

        // Phrase 2's keyswitch arrives on the audio thread; the window still shows phrase 1.
        std::thread audio ([&] { h.process (makeBuffer ({{10, on (1, 25, 100)}, {20, off (1, 25)}})); });
        audio.join();
        // The processor is on phrase 2 already while the window shows phrase 1. An edit that
        // simply asked for the current index would go into phrase 2, and this assertion makes sure
        // that the two really disagree at this point.
        ASSERT_EQ (h.phrases().getCurrentIndex(), 1);

        edit.make (e);
        pumpMessages();

        // Both phrases have to be checked: phrase 2 must keep its exact content, and phrase 1 must
        // have changed. Dropping the edit would satisfy the first check alone.
        EXPECT_EQ (contentOf (h.phrases().getSequence (1)), second)
            << edit.name << ": phrase 2 was overwritten";
        EXPECT_NE (contentOf (h.phrases().getSequence (0)), first) << edit.name << ": the edit went nowhere";

        h.settle();
        EXPECT_EQ (e.pianoRoll.getSequence().getNumNotes(), 4) << edit.name << ": the tick shows phrase 2";
    }
}

TEST (ProductEditor, AnEditBeforeTheReloadOfAHostRestoreKeepsTheRestoredPhrase)
{
    for (const auto& edit : windowEdits())
    {
        EditorHarness h;
        auto& e = *h.editor;
        e.stopTimer();
        h.setPhrase (0, withDefaultLanes (h.phrases(), phraseWithNotes ({0, 1})));
        h.settle();

        // The project the host restores: phrase 1 holds four other notes.
        ProcessorHarness project;
        // The project is built in a second processor and reaches the window's one as saved bytes.
        // Its text is taken from that processor, so it is the full expected content after the
        // restore.
        project.setPhrase (
            0, withDefaultLanes (project.processor.getPhraseManager(), phraseWithNotes ({3, 2, 1, 0}, 7680)));
        juce::MemoryBlock chunk;
        project.processor.getStateInformation (chunk);
        const auto restored = contentOf (project.processor.getPhraseManager().getSequence (0));

        edit.prepare (e);
        std::thread host ([&] { h.processor.setStateInformation (chunk.getData(), (int)chunk.getSize()); });
        host.join();

        // Before the message loop delivers the restore's reload.
        edit.make (e);
        EXPECT_EQ (contentOf (h.phrases().getSequence (0)), restored)
            << edit.name << ": the window's old copy was stored over the restored phrase";
        // The empty history shows that the edit was refused outright. One that was stored and then
        // overwritten by the reload would have left an undo step.
        EXPECT_FALSE (h.phrases().canUndo()) << edit.name;

        h.settle();
        // The content is checked again after the reload, in case the old copy had been kept and
        // was stored later.
        EXPECT_EQ (contentOf (h.phrases().getSequence (0)), restored) << edit.name;
        EXPECT_EQ (contentOf (e.pianoRoll.getSequence()), restored) << edit.name << ": the window shows it";
    }
}

TEST (ProductEditor, AKeyswitchWhileANameIsTypedLeavesItsFieldOpenAndStoresNothing)
{
    struct Field
    {
        const char* name;
        std::function<void (Riffloom2AudioProcessorEditor&)> open;
        // The field is looked up anew with each call, because a reload may rebuild or close it. It
        // gives null when the field is gone.
        std::function<juce::TextEditor*(Riffloom2AudioProcessorEditor&)> typing;
        std::function<juce::String (EditorHarness&)> stored;
    };

    const Field fields[] = {
        {"row pop-up",
         [] (Riffloom2AudioProcessorEditor& e)
         { click (*e.rowEditor.getRow (2), 10, 5, juce::ModifierKeys::rightButtonModifier); },
         [] (Riffloom2AudioProcessorEditor& e) -> juce::TextEditor*
         {
             auto* popup = e.rowEditor.getRow (2)->getPopup();
             return popup != nullptr ? &popup->nameEditor : nullptr;
         },
         [] (EditorHarness& h) { return h.phrases().getRow (2).name; }},
        {"phrase rename field",
         [] (Riffloom2AudioProcessorEditor& e) { e.handlePhraseMenuResult (2, EditorCommands::renameItem); },
         [] (Riffloom2AudioProcessorEditor& e)
         { return e.phraseButtons.getButton (2)->getRenameLabel().getCurrentTextEditor(); },
         [] (EditorHarness& h) { return h.phrases().getSequence (2).getName(); }},
    };

    for (const auto& field : fields)
    {
        EditorHarness h;
        auto& e = *h.editor;
        HeadlessWindow window (e);
        e.stopTimer();
        h.setPhrase (1, phraseWithNotes ({0, 1, 2, 3}));
        // With rows 0 and 2 equal, content alone cannot tell which of them the name belongs to.
        // The field has to keep hold of row 2 itself through the reload.
        h.phrases().setRow (0, h.phrases().getRow (2)); // a row alike below the one being named
        h.settle();
        h.playHead.play();

        field.open (e);
        auto* typing = field.typing (e);
        ASSERT_NE (typing, nullptr) << field.name;
        // The headless window gives the field the framework's real keyboard focus. Losing it would
        // run the field's focus callbacks, which is one way a reload could end the typing and
        // store half a name.
        typing->grabKeyboardFocus();
        typing->setText ("Sn", false);

        // Phrase 2's keyswitch (a host clip's or the player's) and the window's next tick.
        std::thread audio ([&] { h.process (makeBuffer ({{10, on (1, 25, 100)}, {20, off (1, 25)}})); });
        audio.join();
        h.settle();
        ASSERT_EQ (e.pianoRoll.getSequence().getNumNotes(), 4) << field.name << ": the tick shows phrase 2";

        // Nothing may be stored yet: the user has not confirmed the text, and the keyswitch came
        // from a host clip or the player, not from an action in this field.
        EXPECT_EQ (field.stored (h), juce::String()) << field.name << ": the half-typed name was stored";
        typing = field.typing (e);
        // A closed field cannot be examined further, so the failure is noted and the loop goes on
        // to the next field, where ASSERT would end the whole test.
        if (typing == nullptr)
        {
            ADD_FAILURE() << field.name << ": the field was closed";
            continue;
        }
        EXPECT_EQ (typing->getText(), "Sn") << field.name;

        // Typing goes on; Return stores the whole name.
        typing->setText ("Snare", false);
        // Return must store the text in the place where the typing began, row 2 or phrase 3,
        // although the window shows another phrase by now.
        typing->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        h.settle();
        EXPECT_EQ (field.stored (h), "Snare") << field.name;
    }
}

namespace
{
/** A drag through the window's real pointer: where it starts (in the editor's coordinates, after
    its set-up) and how far each step moves on. */
struct HeldDrag
{
    const char* name;
    std::function<void (Riffloom2AudioProcessorEditor&)> prepare;
    std::function<juce::Point<int> (Riffloom2AudioProcessorEditor&)> start;
    // The step is used twice, once before the keyswitch and once after it, so the same number of
    // pixels has to make a valid move both times.
    juce::Point<int> step;
};

/** The temporary folders hold no factory presets; the toast saying so lies over the controls. */
void dismissToasts (Riffloom2AudioProcessorEditor& e)
{
    while (e.toasts->getNumToasts() > 0)
        e.toasts->removeToast (0);
}

juce::Point<int> centreOf (Riffloom2AudioProcessorEditor& e, juce::Component& c)
{
    // Gives the point in the editor's coordinates, in which the drags send their pointer events.
    // The component under that point then receives them from the framework.
    return e.getLocalPoint (&c, c.getLocalBounds().getCentre());
}

std::vector<HeldDrag> heldDrags()
{
    const auto nothing = [] (Riffloom2AudioProcessorEditor&) {};
    const auto lane = [] (Riffloom2AudioProcessorEditor& e, float x, float y)
    {
        // The velocity and curve lanes take turns in the same area, so the visible one is used.
        // The two fractions give a place in it: 0.2 and 0.3 mean a fifth of the way across and
        // three tenths down.
        auto& section =
            e.pianoRoll.sliderSection.isVisible() ? e.pianoRoll.sliderSection : e.pianoRoll.curveSection;
        return e.getLocalPoint (&section, juce::Point<int> ((int)((float)section.getWidth() * x),
                                                            (int)((float)section.getHeight() * y)));
    };

    return {
        {"numerator of the time signature",
         nothing,
         [] (Riffloom2AudioProcessorEditor& e)
         { return centreOf (e, e.timeSignatureControl.numeratorField); },
         {0, -12}},
        {"pencil on the curve lane",
         [] (Riffloom2AudioProcessorEditor& e)
         {
             // The lane button's click is posted, so the curve is not shown until the pump. The
             // cursor mode is set afterwards, on the lane that is then in view.
             e.pianoRoll.getControllerButton (1)->triggerClick();
             pumpMessages();
             e.pianoRoll.setControllerCursorMode (2);
         },
         [lane] (Riffloom2AudioProcessorEditor& e) { return lane (e, 0.2f, 0.3f); },
         {60, 0}},
        {"velocity slider",
         nothing,
         [] (Riffloom2AudioProcessorEditor& e)
         {
             auto* slider = e.pianoRoll.velocityEditor.getSliders()[0];
             return e.getLocalPoint (slider,
                                     juce::Point<int> (slider->getWidth() / 2, slider->getHeight() / 2));
         },
         {0, -8}},
        {"pencil on the velocity lane",
         [] (Riffloom2AudioProcessorEditor& e) { e.pianoRoll.setSliderCursorMode (2); },
         [lane] (Riffloom2AudioProcessorEditor& e) { return lane (e, 0.0f, 0.3f) + juce::Point<int> (1, 0); },
         {40, 0}},
        {"brush in the grid",
         [] (Riffloom2AudioProcessorEditor& e) { e.selectTool (mirel::NoteEditor::Brush); },
         [] (Riffloom2AudioProcessorEditor& e)
         {
             // Row 4 is empty in the phrases used here and tick 120 lies near the start, so the
             // brush begins on a free cell. Its step of 40 pixels leads sideways along the same
             // row.
             auto& grid = e.pianoRoll.getNoteEditor();
             return e.getLocalPoint (
                 &grid, juce::Point<int> (grid.tickToX (120), grid.getRowBounds (4).getCentreY()));
         },
         {40, 0}},
    };
}
} // namespace

TEST (ProductEditor, ADragAcrossAKeyswitchStoresOnlyIntoThePhraseItStartedOn)
{
    for (const auto& drag : heldDrags())
    {
        EditorHarness h;
        auto& e = *h.editor;
        e.stopTimer(); // the window reloads only when the test says so
        h.setPhrase (0, withDefaultLanes (h.phrases(), phraseWithNotes ({0, 1})));
        // Phrase 2 has four notes and four bars against two notes and one bar in phrase 1, so the
        // last two checks can tell by either number which phrase the window shows.
        h.setPhrase (1, withDefaultLanes (h.phrases(), phraseWithNotes ({0, 1, 2, 3}, 4 * 3840)));
        const auto first = contentOf (h.phrases().getSequence (0));
        const auto second = contentOf (h.phrases().getSequence (1));
        h.settle();
        h.playHead.play();
        dismissToasts (e);
        HeadlessWindow window (e);
        drag.prepare (e);
        h.settle();

        // The start is worked out once and used for the whole drag. Asking for it again after the
        // tick could give another point if the layout or the notes had changed.
        const auto from = drag.start (e);
        // The press and the first step come before the keyswitch, so the drag is under way and
        // belongs to phrase 1 when the processor moves on to phrase 2.
        window.pointAt (e, from, leftButton);
        window.pointAt (e, from + drag.step, leftButton);
        pumpMessages();

        // Phrase 2's keyswitch and the window's tick come in the middle of the drag.
        std::thread audio ([&] { h.process (makeBuffer ({{10, on (1, 25, 100)}, {20, off (1, 25)}})); });
        audio.join();
        ASSERT_EQ (h.phrases().getCurrentIndex(), 1);
        // This tick finds a new current phrase while a button is held. Reloading now would put
        // phrase 2 under the drag, and the next step would be stored there, so the window has to
        // wait.
        h.settle();

        window.pointAt (e, from + drag.step * 2, leftButton);
        pumpMessages();
        // An event without buttons is the release. With it the drag is over, and the settle that
        // follows lets the window catch up and show phrase 2.
        window.pointAt (e, from + drag.step * 2, {});
        h.settle();

        EXPECT_EQ (contentOf (h.phrases().getSequence (1)), second) << drag.name << ": phrase 2 was changed";
        EXPECT_NE (contentOf (h.phrases().getSequence (0)), first) << drag.name << ": the drag went nowhere";
        EXPECT_EQ (e.pianoRoll.getSequence().getNumNotes(), 4)
            << drag.name << ": after the drag phrase 2 is shown";
        EXPECT_EQ (e.lengthControl.getBars(), 4) << drag.name;
    }
}

TEST (ProductEditor, ADragOfTheLengthControlAcrossAKeyswitchEndsInItsOwnPhrase)
{
    EditorHarness h;
    auto& e = *h.editor;
    e.stopTimer();
    h.setPhrase (1, phraseWithNotes ({0, 1}, 4 * 3840));
    h.settle();
    h.playHead.play();
    dismissToasts (e);
    HeadlessWindow window (e);

    // Two bars up from one, with phrase 2's keyswitch after the first.
    const auto from = centreOf (e, e.lengthControl.barsField);
    window.pointAt (e, from, leftButton);
    // Three pixels upwards add one bar, so the length is 2 * 3840 at once. The drag therefore
    // stores while it is running, not just at its end.
    window.pointAt (e, from + juce::Point<int> (0, -3), leftButton);
    pumpMessages();
    EXPECT_EQ (h.phrases().getSequence (0).getLength(), 2 * 3840);

    std::thread audio ([&] { h.process (makeBuffer ({{10, on (1, 25, 100)}, {20, off (1, 25)}})); });
    audio.join();
    h.settle();
    // Six pixels from the start mean two bars more than the single bar the drag began with, so
    // three in all. A control reloaded in the meantime would have counted from phrase 2's four
    // bars.
    window.pointAt (e, from + juce::Point<int> (0, -6), leftButton);
    pumpMessages();
    window.pointAt (e, from + juce::Point<int> (0, -6), {});
    h.settle();

    EXPECT_EQ (h.phrases().getSequence (0).getLength(), 3 * 3840) << "the whole drag went to phrase 1";
    EXPECT_EQ (h.phrases().getSequence (1).getLength(), 4 * 3840) << "phrase 2 was cut";
    EXPECT_EQ (e.lengthControl.getBars(), 4) << "then phrase 2 is shown";
}

TEST (ProductEditor, ANoteDragHeldWhileKeyswitchesGoAwayAndBackEndsWhereItWasDragged)
{
    // With a tick in between, the window has a chance to notice phrase 2 during the drag. Without
    // it the window sees the same index before and after and must not be misled by the changes it
    // missed.
    for (const auto tickBetween : {true, false})
    {
        SCOPED_TRACE (tickBetween ? "a tick between the keyswitches" : "both keyswitches between two ticks");
        EditorHarness h;
        auto& e = *h.editor;
        e.stopTimer();
        h.setPhrase (0, phraseWithNotes ({0, 1}));
        h.setPhrase (1, phraseWithNotes ({0, 1, 2, 3}, 2 * 3840));
        const auto second = contentOf (h.phrases().getSequence (1));
        h.settle();
        h.playHead.play();
        dismissToasts (e);
        HeadlessWindow window (e);
        // Key 24 selects phrase 1 and key 25 phrase 2. Each call processes one block on a thread
        // of its own and waits for it to end.
        const auto keyswitch = [&h] (int note)
        {
            std::thread audio (
                [&h, note] {
                    h.process (makeBuffer ({{10, on (1, note, 100)}, {20, off (1, note)}}));
                });
            audio.join();
        };

        // The first note of phrase 1 dragged two quarters on, phrase 2 and back after the first.
        auto& grid = e.pianoRoll.getNoteEditor();
        const auto from = centreOf (e, *grid.getNoteComponents()[0]);
        // A quarter note is 960 ticks. Its width in pixels is taken from the grid, so the drag
        // moves by exact quarters at any zoom.
        const juce::Point<int> quarter (grid.tickToX (960) - grid.tickToX (0), 0);
        window.pointAt (e, from, {});
        window.pointAt (e, from, leftButton);
        window.pointAt (e, from + quarter, leftButton);
        pumpMessages();

        keyswitch (25);
        if (tickBetween)
            h.settle();
        // Coming back to phrase 1 could look like a reason to reload it. A reload here would
        // replace the note component that the pointer is holding, and the rest of the drag would
        // be lost.
        keyswitch (24);
        h.settle();
        ASSERT_EQ (h.phrases().getCurrentIndex(), 0);

        window.pointAt (e, from + quarter * 2, leftButton);
        pumpMessages();
        window.pointAt (e, from + quarter * 2, {});
        h.settle();

        const auto stored = h.phrases().getSequence (0);
        ASSERT_EQ (stored.getNumNotes(), 2);
        // The note started at tick 0, so two quarters put it at 2 * 960 = 1920. One quarter, 960,
        // would mean that the part of the drag after the keyswitches had been dropped.
        EXPECT_EQ (stored.getNotes()[1].timestamp, 2 * 960) << "stored: " << contentOf (stored);
        EXPECT_EQ (contentOf (e.pianoRoll.getSequence()), contentOf (stored)) << "the window shows it";
        EXPECT_EQ (contentOf (h.phrases().getSequence (1)), second);
    }
}

TEST (ProductEditor, AChoiceInTheRepeatMenuAcrossAKeyswitchGoesToThePhraseItWasOpenedOn)
{
    EditorHarness h;
    auto& e = *h.editor;
    e.stopTimer();
    h.setPhrase (1, phraseWithNotes ({0, 1}, 2 * 3840));
    h.settle();
    h.playHead.play();
    HeadlessWindow window (e);

    // The open menu plays the part of the held button in the drag tests: the user has begun a
    // choice for phrase 1, and the tick below must not turn the box over to phrase 2.
    e.repeatBox.showPopup();
    ASSERT_TRUE (e.repeatBox.isPopupActive());
    std::thread audio ([&] { h.process (makeBuffer ({{10, on (1, 25, 100)}, {20, off (1, 25)}})); });
    audio.join();
    h.settle();

    // What choosing "4" in the menu does.
    e.repeatBox.hidePopup();
    // The menu is already closed at this point and the box reports its change by a message. For
    // that short time too, the choice must stay tied to phrase 1.
    e.repeatBox.setSelectedId (7);
    h.settle();

    EXPECT_EQ (h.phrases().getSequence (0).getLoopCount(), 5);
    // Phrase 2 never had its loop count set, so it is compared with that of a newly made sequence.
    EXPECT_EQ (h.phrases().getSequence (1).getLoopCount(), mirel::MidiSequence().getLoopCount());
    EXPECT_EQ (e.lengthControl.getBars(), 2) << "then phrase 2 is shown";
}

namespace
{
/** A right-click menu of the piano roll: what it needs shown, where the right button goes down
    (in the editor's coordinates) and the item texts down to the choice. */
struct RightClickMenu
{
    const char* name;
    std::function<void (Riffloom2AudioProcessorEditor&)> prepare;
    std::function<juce::Point<int> (Riffloom2AudioProcessorEditor&)> at;
    // With sub-menus the list names one item per level, such as "Repeat", then "Equal", then "4".
    juce::StringArray choice;
};

/** Notes of velocity 30 with gaps between them, and two points on each controller lane. */
mirel::MidiSequence phraseForMenus (PhraseManager& phrases, std::initializer_list<int> rows, int length,
                                    int pointValue)
{
    // The content is chosen so that each menu item has something to change. Notes of 240 ticks
    // start every 480, which leaves gaps for Legato to fill, and the two points per lane give the
    // curve items something to delete.
    auto phrase = withDefaultLanes (phrases, mirel::MidiSequence());
    phrase.setLength (length);
    int start = 0;

    for (auto row : rows)
    {
        phrase.getNotes().add (mirel::SequenceNote (row, {30, 30}, start, 240, 1));
        start += 480;
    }

    for (auto& lane : phrase.getLanes())
        for (const auto tick : {0, 960})
        {
            mirel::ControllerPoint point;
            point.timestamp = tick;
            // Pitch Bend points are set to 0. On the other lanes the value grows by one with the
            // tick: with a pointValue of 20 the points are 20 at tick 0 and 20 + 960 / 960 = 21 at
            // tick 960.
            point.value =
                lane.getType().kind == mirel::ControllerLane::PitchBend ? 0 : pointValue + tick / 960;
            lane.getPoints().add (point);
        }

    phrase.sortAndUpdate();
    return phrase;
}

std::vector<RightClickMenu> rightClickMenus()
{
    const auto nothing = [] (Riffloom2AudioProcessorEditor&) {};
    const auto emptyGrid = [] (Riffloom2AudioProcessorEditor& e)
    {
        // Three notes starting at 0, 480 and 960 end by tick 1200, so tick 3000 on row 6 is empty
        // ground and opens the grid's own menu, not that of a note.
        auto& grid = e.pianoRoll.getNoteEditor();
        return e.getLocalPoint (&grid,
                                juce::Point<int> (grid.tickToX (3000), grid.getRowBounds (6).getCentreY()));
    };
    const auto firstNote = [] (Riffloom2AudioProcessorEditor& e)
    { return centreOf (e, *e.pianoRoll.getNoteEditor().getNoteComponents()[0]); };
    const auto showCurveLane = [] (Riffloom2AudioProcessorEditor& e)
    {
        e.pianoRoll.getControllerButton (1)->triggerClick();
        pumpMessages();
        e.pianoRoll.setControllerCursorMode (1);
    };
    const auto addCutoffLane = [] (Riffloom2AudioProcessorEditor& e)
    {
        auto& roll = e.pianoRoll;
        // The id 1074 stands for controller 74 on channel 1. The new lane becomes the third
        // button, index 2, and gets the name "Cutoff", so that "Copy To" has a target which the
        // test can pick by its text.
        roll.handleNewControllerChoice (1 * 1000 + 74);
        roll.handleControllerRenamed (roll.getControllerButton (2), "Cutoff");
    };

    return {
        {"grid: Reverse", nothing, emptyGrid, {"Reverse"}},
        {"grid: Invert", nothing, emptyGrid, {"Invert"}},
        {"grid: Double Speed", nothing, emptyGrid, {"Double Speed"}},
        {"grid: Legato", nothing, emptyGrid, {"Legato"}},
        {"note: Delete Note(s)", nothing, firstNote, {"Delete Note(s)"}},
        {"note: Repeat, Equal, 4", nothing, firstNote, {"Repeat", "Equal", "4"}},
        {"velocity lane: Reset all",
         nothing,
         [] (Riffloom2AudioProcessorEditor& e)
         {
             auto& lane = e.pianoRoll.velocityEditor;
             // The x comes from the grid, since the lane lies under it with the same time scale.
             // Tick 3000 is past the last note, so the pointer does not land on one of the
             // sliders.
             const auto x = e.pianoRoll.getNoteEditor().tickToX (3000);
             return e.getLocalPoint (&lane, juce::Point<int> (x, lane.getHeight() / 2));
         },
         {"Reset all"}},
        {"curve lane: Delete Node",
         showCurveLane,
         [] (Riffloom2AudioProcessorEditor& e)
         {
             auto& curve = e.pianoRoll.curveEditor;
             // The second point is used, at tick 960, because the first lies at tick 0, right at
             // the lane's edge.
             return e.getLocalPoint (&curve, curve.getPointPosition (curve.getLane().getPoints()[1]));
         },
         {"Delete Node"}},
        {"curve lane: Delete all",
         showCurveLane,
         [] (Riffloom2AudioProcessorEditor& e)
         {
             auto& curve = e.pianoRoll.curveEditor;
             // Half the width is about tick 1920 in a phrase of 3840 ticks, well away from the
             // points at 0 and 960, so the menu is the one for the lane and not for a node.
             return e.getLocalPoint (&curve, juce::Point<int> (curve.getWidth() / 2, 2));
         },
         {"Delete all"}},
        {"lane button: Copy To",
         addCutoffLane,
         [] (Riffloom2AudioProcessorEditor& e) { return centreOf (e, *e.pianoRoll.getControllerButton (1)); },
         {"Copy To", "Cutoff"}},
    };
}
} // namespace

TEST (ProductEditor, AMenuChoiceAcrossAKeyswitchActsOnThePhraseTheMenuWasOpenedOn)
{
    // Real menus are opened and chosen from here, which needs a display that no other window
    // disturbs. Elsewhere the test reports itself as skipped, not as failed.
    if (!hasDisplayOfItsOwn())
        GTEST_SKIP() << "opens real menus: needs an X server of its own (RIFFLOOM_OWN_DISPLAY)";

    const FocusedWindow focus;

    // The keyswitch and the tick come while the menu is open, or after the choice, before the
    // framework has carried it out.
    for (const auto afterTheChoice : {false, true})
        for (const auto& menu : rightClickMenus())
        {
            SCOPED_TRACE (std::string (menu.name) + (afterTheChoice ? ", keyswitch after the choice" : ""));
            EditorHarness h;
            auto& e = *h.editor;
            e.stopTimer();
            h.setPhrase (0, phraseForMenus (h.phrases(), {0, 1, 2}, 3840, 20));
            h.setPhrase (1, phraseForMenus (h.phrases(), {3, 2, 1, 0}, 2 * 3840, 40));
            h.settle();
            h.playHead.play();
            dismissToasts (e);
            HeadlessWindow window (e);
            menu.prepare (e);
            h.settle();
            // The texts are taken after the preparation, because adding a lane changes all
            // phrases. Taken earlier, phrase 2 would seem to have been changed by the menu choice.
            const auto first = contentOf (h.phrases().getSequence (0));
            const auto second = contentOf (h.phrases().getSequence (1));

            const auto at = menu.at (e);
            // The pointer first hovers, then the right button goes down and up again. The menu
            // stays open after the release, waiting for the choice.
            window.pointAt (e, at, {});
            window.pointAt (e, at, juce::ModifierKeys::rightButtonModifier);
            window.pointAt (e, at, {});
            ASSERT_TRUE (isAMenuOpen());

            const auto keyswitchAndTick = [&]
            {
                std::thread audio (
                    [&] {
                        h.process (makeBuffer ({{10, on (1, 25, 100)}, {20, off (1, 25)}}));
                    });
                audio.join();
                // The tick is called without a pump. In the case where the choice has already been
                // made, its result is still in the message queue, and pumping here would deliver
                // it before the window had seen the keyswitch.
                e.timerCallback();
            };

            if (!afterTheChoice)
            {
                keyswitchAndTick();
                pumpMessages();
            }

            ASSERT_TRUE (chooseInOpenMenu (menu.choice));
            if (afterTheChoice)
                keyswitchAndTick();
            // Two rounds are needed: the first delivers what the menu left in the queue, and the
            // second gives the window one more tick once the choice has been dealt with and phrase
            // 2 may be shown.
            h.settle();
            h.settle();

            EXPECT_EQ (contentOf (h.phrases().getSequence (1)), second) << "phrase 2 was changed";
            // Each choice has to leave a mark on phrase 1. Throwing it away when the phrase
            // changes would protect phrase 2 just as well, but the user's command would be lost.
            EXPECT_NE (contentOf (h.phrases().getSequence (0)), first) << "the choice went nowhere";
            EXPECT_EQ (e.lengthControl.getBars(), 2) << "after the choice phrase 2 is shown";
            EXPECT_FALSE (isAMenuOpen());
        }
}

TEST (ProductEditor, AKeyswitchKeyHeldOnTheInputKeyboardShowsItsPhraseWhileHeld)
{
    EditorHarness h;
    auto& e = *h.editor;
    e.stopTimer();
    h.setPhrase (1, phraseWithNotes ({0, 1}, 2 * 3840));
    h.settle();
    h.playHead.play();
    dismissToasts (e);
    HeadlessWindow window (e);

    auto& keys = e.inputKeyboard;
    // The keyboard is scrolled so that key 24 is the lowest in view. Key 25 then lies inside the
    // visible part, where the pointer can reach it.
    keys.setLowestVisibleKey (24);
    const auto key = keys.getRectangleForKey (25).getCentre().toInt();
    window.pointAt (keys, key, leftButton);
    ASSERT_TRUE (h.processor.getInputKeyboardState().isNoteOnForChannels (0xffff, 25));
    // The block has no MIDI of its own, so the keyswitch can come only from the key held on the
    // on-screen keyboard.
    std::thread audio ([&] { h.process (makeBuffer ({})); });
    audio.join();
    ASSERT_EQ (h.phrases().getCurrentIndex(), 1);

    // The mouse button is still down during this tick. Unlike a drag on a control, a held key
    // edits nothing in the phrase, so it must not keep the window from showing the new one.
    h.settle();
    EXPECT_EQ (e.lengthControl.getBars(), 2);
    window.pointAt (keys, key, {});
}

TEST (ProductEditor, TheControllerLaneBeingEditedComesBackAfterARestart)
{
    juce::MemoryBlock chunk;
    {
        EditorHarness h;
        h.settle();
        h.editor->pianoRoll.getControllerButton (1)->triggerClick();
        pumpMessages();
        ASSERT_EQ (h.processor.getPianoRollSettings()["active_editor"].toString(), "controller_1");
        // The window is closed before the state is saved, so the chunk also shows whether closing
        // leaves the name of the lane in place.
        h.close();
        h.processor.getStateInformation (chunk);
    }

    struct Writes : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
        {
            // Counts changes of this one property. A window that first wrote its default lane and
            // then the saved one would end with the right value and still be caught.
            if (id.toString() == "active_editor")
                ++count;
        }
        int count = 0;
    } writes;

    EditorHarness h;
    h.close();
    h.processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    // Messages that the restore posted are delivered before the listener is added. The count then
    // covers the opening of the window and nothing else.
    pumpMessages();
    // A ValueTree is a handle on shared data and its listeners belong to the handle. This copy is
    // kept to the end of the test, since the listener would go with it.
    auto tree = h.processor.getPianoRollSettings();
    tree.addListener (&writes);
    h.open();
    h.settle();
    tree.removeListener (&writes);

    auto& roll = h.editor->pianoRoll;
    EXPECT_EQ (roll.getActiveEditor(), "controller_1");
    EXPECT_EQ (tree["active_editor"].toString(), "controller_1");
    EXPECT_EQ (writes.count, 0) << "the window wrote over the saved lane";
    EXPECT_TRUE (roll.curveSection.isVisible());
    EXPECT_FALSE (roll.sliderSection.isVisible());
    EXPECT_TRUE (roll.getControllerButton (1)->getToggleState());
    // The kind of lane is checked as well as its name: a controller and not Pitch Bend has to be
    // in the curve editor, so the label and the content agree.
    EXPECT_EQ (roll.curveEditor.getLane().getType().kind, mirel::ControllerLane::ControllerChange);
}

TEST (ProductEditor, TheGridAndTheLanesShowTheStoredPhrasesLengthAfterALanePoint)
{
    EditorHarness h;
    auto& e = *h.editor;
    mirel::MidiSequence phrase = h.phrases().createDefaultPhrase();
    // The phrase is one bar long, 3840 ticks, but this note starts exactly where it ends. The grid
    // therefore has to show a second bar, 7680 ticks in all.
    phrase.getNotes().add (mirel::SequenceNote (0, {100, 100}, 3840, 240, 1)); // past the phrase end
    phrase.sortAndUpdate();
    h.setPhrase (0, phrase);
    h.settle();

    auto& grid = e.pianoRoll.getNoteEditor();
    auto& curve = e.pianoRoll.curveEditor;
    ASSERT_EQ (grid.getLengthInTicks(), 7680);

    // A point in bar 2, then the note that made bar 2 shown is deleted.
    e.pianoRoll.getControllerButton (0)->triggerClick();
    pumpMessages();
    ASSERT_EQ (curve.getLengthInTicks(), 7680);
    // Three quarters of a width of 7680 ticks is tick 5760, the middle of the second bar, so the
    // point lies past the phrase's end just as the note does.
    Gesture (curve, curve, {(float)curve.getWidth() * 0.75f, (float)curve.getHeight() / 2.0f}).release();
    auto* note = grid.getNoteComponents()[0];
    // The double-click on the note deletes it. From now on the lane point alone calls for the
    // second bar, so a grid that looked at the notes only would shrink back to 3840.
    Gesture (*note, grid, note->getBounds().getCentre().toFloat(), leftButton, 2).release();
    h.settle();

    const auto stored = h.phrases().getSequence (0);
    ASSERT_EQ (stored.getNumNotes(), 0);
    ASSERT_EQ (stored.getLanes()[0].getPoints().size(), 1);
    ASSERT_GT (stored.getLanes()[0].getPoints()[0].timestamp, 3840);
    EXPECT_EQ (grid.getLengthInTicks(), 7680);
    EXPECT_EQ (curve.getLengthInTicks(), 7680);
    EXPECT_EQ (e.pianoRoll.velocityEditor.getLengthInTicks(), 7680);
    // Grid and curve editor each hold a copy of the phrase. If the grid's copy lacked the point,
    // the deletion of the note would have stored that copy and removed the point again.
    EXPECT_EQ (e.pianoRoll.getNoteEditor().getSequence().getLanes()[0].getPoints().size(), 1)
        << "the grid's copy holds the point";
}

TEST (ProductEditor, ANameTypedForAPhraseLandsOnItAfterItWasMovedAway)
{
    EditorHarness h;
    auto& e = *h.editor;
    auto verse = phraseWithNotes ({0, 1});
    verse.setName ("Verse");
    h.setPhrase (1, verse);
    auto fill = phraseWithNotes ({5});
    fill.setName ("Fill");
    h.setPhrase (2, fill);
    HeadlessWindow window (e);
    h.settle();

    // "Verse" moved right; its rename starts there, then the move is undone under the open field.
    e.handlePhraseMenuResult (1, EditorCommands::moveRightItem);
    h.settle();
    ASSERT_EQ (h.phrases().getSequence (2).getName(), "Verse");
    e.handlePhraseMenuResult (2, EditorCommands::renameItem);
    auto& label = e.phraseButtons.getButton (2)->getRenameLabel();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->setText ("Chorus", false);

    // The undo swaps the two back while the field is open. Index 2 now holds "Fill" with its
    // single note, and a name stored by index would land on the wrong phrase.
    e.undoButton.triggerClick();
    h.settle();
    ASSERT_EQ (h.phrases().getSequence (2).getNumNotes(), 1) << "the undo put the fill back";

    // The reload may keep the field open with its text; then Return commits it.
    if (auto* field = label.getCurrentTextEditor())
    {
        EXPECT_EQ (field->getText(), "Chorus");
        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }
    h.settle();

    // All three places are checked: the renamed phrase in its old slot, the neighbour that kept
    // its name, and the button, which has to show the new name where the phrase now is.
    EXPECT_EQ (h.phrases().getSequence (1).getName(), "Chorus");
    EXPECT_EQ (h.phrases().getSequence (2).getName(), "Fill");
    EXPECT_EQ (e.phraseButtons.getButton (1)->getButtonText(), "Chorus");
}

TEST (ProductEditor, ARenameFieldWhosePhraseIsGoneClosesAndStoresNothing)
{
    EditorHarness h;
    auto& e = *h.editor;
    HeadlessWindow window (e);
    auto verse = phraseWithNotes ({0, 1});
    verse.setName ("Verse");
    h.setPhrase (1, verse);
    h.settle();

    e.handlePhraseMenuResult (1, EditorCommands::renameItem);
    auto& label = e.phraseButtons.getButton (1)->getRenameLabel();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->setText ("Cho", false);

    // A host restore brings another project: no phrase is the one being renamed.
    ProcessorHarness project;
    // The other project has an unnamed phrase with a different note in the same slot. Nothing in
    // it matches "Verse", so the half-typed name has no phrase left to go to.
    project.setPhrase (1, phraseWithNotes ({3}));
    juce::MemoryBlock chunk;
    project.processor.getStateInformation (chunk);
    h.processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    h.settle();

    EXPECT_EQ (label.getCurrentTextEditor(), nullptr) << "the field stayed open";
    // All phrases are looked at and not just the slot of the field, because a name stored by
    // mistake could have ended up in any of them.
    for (int i = 0; i < Riffloom2AudioProcessor::numPhrases; ++i)
        EXPECT_EQ (h.phrases().getSequence (i).getName(), juce::String()) << "phrase " << i;
    EXPECT_EQ (e.phraseButtons.getButton (1)->getButtonText(), "2");
}

namespace
{
/** A press, moves and a release through the window's pointer, so focus moves as the framework
    moves it; the message loop runs after each, as it does between the user's events. The points
    are taken first: a reload may replace the target meanwhile. */
void pressDragRelease (HeadlessWindow& window, juce::Component& target, juce::Point<int> from,
                       juce::Point<int> to)
{
    // Makes sure that the target is the topmost component at the starting point. If a toast or
    // panel covered it, the press would go elsewhere and later checks would fail for a misleading
    // reason.
    ASSERT_EQ (window.getComponentAt (window.getLocalPoint (&target, from)), &target) << "out of reach";
    // Both points are turned into window coordinates before the first event, so the rest of the
    // gesture needs neither the target's position nor the target itself.
    const auto start = window.getLocalPoint (&target, from), end = window.getLocalPoint (&target, to);
    window.pointAt (window, start, {});
    window.pointAt (window, start, leftButton);
    pumpMessages();

    // With equal points the gesture is a plain click and the moves are left out. A drag goes by
    // way of the midpoint, so the target sees two moves and not a single jump.
    if (end != start)
    {
        window.pointAt (window, (start + end) / 2, leftButton);
        pumpMessages();
        window.pointAt (window, end, leftButton);
        pumpMessages();
    }

    window.pointAt (window, end, {});
    pumpMessages();
}

/** An empty cell of row 1 in the second bar, where notes on rows 0 and 1 keep the view. */
juce::Point<int> emptyCell (mirel::NoteEditor& grid)
{
    return {grid.tickToX (1920 + 120), grid.getRowBounds (1).getCentreY()};
}

int sumOfVelocities (const mirel::MidiSequence& phrase)
{
    // Adds up the lower velocity of all notes. A velocity drag leaves the number of notes alone,
    // so this total is what shows that it had an effect.
    int sum = 0;
    for (const auto& note : phrase.getNotes())
        sum += note.velocityMin;
    return sum;
}
} // namespace

TEST (ProductEditor, AClickThatEndsARenameFieldStoresTheNameAndWhatTheClickDrew)
{
    using Editor = Riffloom2AudioProcessorEditor;
    using Phrase = mirel::MidiSequence;

    struct Field
    {
        const char* name;
        // Opening gives back the button and not the text field, as phrases and lanes use the same
        // kind of button and the test can reach the rename label of both in the same way.
        std::function<mirel::BetterTextButton*(Editor&)> open;
        std::function<juce::String (const Phrase&)> stored;
    };

    const Field fields[] = {
        {"phrase rename field",
         [] (Editor& e)
         {
             e.handlePhraseMenuResult (0, EditorCommands::renameItem);
             return e.phraseButtons.getButton (0);
         },
         [] (const Phrase& p) { return p.getName(); }},
        {"lane rename field",
         [] (Editor& e)
         {
             auto* button = e.pianoRoll.getControllerButton (1);
             button->showEditor();
             return button;
         },
         [] (const Phrase& p) { return p.getLanes()[1].getType().name; }},
    };

    struct Click
    {
        const char* name;
        std::function<void (Editor&)> prepare;
        std::function<void (Editor&, HeadlessWindow&)> make;
        // Compares the phrase before and after for the trace of this one click. It looks just at
        // what the click draws, since the name changes at the same time and makes the phrases
        // differ anyway.
        std::function<bool (const Phrase& before, const Phrase& after)> drew;
    };

    const auto addsANote = [] (const Phrase& before, const Phrase& after)
    { return after.getNumNotes() == before.getNumNotes() + 1; };

    const Click clicks[] = {
        {"Brush click", [] (Editor& e) { e.selectTool (mirel::NoteEditor::Brush); },
         [] (Editor& e, HeadlessWindow& window)
         {
             auto& grid = e.pianoRoll.getNoteEditor();
             pressDragRelease (window, grid, emptyCell (grid), emptyCell (grid));
         },
         addsANote},
        {"Pencil stroke", [] (Editor& e) { e.selectTool (mirel::NoteEditor::Pencil); },
         [] (Editor& e, HeadlessWindow& window)
         {
             auto& grid = e.pianoRoll.getNoteEditor();
             const auto from = emptyCell (grid);
             // The stroke begins in the empty cell and runs to the right, staying at the same
             // height, so it draws one note on one row.
             pressDragRelease (window, grid, from, from + juce::Point<int> (grid.tickToX (480), 0));
         },
         addsANote},
        {"curve lane click",
         [] (Editor& e)
         {
             e.pianoRoll.getControllerButton (0)->triggerClick();
             pumpMessages();
         },
         [] (Editor& e, HeadlessWindow& window)
         {
             auto& curve = e.pianoRoll.curveEditor;
             const auto middle = curve.getLocalBounds().getCentre();
             pressDragRelease (window, curve, middle, middle);
         },
         [] (const Phrase& before, const Phrase& after)
         { return after.getLanes()[0].getPoints().size() == before.getLanes()[0].getPoints().size() + 1; }},
        {"velocity drag",
         [] (Editor& e)
         {
             e.pianoRoll.velocityButton.triggerClick();
             pumpMessages();
         },
         [] (Editor& e, HeadlessWindow& window)
         {
             auto& slider = *e.pianoRoll.velocityEditor.getSliders()[1];
             const auto x = slider.getWidth() / 2;
             // The drag goes from 2 pixels below the slider's top to three quarters of its height,
             // far enough to give the velocity a clearly different value.
             pressDragRelease (window, slider, {x, 2}, {x, slider.getHeight() * 3 / 4});
         },
         [] (const Phrase& before, const Phrase& after)
         {
             return after.getNumNotes() == before.getNumNotes()
                    && sumOfVelocities (after) != sumOfVelocities (before);
         }},
    };

    // Tab leaves the field without a click: it ends the field before the click comes, in the
    // same turn.
    for (const auto tabFirst : {false, true})
        for (const auto& field : fields)
            for (const auto& click : clicks)
            {
                // Two ways to leave the field, two fields and four clicks make 2 * 2 * 4 = 16
                // cases. The trace names the combination that failed.
                SCOPED_TRACE (std::string (field.name) + " ended by " + (tabFirst ? "Tab, then a " : "a ")
                              + click.name);
                EditorHarness h;
                auto& e = *h.editor;
                HeadlessWindow window (e);
                h.setPhrase (0, withDefaultLanes (h.phrases(), phraseWithNotes ({0, 1})));
                h.settle();
                while (e.toasts->getNumToasts() > 0) // the temporary folders hold no factory presets
                    e.toasts->removeToast (0);
                click.prepare (e);
                // The phrase is copied once the tool and the lane are ready, so whatever the
                // preparation did is already in it and the comparison sees the click alone.
                const auto before = h.phrases().getSequence (0);

                auto* button = field.open (e);
                auto* typing = button->getRenameLabel().getCurrentTextEditor();
                ASSERT_NE (typing, nullptr);
                // The field has to hold the focus, since losing it to the click is what ends the
                // rename. Two changes then meet in one gesture: the new name is stored and the
                // click draws on the same phrase.
                typing->grabKeyboardFocus();
                typing->setText ("Snare", false);

                // The Tab key goes through the window's peer, as a real key press would, and
                // nothing is pumped between it and the click. The name is then stored just before
                // the press, and the click still has to build on it.
                if (tabFirst)
                    window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
                click.make (e, window);
                h.settle();

                const auto stored = h.phrases().getSequence (0);
                // Either change could wipe out the other if it were stored from an old copy of the
                // phrase, so the name and the drawing are both checked on the same stored phrase.
                EXPECT_EQ (field.stored (stored), "Snare");
                EXPECT_TRUE (click.drew (before, stored)) << "stored: " << contentOf (stored);
                EXPECT_EQ (contentOf (e.pianoRoll.getSequence()), contentOf (stored))
                    << "the window shows it";
            }
}

namespace
{
/** The stored phrase without its notes: its name, length, lanes and loops. */
juce::String everythingButTheNotes (mirel::MidiSequence phrase)
{
    // The phrase is a copy, so taking out its notes does no harm to the caller. Two such texts are
    // equal when name, length, lanes and loops agree, whatever notes were drawn.
    phrase.getNotes().clear();
    phrase.sortAndUpdate();
    return contentOf (phrase);
}

/** A MIDI file of three notes on pitches 60, 62 and 64 in the first beat. */
juce::File writePattern()
{
    juce::MidiMessageSequence notes;
    // The file is written with 480 ticks to a quarter note, so notes of 120 ticks are sixteenths,
    // and the three of them fill the first 360 ticks without a gap.
    for (const auto& [pitch, start] : {std::pair (60, 0), std::pair (62, 120), std::pair (64, 240)})
    {
        notes.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8)90), start);
        notes.addEvent (juce::MidiMessage::noteOff (1, pitch), start + 120);
    }

    auto written = makeTemporaryFolder ("midi").getChildFile ("pattern.mid");
    EXPECT_TRUE (writeMidiFile (notes, 480, written));
    return written;
}

/** One of the window's own commands that changes the shown phrase, with what it needs first. */
struct WindowCommand
{
    const char* name;
    // The command in make runs straight away, without a pump, while prepare is free to let the
    // window settle. Each gets the whole harness because some commands need the phrases as well as
    // the window.
    std::function<void (EditorHarness&)> prepare, make;
};

std::vector<WindowCommand> windowCommands()
{
    // Gives Undo and Redo something to work on: a phrase with three notes in place of two, stored
    // as an edit and already shown by the window.
    const auto anEdit = [] (EditorHarness& h)
    {
        h.phrases().editPhrase (0, withDefaultLanes (h.phrases(), phraseWithNotes ({0, 1, 2})), nullptr);
        h.settle();
    };

    // The buttons' handlers are called directly and not through triggerClick, which would post the
    // click. The command must be finished before the Brush click that follows it.
    return {
        {"Undo", anEdit, [] (EditorHarness& h) { h.editor->undoButton.onClick(); }},
        {"Redo",
         [anEdit] (EditorHarness& h)
         {
             anEdit (h);
             h.editor->undoButton.triggerClick();
             h.settle();
         },
         [] (EditorHarness& h) { h.editor->redoButton.onClick(); }},
        {"Generate", [] (EditorHarness&) {}, [] (EditorHarness& h) { h.editor->generateButton.onClick(); }},
        {"row move", [] (EditorHarness&) {},
         [] (EditorHarness& h)
         {
             auto& rows = h.editor->rowEditor;
             auto& dragged = *rows.getRow (0);
             // The row is pulled down by the distance between the middles of rows 0 and 2, so it
             // passes row 1 and lands on the place of row 2.
             const auto dy = rows.getRowGeometry (2).getCentreY() - rows.getRowGeometry (0).getCentreY();
             dragged.mouseDown (makeMouseEvent (dragged, 50, 5));
             dragged.mouseDrag (makeMouseEvent (dragged, 50, 5 + dy));
             dragged.mouseUp (makeMouseEvent (dragged, 50, 5));
         }},
        {"lane add", [] (EditorHarness&) {},
         [] (EditorHarness& h) { h.editor->pianoRoll.handleNewControllerChoice (2 * 1000 + 74); }},
        {"lane rename", [] (EditorHarness&) {},
         [] (EditorHarness& h)
         {
             auto& roll = h.editor->pianoRoll;
             roll.handleControllerRenamed (roll.getControllerButton (0), "Cutoff");
         }},
        {"MIDI pattern import", [] (EditorHarness&) {},
         [] (EditorHarness& h) { h.editor->createRowsFromMidiFile (writePattern().getFullPathName()); }},
    };
}
} // namespace

TEST (ProductEditor, AGestureRightAfterTheWindowsOwnChangeIsStoredOnWhatItChanged)
{
    for (const auto& command : windowCommands())
    {
        SCOPED_TRACE (command.name);
        EditorHarness h;
        auto& e = *h.editor;
        h.setPhrase (0, withDefaultLanes (h.phrases(), phraseWithNotes ({0, 1})));
        h.settle();
        command.prepare (h);
        e.selectTool (mirel::NoteEditor::Brush);

        // The command, then a Brush click before any message is delivered.
        command.make (h);
        // The command has stored its result by now, but the window has not received its messages.
        // The copy is the state on which the click must build, and it already contains the undo,
        // the moved row or the new lane.
        const auto changed = h.phrases().getSequence (0);
        auto& grid = e.pianoRoll.getNoteEditor();
        // If the roll still worked on its older copy, storing the click would bring that copy back
        // and undo the command. Refusing the click would lose a note. The two checks below rule
        // out one each.
        Gesture (grid, grid, emptyCell (grid).toFloat()).release();
        h.settle();

        const auto stored = h.phrases().getSequence (0);
        EXPECT_EQ (stored.getNumNotes(), changed.getNumNotes() + 1) << "the click's note was dropped";
        EXPECT_EQ (everythingButTheNotes (stored), everythingButTheNotes (changed))
            << "the command was undone";
        EXPECT_EQ (contentOf (e.pianoRoll.getSequence()), contentOf (stored));
    }
}

//==============================================================================
TEST (ProductEditor, RegenerationWritesOnlyUnlockedRowsOfTheRowList)
{
    EditorHarness h;
    juce::Array<RowSettings> rows;
    for (int i = 0; i < 4; ++i)
    {
        auto row = makeRow (RowTriggerType::Pitch, i);
        // Rows 1 and 3 are locked and rows 0 and 2 open. The phrase set below has notes on the
        // locked rows alone, so any note on row 0 or 2 must come from the generator.
        row.generationLock = i % 2 == 1;
        rows.add (row);
    }
    h.setRows (rows);
    h.setPhrase (0, phraseWithNotes ({1, 3}));
    // The density is set to its full 100 so that the open rows do get notes; with a lower one a
    // row could stay empty by chance.
    h.set (ids::generationNoteDensity, 100.0f);
    h.phrases().clearUndoHistory();

    h.editor->generateButton.triggerClick();
    h.settle();
    const auto generated = h.phrases().getSequence (0);
    juce::Array<int> rowsWithNotes;
    for (const auto& note : generated.getNotes())
        rowsWithNotes.addIfNotAlreadyThere (note.number);
    rowsWithNotes.sort();
    EXPECT_EQ (rowsWithNotes, juce::Array<int> ({0, 1, 2, 3})) << "locked rows keep their note";
    EXPECT_EQ (h.phrases().getUndoManager().getUndoDescription(), "Edit phrase 1");

    // Every row locked: the generator gets no rows and the unchanged phrase is not stored.
    for (auto& row : rows)
        row.generationLock = true;
    h.setRows (rows);
    h.phrases().clearUndoHistory();
    // With no row left to fill, the result equals the phrase that is already there. Storing it all
    // the same would add an undo step that changes nothing, which the empty history rules out.
    h.editor->regenerate (consts::RegenerationMode::Phrase);
    EXPECT_FALSE (h.phrases().canUndo());
}

TEST (ProductEditor, PanicRequestsOneResetAndNewRowAddsARow)
{
    EditorHarness h;
    h.editor->panicButton.triggerClick();
    // A second click before any audio runs finds the request already set. It is a flag and not a
    // counter, so the two clicks come to one reset.
    h.editor->panicButton.triggerClick();
    pumpMessages();
    EXPECT_TRUE (h.processor.panicRequested.load());

    const auto rowsBefore = h.phrases().getNumRows();
    h.editor->newRowButton.triggerClick();
    h.settle();
    EXPECT_EQ (h.phrases().getNumRows(), rowsBefore + 1);
    EXPECT_EQ (h.phrases().getUndoManager().getUndoDescription(), "Create new row");
}

TEST (ProductEditor, PianoRollMidiMessagesBecomeThePendingMessage)
{
    EditorHarness h;
    h.editor->sendMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 100));
    // The message waits until a block is processed and then comes out at its very start: position
    // 0, channel 1, controller 7, value 100. Exactly one line means it was sent once and nothing
    // came with it.
    const auto lines = h.processLines();
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0], "0: cc 1 7 100");
}

//==============================================================================
TEST (ProductEditor, ScreenshotInEveryTheme)
{
    EditorHarness h;
    h.setPhrase (0, phraseWithNotes ({0, 1, 2, 3, 1, 0}));
    auto named = phraseWithNotes ({2});
    named.setName ("Chorus");
    h.setPhrase (2, named);
    // One key is held on each keyboard, so the pictures show how each theme paints a pressed key.
    // The keys are different ones, which tells the input from the output keyboard.
    h.processor.getInputKeyboardState().noteOn (1, 60, 1.0f);
    h.processor.getOutputKeyboardState().noteOn (1, 64, 1.0f);
    h.settle();

    // The test folders hold no factory presets; the window is shown without that toast.
    while (h.editor->toasts->getNumToasts() > 0)
        h.editor->toasts->removeToast (0);

    for (const char* theme : {"Default", "Ice", "Night", "TwentyTwenty"})
    {
        h.processor.getSettingsFile().setTheme (theme);
        // The theme is changed on the open window and not by opening a new one, so this also
        // covers colours that components might have kept from the theme before.
        h.editor->applyThemeFromSettings();
        h.settle();
        const auto file = renderToPng (*h.editor, juce::String ("ProductEditor-") + theme);
        EXPECT_TRUE (file.existsAsFile()) << theme;

        // Every strip of the window is painted, in this theme's panel colour.
        auto& e = *h.editor;
        const auto image = renderToImage (e);
        // The colour is asked for again in each pass, after the theme was applied, so the expected
        // value moves with the theme and no fixed colours are written down.
        const auto panel = e.getTarnwickLookAndFeel().findColour (mirel::Panel::panelColourId);
        // The points lie a few pixels inside a corner, where the plain background shows and no
        // control covers it. For the roll the point is one pixel left of the note view, on the
        // frame around it.
        const std::tuple<const char*, juce::Component*, juce::Point<int>> probes[] = {
            {"top bar", &e.topBar.background, {3, 3}},
            {"tool row", &e.toolPanel, {e.toolPanel.getWidth() - 3, e.toolPanel.getHeight() - 3}},
            {"side-bar header", &e.sidebarHeaderPanel, {3, 3}},
            {"keyboards", &e.keyboardPanel, {3, 3}},
            {"tooltip bar", &e.tooltipBar, {3, 3}},
            {"piano-roll frame", &e.pianoRoll, {e.pianoRoll.getNoteEditorView().getX() - 1, 200}},
        };

        // Each point is given in its part's own coordinates and looked up in the picture of the
        // whole window. A strip that was not painted would show another colour there and fail
        // under its own name.
        for (const auto& [name, part, point] : probes)
            EXPECT_EQ (pixelOf (image, e, *part, point), panel) << theme << ": " << name;
    }
}
