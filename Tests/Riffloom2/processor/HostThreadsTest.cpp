#include "ProcessorTestSupport.h"
#include "RiffloomIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <thread>

using namespace riffloom::test;
namespace ids = RiffloomIds::Parameters;

namespace juce
{
// The framework's own step of its message loop (defined in juce_events for every platform).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
/** The message thread as the framework's plug-in wrappers run it on Linux until a host attaches
    its run loop: a thread of the framework's own, running the timers. While it lives, the test's
    thread is the host's thread and no longer the message thread; afterwards the test's thread
    takes the message thread back, as a host does when it attaches its run loop. */
class PluginMessageThread final : private juce::Thread
{
public:
    PluginMessageThread()
        : juce::Thread ("plug-in message thread")
    {
        startThread();
        running.wait (10000);
    }

    ~PluginMessageThread() override
    {
        stopThread (-1);
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

private:
    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        running.signal();

        while (!threadShouldExit())
            if (!juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    juce::WaitableEvent running;
};

/**
    What the framework's VST3 wrapper does with the processor's parameter changes, with the data it
    uses held the way the wrapper holds it: a change on the message thread goes straight to the
    host's performEdit, which reads the edit controller's parameters; a change on any other thread
    is queued (the last value of each parameter) for the next block's output parameter changes;
    nothing while the host sets the state. The host's thread writes inSetState around a restore and
    frees the controller's parameters when it terminates the instance, without a lock, as the
    wrapper does: a change that reaches this on the plug-in's private message thread is a data race
    (and, in a shipped build, a read of freed memory once the instance is gone).

    As Ardour does, the host applies a block's output parameter changes to its own copy of the
    values (here the controller's parameters) and writes that copy back into the plug-in at its
    next read of each control.
*/
struct WrapperLikeHost final : juce::AudioProcessorListener
{
    explicit WrapperLikeHost (Riffloom2AudioProcessor& p)
        : processor (p)
        , controllerParameters ((size_t)p.getParameters().size(), 0.0f)
        , internalIndex (p.getValueTreeState().getParameter (ids::internal)->getParameterIndex())
        , rangeHighIndex (p.getValueTreeState().getParameter (ids::noteOutputRangeHigh)->getParameterIndex())
        , randomVelocityIndex (p.getValueTreeState().getParameter (ids::randomVelocity)->getParameterIndex())
        , queued (controllerParameters.size())
        , updated (controllerParameters.size(), false)
    {
        processor.addListener (this);
    }

    ~WrapperLikeHost() override { terminate(); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        countCallOffTheHostsThreads();

        if (inSetState || fromHostAutomation)
            return;

        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            controllerParameters.at ((size_t)index) = value; // performEdit
            ++editsFromMessageThread;
            randomVelocityEdits += index == randomVelocityIndex ? 1 : 0;
            return;
        }

        {
            const std::scoped_lock lock (queueLock);
            queued.at ((size_t)index) = value;
        }

        ++queuedChanges;
        internalRises += index == internalIndex ? 1 : 0;
        rangeFollowUps += index == rangeHighIndex ? 1 : 0;
        randomVelocityChanges += index == randomVelocityIndex ? 1 : 0;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
    {
        countCallOffTheHostsThreads();
    }

    /** The host's threads are no threads of the framework's: a call on one of those (the program
        load thread, the private message thread) may meet the host terminating the instance. */
    void countCallOffTheHostsThreads()
    {
        if (juce::Thread::getCurrentThread() != nullptr)
            ++callsOffTheHostsThreads;
    }

    void restore (const juce::MemoryBlock& chunk)
    {
        inSetState = true;
        processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
        inSetState = false;
    }

    /** A value change as the host's automation makes it, which the wrapper does not echo back. */
    void automate (const char* id, float plainValue)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        setFromHost (parameter->getParameterIndex(), parameter->convertTo0to1 (plainValue));
    }

    void setFromHost (int index, float value)
    {
        fromHostAutomation = true;
        processor.getParameters()[index]->setValueNotifyingHost (value);
        fromHostAutomation = false;
    }

    /** Ardour's restore of a project: the program the project last chose, then every saved value,
        then the chunk. Run it on a thread of the host that processes no audio. */
    void restoreAsArdour (int program, const std::vector<float>& savedValues, const juce::MemoryBlock& chunk)
    {
        processor.setCurrentProgram (program);

        for (size_t i = 0; i < savedValues.size(); ++i)
        {
            setFromHost ((int)i, savedValues[i]);
            controllerParameters.at (i) = savedValues[i];
        }

        restore (chunk);
    }

    /** What the host does with a block's output parameter changes once the process call is over. */
    void endBlock()
    {
        const std::scoped_lock lock (queueLock);

        for (size_t i = 0; i < queued.size(); ++i)
            if (const auto value = std::exchange (queued[i], std::nullopt))
            {
                controllerParameters.at (i) = *value;
                updated[i] = true;
            }
    }

    /** The host's next read of every control: what a block handed it goes back into the plug-in. */
    void readControls()
    {
        for (size_t i = 0; i < updated.size(); ++i)
        {
            if (updated[i])
                setFromHost ((int)i, controllerParameters.at (i));

            updated[i] = false;
        }
    }

    void terminate()
    {
        if (std::exchange (terminated, true))
            return;

        processor.removeListener (this);
        controllerParameters.clear();
        controllerParameters.shrink_to_fit();
    }

    Riffloom2AudioProcessor& processor;
    bool inSetState = false, fromHostAutomation = false, terminated = false;
    std::vector<float> controllerParameters;
    const int internalIndex, rangeHighIndex, randomVelocityIndex;
    std::mutex queueLock;
    std::vector<std::optional<float>> queued;
    std::vector<bool> updated;
    std::atomic<int> editsFromMessageThread{0}, queuedChanges{0}, internalRises{0}, rangeFollowUps{0},
        randomVelocityChanges{0}, randomVelocityEdits{0}, callsOffTheHostsThreads{0};
};

juce::MemoryBlock saveState (Riffloom2AudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

/** A saved state with phrases in it, so that restoring it asks for a host ping. */
juce::MemoryBlock makeStateWithPhrases()
{
    ProcessorHarness h;

    for (int i = 0; i < Riffloom2AudioProcessor::numPhrases; ++i)
        h.setPhrase (i, makePhrase ({{0, 0, 240}, {1, 480, 240, 90}}, 960));

    h.processor.getGenerationSettings().getChild (0).setProperty (RiffloomIds::Generation::density, 40,
                                                                  nullptr);
    return saveState (h.processor);
}

/** A user preset of a few megabytes, so that the scan at construction takes long enough for the
    message thread's timers to run while the parameters are still being created. */
void plantLargeUserPreset (const juce::File& root, const juce::MemoryBlock& chunk)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());

    for (int i = 0; i < 40000; ++i)
        xml->createNewChildElement ("padding")->setAttribute ("index", i);

    tarnwick::FrameLocations locations{root.getChildFile ("user"), root.getChildFile ("common")};
    auto folder = locations.getUserProductFolder().getChildFile ("Presets");
    folder.createDirectory();
    xml->writeTo (folder.getChildFile ("Large.tpre"));
}

/** Runs a call on a thread of the host that never processes audio (its GUI thread, say). */
void onHostThread (const std::function<void()>& call)
{
    std::thread host (call);
    host.join();
}

tarnwick::FrameLocations locationsIn (const juce::File& root)
{
    return {root.getChildFile ("user"), root.getChildFile ("common")};
}

/** A folder root whose factory folder holds "Sparkle", program 1. */
juce::File makeRootWithSparkle()
{
    const auto root = ProcessorHarness::makeFactoryFolder();
    Riffloom2AudioProcessor folder (locationsIn (root));
    addSparklePreset (folder);
    return root;
}

/** A processor on those folders, prepared and playing, with its blocks handed to the host. Its
    loads off the host's threads are held that long. */
struct PlayingInstance
{
    explicit PlayingInstance (const juce::File& root, int loadHoldMilliseconds = 0)
        : processor (locationsIn (root), loadHoldMilliseconds)
    {
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (ProcessorHarness::sampleRate, ProcessorHarness::blockSize);
        processor.prepareToPlay (ProcessorHarness::sampleRate, ProcessorHarness::blockSize);
        playHead.play();
    }

    ~PlayingInstance()
    {
        host.terminate();
        processor.setPlayHead (nullptr);
    }

    void block()
    {
        juce::AudioBuffer<float> audio (2, ProcessorHarness::blockSize);
        audio.clear();
        juce::MidiBuffer midi;
        processor.getPhraseManager().waitForRenderings();
        processor.processBlock (audio, midi);
        playHead.advance (ProcessorHarness::blockSize, ProcessorHarness::sampleRate);
        host.endBlock();
    }

    float get (const char* id) { return processor.getValueTreeState().getRawParameterValue (id)->load(); }

    HeldLoadsProcessor processor;
    TestPlayHead playHead;
    WrapperLikeHost host{processor};
};

/** The value a saved chunk holds for a parameter. */
float savedValue (const juce::MemoryBlock& chunk, const char* id)
{
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize()))
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == id)
                return (float)child->getDoubleAttribute ("value");

    ADD_FAILURE() << "no saved value for " << id;
    return -1.0f;
}

juce::MidiBuffer keyswitchBlock (int phraseIndex)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 24 + phraseIndex, (juce::uint8)100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 24 + phraseIndex), 100);
    return midi;
}
} // namespace

// A host with no run loop attached (every project load and offline render on Linux): the host
// constructs, restores, plays, saves and destroys instances on its thread while the framework's
// private message thread runs the processor's timers. Nothing may reach the host from that thread,
// and what the host's thread builds must never be touched from it; the host still hears every
// change (its project is marked as changed), through the blocks it processes.
TEST (HostThreads, AHostWithoutARunLoopHearsChangesOnlyFromItsOwnThreads)
{
    const auto chunk = makeStateWithPhrases();
    const auto root = ProcessorHarness::makeFactoryFolder();
    plantLargeUserPreset (root, chunk);

    constexpr int instances = 6;
    int internalRises = 0, rangeFollowUps = 0;
    PluginMessageThread messageThread;

    for (int i = 0; i < instances; ++i)
    {
        auto processor = std::make_unique<Riffloom2AudioProcessor> (
            tarnwick::FrameLocations{root.getChildFile ("user"), root.getChildFile ("common")});
        TestPlayHead playHead;
        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (ProcessorHarness::sampleRate, ProcessorHarness::blockSize);
        processor->prepareToPlay (ProcessorHarness::sampleRate, ProcessorHarness::blockSize);
        WrapperLikeHost host (*processor);

        auto render = [&] (int blocks, juce::MidiBuffer first)
        {
            for (int b = 0; b < blocks; ++b)
            {
                juce::AudioBuffer<float> audio (2, ProcessorHarness::blockSize);
                audio.clear();
                auto midi = b == 0 ? first : juce::MidiBuffer();
                processor->getPhraseManager().waitForRenderings();
                processor->processBlock (audio, midi);
                playHead.advance (ProcessorHarness::blockSize, ProcessorHarness::sampleRate);
            }
        };

        // The host picks a program before it restores the project, after its automation moved a
        // parameter that the preset sets back.
        host.automate (ids::randomVelocity, 30.0f);
        onHostThread ([&] { processor->setCurrentProgram (0); });

        host.restore (chunk);
        playHead.play();
        render (4, keyswitchBlock (3 + i % 8));

        // A preset load on the host's thread, as its program list makes it, while the timers run.
        host.automate (ids::randomVelocity, 30.0f);
        processor->getPresetManager().loadPreset (1);
        render (1, {});

        // Host automation that pushes the other end of the output range along, and a ping asked
        // for on the host's thread; then the message thread's timers get time to run. (The restore
        // above handed the end's restored value over after the program's.)
        const auto followUpsBefore = host.rangeFollowUps.load();
        host.automate (ids::noteOutputRangeHigh, 20.0f);
        host.automate (ids::noteOutputRangeLow, 60.0f);
        processor->pingHost();
        juce::Thread::sleep (120);

        render (4, keyswitchBlock (1));
        host.restore (saveState (*processor));
        juce::Thread::sleep (60);
        render (2, {});
        host.restore (chunk);

        internalRises += host.internalRises.load();
        rangeFollowUps += host.rangeFollowUps.load() - followUpsBefore;
        EXPECT_EQ (host.editsFromMessageThread.load(), 0) << "instance " << i;

        // The host terminates the controller first, then destroys the processor.
        host.terminate();
        processor->setPlayHead (nullptr);
        processor.reset();
    }

    EXPECT_GE (internalRises, instances) << "each instance tells the host its project changed";
    EXPECT_EQ (rangeFollowUps, instances) << "the pushed end reaches the host once per instance";
}

// A host that attaches its run loop (an open editor) drives the message thread itself: the host
// hears changes there at once, as performEdit, and no longer from the audio thread.
TEST (HostThreads, AHostRunLoopHearsChangesOnItsMessageThread)
{
    ProcessorHarness h;
    WrapperLikeHost host (h.processor);
    h.playHead.play();

    h.processor.pingHost();
    EXPECT_EQ (host.editsFromMessageThread.load(), 1);

    std::thread audio ([&h] { h.process (keyswitchBlock (5)); });
    audio.join();
    EXPECT_EQ (h.processor.getPhraseManager().getCurrentIndex(), 5);
    EXPECT_EQ (host.queuedChanges.load(), 0) << "the audio thread leaves it to the host's message thread";

    h.processor.handleDeferredRequests();
    EXPECT_EQ (host.editsFromMessageThread.load(), 2);
    EXPECT_EQ (host.queuedChanges.load(), 0);

    // A program change on another thread of the host: its message thread tells it, the audio
    // thread does not.
    host.automate (ids::randomVelocity, 30.0f);
    std::thread programChange ([&h] { h.processor.setCurrentProgram (0); });
    programChange.join();
    std::thread nextBlock ([&h] { h.process(); });
    nextBlock.join();
    EXPECT_EQ (host.randomVelocityEdits.load(), 0);

    h.processor.handleDeferredRequests();
    EXPECT_EQ (host.randomVelocityEdits.load(), 1);
}

// A program change the host makes on its own thread while no run loop of its drives the message
// thread: the values the preset brought reach the host again with the next block, never from the
// message thread; after a restore that follows, the restored values reach it with that block too,
// after those the load left queued.
TEST (HostThreads, AProgramChangeWithoutARunLoopReachesTheHostWithTheNextBlock)
{
    PluginMessageThread messageThread;
    ProcessorHarness h;
    WrapperLikeHost host (h.processor);

    host.automate (ids::randomVelocity, 30.0f);
    onHostThread ([&] { h.processor.setCurrentProgram (0); });
    const auto queuedByTheLoad = host.randomVelocityChanges.load();
    juce::Thread::sleep (100); // the message thread's timers run meanwhile

    h.process();
    EXPECT_EQ (host.randomVelocityChanges.load(), queuedByTheLoad + 1);
    h.process();
    EXPECT_EQ (host.randomVelocityChanges.load(), queuedByTheLoad + 1) << "announced once";

    host.automate (ids::randomVelocity, 30.0f);
    const auto chunk = saveState (h.processor);
    onHostThread ([&] { h.processor.setCurrentProgram (0); });
    const auto beforeTheRestore = host.randomVelocityChanges.load();
    host.restore (chunk);
    h.process();
    EXPECT_EQ (host.randomVelocityChanges.load(), beforeTheRestore + 1) << "the restored value, once";
    host.endBlock();
    EXPECT_EQ (host.controllerParameters.at ((size_t)host.randomVelocityIndex), 30.0f / 127.0f);
    h.process();
    EXPECT_EQ (host.randomVelocityChanges.load(), beforeTheRestore + 1);
    EXPECT_EQ (host.editsFromMessageThread.load(), 0);
}

// Ardour reopens a project by selecting the program the project last chose, then setting every
// saved value, then restoring the chunk; then it plays, and writes back what the blocks handed it.
// The project keeps its own values, also the four that a preset load leaves as they were, and the
// next save keeps them too: for a factory preset and for "Initial Patch".
TEST (HostThreads, AProjectReopenedAfterAProgramChangeKeepsItsOwnValues)
{
    PluginMessageThread messageThread;
    const auto root = ProcessorHarness::makeFactoryFolder();

    {
        PlayingInstance folder (root);
        addSparklePreset (folder.processor);
    }

    for (const auto program : {1, 0})
    {
        juce::MemoryBlock chunk;
        std::vector<float> saved;

        {
            PlayingInstance project (root);
            onHostThread ([&] { project.processor.setCurrentProgram (program); });
            ASSERT_EQ (project.processor.getCurrentProgram(), program);
            project.host.automate (ids::randomVelocity, 64.0f);
            project.host.automate (ids::velocityScaleLow, 5.0f);
            project.host.automate (ids::swingAmount, 50.0f);
            chunk = saveState (project.processor);
            saved = project.processor.getParameterValues();
        }

        PlayingInstance reopened (root);
        onHostThread ([&] { reopened.host.restoreAsArdour (program, saved, chunk); });

        for (int b = 0; b < 3; ++b)
            reopened.block();

        reopened.host.readControls();
        EXPECT_EQ (reopened.get (ids::randomVelocity), 64.0f) << "program " << program;
        EXPECT_EQ (reopened.get (ids::velocityScaleLow), 5.0f) << "program " << program;
        EXPECT_EQ (reopened.get (ids::swingAmount), 50.0f) << "program " << program;
        EXPECT_EQ (reopened.processor.getParameterValues(), saved) << "program " << program;
        EXPECT_EQ (reopened.processor.getCurrentProgram(), program);

        // Saved again and reopened once more.
        const auto again = saveState (reopened.processor);
        PlayingInstance third (root);
        onHostThread (
            [&] { third.host.restoreAsArdour (program, reopened.processor.getParameterValues(), again); });
        third.block();
        third.host.readControls();
        EXPECT_EQ (third.processor.getParameterValues(), saved) << "program " << program;
    }
}

// Ardour turns a MIDI program change on the track into the program, selected on its audio thread
// inside the process call: no file is read there. The program load thread loads it (no run loop
// drives the message thread), and the host hears the preset's values with the blocks after the
// load, as after a program change on its own thread, never from the message thread.
TEST (HostThreads, AProgramChangeOnTheAudioThreadIsLoadedByAnotherThread)
{
    PluginMessageThread messageThread;
    const auto root = ProcessorHarness::makeFactoryFolder();
    PlayingInstance instance (root);
    addSparklePreset (instance.processor);
    auto& p = instance.processor;
    int blocksUntilLoaded = -1;

    std::thread audio (
        [&]
        {
            instance.block();
            p.setCurrentProgram (1);

            for (int b = 1; b <= 2000 && blocksUntilLoaded < 0; ++b)
            {
                instance.block();

                if (p.getCurrentProgram() == 1)
                    blocksUntilLoaded = b;

                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
    audio.join();

    // The preset is current once its file is read; the load holds the state lock until it is done.
    {
        const juce::ScopedLock loaded (p.getStateLock());
    }

    instance.block();
    ASSERT_GT (blocksUntilLoaded, 0) << "loaded at a later block";
    // Each block sleeps a millisecond: well before the loader's own look once a second, the
    // request woke it.
    EXPECT_LT (blocksUntilLoaded, tarnwick::ProgramLoadThread::recheckMilliseconds / 2)
        << "the request did not wake the loader";
    EXPECT_EQ (instance.get (ids::randomVelocity), 12.0f);
    EXPECT_EQ (instance.get (ids::swingAmount), 0.0f) << "a preset load keeps the swing";
    EXPECT_EQ (instance.host.controllerParameters.at ((size_t)instance.host.randomVelocityIndex),
               12.0f / 127.0f)
        << "the host hears the loaded value";
    EXPECT_EQ (instance.host.editsFromMessageThread.load(), 0);

    // The same as a program change on the host's own thread.
    PlayingInstance reference (root);
    onHostThread ([&] { reference.processor.setCurrentProgram (1); });
    EXPECT_EQ (valuesBesidesPings (p), valuesBesidesPings (reference.processor));
}

// A restore is the host setting the state, not the user changing the project: it asks for no
// ping, even when the phrases and the current phrase change.
TEST (HostThreads, ARestoreIsNoChangeOfTheProject)
{
    const auto chunk = makeStateWithPhrases();
    ProcessorHarness h;
    WrapperLikeHost host (h.processor);

    host.restore (chunk);
    h.processor.handleDeferredRequests();
    h.process();

    EXPECT_EQ (host.editsFromMessageThread.load(), 0);
    EXPECT_EQ (host.internalRises.load(), 0);
}

// A host lets an instance go 0 to 80 ms after its process thread chose a program: it stops
// processing, terminates the controller (the wrapper's listener goes) and destroys the processor,
// without waiting for anything of the plug-in's. No thread of the plug-in's may be inside the
// wrapper then: none ever calls it. Also with the load held halfway (a forced schedule), so that
// the destroy meets the program load thread inside its load.
TEST (HostThreads, AnInstanceDestroyedRightAfterAProgramChangeOnTheAudioThreadIsNeverCalledBackByALoad)
{
    PluginMessageThread messageThread;
    const auto root = makeRootWithSparkle();
    juce::Random random (62);

    for (const auto holdMilliseconds : {0, 40})
    {
        constexpr int cycles = 24;
        int loadedBeforeTheDestroy = 0, destroyedInsideALoad = 0;

        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            auto instance = std::make_unique<PlayingInstance> (root, holdMilliseconds);
            std::atomic<bool> asked{false}, processing{true};

            std::thread audio (
                [&]
                {
                    instance->block();
                    instance->processor.setCurrentProgram (1);
                    asked = true;

                    while (processing)
                    {
                        instance->block();
                        std::this_thread::sleep_for (std::chrono::milliseconds (2));
                    }
                });

            while (!asked)
                std::this_thread::yield();

            juce::Thread::sleep (random.nextInt (81));
            processing = false;
            audio.join();

            const auto insideALoad = instance->processor.holding.load();
            loadedBeforeTheDestroy += !insideALoad && instance->processor.getCurrentProgram() == 1 ? 1 : 0;
            destroyedInsideALoad += insideALoad ? 1 : 0;

            EXPECT_EQ (instance->host.callsOffTheHostsThreads.load(), 0)
                << "cycle " << cycle << ", held " << holdMilliseconds << " ms";
            instance.reset();
        }

        EXPECT_GT (loadedBeforeTheDestroy, 0) << "held " << holdMilliseconds << " ms";

        if (holdMilliseconds > 0)
        {
            EXPECT_GT (destroyedInsideALoad, 2) << "the destroy met the load halfway";
        }
    }
}

// An offline render waits for the program change: the next block plays the program, and the host
// hears its values with that block.
TEST (HostThreads, AnOfflineRenderPlaysAProgramChosenBetweenTwoBlocksFromTheNextBlock)
{
    PluginMessageThread messageThread;
    PlayingInstance instance (makeRootWithSparkle());
    auto& p = instance.processor;
    p.setNonRealtime (true);
    float beforeTheNextBlock = -1.0f;

    std::thread render (
        [&]
        {
            for (int b = 0; b < 3; ++b)
                instance.block();

            p.setCurrentProgram (1);
            beforeTheNextBlock = instance.get (ids::randomVelocity);
            instance.block();
        });
    render.join();

    EXPECT_EQ (beforeTheNextBlock, 12.0f);
    EXPECT_EQ (p.getCurrentProgram(), 1);
    EXPECT_EQ (instance.host.controllerParameters.at ((size_t)instance.host.randomVelocityIndex),
               12.0f / 127.0f)
        << "the host hears the loaded value with the block";
    EXPECT_EQ (instance.host.callsOffTheHostsThreads.load(), 0);
}

// A save right after a program change holds the program, whichever thread of the host chose it
// and whichever saves: the save loads a program nobody loaded yet. (In realtime mode, a thread
// that has processed blocks leaves the program for another thread.)
TEST (HostThreads, ASaveRightAfterAProgramChangeOnTheAudioThreadHoldsTheProgram)
{
    PluginMessageThread messageThread;
    const auto root = makeRootWithSparkle();

    for (const auto savedOnTheAudioThread : {true, false})
    {
        PlayingInstance instance (root);
        juce::MemoryBlock chunk;

        std::thread audio (
            [&]
            {
                instance.block();
                instance.processor.setCurrentProgram (1);

                if (savedOnTheAudioThread)
                    instance.processor.getStateInformation (chunk);
            });
        audio.join();

        if (!savedOnTheAudioThread)
            onHostThread ([&] { instance.processor.getStateInformation (chunk); });

        EXPECT_EQ (savedValue (chunk, ids::randomVelocity), 12.0f) << savedOnTheAudioThread;
        EXPECT_EQ (instance.processor.getCurrentProgram(), 1);
        EXPECT_EQ (instance.host.callsOffTheHostsThreads.load(), 0);
    }
}

// A window exists while the framework's private message thread runs (a view made but not on
// screen, a host without a run loop): the message thread loads what the audio thread asked for,
// holding its values back for the next block.
TEST (HostThreads, AProgramFromTheAudioThreadLoadsWhileAWindowRunsOnThePrivateMessageThread)
{
    PluginMessageThread messageThread;
    PlayingInstance instance (makeRootWithSparkle());
    auto& p = instance.processor;
    const tarnwick::TarnwickProcessor::OpenEditorMark window (p);
    int blocksUntilLoaded = -1;

    std::thread audio (
        [&]
        {
            instance.block();
            p.setCurrentProgram (1);

            for (int b = 1; b <= 400 && blocksUntilLoaded < 0; ++b)
            {
                instance.block();

                if (instance.get (ids::randomVelocity) == 12.0f)
                    blocksUntilLoaded = b;

                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });
    audio.join();

    EXPECT_GT (blocksUntilLoaded, 0) << "loaded while the window is open";
    EXPECT_EQ (p.getCurrentProgram(), 1);
    EXPECT_EQ (instance.host.controllerParameters.at ((size_t)instance.host.randomVelocityIndex),
               12.0f / 127.0f);
    EXPECT_EQ (instance.host.callsOffTheHostsThreads.load(), 0);
    EXPECT_EQ (instance.host.editsFromMessageThread.load(), 0);
}

// A thread of a host's process pool runs at a realtime priority; its first call may be a program
// change, before it has processed any block. It must not read the file there.
TEST (HostThreads, AProgramChangeOnARealtimeThreadBeforeItsFirstBlockIsLoadedElsewhere)
{
    PlayingInstance instance (makeRootWithSparkle());
    auto& p = instance.processor;
    bool realtime = false;
    juce::Thread::ThreadID poolThread = nullptr;

    std::thread pool (
        [&]
        {
            sched_param priority{};
            priority.sched_priority = 1;
            realtime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority) == 0;
            poolThread = juce::Thread::getCurrentThreadId();

            if (realtime)
                p.setCurrentProgram (1);
        });
    pool.join();

    if (!realtime)
        GTEST_SKIP() << "this system gives the test no realtime thread";

    for (int i = 0; i < 2000 && p.getCurrentProgram() != 1; ++i)
        juce::Thread::sleep (1);

    EXPECT_EQ (p.getCurrentProgram(), 1);
    EXPECT_NE (p.lastLoadThread.load(), poolThread);
}
