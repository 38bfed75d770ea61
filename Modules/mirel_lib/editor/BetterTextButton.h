#pragma once

namespace mirel
{
/** A text button with a right-click callback and an in-place rename field.

    showEditor() hides the caption and opens a text field over the button with the old
    caption selected. When the field closes, onTextChanged receives the field's text: the
    typed text after Return or loss of focus, the old text after Escape. The open field is
    modal: a click on another component, or Tab to one, ends it before that component gets the
    click or the focus, so what follows works on what the rename left. The field then
    stays visible over the empty caption until the owner calls endRename (false, true).
    Message thread only. */
class BetterTextButton : public juce::TextButton
{
public:
    BetterTextButton();
    ~BetterTextButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

    /** Starts a rename. */
    void showEditor();

    /** report: calls onTextChanged with the field's text and changes nothing else.
        Otherwise hides the field, first restoring the caption when restoreCaption is set. */
    void endRename (bool report, bool restoreCaption);

    /** Whether the rename field is open for typing. */
    bool isRenaming() const noexcept { return renameLabel.isBeingEdited(); }

    /** Closes an open rename field as Escape does: onTextChanged gets the old caption. */
    void cancelRename();

    juce::Label& getRenameLabel() noexcept { return renameLabel; }

    /** Called with this button on a right-button press; the button is not pressed. */
    std::function<void (BetterTextButton*)> onRightClick;

    /** Called with this button and the field's text when a rename ends. */
    std::function<void (BetterTextButton*, juce::String)> onTextChanged;

    /** Free for the owner (a phrase number, a choice index); -1 until set. */
    int index = -1;

private:
    /** The editor's text is read as the field closes: on Escape the label has already put
        the old text back, on Return and loss of focus it still holds what was typed. */
    struct RenameListener : public juce::Label::Listener
    {
        explicit RenameListener (BetterTextButton& b)
            : owner (b)
        {
        }
        void labelTextChanged (juce::Label*) override {}
        void editorHidden (juce::Label*, juce::TextEditor& editor) override;
        BetterTextButton& owner;
    };

    juce::Label renameLabel;
    RenameListener renameListener{*this};
    juce::String savedText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterTextButton)
};
} // namespace mirel
