/*
 * Collects the texts that describe a preset and passes them to the preset manager. Being shown
 * starts the work: the base class lays the window out, the folder is checked, then the fields are
 * refilled from the current preset. The buttons come back through buttonClicked(), where Cancel
 * hides the window and Save leaves it open.
 */
namespace tarnwick
{
SavePresetModal::SavePresetModal (PresetManager& manager)
    : presetManager (manager)
{
    setTitle ("Save Preset");

    cancelButton.setButtonText ("Cancel");
    saveButton.setButtonText ("Save");

    for (auto* button : {&cancelButton, &saveButton})
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    const std::pair<juce::Label*, const char*> labels[] = {
        {&nameLabel, "Name"},
        {&categoriesLabel, "Categories"},
        {&descriptionLabel, "Description"},
        {&authorLabel, "Author"},
    };

    for (const auto& [label, text] : labels)
    {
        label->setText (text, juce::dontSendNotification);
        addAndMakeVisible (label);
    }

    // The number is the longest text the field accepts, the string the characters that can be
    // typed.
    nameEditor.setInputRestrictions (40, nameCharacters);
    categoriesEditor.setInputRestrictions (100, categoryCharacters);
    authorEditor.setInputRestrictions (100, nameCharacters);
    descriptionEditor.setMultiLine (true, true);
    descriptionEditor.setReturnKeyStartsNewLine (true);

    // The other fields take only letters, digits and a few signs; this one anything the preset
    // file can hold.
    mirel::XmlTextFilter::applyTo (descriptionEditor);

    for (auto* editor : {&nameEditor, &categoriesEditor, &descriptionEditor, &authorEditor})
        addAndMakeVisible (editor);
}

SavePresetModal::~SavePresetModal()
{
    cancelButton.removeListener (this);
    saveButton.removeListener (this);
}

void SavePresetModal::resized()
{
    // Must come first, as it sets the panelBounds read below. 180 is the last row's offset, 160,
    // plus its height of 20.
    layoutPanel (180);

    const auto x = panelBounds.getX() + margin;
    const auto y = panelBounds.getY() + margin + 50;
    const auto labelWidth = 100;
    const auto fieldX = x + labelWidth;
    // 340 is the panel's width of 380 without its two margins of 20.
    const auto fieldWidth = 340 - labelWidth;

    nameLabel.setBounds (x, y, labelWidth, 20);
    nameEditor.setBounds (fieldX, y, fieldWidth, 20);
    categoriesLabel.setBounds (x, y + 30, labelWidth, 20);
    categoriesEditor.setBounds (fieldX, y + 30, fieldWidth, 20);
    descriptionLabel.setBounds (x, y + 60, labelWidth, 20);
    descriptionEditor.setBounds (fieldX, y + 60, fieldWidth, 50);
    authorLabel.setBounds (x, y + 120, labelWidth, 20);
    authorEditor.setBounds (fieldX, y + 120, fieldWidth, 20);
    // Cancel spans 130 to 230 and Save 240 to 340 from x, which leaves the gap of 10.
    cancelButton.setBounds (x + 340 - 2 * 100 - 10, y + 160, 100, 20);
    saveButton.setBounds (x + 340 - 100, y + 160, 100, 20);
}

void SavePresetModal::visibilityChanged()
{
    ModalWindow::visibilityChanged();

    if (!isVisible())
        return;

    if (!presetManager.ensureUserPresetFolder())
    {
        // Hiding calls this method again; that nested call ends at the isVisible() test above.
        setVisible (false);
        return;
    }

    // The author is not cleared, so a name typed once is still there the next time the window is
    // shown.
    nameEditor.clear();
    categoriesEditor.clear();
    descriptionEditor.clear();

    const auto current = presetManager.getCurrentPreset();

    if (current.name != texts::initialPatch)
    {
        // The false argument fills the field without a text change message.
        nameEditor.setText (current.name, false);
        categoriesEditor.setText (current.categories.joinIntoString (","), false);
        descriptionEditor.setText (current.description, false);
    }

    saveButton.toFront (false);
    cancelButton.toFront (false);
}

void SavePresetModal::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
        setVisible (false);
    else if (button == &saveButton)
        presetManager.savePreset (nameEditor.getText(), descriptionEditor.getText(),
                                  categoriesEditor.getText(), authorEditor.getText());
}
} // namespace tarnwick
