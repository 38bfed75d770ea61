/*
 * Holds settings in memory and mirrors them to an XML file. A changed value passes through
 * propertyChanged, which marks the set unsaved and starts a countdown; the timer, saveNow and the
 * destructor all end in saveIfUnsaved, which writes under the property lock and reports a failure
 * after releasing it. Reading goes the other way, from the parsed file straight into the property
 * map, so loading neither announces a change nor schedules a save.
 */
namespace tarnwick
{
FrameSettingsFile::FrameSettingsFile (const FrameLocations& locations, ToastManager* toastManager)
    : FrameSettingsFile (locations.getSettingsFile(), toastManager)
{
}

FrameSettingsFile::FrameSettingsFile (const juce::File& settingsFile, ToastManager* toastManager)
    : juce::PropertySet (false)
    , file (settingsFile)
    , toasts (toastManager)
{
    readable = reload();
}

FrameSettingsFile::~FrameSettingsFile()
{
    saveTimer.stopTimer();
    saveIfUnsaved();
}

bool FrameSettingsFile::reload()
{
    // Nothing at the path counts as readable and empty; a folder at the path gives false.
    if (!file.existsAsFile())
        return !file.exists();

    const auto xml = OutsideXmlReader::parse (file.loadFileAsString());

    // Returns before the held values are touched, so a file that fails to parse leaves them as
    // they were.
    if (xml == nullptr || !xml->hasTagName ("PROPERTIES"))
        return false;

    const juce::ScopedLock sl (getLock());

    // The framework's layout: a "VALUE" per key, its text in "val" or an XML value as its child.
    for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = value->getStringAttribute ("name");
        const auto* child = value->getFirstChildElement();

        // Merges rather than replaces: held keys the file lacks stay, and the later of two entries
        // with one name wins. A child element takes precedence over "val" and is kept as
        // header-less text, which writeSafely can parse back into an element.
        if (name.isNotEmpty())
            getAllProperties().set (name, child != nullptr ? child->toString (
                                              juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                                           : value->getStringAttribute ("val"));
    }

    return true;
}

bool FrameSettingsFile::needsToBeSaved() const
{
    const juce::ScopedLock sl (getLock());
    return unsaved;
}

void FrameSettingsFile::setNeedsToBeSaved (bool needsToBeSaved)
{
    const juce::ScopedLock sl (getLock());
    unsaved = needsToBeSaved;
}

double FrameSettingsFile::getScale() const
{
    return mirel::OutsideNumber::toDouble (getValue (ids::scale), 1.0);
}

void FrameSettingsFile::setScale (double newScale) { setValue (ids::scale, newScale); }

juce::String FrameSettingsFile::getTheme() const { return getValue (ids::theme, texts::defaultTheme); }

void FrameSettingsFile::setTheme (const juce::String& themeName) { setValue (ids::theme, themeName); }

void FrameSettingsFile::setFileWriter (SafeFileWriter writer) { fileWriter = std::move (writer); }

void FrameSettingsFile::propertyChanged()
{
    sendChangeMessage();
    setNeedsToBeSaved (true);
    // Each change restarts the countdown, so changes at 0 and 2000 ms lead to one save at about
    // 5000 ms.
    saveTimer.startTimer (millisecondsBeforeSaving);
}

void FrameSettingsFile::SaveTimer::timerCallback() { owner.saveIfUnsaved(); }

bool FrameSettingsFile::saveNow() { return saveIfUnsaved(); }

bool FrameSettingsFile::saveIfUnsaved()
{
    saveTimer.stopTimer();
    juce::Result result = juce::Result::ok();

    {
        // Held across the write, so no other thread's change can fall between copying the values
        // and clearing the flag. The nested calls take this lock again, which works because it is
        // re-entrant.
        const juce::ScopedLock sl (getLock());

        if (!needsToBeSaved())
            return true;

        result = writeSafely();
    }

    if (result.wasOk())
        return true;

    // The flag is still set here but the timer is stopped; the next attempt comes with another
    // change, saveNow or destruction.
    reportSaveFailure (result);
    return false;
}

juce::Result FrameSettingsFile::writeSafely()
{
    // The same layout the framework writes: one "VALUE" per key, XML values as children.
    juce::XmlElement doc ("PROPERTIES");
    const auto& values = getAllProperties();

    for (int i = 0; i < values.size(); ++i)
    {
        auto* element = doc.createNewChildElement ("VALUE");
        element->setAttribute ("name", values.getAllKeys()[i]);

        // Text that parses as XML, such as "<a/>", becomes a child; plain text such as "0.75" goes
        // into "val".
        if (auto child = OutsideXmlReader::parse (values.getAllValues()[i]))
            element->addChildElement (child.release());
        else
            element->setAttribute ("val", values.getAllValues()[i]);
    }

    if (getFile().getFullPathName().isEmpty())
        return juce::Result::fail ("the settings file has no location");

    if (const auto folder = getFile().getParentDirectory().createDirectory(); folder.failed())
        return folder;

    const auto result = fileWriter.writeText (getFile(), XmlTextWriter::toString (doc));

    if (result.wasOk())
        setNeedsToBeSaved (false);

    return result;
}

void FrameSettingsFile::reportSaveFailure (const juce::Result& result) const
{
    logSaveFailure();

    if (toasts != nullptr)
        toasts->showError ("Unable to save the settings: " + result.getErrorMessage());
    else
        juce::Logger::writeToLog ("   ..." + result.getErrorMessage());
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

    // For a missing folder, hasWriteAccess looks at the nearest existing parent, so a folder that
    // could be created logs nothing.
    if (folder.isDirectory())
        juce::Logger::writeToLog (folder.hasWriteAccess() ? "   ...Parent folder has write access"
                                                          : "   ...Parent folder has no write access");
    else if (!folder.hasWriteAccess())
        juce::Logger::writeToLog (
            "   ...Parent folder doesn't exist, and cannot be created as we have no write access");
}
} // namespace tarnwick
