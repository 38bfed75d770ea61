/*
 * Connects the scale box with the frame settings file in both directions. A choice in the box goes
 * through comboBoxChanged() into the file and is saved; a change of the file on disk comes back
 * through fileWatcher and refreshFromSettings(), which updates the box and tells the file's
 * listeners. The scaleItems table serves both directions.
 */
namespace tarnwick
{
namespace
{
    // Ids start at 1 because a ComboBox uses 0 for no selection. The scales are exact binary
    // fractions, which lets getItemForScale() compare with ==.
    struct ScaleItem
    {
        int id;
        const char* text;
        double scale;
    };

    constexpr ScaleItem scaleItems[] = {
        {1, "Tiny", 0.5}, {2, "Small", 0.75}, {3, "Normal", 1.0},
        {4, "Big", 1.25}, {5, "Bigger", 1.5}, {6, "Massive", 2.0},
    };
} // namespace

SettingsModal::SettingsModal (FrameSettingsFile& settings, ToastManager& toastManager,
                              const FrameLocations& frameLocations)
    : settingsFile (&settings)
    , toasts (toastManager)
    , locations (frameLocations)
    , fileWatcher (settings.getFile())
{
    fileWatcher.addChangeListener (this);
    setTitle ("Settings");

    versionLabel.setText (juce::String ("v") + product::version, juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::right);
    addAndMakeVisible (versionLabel);

    // Rounding through float drops tiny errors in a stored scale: 1.2500000001 becomes exactly
    // 1.25 and finds item 4.
    const auto selectedId = getItemForScale ((double)(float)settingsFile->getScale());

    for (const auto& item : scaleItems)
        scaleBox.addItem (item.text, item.id);

    scaleBox.setSelectedId (selectedId, juce::dontSendNotification);
    scaleBox.addListener (this);
    addAndMakeVisible (scaleBox);

    scaleLabel.setText ("GUI Scale", juce::dontSendNotification);
    scaleLabel.setJustificationType (juce::Justification::left);
    addAndMakeVisible (scaleLabel);

    showLogButton.setButtonText ("Show Log File");
    showLogButton.onClick = [this] { showLogFile(); };
    addAndMakeVisible (showLogButton);
}

SettingsModal::~SettingsModal()
{
    fileWatcher.removeChangeListener (this);
    scaleBox.removeListener (this);
}

double SettingsModal::getScaleForItem (int itemId)
{
    for (const auto& item : scaleItems)
        if (item.id == itemId)
            return item.scale;

    return 1.0;
}

int SettingsModal::getItemForScale (double scale)
{
    for (const auto& item : scaleItems)
        if (item.scale == scale)
            return item.id;

    // A scale outside the table, such as 1.1, leaves the box with nothing selected.
    return 0;
}

// The callback does not capture this: it owns a copy of the path, and its pointer turns null when
// the toast component is deleted.
void SettingsModal::showLogFile()
{
    // The opener's failure may be seen after this window, even its plug-in instance, is gone.
    TarnwickLogger::revealLogFile (
        locations,
        [safe = juce::Component::SafePointer<ToastManager> (&toasts),
         path = locations.getLogFile().getFullPathName()] (const juce::String& problem)
        {
            if (safe != nullptr)
            {
                safe->showError (problem);
                safe->showMessage (path);
            }
        });
}

void SettingsModal::refreshFromSettings()
{
    // The reload comes first so that the box and the listeners see the new values. Selecting
    // without a notification keeps comboBoxChanged() from writing back what was just read.
    settingsFile->reload();
    scaleBox.setSelectedId (getItemForScale ((double)(float)settingsFile->getScale()),
                            juce::dontSendNotification);
    settingsFile->sendChangeMessage();
}

void SettingsModal::resized()
{
    // The log button ends 130 below the panel's top (20 + 90 + 20), inside a height of 145 (55 +
    // 40 + 50).
    layoutPanel (55);

    const auto x = panelBounds.getX();
    const auto y = panelBounds.getY();
    const auto w = panelBounds.getWidth();

    versionLabel.setBounds (x + margin, y + margin - 4, juce::jmax (0, w - 2 * margin), 20);
    scaleLabel.setBounds (x + margin, y + margin + 50, 150, 20);
    scaleBox.setBounds (x + margin + 190, y + margin + 50, 150, 20);
    showLogButton.setBounds (x + margin + 95, y + margin + 90, 150, 20);
}

void SettingsModal::visibilityChanged()
{
    ModalWindow::visibilityChanged();
    scaleBox.toFront (false);
}

// Required by the Button::Listener base; the log button uses onClick instead.
void SettingsModal::buttonClicked (juce::Button*) {}

void SettingsModal::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &scaleBox)
        return;

    settingsFile->setScale (getScaleForItem (scaleBox.getSelectedId()));
    settingsFile->saveNow();
}

void SettingsModal::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &fileWatcher)
        refreshFromSettings();
}
} // namespace tarnwick
