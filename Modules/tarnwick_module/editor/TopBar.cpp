/*
 * Builds the strip of controls above the editor's content and turns clicks on it into calls on the
 * preset manager, the editor's windows, the settings file and the desktop. The preset manager
 * holds the truth about presets: the selector and the step buttons are redrawn from it by
 * refreshPresetControls(), after the bar's own actions and when the manager or the save window
 * reports a change. Selector ids are preset indices plus one throughout. The constructor registers
 * the bar with objects owned by the editor and the processor, and the destructor takes those
 * registrations back.
 */
#include "BinaryData.h"
#include "TarnwickBinaryData.h"

#ifndef TARNWICK_MAKER_WEBSITE_ROOT
// An empty root makes getProductPageUrl() return an empty URL, so openProductPage() then opens
// nothing.
#define TARNWICK_MAKER_WEBSITE_ROOT ""
#endif

namespace tarnwick
{
namespace
{
    const juce::String bypassParameterId{"enable"};
}

TopBar::TopBar (TarnwickEditor& owner)
    : juce::Thread ("updatechecker")
    , editor (owner)
    , previousPresetButton (TarnwickBinaryData::chevronleft_svg, TarnwickBinaryData::chevronleft_svgSize, 5)
    , nextPresetButton (TarnwickBinaryData::chevronright_svg, TarnwickBinaryData::chevronright_svgSize, 5)
    , savePresetButton (TarnwickBinaryData::save_svg, TarnwickBinaryData::save_svgSize, 5)
    , manualButton (TarnwickBinaryData::question_svg, TarnwickBinaryData::question_svgSize, 5)
    , updateButton (TarnwickBinaryData::syncalt_svg, TarnwickBinaryData::syncalt_svgSize, 5)
    , settingsButton (TarnwickBinaryData::cog_svg, TarnwickBinaryData::cog_svgSize, 5)
    , bypassButton (TarnwickBinaryData::poweroff_svg, TarnwickBinaryData::poweroff_svgSize, 5)
    , presetBrowserButton (BinaryData::tablelist_svg, BinaryData::tablelist_svgSize, 5)
{
    setWantsKeyboardFocus (false);

    addAndMakeVisible (background);

    const std::pair<mirel::IconButton*, const char*> buttons[] = {
        {&previousPresetButton, "Previous preset"},
        {&nextPresetButton, "Next preset"},
        {&savePresetButton, "Save the current state as a preset"},
        {&manualButton, "Open the user manual"},
        {&updateButton, "Check for updates"},
        {&settingsButton, "Open the plugin settings"},
        {&presetBrowserButton, "Open the preset browser"},
    };

    // The bypass button is not in this list: it has no listener here, because its click toggles
    // its own state and the attachment made below carries that to the parameter.
    for (const auto& [button, tooltip] : buttons)
    {
        button->setTooltip (tooltip);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    presetSelector.setTextWhenNothingSelected (texts::initialPatch);
    presetSelector.setText (texts::initialPatch, juce::dontSendNotification);
    refreshPresetMenu();
    presetSelector.setSelectedId (1, juce::dontSendNotification);
    presetSelector.addListener (this);
    presetSelector.setWantsKeyboardFocus (false);
    presetSelector.setTooltip ("Select a preset");
    addAndMakeVisible (presetSelector);

    updateButton.setEnabled (false);

    bypassButton.setTooltip ("Bypass the processing");
    bypassButton.setClickingTogglesState (true);
    addAndMakeVisible (bypassButton);

    // A product without this parameter gets a null pointer here; the button then still shows and
    // toggles but is attached to nothing.
    if (auto* enable = editor.parameters.getParameter (bypassParameterId))
    {
        bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            editor.parameters, bypassParameterId, bypassButton);
        bypassButton.setToggleState (enable->getValue() >= 0.5f, juce::dontSendNotification);
    }

    productNameLabel.setText (product::name, juce::dontSendNotification);
    productNameLabel.setJustificationType (juce::Justification::centredLeft);
    productNameLabel.setFont (juce::Font (16.0f));
    // Clicks on the label go to the label, not to the bar, so the bar has to listen to it for
    // mouseDown() to see them.
    productNameLabel.addMouseListener (this, false);
    addAndMakeVisible (productNameLabel);

    editor.savePresetWindow.addChangeListener (this);
    editor.processor.getPresetManager().addListener (this);
    refreshPresetControls();
    addChangeListener (this);
    lookAndFeelChanged();

    startTimer (5000);
}

// The registrations must go while the editor's save window and the preset manager still exist;
// otherwise they would keep pointers to a deleted bar. The thread is given 200 ms to end.
TopBar::~TopBar()
{
    stopTimer();
    editor.savePresetWindow.removeChangeListener (this);
    editor.processor.getPresetManager().removeListener (this);
    removeChangeListener (this);
    productNameLabel.removeMouseListener (this);
    stopThread (200);
    bypassAttachment.reset();
}

//==============================================================================
void TopBar::refreshPresetMenu()
{
    *presetSelector.getRootMenu() = editor.processor.getPresetManager().getPresetMenu();
}

void TopBar::refreshPresetControls()
{
    auto& presets = editor.processor.getPresetManager();
    // With 12 presets, index 0 turns previous off and selects id 1, while index 11 turns next off
    // (11 < 11 is false) and selects id 12. Ids start at 1 because a ComboBox takes 0 to mean that
    // nothing is selected.
    const auto current = presets.getCurrentPresetIndex();

    previousPresetButton.setEnabled (current > 0);
    nextPresetButton.setEnabled (current < presets.getNumPresets() - 1);
    // The menu is replaced before the selection is set, since the box takes the text it shows from
    // the menu item with that id. Selecting without a notification keeps comboBoxChanged() from
    // loading the preset again.
    refreshPresetMenu();
    presetSelector.setSelectedId (current + 1, juce::dontSendNotification);
}

juce::String TopBar::getNextThemeName (const juce::String& themeName)
{
    if (themeName == "Default")
        return "Ice";
    if (themeName == "Ice")
        return "Night";
    if (themeName == "Night")
        return "TwentyTwenty";
    // Reached from "TwentyTwenty", which closes the cycle, and from any name not listed; the
    // comparison is case-sensitive.
    return "Default";
}

juce::File TopBar::getManualFile (const FrameLocations& locations)
{
    // The version is part of the file name, so a manual left by another version is not found: "Red
    // Delay" 1.2.0 looks for "Red Delay Manual 1.2.0.pdf".
    return locations.getCommonProductFolder().getChildFile (juce::String (product::name) + " Manual "
                                                            + product::version + ".pdf");
}

juce::String TopBar::getWebsiteRoot() { return TARNWICK_MAKER_WEBSITE_ROOT; }

juce::URL TopBar::getProductPageUrl (const juce::String& websiteRoot)
{
    if (websiteRoot.isEmpty())
        return {};

    const juce::String name (product::name);
    // A name without a blank is used whole. "Red Delay" at version 1.2.0 adds
    // "red?pluginversion=1.2.0" to the root; no slash is put between them, so the root must end
    // with its own. Only the word is escaped, which keeps the question mark a separator, and the
    // lower-casing covers the root as well.
    const auto blank = name.indexOfChar (' ');
    const auto word = blank < 0 ? name : name.substring (0, blank);
    const auto address =
        websiteRoot + juce::URL::addEscapeChars (word, false) + "?pluginversion=" + product::version;

    return juce::URL (address.toLowerCase());
}

void TopBar::openManual()
{
    const auto manual = getManualFile (editor.processor.getFrameLocations());

    // Checked first so that a missing manual gets its own message and the opener is not started at
    // all.
    if (!manual.existsAsFile())
    {
        showManualProblem ("Sorry, we can't find the manual. Please reinstall the plugin.", manual);
        return;
    }

    // Without a PDF viewer the desktop's opener fails, after a while; the bar may be gone by then.
    SystemLauncher::openFile (manual,
                              [safe = juce::Component::SafePointer<TopBar> (this), manual]
                              {
                                  // The pointer turns null when the bar is deleted, so closing the
                                  // window before the opener fails just drops the message.
                                  if (safe != nullptr)
                                      safe->showManualProblem (
                                          "Sorry, no program could open the manual. Please open it "
                                          "with a PDF viewer.",
                                          manual);
                              });
}

void TopBar::showManualProblem (const juce::String& error, const juce::File& manual)
{
    editor.toasts->showError (error);
    editor.toasts->showMessage (manual.getFullPathName());
}

void TopBar::openProductPage()
{
    const auto url = getProductPageUrl (getWebsiteRoot());

    if (!url.isEmpty())
        SystemLauncher::openUrl (url);
}

void TopBar::handleProductNameClick (bool shiftHeld)
{
    ++themeClickCount;

    if (themeClickCount < 10 && !shiftHeld)
        return;

    // Both ways of changing the theme restart the count: a shift-click after four plain clicks
    // changes it at once, and ten more plain clicks are then needed.
    themeClickCount = 0;

    auto& settings = editor.processor.getSettingsFile();
    settings.setTheme (getNextThemeName (settings.getTheme()));
    settings.saveNow();
    editor.applyThemeFromSettings();
}

//==============================================================================
void TopBar::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &productNameLabel)
        handleProductNameClick (e.mods.isShiftDown());
}

void TopBar::lookAndFeelChanged()
{
    // The colour is looked up only where the bar or its look-and-feel defines it, because asking a
    // look-and-feel for an unknown colour id trips an assertion in debug builds.
    const auto colour = isColourSpecified (ThemeColourIds::pluginNameColourId)
                                || getLookAndFeel().isColourSpecified (ThemeColourIds::pluginNameColourId)
                            ? findColour (ThemeColourIds::pluginNameColourId)
                            : juce::Colours::white;
    productNameLabel.setColour (juce::Label::textColourId, colour);
}

void TopBar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    background.setBounds (0, 0, w, h);
    background.toBack();
    productNameLabel.setBounds (20, 0, 136, h);

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.flexWrap = juce::FlexBox::Wrap::noWrap;
    row.alignContent = juce::FlexBox::AlignContent::center;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.justifyContent = juce::FlexBox::JustifyContent::center;

    // Margins are given as top, right, bottom, left, so most items carry the gap to their right
    // neighbour. From 700 pixels up the row takes 401 pixels including margins, below that 368,
    // and is centred in the bar.
    const auto item = [] (juce::Component& c, float width, juce::FlexItem::Margin margin)
    { return juce::FlexItem (c).withWidth (width).withHeight (20.0f).withMargin (margin); };

    row.items.add (item (presetBrowserButton, 25.0f, {0, 5, 0, 0}));
    row.items.add (item (presetSelector, w < 700 ? 150.0f : 183.0f, {0, 11, 0, 0}));
    row.items.add (item (previousPresetButton, 25.0f, {0, 1, 0, 0}));
    row.items.add (item (nextPresetButton, 25.0f, {0, 1, 0, 0}));
    row.items.add (item (savePresetButton, 25.0f, {0, 12, 0, 0}));
    row.items.add (item (manualButton, 25.0f, {0, 1, 0, 0}));
    row.items.add (item (updateButton, 25.0f, {0, 1, 0, 0}));
    row.items.add (item (settingsButton, 25.0f, {0, 0, 0, 11}));
    row.performLayout (juce::Rectangle<int> (0, 0, w, h));

    // Placed outside the row, 15 pixels from the right edge; it borrows its height position from a
    // row button, so this must follow performLayout().
    bypassButton.setBounds (w - 40, nextPresetButton.getY(), 25, 20);
}

void TopBar::buttonClicked (juce::Button* button)
{
    const auto steps = button == &nextPresetButton || button == &previousPresetButton;

    // Stepping through presets leaves the browser open. The browser's own button is left out too,
    // or its click would close the browser here and open it again below.
    if (button != &presetBrowserButton && !steps && editor.isPresetBrowserVisible())
    {
        editor.togglePresetBrowser();
        presetBrowserButton.setToggleState (editor.isPresetBrowserVisible(), juce::dontSendNotification);
    }

    auto& presets = editor.processor.getPresetManager();

    if (button == &savePresetButton)
    {
        editor.savePresetWindow.setVisible (true);
        // Unlike the settings window, this one also takes the keyboard focus.
        editor.savePresetWindow.toFront (true);
    }
    else if (button == &presetBrowserButton)
    {
        editor.togglePresetBrowser();
        presetBrowserButton.setToggleState (editor.isPresetBrowserVisible(), juce::dontSendNotification);
    }
    else if (button == &nextPresetButton)
    {
        presets.loadNextPreset();
    }
    else if (button == &previousPresetButton)
    {
        presets.loadPreviousPreset();
    }

    // For save this runs before anything has been stored; the refresh after the actual save comes
    // through presetSaved() or the save window's change message.
    if (button == &savePresetButton || steps)
        refreshPresetControls();

    if (button == &settingsButton)
    {
        editor.settingsWindow.setVisible (true);
        editor.settingsWindow.toFront (false);
    }
    else if (button == &manualButton)
    {
        openManual();
    }
    else if (button == &updateButton)
    {
        openProductPage();
    }
}

void TopBar::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &presetSelector)
        return;

    // Undoes the offset of one used by refreshPresetControls(): id 1 loads index 0.
    editor.processor.getPresetManager().loadPreset (presetSelector.getSelectedId() - 1);
    refreshPresetControls();
}

void TopBar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &editor.savePresetWindow)
        refreshPresetControls();
    else if (source == this)
        updateButton.setEnabled (updateAvailable && getWebsiteRoot().isNotEmpty());
}

void TopBar::presetSaved (PresetRecord) { refreshPresetControls(); }

void TopBar::presetLoaded (PresetRecord) { refreshPresetControls(); }

void TopBar::presetListChanged() { refreshPresetControls(); }

void TopBar::run() {}

void TopBar::timerCallback()
{
    // Makes the timer a single shot, 5 seconds after construction; it would otherwise fire again
    // every 5 seconds.
    stopTimer();

    if (!isThreadRunning())
        startThread();
}
} // namespace tarnwick
