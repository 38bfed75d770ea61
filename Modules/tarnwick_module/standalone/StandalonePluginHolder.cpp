/*
 * Runs one processor in place of a host. Construction creates the processor and loads the demo
 * loop, then opens the devices, restores the saved state and hands the processor to the player.
 * Each device block goes through the size enforcer, which cuts it into pieces, and then through
 * the holder's own callback, which fills the outputs, lets the player process them in place and
 * moves the playhead on. The processor state travels as a memory block between the processor, the
 * settings and the files picked in asynchronous choosers.
 */
namespace tarnwick
{
namespace
{
    namespace keys
    {
        constexpr const char* audioSetup = "audioSetup";
        constexpr const char* shouldMuteInput = "shouldMuteInput";
        constexpr const char* filterState = "filterState";
        constexpr const char* lastStateFile = "lastStateFile";
    } // namespace keys

#ifndef TARNWICK_DEMO_LOOP_FILE
#define TARNWICK_DEMO_LOOP_FILE ""
#endif

    std::unique_ptr<juce::AudioProcessor> createProductProcessor()
    {
        // The product learns from the wrapper type that it runs on its own.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType =
            juce::AudioProcessor::wrapperType_Standalone;
        std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
        juce::PluginHostType::jucePlugInClientCurrentWrapperType =
            juce::AudioProcessor::wrapperType_Undefined;
        return created;
    }

    void showWarningBox (const juce::String& title, const juce::String& text)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text, "OK");
    }
} // namespace

//==============================================================================
StandalonePluginHolder::StandalonePluginHolder (juce::PropertySet* settingsToUse, Options optionsToUse)
    : settings (settingsToUse)
    , options (std::move (optionsToUse))
{
    // A caller that leaves these functions empty gets the linked product and a warning box. They
    // are filled in first because createProcessor calls the factory without testing it.
    if (!options.createProcessor)
        options.createProcessor = createProductProcessor;

    if (!options.showWarning)
        options.showWarning = showWarningBox;

    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    createProcessor();
    // Loaded before init opens a device, because the audio thread reads demoLoop without a lock.
    loadDemoLoop();

    const auto& config = options.channelConfiguration;
    const auto inputs = config.isEmpty() ? getMainBusChannels (true) : (int)config[0].numIns;

    if (options.openDevices)
    {
        init (inputs > 0, options.preferredDefaultDeviceName);
    }
    else
    {
        // init does these two steps itself once the devices are open. Without devices they are
        // still needed, with the state in place before the player gets the processor.
        restoreProcessorState();
        connectProcessor();
    }

    prepareTransport (deviceSampleRate);
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    // Takes the processor away from the player first. Its state is not written here, so
    // storeProcessorState has to run earlier if the state is to be kept.
    destroyProcessor();

    if (settings != nullptr && options.openDevices)
    {
        if (auto xml = deviceManager.createStateXml())
            settings->setValue (keys::audioSetup, xml.get());

        settings->setValue (keys::shouldMuteInput, (bool)shouldMuteInput.getValue());
    }

    // Removed under the identifier it was added with, so no input can call the player once
    // the holder has gone.
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (&sizeEnforcer);
    deviceManager.closeAudioDevice();
    shouldMuteInput.removeListener (this);
}

//==============================================================================
void StandalonePluginHolder::createProcessor()
{
    // The old processor is only released once the factory has delivered a new one; a null result
    // keeps the old one. The new processor is not in the player yet, so connectProcessor has to
    // follow.
    if (auto created = options.createProcessor())
    {
        destroyProcessor();
        processor = std::move (created);
    }

    if (processor == nullptr)
        return;

    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails (44100.0, 512);
    prepareTransport (deviceSampleRate);
    processor->setPlayHead (&playhead);

    const auto& config = options.channelConfiguration;
    const auto inputs = config.isEmpty() ? getMainBusChannels (true) : (int)config[0].numIns;
    const auto outputs = config.isEmpty() ? getMainBusChannels (false) : (int)config[0].numOuts;
    // Sound can only come round when both sides have a channel: 2 in and 2 out gives true, 0 in
    // and 2 out gives false, and the settings page then leaves out its mute switch.
    feedbackPossible = inputs >= 1 && outputs >= 1;
}

void StandalonePluginHolder::destroyProcessor()
{
    // The player holds a plain pointer, so it must let go before the processor is deleted.
    disconnectProcessor();
    processor = nullptr;
}

void StandalonePluginHolder::connectProcessor() { player.setProcessor (processor.get()); }

void StandalonePluginHolder::disconnectProcessor() { player.setProcessor (nullptr); }

int StandalonePluginHolder::getMainBusChannels (bool isInput) const
{
    if (processor == nullptr)
        return 0;

    const auto* bus = processor->getBus (isInput, 0);
    return bus != nullptr ? bus->getNumberOfChannels() : 0;
}

void StandalonePluginHolder::storeProcessorState()
{
    if (processor == nullptr || settings == nullptr)
        return;

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    settings->setValue (keys::filterState, state.toBase64Encoding());
}

void StandalonePluginHolder::restoreProcessorState()
{
    if (processor == nullptr || settings == nullptr)
        return;

    juce::MemoryBlock state;

    // Text that does not decode, or decodes to nothing, leaves the processor as it is.
    if (fromOutsideBase64 (state, settings->getValue (keys::filterState)) && state.getSize() > 0)
        processor->setStateInformation (state.getData(), (int)state.getSize());
}

//==============================================================================
void StandalonePluginHolder::init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    // Registered before initialise, so that the device it opens announces its rate and block size
    // to the callback before the first block.
    deviceManager.addAudioCallback (&sizeEnforcer);

    // The empty identifier hears every enabled input, also one connected or enabled later.
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    std::unique_ptr<juce::XmlElement> savedSetup;

    if (settings != nullptr)
    {
        savedSetup = settings->getXmlValue (keys::audioSetup);
        shouldMuteInput = settings->getBoolValue (keys::shouldMuteInput, true);
    }

    const auto& config = options.channelConfiguration;
    const auto inputs =
        enableAudioInput ? (config.isEmpty() ? getMainBusChannels (true) : (int)config[0].numIns) : 0;
    auto outputs = config.isEmpty() ? getMainBusChannels (false) : (int)config[0].numOuts;

    // A MIDI effect may have no audio channels, yet it runs from the audio callback, so one output
    // is asked for to get a device.
    if (inputs == 0 && outputs == 0 && processor != nullptr && processor->isMidiEffect())
        outputs = 1;

    const auto* setup =
        savedSetup != nullptr && savedSetup->hasTagName ("DEVICESETUP") ? savedSetup.get() : nullptr;
    // The true lets the manager fall back to a default device when the saved one does not open.
    deviceError = deviceManager.initialise (inputs, outputs, setup, true, preferredDefaultDeviceName);

    if (deviceError.isEmpty() && deviceManager.getCurrentAudioDevice() == nullptr)
        deviceError = "No audio device could be opened.";

    restoreProcessorState();
    connectProcessor();
}

void StandalonePluginHolder::prepareTransport (double sampleRate)
{
    // A block that arrives while ready is false returns without touching the playhead or the read
    // position.
    ready = false;
    playhead.prepare (sampleRate);
    demoReadPosition = 0;
    ready = true;
}

void StandalonePluginHolder::loadDemoLoop()
{
    const juce::File file (juce::String (TARNWICK_DEMO_LOOP_FILE));

    if (file == juce::File() || !file.existsAsFile())
        return;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // Only the reader's left channel is read, into the single channel of demoLoop. Without a
    // readable file the buffer stays empty and the callback skips the loop.
    if (std::unique_ptr<juce::AudioFormatReader> reader{formats.createReaderFor (file)})
    {
        demoLoop.setSize (1, (int)reader->lengthInSamples);
        reader->read (&demoLoop, 0, (int)reader->lengthInSamples, 0, true, false);
    }
}

//==============================================================================
void StandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The player prepares its processor here if it has one. When the device opens inside init it
    // has none yet, and setProcessor prepares the processor later with the rate the player
    // remembered.
    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
    deviceSampleRate = device->getCurrentSampleRate();
    prepareTransport (deviceSampleRate);
}

void StandalonePluginHolder::audioDeviceStopped()
{
    // The MIDI output belongs to the device manager, so the player drops its pointer before it
    // stops.
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
}

void StandalonePluginHolder::audioDeviceIOCallbackWithContext (
    const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
    const juce::AudioIODeviceCallbackContext& context)
{
    if (!ready || processor == nullptr)
        return;

    // The processor's input is the output buffers, which a device does not promise to clear.
    for (int channel = 0; channel < numOutputs; ++channel)
        if (outputs[channel] != nullptr)
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);

    // A processor that produces MIDI gets silence; others get the mono loop, if one was loaded, in
    // each output channel. The read position stays below the length: with 48000 samples, 47999 is
    // followed by 0.
    if (!processor->producesMidi() && demoLoop.getNumSamples() > 0)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto sample = demoLoop.getSample (0, demoReadPosition);
            demoReadPosition = (demoReadPosition + 1) % demoLoop.getNumSamples();

            for (int channel = 0; channel < numOutputs; ++channel)
                outputs[channel][i] = sample;
        }
    }

    // The same buffers serve as input and output, so the processor works in place and the device's
    // own input is not used.
    player.audioDeviceIOCallbackWithContext (outputs, numOutputs, outputs, numOutputs, numSamples, context);
    // Moved on after processing, so getPosition gives the start of a piece while the processor
    // works on it.
    playhead.advance (numSamples);
}

void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // At least 1, so the loop over a block makes progress. The pointer lists get their size here,
    // which spares the audio callback from allocating.
    maximumSize = juce::jmax (1, device->getCurrentBufferSizeSamples());
    inputPointers.resize ((size_t)device->getActiveInputChannels().countNumberOfSetBits());
    outputPointers.resize ((size_t)device->getActiveOutputChannels().countNumberOfSetBits());
    holder.audioDeviceAboutToStart (device);
}

void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (
    const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples,
    const juce::AudioIODeviceCallbackContext& context)
{
    // Pointer lists are sized at device start; a device that reports more channels than it
    // announced only gets the announced ones.
    numInputs = juce::jmin (numInputs, (int)inputPointers.size());
    numOutputs = juce::jmin (numOutputs, (int)outputPointers.size());
    // With an announced size of 512, a block of 1200 samples becomes pieces of 512, 512 and 176.
    // Before a device start has set maximumSize, the block goes through whole.
    const auto pieceLimit = maximumSize > 0 ? maximumSize : numSamples;

    for (int offset = 0; offset < numSamples; offset += pieceLimit)
    {
        const auto pieceSize = juce::jmin (pieceLimit, numSamples - offset);

        for (int i = 0; i < numInputs; ++i)
            inputPointers[(size_t)i] = inputs[i] + offset;

        for (int i = 0; i < numOutputs; ++i)
            outputPointers[(size_t)i] = outputs[i] + offset;

        holder.audioDeviceIOCallbackWithContext (inputPointers.data(), numInputs, outputPointers.data(),
                                                 numOutputs, pieceSize, context);
    }
}

//==============================================================================
void StandalonePluginHolder::showDeviceSettings()
{
    const auto& config = options.channelConfiguration;
    auto inputs = juce::jmax (0, config.isEmpty() ? 0 : (int)config[0].numIns);
    auto outputs = juce::jmax (0, config.isEmpty() ? 0 : (int)config[0].numOuts);

    if (processor != nullptr)
    {
        // The main bus's default layout overrides the configured count, so the page offers that
        // many channels whatever layout is active now.
        if (auto* bus = processor->getBus (true, 0))
            inputs = bus->getDefaultLayout().size();

        if (auto* bus = processor->getBus (false, 0))
            outputs = bus->getDefaultLayout().size();
    }

    auto page = std::make_unique<StandaloneSettingsComponent> (*this, inputs, outputs);
    page->setSize (500, 550);
    // The width has to be set before this call: the selector lays itself out to it, and
    // updateHeight derives the page's height from the selector, replacing the provisional 550.
    page->updateHeight();

    juce::DialogWindow::LaunchOptions dialog;
    dialog.content.setOwned (page.release());
    dialog.dialogTitle = "Audio/MIDI Settings";
    dialog.dialogBackgroundColour =
        dialog.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    dialog.escapeKeyTriggersCloseButton = true;
    dialog.useNativeTitleBar = true;
    dialog.resizable = false;
    dialog.launchAsync();
}

juce::FileChooser& StandalonePluginHolder::makeStateChooser (const juce::String& title,
                                                             const juce::String& fileSuffix)
{
    auto start = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (settings != nullptr && settings->getValue (keys::lastStateFile).isNotEmpty())
        start = juce::File (settings->getValue (keys::lastStateFile));

    // Both "xyz" and ".xyz" give the pattern "*.xyz"; no suffix gives an empty pattern.
    const auto pattern = fileSuffix.isEmpty()          ? juce::String()
                         : fileSuffix.startsWith (".") ? "*" + fileSuffix
                                                       : "*." + fileSuffix;
    // Kept in a member because launchAsync returns at once and the chooser has to live until its
    // callback. A second call replaces the earlier chooser.
    stateFileChooser = std::make_unique<juce::FileChooser> (title, start, pattern);
    return *stateFileChooser;
}

void StandalonePluginHolder::chooseStateFileToSave (const juce::String& fileSuffix)
{
    makeStateChooser ("Save current state", fileSuffix)
        .launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                          | juce::FileBrowserComponent::warnAboutOverwriting,
                      [this] (const juce::FileChooser& chooser)
                      { saveStateToChosenFile (chooser.getResult()); });
}

void StandalonePluginHolder::chooseStateFileToLoad (const juce::String& fileSuffix)
{
    makeStateChooser ("Load a saved state", fileSuffix)
        .launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                      [this] (const juce::FileChooser& chooser)
                      { loadStateFromChosenFile (chooser.getResult()); });
}

bool StandalonePluginHolder::saveStateToChosenFile (const juce::File& file)
{
    // A cancelled dialog gives an empty File, which counts as success, so no warning appears.
    if (file == juce::File())
        return true;

    if (settings != nullptr)
        settings->setValue (keys::lastStateFile, file.getFullPathName());

    juce::MemoryBlock state;

    if (processor != nullptr)
        processor->getStateInformation (state);

    // An empty state would leave nothing worth keeping in the file, so the file stays.
    if (state.getSize() > 0 && SafeFileWriter().write (file, state.getData(), state.getSize()).wasOk())
        return true;

    warn ("Error whilst saving", "Couldn't write to the specified file!");
    return false;
}

bool StandalonePluginHolder::loadStateFromChosenFile (const juce::File& file)
{
    if (file == juce::File())
        return true;

    if (settings != nullptr)
        settings->setValue (keys::lastStateFile, file.getFullPathName());

    juce::MemoryBlock state;

    // The size comparison catches a file that was only read in part, before the processor is given
    // any of it.
    if (processor != nullptr && file.existsAsFile() && file.loadFileAsData (state)
        && (juce::int64)state.getSize() == file.getSize())
    {
        processor->setStateInformation (state.getData(), (int)state.getSize());
        return true;
    }

    warn ("Error whilst loading", "Couldn't read from the specified file!");
    return false;
}

void StandalonePluginHolder::warn (const juce::String& title, const juce::String& text)
{
    options.showWarning (title, text);
}
} // namespace tarnwick
