namespace tarnwick
{
FrameSettingsFile::FrameSettingsFile (const FrameLocations& locations)
    : juce::PropertiesFile (locations.getSettingsFile(), getFileOptions())
{
}

FrameSettingsFile::~FrameSettingsFile() = default;

juce::PropertiesFile::Options FrameSettingsFile::getFileOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    options.processLock = nullptr;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    return options;
}

double FrameSettingsFile::getScale() const { return getDoubleValue (ids::scale, 1.0); }

void FrameSettingsFile::setScale (double newScale) { setValue (ids::scale, newScale); }

juce::String FrameSettingsFile::getTheme() const { return getValue (ids::theme, texts::defaultTheme); }

void FrameSettingsFile::setTheme (const juce::String& themeName) { setValue (ids::theme, themeName); }

bool FrameSettingsFile::saveNow()
{
    {
        const juce::ScopedLock sl (getLock());

        if (!needsToBeSaved())
            return true;

        getFile().getParentDirectory().createDirectory();

        if (save())
            return true;
    }

    logSaveFailure();
    return false;
}

void FrameSettingsFile::logSaveFailure() const
{
    const auto settings = getFile();
    const auto folder = settings.getParentDirectory();

    juce::Logger::writeToLog ("Unable to save the custom settings...");

    if (!settings.existsAsFile())
        juce::Logger::writeToLog ("   ...Settings file doesn't exist");
    else
        juce::Logger::writeToLog (settings.hasWriteAccess() ? "   ...Settings file has write access"
                                                            : "   ...Settings file has no write access");

    if (folder.isDirectory())
        juce::Logger::writeToLog (folder.hasWriteAccess() ? "   ...Parent folder has write access"
                                                          : "   ...Parent folder has no write access");
    else if (!folder.hasWriteAccess())
        juce::Logger::writeToLog (
            "   ...Parent folder doesn't exist, and cannot be created as we have no write access");
}
} // namespace tarnwick
