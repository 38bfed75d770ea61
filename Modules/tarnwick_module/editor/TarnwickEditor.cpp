namespace tarnwick
{
TarnwickEditor::DLAF::DLAF() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }

TarnwickEditor::DLAF::~DLAF()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
TarnwickEditor::TarnwickEditor (TarnwickProcessor& p)
    : juce::AudioProcessorEditor (p)
    , processor (p)
    , parameters (p.getValueTreeState())
    , openMark (p)
    , savePresetWindow (p.getPresetManager())
    , settingsWindow (p.getSettingsFile(), p.getToastManager(), p.getFrameLocations())
    , toasts (&p.getToastManager())
    , topBar (*this)
    , presetBrowser (p.getPresetManager())
{
    reloadSettings();

    processor.getSettingsFile().addChangeListener (this);
    processor.getRestoreBroadcaster().addChangeListener (this);
    processor.getPresetManager().addListener (this);
    parameters.state.addListener (this);

    addAndMakeVisible (topBar);
    addAndMakeVisible (tooltipBar);
    addChildComponent (*toasts);
    addChildComponent (savePresetWindow);
    addChildComponent (settingsWindow);
    savePresetWindow.closeOnOutsideClick = false;
    addChildComponent (presetBrowser);
    presetBrowser.setAlwaysOnTop (true);

    // Toasts go above the preset browser too, so an error raised while browsing is seen.
    toasts->setAlwaysOnTop (true);
    toasts->adoptPendingToasts();
}

TarnwickEditor::~TarnwickEditor()
{
    processor.getSettingsFile().removeChangeListener (this);
    processor.getRestoreBroadcaster().removeChangeListener (this);
    processor.getPresetManager().removeListener (this);
    parameters.state.removeListener (this);

    // The toast manager belongs to the processor and waits there for the next window.
    removeChildComponent (toasts);
    toasts->setAlwaysOnTop (false);
}

//==============================================================================
void TarnwickEditor::handleChangeBroadcast (juce::ChangeBroadcaster*) {}

void TarnwickEditor::paintContent (juce::Graphics&) {}

void TarnwickEditor::stateTreeRedirected (juce::ValueTree&) {}

//==============================================================================
float TarnwickEditor::getSettingsScale (FrameSettingsFile& settings)
{
    const auto scale = settings.getScale();

    // A hand-edited file may hold anything; a zero, negative or endless factor would make
    // the window vanish or its transform degenerate.
    return scale > 0.0 && scale <= std::numeric_limits<float>::max() ? (float)scale : 1.0f;
}

void TarnwickEditor::setScaleFactor (float newScale)
{
    if (newScale > 0.0f && std::isfinite (newScale))
        hostScale = newScale;

    juce::AudioProcessorEditor::setScaleFactor (getSettingsScale (processor.getSettingsFile()) * hostScale);

    // A frame that scrolls the editor now shows another part of it: an open dialog moves there.
    for (auto* child : getChildren())
        if (auto* modal = dynamic_cast<ModalWindow*> (child); modal != nullptr && modal->isVisible())
            modal->resized();
}

void TarnwickEditor::applyThemeFromSettings()
{
    sharedLookAndFeel->lookAndFeel.setTheme (processor.getSettingsFile().getTheme());

    // The whole window holding the editor follows: what the standalone application draws around
    // it would otherwise keep the old colours wherever nothing happens to repaint.
    getTopLevelComponent()->sendLookAndFeelChange();
}

void TarnwickEditor::reloadSettings()
{
    // A value not yet saved (a failed save included) is newer than the file: reading the file
    // would put the old scale or theme back.
    if (auto& settings = processor.getSettingsFile(); !settings.needsToBeSaved())
        settings.reload();

    setScaleFactor (-1.0f);
    applyThemeFromSettings();
}

void TarnwickEditor::refreshScale() { setScaleFactor (-1.0f); }

void TarnwickEditor::togglePresetBrowser() { presetBrowser.setVisible (!presetBrowser.isVisible()); }

bool TarnwickEditor::isPresetBrowserVisible() const { return presetBrowser.isVisible(); }

juce::Rectangle<int> TarnwickEditor::getContentBounds() const
{
    return {0, topBar.getHeight(), getWidth(), getHeight() - tooltipBar.getHeight() - topBar.getHeight()};
}

void TarnwickEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor.getSettingsFile())
        reloadSettings();
    else if (source == &processor.getRestoreBroadcaster())
        topBar.refreshPresetControls(); // a restore makes its preset current without a load
    else
        handleChangeBroadcast (source);
}

void TarnwickEditor::presetSaved (PresetRecord) { savePresetWindow.setVisible (false); }

void TarnwickEditor::valueTreeRedirected (juce::ValueTree& tree) { stateTreeRedirected (tree); }

//==============================================================================
void TarnwickEditor::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ThemeColourIds::backgroundColourId));
    paintContent (g);
}

bool TarnwickEditor::keyPressed (const juce::KeyPress&) { return false; }

void TarnwickEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    sendLookAndFeelChange();
    topBar.setBounds (0, 0, w, 38);
    tooltipBar.setBounds (0, h - 30, w, 30);
    layoutContent();

    for (juce::Component* layer :
         {(juce::Component*)toasts, (juce::Component*)&settingsWindow, (juce::Component*)&savePresetWindow})
        layer->setBounds (0, 0, w, h);

    settingsWindow.toFront (false);
    savePresetWindow.toFront (false);
    presetBrowser.setBounds (getContentBounds());
    toasts->toFront (false);
}
} // namespace tarnwick
