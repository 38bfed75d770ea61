/*
 * Runs the standalone window, its plugin holder and the application object without real audio
 * hardware, using a RecordingProcessor that keeps whatever reaches it. Blocks get there by two
 * routes. StandaloneFixture calls the holder's device callback itself, announcing a size and rate
 * with startDevice before runDevice feeds blocks. FakeDeviceType instead lets the device manager
 * create and start a FakeDevice, which publishes its callback through a DeviceLink. Settings live
 * in a PropertySet in memory, except in the application test, which writes a real settings file
 * and removes it afterwards.
 */
#include "GuiTestSupport.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <tarnwick_module/tarnwick_module.h>

namespace riffloom::test
{
namespace
{
    /** An editor of the product window's default size. */
    struct FixedEditor : juce::AudioProcessorEditor
    {
        explicit FixedEditor (juce::AudioProcessor& p)
            : juce::AudioProcessorEditor (p)
        {
            // JUCE expects an editor to have its size by the end of its constructor.
            setSize (1244, 935);
        }
    };

    /** Stereo in and out, MIDI out; records the blocks it is given and keeps a byte state. */
    struct RecordingProcessor : juce::AudioProcessor
    {
        explicit RecordingProcessor (bool withEditor = true)
            : juce::AudioProcessor (BusesProperties()
                                        .withInput ("Input", juce::AudioChannelSet::stereo())
                                        .withOutput ("Output", juce::AudioChannelSet::stereo()))
            , editorWanted (withEditor)
        {
        }

        const juce::String getName() const override { return "Recording"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}

        using juce::AudioProcessor::processBlock;
        // Only reads the two buffers and appends to the records. These grow over the processor's
        // whole life, so a test that counts blocks clears them first.
        void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override
        {
            for (const auto event : midi)
                midiHeard.push_back (event.getMessage());

            blockSizes.push_back (audio.getNumSamples());
            // Keeps the peak of all channels over all blocks, so a single dirty block shows even
            // when silent ones follow.
            largestInput = juce::jmax (largestInput, audio.getMagnitude (0, audio.getNumSamples()));
        }

        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return true; }
        bool producesMidi() const override { return true; }
        // The caller owns the editor, as JUCE requires of createEditor.
        juce::AudioProcessorEditor* createEditor() override { return new FixedEditor (*this); }
        // False makes the window show a GenericAudioProcessorEditor, although createEditor would
        // still deliver a FixedEditor.
        bool hasEditor() const override { return editorWanted; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock& destination) override { destination = state; }
        void setStateInformation (const void* data, int size) override
        {
            // The block copies the bytes, so the caller's memory may go away after the call.
            state = juce::MemoryBlock (data, (size_t)size);
        }

        bool editorWanted;
        std::vector<int> blockSizes;
        std::vector<juce::MidiMessage> midiHeard;
        float largestInput = 0.0f;
        // What a new processor starts with, five bytes without the terminating zero. The settings
        // test expects it back after a reset.
        juce::MemoryBlock state{"state", 5};
    };

    /** What a started fake device was given by the device manager: its callback, which is
        also the manager's MIDI input handler. */
    struct DeviceLink
    {
        // Null while no device runs: start sets it and stop clears it. The link has to outlive the
        // device, whose destructor still goes through it.
        juce::AudioIODeviceCallback* callback = nullptr;
        // Called at the beginning of stop, while callback is still set, so that a test can send
        // MIDI in the middle of closing.
        std::function<void()> onStop;

        // Casts sideways from one base class of the manager's handler to another. The result is
        // dereferenced at once, so this may be called only while a device runs.
        juce::MidiInputCallback& midiHandler() { return *dynamic_cast<juce::MidiInputCallback*> (callback); }
    };

    /** Just enough of a device to start the holder's callback at a block size and rate. */
    struct FakeDevice : juce::AudioIODevice
    {
        // Without a link, start and stop do nothing. The fixture's startDevice uses it that way
        // and needs the object just for its size and rate.
        explicit FakeDevice (int blockSize, double sampleRate = 44100.0, DeviceLink* deviceLink = nullptr)
            : juce::AudioIODevice ("Fake", "Fake")
            , size (blockSize)
            , rate (sampleRate)
            , link (deviceLink)
        {
        }

        // Covers a device deleted without a close; after a close the callback is already null and
        // this does nothing.
        ~FakeDevice() override { stop(); }

        juce::StringArray getOutputChannelNames() override { return {"L", "R"}; }
        juce::StringArray getInputChannelNames() override { return {"L", "R"}; }
        juce::Array<double> getAvailableSampleRates() override { return {rate}; }
        juce::Array<int> getAvailableBufferSizes() override { return {size}; }
        int getDefaultBufferSize() override { return size; }
        // An empty string means success in JUCE. The requested channels, rate and buffer size are
        // ignored: the constructor's values stay in force.
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override
        {
            return {};
        }
        void close() override { stop(); }
        bool isOpen() override { return true; }
        void start (juce::AudioIODeviceCallback* callback) override
        {
            if (link == nullptr || callback == nullptr)
                return;

            // Filled before the callback hears of the device, so code that runs inside
            // audioDeviceAboutToStart already finds the link complete.
            link->callback = callback;
            callback->audioDeviceAboutToStart (this);
        }
        void stop() override
        {
            // close and the destructor both come here, and the callback must hear
            // audioDeviceStopped once for each start.
            if (link == nullptr || link->callback == nullptr)
                return;

            if (link->onStop)
                link->onStop();

            // The exchange empties the link before the callback is told, so a nested stop returns
            // early and a test sees null afterwards.
            std::exchange (link->callback, nullptr)->audioDeviceStopped();
        }
        bool isPlaying() override { return true; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return size; }
        double getCurrentSampleRate() override { return rate; }
        int getCurrentBitDepth() override { return 32; }
        // 3 is binary 11, so channels 0 and 1 are active, matching the two channel names.
        juce::BigInteger getActiveOutputChannels() const override { return 3; }
        juce::BigInteger getActiveInputChannels() const override { return 3; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

        int size;
        double rate;
        DeviceLink* link;
    };

    /** A device type with one fake device, so the device manager opens and runs it itself. */
    struct FakeDeviceType : juce::AudioIODeviceType
    {
        // The type name has to equal the one the MIDI test passes to setCurrentAudioDeviceType.
        explicit FakeDeviceType (DeviceLink& deviceLink)
            : juce::AudioIODeviceType ("Fake")
            , link (deviceLink)
        {
        }

        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool) const override { return {"Fake"}; }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return 0; }
        bool hasSeparateInputsAndOutputs() const override { return false; }
        // The caller owns the device. Its 512 samples match the block that the MIDI test sends by
        // hand.
        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
        {
            return new FakeDevice (512, 44100.0, &link);
        }

        // A reference, so the link has to live until the manager has closed its device.
        DeviceLink& link;
    };

    // One call of showWarning; the fixture appends them in the order they arrive.
    struct Warning
    {
        juce::String title, text;
    };

    /** A window on a recording processor, devices closed, settings in memory. */
    struct StandaloneFixture
    {
        // The lambdas capture this and the window gets a pointer to settings, so a fixture has to
        // stay where it was built.
        explicit StandaloneFixture (bool withEditor = true)
        {
            tarnwick::StandalonePluginHolder::Options options;
            options.openDevices = false;
            options.createProcessor = [this, withEditor]
            {
                auto created = std::make_unique<RecordingProcessor> (withEditor);
                // Observes without owning: the unique_ptr goes to the caller. Each further call
                // redirects the pointer to the newest processor, so tests read it afresh instead
                // of keeping a copy.
                processor = created.get();
                return created;
            };
            options.showWarning = [this] (const juce::String& title, const juce::String& text) {
                warnings.push_back ({title, text});
            };
            window = std::make_unique<tarnwick::StandaloneWindow> ("Riffloom 2", juce::Colours::black,
                                                                   &settings, std::move (options), false);
        }

        tarnwick::StandalonePluginHolder& holder() { return window->getHolder(); }

        /** Starts the device callback as a device announcing that block size and rate would. */
        void startDevice (int announcedSize, double sampleRate = 44100.0)
        {
            // Kept in the fixture because the callback is handed a pointer to it, which must not
            // dangle while blocks run.
            device = std::make_unique<FakeDevice> (announcedSize, sampleRate);
            holder().getDeviceCallback().audioDeviceAboutToStart (device.get());
        }

        /** One device block, its buffers full of noise. */
        void runDevice (int numSamples)
        {
            auto& callback = holder().getDeviceCallback();
            // Both buffers get the constant 1.0, the outputs too, because a driver may hand over
            // stale output. The block test expects the processor to see a peak of 0.0, so neither
            // may reach it.
            juce::AudioBuffer<float> outputs (2, numSamples), inputs (2, numSamples);
            for (auto* buffer : {&outputs, &inputs})
                for (int c = 0; c < 2; ++c)
                    juce::FloatVectorOperations::fill (buffer->getWritePointer (c), 1.0f, numSamples);

            callback.audioDeviceIOCallbackWithContext (inputs.getArrayOfReadPointers(), 2,
                                                       outputs.getArrayOfWritePointers(), 2, numSamples, {});
        }

        juce::PropertySet settings;
        std::unique_ptr<FakeDevice> device;
        RecordingProcessor* processor = nullptr;
        std::vector<Warning> warnings;
        // Declared last and so destroyed first, while the settings, the device and the warnings
        // still exist.
        std::unique_ptr<tarnwick::StandaloneWindow> window;
    };
} // namespace

TEST (StandalonePlayhead, StartsPlayingAt93BpmAndShowsThePositionInBarsAndBeatsAtTheDeviceRate)
{
    // At 48 kHz the sum of the blocks lands a hair below 1.55 and the truncated fraction shows 549.
    const std::pair<int, const char*> cases[] = {{44100, "4/4 93 BPM 1.2.550"}, {48000, "4/4 93 BPM 1.2.5"}};

    for (const auto& [rate, shownAfterOneSecond] : cases)
    {
        SCOPED_TRACE (rate);
        StandaloneFixture fixture;
        auto& content = *fixture.window->getContent();

        // Called by hand before each reading, so that the text is current without a running
        // message loop.
        content.updatePositionLabels();
        EXPECT_EQ (content.getPositionText(), "4/4 93 BPM 1.1.000");

        // One second of the device's samples is 1.55 quarter notes at 93 BPM.
        fixture.startDevice (512, rate);
        // 44100 / 512 gives 86 whole blocks, or 44032 samples, and the short block after the loop
        // brings the other 68. At 48000 it is 93 blocks and 384 samples.
        for (int block = 0; block < rate / 512; ++block)
            fixture.runDevice (512);
        fixture.runDevice (rate % 512);

        // The position is a sum over many blocks, so it is compared with a tolerance that absorbs
        // the rounding.
        EXPECT_NEAR (fixture.holder().getPlayhead().getQuarterNotePosition(), 1.55, 1.0e-9);
        content.updatePositionLabels();
        // Bars and beats count from one, so 1.55 quarter notes are bar 1, beat 2 and 550
        // thousandths. Comparing the start of the text lets the 48 kHz case check the first digit
        // of the fraction alone.
        EXPECT_TRUE (content.getPositionText().startsWith (shownAfterOneSecond)) << content.getPositionText();

        // Stop keeps the position; Play starts again from the beginning.
        fixture.holder().getPlayhead().stop();
        // The device goes on delivering blocks after a stop, and this one must not move the
        // position.
        fixture.runDevice (512);
        EXPECT_NEAR (fixture.holder().getPlayhead().getQuarterNotePosition(), 1.55, 1.0e-9);
        fixture.holder().getPlayhead().play();
        content.updatePositionLabels();
        EXPECT_EQ (content.getPositionText(), "4/4 93 BPM 1.1.000");
    }
}

TEST (StandalonePluginHolder, HearsEveryEnabledMidiInputAndLeavesNoneBehind)
{
    juce::PropertySet settings;
    RecordingProcessor* processor = nullptr;
    tarnwick::StandalonePluginHolder::Options options;
    options.createProcessor = [&processor]
    {
        auto created = std::make_unique<RecordingProcessor>();
        processor = created.get();
        return created;
    };
    options.showWarning = [] (const juce::String&, const juce::String&) {};
    auto holder = std::make_unique<tarnwick::StandalonePluginHolder> (&settings, std::move (options));

    // The device manager runs a fake device; MIDI reaches it through its own input handler, as
    // from an input enabled in the settings page long after the holder registered.
    DeviceLink link;
    auto& devices = holder->getDeviceManager();
    devices.addAudioDeviceType (std::make_unique<FakeDeviceType> (link));
    // Choosing the type makes the manager create a FakeDevice and start it, and that start is what
    // fills link.callback.
    devices.setCurrentAudioDeviceType ("Fake", true);
    ASSERT_NE (link.callback, nullptr);

    // The processor records MIDI only inside processBlock, so an audio callback has to follow
    // before midiHeard can be checked. The cast picks the overload with a velocity from 0 to 127;
    // a plain int would be ambiguous with the float one.
    link.midiHandler().handleIncomingMidiMessage (nullptr,
                                                  juce::MidiMessage::noteOn (1, 60, (juce::uint8)100));
    juce::AudioBuffer<float> outputs (2, 512);
    // Runs with no inputs at all: a null array and a channel count of 0.
    link.callback->audioDeviceIOCallbackWithContext (nullptr, 0, outputs.getArrayOfWritePointers(), 2, 512,
                                                     {});

    ASSERT_EQ (processor->midiHeard.size(), 1u);
    EXPECT_TRUE (processor->midiHeard[0].isNoteOn());
    EXPECT_EQ (processor->midiHeard[0].getNoteNumber(), 60);

    // MIDI arriving while the holder closes the devices finds nothing of it registered.
    link.onStop = [&link]
    { link.midiHandler().handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOff (1, 60)); };
    // Destroyed here and not at the end of the scope. link is declared after holder and would be
    // gone first, while closing the device still calls onStop and clears the callback.
    holder = nullptr;
    // Only stop clears the callback, so null shows that destroying the holder stopped the device.
    EXPECT_EQ (link.callback, nullptr);
}

TEST (StandalonePluginHolder, CutsLongDeviceBlocksAndClearsTheBuffersItFeedsTheProcessor)
{
    StandaloneFixture fixture;
    fixture.startDevice (512);
    // Drops whatever was recorded during the start, so the comparison sees the blocks of the next
    // call alone.
    fixture.processor->blockSizes.clear();

    fixture.runDevice (1024);

    // The announced size is the upper limit for the processor: 1024 samples arrive as two blocks
    // of 512.
    EXPECT_EQ (fixture.processor->blockSizes, (std::vector<int>{512, 512}));
    EXPECT_EQ (fixture.processor->largestInput, 0.0f);
}

TEST (StandalonePluginHolder, StateFilesRoundTripAndReportFailures)
{
    StandaloneFixture fixture;
    const auto folder = makeTemporaryFolder ("standalone");
    const auto file = folder.getChildFile ("song.state");

    fixture.processor->state = juce::MemoryBlock ("first", 5);
    EXPECT_TRUE (fixture.holder().saveStateToChosenFile (file));
    EXPECT_EQ (fixture.settings.getValue ("lastStateFile"), file.getFullPathName());

    // Changed before loading, so the old content can only come back from the file. Both texts have
    // five bytes, which means a comparison of sizes would prove nothing.
    fixture.processor->state = juce::MemoryBlock ("other", 5);
    EXPECT_TRUE (fixture.holder().loadStateFromChosenFile (file));
    EXPECT_EQ (fixture.processor->state, juce::MemoryBlock ("first", 5));
    EXPECT_TRUE (fixture.warnings.empty());

    // An empty state keeps the file that was there.
    fixture.processor->state.reset();
    // Counts as a failed save and adds the first warning. The five bytes of "first" must still be
    // in the file.
    EXPECT_FALSE (fixture.holder().saveStateToChosenFile (file));
    EXPECT_EQ (file.getSize(), 5);

    // The parent folder does not exist, so the file cannot be created: the second warning.
    EXPECT_FALSE (
        fixture.holder().saveStateToChosenFile (folder.getChildFile ("missing").getChildFile ("x")));
    EXPECT_FALSE (fixture.holder().loadStateFromChosenFile (folder.getChildFile ("absent.state")));
    // A folder in place of a file fails like the absent file above it, which makes the fourth
    // warning.
    EXPECT_FALSE (fixture.holder().loadStateFromChosenFile (folder));

    // The entries are indexed below, so a wrong number has to end the test. They follow the order
    // of the calls: 0 and 1 from saving, 2 and 3 from loading.
    ASSERT_EQ (fixture.warnings.size(), 4u);
    for (size_t i : {0u, 1u})
    {
        EXPECT_EQ (fixture.warnings[i].title, "Error whilst saving");
        EXPECT_EQ (fixture.warnings[i].text, "Couldn't write to the specified file!");
    }
    for (size_t i : {2u, 3u})
    {
        EXPECT_EQ (fixture.warnings[i].title, "Error whilst loading");
        EXPECT_EQ (fixture.warnings[i].text, "Couldn't read from the specified file!");
    }
}

TEST (StandalonePluginHolder, KeepsTheProcessorStateInTheSettings)
{
    // Carries the one stored value from the first fixture to the second, since each fixture has
    // its own settings.
    juce::PropertySet settings;
    {
        StandaloneFixture fixture;
        fixture.processor->state = juce::MemoryBlock ("kept", 4);
        fixture.holder().storeProcessorState();
        settings.setValue ("filterState", fixture.settings.getValue ("filterState"));
    }

    StandaloneFixture restored;
    restored.settings.setValue ("filterState", settings.getValue ("filterState"));
    // The value was set after the window had been built, so it takes this explicit call to reach
    // the processor.
    restored.holder().restoreProcessorState();
    EXPECT_EQ (restored.processor->state, juce::MemoryBlock ("kept", 4));

    // Not Base64, or nothing: the processor keeps its state.
    restored.settings.setValue ("filterState", "");
    restored.holder().restoreProcessorState();
    EXPECT_EQ (restored.processor->state, juce::MemoryBlock ("kept", 4));

    restored.window->resetToDefaults();
    EXPECT_FALSE (restored.settings.containsKey ("filterState"));
    // Read through the fixture again, because createProcessor redirects the pointer if the reset
    // makes a new processor.
    EXPECT_EQ (restored.processor->state, juce::MemoryBlock ("state", 5));
}

TEST (StandaloneWindow, FramesTheEditorAndOffersTheOptionsMenu)
{
    StandaloneFixture fixture;
    auto& content = *fixture.window->getContent();

    // The content adds 30 on every side of the editor: 1244 + 60 = 1304 and 935 + 60 = 995.
    EXPECT_EQ (content.getWidth(), 1304);
    EXPECT_EQ (content.getHeight(), 995);
    // getLocalArea converts the editor's bounds into the content's coordinates, which works
    // however deeply the editor is nested.
    EXPECT_EQ (content.getLocalArea (content.getEditor(), content.getEditor()->getLocalBounds()),
               juce::Rectangle<int> (30, 30, 1244, 935));

    std::vector<std::pair<int, juce::String>> items;
    const auto menu = content.createOptionsMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (!it.getItem().isSeparator)
            items.emplace_back (it.getItem().itemID, it.getItem().text);

    // Checks the ids along with the order. They start at 1 because JUCE reports 0 for a menu that
    // was dismissed.
    EXPECT_EQ (items, (std::vector<std::pair<int, juce::String>>{{1, "Audio/MIDI Settings..."},
                                                                 {2, "Save current state..."},
                                                                 {3, "Load a saved state..."},
                                                                 {4, "Reset to default state"}}));

    StandaloneFixture withoutEditor (false);
    EXPECT_NE (
        dynamic_cast<juce::GenericAudioProcessorEditor*> (withoutEditor.window->getContent()->getEditor()),
        nullptr);
}

TEST (StandaloneWindow, PutsTheWindowAtItsStoredPlaceOnTheDisplay)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    // The expected places are derived from this area, so the test does not depend on the size of
    // the machine's screen.
    const auto area = display->userArea;
    const juce::Point<int> size (400, 300);

    juce::PropertySet settings;
    // An x of -100 voids the stored place as a whole: the window is centred and the stored y of 10
    // is not used either.
    settings.setValue ("windowX", -100);
    settings.setValue ("windowY", 10);
    EXPECT_EQ (tarnwick::StandaloneWindow::getInitialBounds (&settings, size).getCentre(), area.getCentre());

    // At 100 from the right edge a window 400 wide would hang over by 300. It is pushed left until
    // the right edges meet, and y is kept.
    settings.setValue ("windowX", area.getRight() - 100);
    settings.setValue ("windowY", area.getY() + 20);
    const auto flush = tarnwick::StandaloneWindow::getInitialBounds (&settings, size);
    EXPECT_EQ (flush.getRight(), area.getRight());
    EXPECT_EQ (flush.getY(), area.getY() + 20);
}

TEST (StandaloneWindow, StartsWithoutAnyDeviceAndSaysWhatIsMissing)
{
    juce::PropertySet settings;
    tarnwick::StandalonePluginHolder::Options options;
    options.createProcessor = [] { return std::make_unique<RecordingProcessor>(); };
    options.showWarning = [] (const juce::String&, const juce::String&) {};
    tarnwick::StandaloneWindow window ("Riffloom 2", juce::Colours::black, &settings, std::move (options),
                                       false);

    ASSERT_NE (window.getContent(), nullptr);
    ASSERT_NE (window.getHolder().getProcessor(), nullptr);

    tarnwick::StandaloneSettingsComponent page (window.getHolder(), 2, 2);
    page.setSize (500, 550);
    page.updateHeight();
    // Whether there is a device error depends on the machine, so the label is compared with the
    // holder's answer and not with a fixed value.
    EXPECT_EQ (page.getDeviceErrorLabel().isVisible(), window.getHolder().getDeviceError().isNotEmpty());
    EXPECT_TRUE (page.showsMuteToggle());
}
} // namespace riffloom::test

namespace riffloom::test
{
// The framework's parser never returns from an instruction before text: the application would
// never start again until the user found and deleted the file.
TEST (TarnwickStandaloneApp, ReadsItsSettingsFilePromptlyAndStartsWithDefaultsWhenItIsRefused)
{
    // A process-wide static: it is put back at the end so that later tests do not inherit a
    // changed value.
    const auto wrapperType = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    // Taken from the application's own options, so the test writes to the very path the
    // application reads.
    const auto file = tarnwick::TarnwickStandaloneApp::getSettingsOptions().getDefaultFile();
    file.getParentDirectory().createDirectory();

    // The first file has an instruction before text and must still yield "1". The second declares
    // an entity in its document type and is refused as a whole, so x reads as empty and not as
    // "2".
    const std::pair<const char*, const char*> files[] = {
        {"<PROPERTIES><VALUE name=\"x\" val=\"1\"/><?x?>y</PROPERTIES>", "1"},
        {"<!DOCTYPE PROPERTIES [<!ENTITY e \"2\">]><PROPERTIES><VALUE name=\"x\" val=\"&e;\"/></PROPERTIES>", ""},
    };

    for (const auto& [text, value] : files)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        // The application is built inside the lambda, so that reading the file happens under the
        // guard. The init capture is there because C++17 lambdas cannot capture a structured
        // binding by its plain name.
        runWithHangGuard (120, "Reading the application's settings file",
                          [value = value]
                          {
                              tarnwick::TarnwickStandaloneApp app;
                              EXPECT_EQ (app.getSettings().getValue ("x"), value);
                          });
    }

    // Removed so that the last text does not become the settings of a later start.
    file.deleteFile();
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = wrapperType;
}
} // namespace riffloom::test
