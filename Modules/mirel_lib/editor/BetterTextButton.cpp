/*
 * Routes right presses to a callback and other mouse input to the base button, and renames in
 * place through a child label laid over the caption. showEditor() stores the caption before
 * blanking it, so it must run before endRename() can restore it.
 */
namespace mirel
{
BetterTextButton::BetterTextButton()
    : onRightClick ([] (BetterTextButton*) {})
    , onTextChanged ([] (BetterTextButton*, juce::String) {})
{
    // The last false keeps typed text when focus is lost.
    renameLabel.setEditable (true, false, false);
    renameLabel.setJustificationType (juce::Justification::centred);
    // The label makes a new editor for each edit, so centring and the text filter are applied
    // every time.
    renameLabel.onEditorShow = [this]
    {
        if (auto* editor = renameLabel.getCurrentTextEditor())
        {
            editor->setJustification (juce::Justification::centred);
            XmlTextFilter::applyTo (*editor);
        }
    };
    renameLabel.addListener (&renameListener);
    addChildComponent (renameLabel);

    setBufferedToImage (true);
}

// The listener is declared after the label and so destroyed first; it must be detached here.
BetterTextButton::~BetterTextButton() { renameLabel.removeListener (&renameListener); }

void BetterTextButton::RenameListener::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    if (owner.onTextChanged)
        owner.onTextChanged (&owner, editor.getText());
}

void BetterTextButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (onRightClick)
            onRightClick (this);

        return;
    }

    juce::TextButton::mouseDown (e);
}

void BetterTextButton::mouseDrag (const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        juce::TextButton::mouseDrag (e);
}

void BetterTextButton::mouseUp (const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        juce::TextButton::mouseUp (e);
}

void BetterTextButton::resized() { renameLabel.setBounds (getLocalBounds()); }

void BetterTextButton::showEditor()
{
    savedText = getButtonText();
    setButtonText ({});
    renameLabel.setText (savedText, juce::sendNotification);
    renameLabel.setVisible (true);
    renameLabel.showEditor();
}

void BetterTextButton::cancelRename()
{
    if (auto* editor = renameLabel.getCurrentTextEditor())
    {
        // The listener reads the editor, not the label, so the old text goes in before closing.
        editor->setText (renameLabel.getText(), false);
        renameLabel.hideEditor (true);
    }
}

void BetterTextButton::endRename (bool report, bool restoreCaption)
{
    if (report)
    {
        if (onTextChanged)
            onTextChanged (this, renameLabel.getText());

        return;
    }

    if (restoreCaption)
        setButtonText (savedText);

    renameLabel.setVisible (false);
}
} // namespace mirel
