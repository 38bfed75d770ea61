#pragma once

namespace tarnwick
{
/**
    Stands in for a host in the standalone application: creates the product's processor,
    opens the audio and MIDI devices, runs the processor from the device callback through a
    juce::AudioProcessorPlayer with the standalone transport, and keeps the device setup and
    the processor state in the application's settings ("audioSetup", "shouldMuteInput",
    "filterState", "lastStateFile").

    A machine without any audio or MIDI device still gets a processor and a window: the
    reason the devices could not open is kept in getDeviceError() for the settings page.

    Message thread, except the device callbacks, which run on the audio device thread.
*/
class StandalonePluginHolder : private juce::AudioIODeviceCallback, private juce::Value::Listener
{
public:
    struct PluginInOuts
    {
        short numIns, numOuts;
    };

    using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

    /** What the holder needs from outside; tests give their own processor factory, leave the
        devices closed and catch the warnings. */
    struct Options
    {
        juce::String preferredDefaultDeviceName;
        juce::Array<PluginInOuts> channelConfiguration;
        ProcessorFactory createProcessor;
        bool openDevices = true;
        std::function<void (const juce::String& title, const juce::String& text)> showWarning;
    };

    /** The settings are not owned and must outlive the holder; nullptr keeps nothing. */
    StandalonePluginHolder (juce::PropertySet* settings, Options options);
    ~StandalonePluginHolder() override;

    //==============================================================================
    void createProcessor();
    void destroyProcessor();
    void connectProcessor();
    void disconnectProcessor();

    juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }
    StandalonePlayhead& getPlayhead() noexcept { return playhead; }

    /** "filterState": the processor's state in Base64. */
    void storeProcessorState();
    void restoreProcessorState();

    //==============================================================================
    /** The "Audio/MIDI Settings" dialog. */
    void showDeviceSettings();

    void chooseStateFileToSave (const juce::String& fileSuffix = {});
    void chooseStateFileToLoad (const juce::String& fileSuffix = {});

    /** Write or read the processor state; an empty file does nothing. A failure shows its
        warning and returns false; the file and the processor keep what they had. */
    bool saveStateToChosenFile (const juce::File& file);
    bool loadStateFromChosenFile (const juce::File& file);

    //==============================================================================
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    juce::Value& getShouldMuteInput() noexcept { return shouldMuteInput; }
    bool isFeedbackPossible() const noexcept { return feedbackPossible; }
    bool isInputMuted() const noexcept { return muteInput; }

    /** Why the devices did not open; empty when they did. */
    juce::String getDeviceError() const { return deviceError; }

    /** The callback the device manager calls; it cuts every block to the device's announced
        size before the processor sees it. */
    juce::AudioIODeviceCallback& getDeviceCallback() noexcept { return sizeEnforcer; }

private:
    /** Cuts each device block into pieces no larger than the size the device announced. */
    class CallbackMaxSizeEnforcer : public juce::AudioIODeviceCallback
    {
    public:
        explicit CallbackMaxSizeEnforcer (juce::AudioIODeviceCallback& inner)
            : holder (inner)
        {
        }

        void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
        void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                               float* const* outputs, int numOutputs, int numSamples,
                                               const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceStopped() override { holder.audioDeviceStopped(); }

    private:
        juce::AudioIODeviceCallback& holder;
        int maximumSize = 0;
        std::vector<const float*> inputPointers;
        std::vector<float*> outputPointers;
    };

    void init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName);
    void prepareTransport (double sampleRate);
    void loadDemoLoop();
    int getMainBusChannels (bool isInput) const;
    juce::FileChooser& makeStateChooser (const juce::String& title, const juce::String& fileSuffix);
    void warn (const juce::String& title, const juce::String& text);

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceStopped() override;
    void valueChanged (juce::Value&) override { muteInput = (bool)shouldMuteInput.getValue(); }

    juce::PropertySet* settings;
    Options options;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    std::unique_ptr<juce::AudioProcessor> processor;
    bool feedbackPossible = true;
    std::atomic<bool> muteInput{true};
    juce::Value shouldMuteInput{true};
    std::unique_ptr<juce::FileChooser> stateFileChooser;
    StandalonePlayhead playhead;
    CallbackMaxSizeEnforcer sizeEnforcer{*this};
    juce::AudioBuffer<float> demoLoop;
    int demoReadPosition = 0;
    double deviceSampleRate = 44100.0;
    std::atomic<bool> ready{false};
    juce::String deviceError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePluginHolder)
};
} // namespace tarnwick
