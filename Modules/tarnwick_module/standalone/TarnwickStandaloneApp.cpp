/*
 * Runs the standalone program's life: it describes where the settings file lies, opens the main
 * window, reports an unreadable settings file and shuts down in an order that keeps the user's
 * state. The window works on the application's settings object through a plain pointer, so it has
 * to be gone before that object is. A quit request stores the processor state first and may pass
 * through systemRequestedQuit more than once.
 */
namespace tarnwick
{
TarnwickStandaloneApp::TarnwickStandaloneApp()
{
    // Set here so that it is in place before initialise builds the window and its processor.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
}

juce::PropertiesFile::Options TarnwickStandaloneApp::getSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = product::name;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    // JUCE would otherwise use a hidden folder of its own in the home folder.
    options.folderName = FrameLocations::getSystemLocations().userDataFolder.getFullPathName();
#endif
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    return options;
}

void TarnwickStandaloneApp::initialise (const juce::String&)
{
    mainWindow = std::make_unique<StandaloneWindow> (
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        &settings, StandalonePluginHolder::Options{});
    mainWindow->setVisible (true);

    // Checked after the window exists, because the toast needs its processor.
    if (!settings.wasReadable())
    {
        const auto message = "The settings file " + settings.getFile().getFullPathName()
                             + " could not be read: starting with the default devices.";
        juce::Logger::writeToLog (message);

        if (auto* processor = dynamic_cast<TarnwickProcessor*> (mainWindow->getHolder().getProcessor()))
            processor->getToastManager().showError (message);
    }
}

void TarnwickStandaloneApp::shutdown()
{
    // The window's destructor writes its position into the settings, so it has to run before
    // saveNow.
    mainWindow = nullptr;
    settings.saveNow();
}

void TarnwickStandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->getHolder().storeProcessorState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        // Cancelled dialogs need the message loop to finish closing, so the request is repeated
        // after 100 ms. The callback looks the application up again, as it may be gone by then.
        juce::Timer::callAfterDelay (100,
                                     []
                                     {
                                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                                             app->systemRequestedQuit();
                                     });
        return;
    }

    quit();
}
} // namespace tarnwick

#if JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP
// The standalone build's application; plug-in builds never call it.
juce::JUCEApplicationBase* juce_CreateApplication() { return new tarnwick::TarnwickStandaloneApp(); }
#endif
