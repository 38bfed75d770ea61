#pragma once

namespace tarnwick
{
/**
    The save-preset window: name, categories, description and author of a new preset.
    Showing it makes sure the user preset folder exists (it closes again when it cannot)
    and fills the fields from the current preset unless that is "Initial Patch". "Save"
    hands the texts to the preset manager, which asks for the file; the editor hides the
    window once the preset was saved. Message thread only.
*/
class SavePresetModal : public ModalWindow, public juce::Button::Listener, public juce::ChangeBroadcaster
{
public:
    explicit SavePresetModal (PresetManager& presetManager);
    ~SavePresetModal() override;

    /** The characters the name and the author may hold. */
    static constexpr const char* nameCharacters =
        "QWERTYUIOPASDFGHJKLZXCVBNM qwertyuiopasdfghjklzxcvbnm1234567890()_";

    /** The characters the categories may hold: letters and commas. */
    static constexpr const char* categoryCharacters = "QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm,";

    void resized() override;
    void visibilityChanged() override;
    void buttonClicked (juce::Button*) override;

    juce::TextButton cancelButton;
    juce::TextButton saveButton;
    juce::Label nameLabel;
    juce::Label categoriesLabel;
    juce::Label descriptionLabel;
    juce::Label authorLabel;
    juce::TextEditor nameEditor;
    juce::TextEditor categoriesEditor;
    juce::TextEditor descriptionEditor;
    juce::TextEditor authorEditor;

private:
    PresetManager& presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePresetModal)
};
} // namespace tarnwick
